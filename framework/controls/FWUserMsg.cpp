// The alert dialog: formatting, layout from the measured texts, the buttons' answers, and the
// binding that makes it the alert box of the framework's reports.
#include "framework/controls/FWUserMsg.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWPlatform.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/PictureBox.h"
#include "framework/controls/PushButton.h"
#include "framework/controls/StaticText.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
FWFontSpec AlertFont() {
    FWFontSpec font;
    font.fontNumber = 1;
    font.size = 9;
    font.style.Set(0, true);
    return font;
}

int32_t WidthOf(const char* text) {
    return FWFontSpec::TextWidth(AlertFont(), text, int32_t(std::strlen(text)));
}

bool HasText(const char* label) { return label && label[0]; }

// Line breaks: each '\n' or '\r', with everything up to the next printable character counted with
// it, so "\r\r" and "\r\n" are one break.
int32_t CountBreaks(const char* text) {
    int32_t breaks = 0;
    const char* p = std::strpbrk(text, "\n\r");
    while (p) {
        ++breaks;
        ++p;
        while (*p && !std::isprint(static_cast<unsigned char>(*p))) ++p;
        p = std::strpbrk(p, "\n\r");
    }
    return breaks;
}

void ShowSentence(const char* sentence) { FW_ShowUserMsg("%s", sentence); }

int32_t Ask(const char* sentence, int32_t pictureId, const char* first, const char* second, const char* third) {
    FWUserMsg alert("%s", sentence);
    alert.iconId = pictureId;
    alert.firstLabel = first;
    alert.secondLabel = second;
    alert.thirdLabel = third;
    alert.RunModal();
    Dependable::NotifyDependents(&alert, 1);
    return alert.GetAnswer();
}

const FWUserAlertServices kAlertServices = {ShowSentence, Ask};

// The reports, questions and about box of the application core use this alert whenever the
// controls are part of the program.
const bool gAlertBound = (FW_SetUserAlertServices(&kAlertServices), true);
}  // namespace

FWUserMsg::FWUserMsg(const char* format, ...) : FWModalDialog(FWRect(0, 0, 100, 100)), message(new char[kMessageCapacity]) {
    (void)gAlertBound;
    message[0] = 0;
    if (format) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(message, kMessageCapacity, format, arguments);
        va_end(arguments);
    }
}

FWUserMsg::~FWUserMsg() { delete[] message; }

FWUserMsg::Layout FWUserMsg::ComputeLayout() const {
    const FWFontMetrics metrics = FWFontSpec::GetMetrics(AlertFont());
    const int32_t lineHeight = metrics.ascent + 2 * metrics.descent;
    Layout l;
    if (iconId != 0) {
        if (DiskImage* image = DiskImage::Acquire(iconId, FW_FourCC("argb"))) {
            l.icon = image->bounds;
            l.icon.Offset(10, 10);
            DiskImage::Release(image);
        }
    }
    if (message[0]) {
        const int32_t lines = WidthOf(message) / 300 + 2 + CountBreaks(message);
        l.message = FWRect(0, 0, 300, int16_t(lines * lineHeight));
        l.message.Offset(int16_t(l.icon.right + 20), int16_t(l.icon.top + 10));
    }
    const int16_t w1 = int16_t(std::max(WidthOf(firstLabel ? firstLabel : "OK") + 40, 65));
    l.first = FWRect(0, 0, w1, 20);
    l.first.Offset(int16_t(l.message.right - w1 - 3), int16_t(std::max(l.message.bottom, l.icon.bottom) + 20));
    l.first.Grow(3);
    if (HasText(secondLabel)) {
        const int16_t w2 = int16_t(std::max(WidthOf(secondLabel) + 40, 65));
        l.second = FWRect(0, 0, w2, 20);
        l.second.Offset(int16_t(l.first.left - w2 - 10), int16_t(l.first.top + 3));
    }
    if (HasText(thirdLabel)) {
        const int16_t w3 = int16_t(std::max(WidthOf(thirdLabel) + 20, 65));
        l.third = FWRect(0, 0, w3, 20);
        l.third.Offset(10, int16_t(l.first.top + 3));
    }
    if (errorNumber != 0) {
        l.errorLine.top = int16_t(l.first.top + 3);
        l.errorLine.bottom = int16_t(l.errorLine.top + lineHeight);
        l.errorLine.left = int16_t(HasText(thirdLabel) ? l.third.right + 10 : 10);
        l.errorLine.right = int16_t(HasText(secondLabel) ? l.second.left - 10 : l.first.left - 10);
    }
    return l;
}

void FWUserMsg::PrepareToRun() {
    const Layout l = ComputeLayout();
    FWRect frame(0, 0, int16_t(l.first.right + 10), int16_t(l.first.bottom + 5));
    frame.Grow(GetBorderWidth());
    frame.top = int16_t(frame.top - GetTitleHeight());
    FWRect placed;
    PlaceOnScreen(placed, frame.Width(), frame.Height());
    SetSize(placed.Width(), placed.Height());
    MoveTo(placed.left, placed.top);

    FWViewWindow* views = this;
    FWView* root = GetRootView();
    if (!root) return;
    FWDynamicString text(message);
    auto* messageView = new StaticText(views, l.message, &text, StaticText::kWrapped);
    FWStr<31> first(firstLabel ? firstLabel : "OK");
    auto* firstButton = new OKButton(views, l.first, &first);
    // The box draws its picture one pixel inside its bounds.
    FWRect iconBounds = l.icon;
    iconBounds.Offset(-1, -1);
    PictureBox* icon = iconId != 0 ? new PictureBox(views, iconBounds, iconId, FW_FourCC("argb")) : nullptr;
    CancelButton* secondButton = nullptr;
    if (HasText(secondLabel)) {
        FWStr<31> second(secondLabel);
        secondButton = new CancelButton(views, l.second, &second);
    }
    if (HasText(thirdLabel)) {
        FWStr<31> third(thirdLabel);
        thirdButton = new PushButton(views, l.third, &third, 0);
        thirdButton->SetBold(true);
        thirdButton->Layout();
        thirdButton->SetID(2);
    }
    StaticText* errorView = nullptr;
    if (errorNumber != 0) {
        char line[32];
        std::snprintf(line, sizeof line, "Error = %d", errorNumber);
        FWStr<31> errorText(line);
        errorView = new StaticText(views, l.errorLine, &errorText, StaticText::kWrappedBold);
    }
    for (FWView* v : {static_cast<FWView*>(messageView), static_cast<FWView*>(icon), static_cast<FWView*>(firstButton),
                      static_cast<FWView*>(secondButton), static_cast<FWView*>(thirdButton),
                      static_cast<FWView*>(errorView)})
        if (v) root->AddLastChild(v);
    firstButton->MakeDefaultButton();
    if (secondButton) secondButton->MakeCancelButton();
}

bool FWUserMsg::RunModal() {
    if (beep) FW_Beep();
    FWModalDialog::RunModal();
    return answer == kFirstButton || answer == kThirdButton;
}

bool FWUserMsg::Validate(FWView* view) {
    if (FW_IsConfirmButton(view)) answer = kFirstButton;
    else if (FW_IsCancelButton(view)) answer = kSecondButton;
    else if (dynamic_cast<PushButton*>(view)) answer = kThirdButton;
    return true;
}

bool FWUserMsg::HandleControlHit(FWView* view) {
    if (view && view == thirdButton) {
        EndModal(Validate(view));
        return true;
    }
    if (FW_IsCancelButton(view)) answer = kSecondButton;
    return FWModalDialog::HandleControlHit(view);
}

bool FWUserMsg::KeyDown(const FWEvent& event) {
    if (thirdButton && HasText(thirdLabel) &&
        std::tolower(event.GetCharCode()) == std::tolower(static_cast<unsigned char>(thirdLabel[0]))) {
        thirdButton->Flash();
        return HandleControlHit(thirdButton);
    }
    if (event.GetCharCode() == kFWCharEscape || (event.GetCharCode() == '.' && event.IsControlDown())) {
        // Escape counts as the second button when there is one to press.
        if (FWView::IsActive(GetCancelButton())) answer = kSecondButton;
    }
    return FWModalDialog::KeyDown(event);
}

bool FW_ShowUserMsg(const char* format, ...) {
    if (!format) return false;
    char text[FWUserMsg::kMessageCapacity];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    FWUserMsg alert("%s", text);
    const bool answer = alert.RunModal();
    Dependable::NotifyDependents(&alert, 1);
    return answer;
}
