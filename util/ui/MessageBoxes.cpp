// The small modal boxes: building them from their layouts, drawing their user items, the out-of-range
// and yes/no/cancel logic, and running them.
#include "util/ui/MessageBoxes.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWView.h"
#include "framework/controls/EditText.h"
#include "framework/util/FWDefaultDecimals.h"
#include "util/CountedStrings.h"
#include "util/NumericCore.h"
#include "util/StringLists.h"
#include "util/UserFeedback.h"

#include <memory>

namespace {

FWDocument* CurrentDocument() {
    FWApp* app = FW_FindApp();
    return app ? app->GetCurrentDocument() : nullptr;
}

}  // namespace

FWModalIconBox::FWModalIconBox(FWDocument* document, int32_t layout, int32_t iconId, int32_t iconItem,
                               int32_t messageItem)
    : FWModalDialog(FWRect(0, 0, 100, 100)), iconItem(iconItem), messageItem(messageItem) {
    if (!Open(document, layout)) throw MessageBoxLayoutX();
    const FWRect frame = GetFrameRect();
    const FWRect placed = GetStandardRect(frame.Width(), frame.Height());
    MoveTo(placed.left, placed.top);
    icon = DiskImage::Acquire(iconId, FW_FourCC("cicn"));
}

FWModalIconBox::~FWModalIconBox() { DiskImage::Release(icon); }

void FWModalIconBox::DrawUserItem(FWDrawContext& context, FWView* view) {
    if (!view) return;
    if (view->GetID() == iconItem) {
        if (icon) context.DrawImage(icon, view->GetBounds(), 0);
    } else if (view->GetID() == messageItem) {
        context.DrawTextInRect(view->GetBounds(), message);
    }
}

void FWModalIconBox::RedrawItems() {
    for (int32_t id : {iconItem, messageItem})
        if (FWView* view = ViewMngr().FindView(id)) {
            FWDrawContext context(view);
            const FWRect bounds = view->GetBounds();
            context.EraseRect(&bounds);
            DrawUserItem(context, view);
        }
}

bool FWModalCancelDecision::HandleControlHit(FWView* view) {
    if (view && view->GetID() == kNoItem) {
        no = true;
        if (FWView* ok = ViewMngr().FindView(kOkItem)) return FWModalIconBox::HandleControlHit(ok);
        EndModal(true);
        return true;
    }
    return FWModalIconBox::HandleControlHit(view);
}

void FWModalOutOfRange::Setup(const FWString& name, double newMinimum, double newMaximum, double newDefault,
                              double newValue, int32_t newKind) {
    value = newValue;
    kind = newKind;
    defaultValue = newDefault;
    minimum = newMinimum;
    maximum = newMaximum;

    FWStr<255> text, low, high;
    MacRes_GetString(text, 14, 1);
    if (IsWhole()) {
        low.SetInteger(Math_FloorToInt(minimum));
        high.SetInteger(Math_FloorToInt(maximum));
    } else {
        low.SetReal(minimum, 0, FW_DefaultDecimals);
        high.SetReal(maximum, 0, FW_DefaultDecimals);
    }
    Str_ReplaceParam(text, name, 0);
    Str_ReplaceParam(text, low, 1);
    Str_ReplaceParam(text, high, 2);
    SetMessage(text);

    // The value scanner kinds: 0 unsigned integer, 1 signed integer, 2 unsigned real, 3 signed real.
    int32_t scanner = 2;
    switch (kind) {
    case 1:
    case 3: scanner = 1; break;
    case 2:
    case 4: scanner = 0; break;
    case 5: scanner = 3; break;
    default: scanner = 2; break;
    }
    if (auto* field = dynamic_cast<EditText*>(ViewMngr().FindView(kValueItem))) field->SetValueFilter(true, scanner, false);
    ShowValue();
}

void FWModalOutOfRange::ShowValue() {
    if (IsWhole()) Ctl_SetEditTextInteger(this, kValueItem, Math_FloorToInt(value), nullptr);
    else Ctl_SetEditTextReal(this, kValueItem, float(value), nullptr);
}

bool FWModalOutOfRange::HandleControlHit(FWView* view) {
    const int32_t id = view ? view->GetID() : 0;
    if (id == kMinimumItem || id == kMaximumItem || id == kDefaultItem) {
        value = id == kMinimumItem ? minimum : id == kMaximumItem ? maximum : defaultValue;
        ShowValue();
        return true;
    }
    return FWModalIconBox::HandleControlHit(view);
}

bool FWModalOutOfRange::Validate(FWView*) {
    const double typed = IsWhole() ? double(Ctl_GetEditTextInteger(this, kValueItem)) : Ctl_GetEditTextReal(this, kValueItem);
    if (typed < minimum || typed > maximum) {
        FW_Beep();
        return false;
    }
    value = typed;
    return true;
}

// ---- running the boxes -------------------------------------------------------------------------------

namespace {

// Builds the box, lets the caller set it up, runs it under the arrow cursor and reads the answer; the
// cursor comes back and the box goes also when something throws.
template <class Box, class Setup, class Answer>
auto RunBox(Setup&& setup, Answer&& answer) {
    User_Cursor arrow(1);
    Box box(CurrentDocument());
    setup(box);
    const bool confirmed = box.RunModal();
    return answer(box, confirmed);
}

std::unique_ptr<FWModalMessage> gMessage;   // kept for the run

}  // namespace

bool Box_ShowError(const FWString& text) {
    return RunBox<FWModalError>([&](FWModalError& b) { b.SetMessage(text); }, [](FWModalError&, bool) { return true; });
}

void Box_ShowWarning(const FWString& text) {
    RunBox<FWModalWarning>([&](FWModalWarning& b) { b.SetMessage(text); }, [](FWModalWarning&, bool) { return 0; });
}

void Box_ShowMessage(const FWString& text) {
    if (!gMessage) {
        gMessage = std::make_unique<FWModalMessage>(CurrentDocument());
        // Beside the other windows, not in front of them as a modal box would be.
        gMessage->FWWindow::Show();
    }
    gMessage->SetMessage(text);
    gMessage->RedrawItems();
}

void Box_DeleteMessage() {
    if (gMessage) gMessage->FWWindow::Hide();
    gMessage.reset();
}

FWModalMessage* Box_MessageWindow() { return gMessage.get(); }

bool Box_AskYesNo(const FWString& question) {
    return RunBox<FWModalDecision>([&](FWModalDecision& b) { b.SetMessage(question); },
                                   [](FWModalDecision&, bool confirmed) { return confirmed; });
}

int32_t Box_AskYesNoCancel(const FWString& question) {
    // A box that cannot be built or run answers Cancel: "no" to a "save changes?" question would
    // throw the user's work away.
    try {
        return RunBox<FWModalCancelDecision>([&](FWModalCancelDecision& b) { b.SetMessage(question); },
                                             [](FWModalCancelDecision& b, bool confirmed) -> int32_t {
                                                 if (!confirmed) return -1;
                                                 return b.no ? 0 : 1;
                                             });
    } catch (...) {
        return -1;
    }
}

bool Box_CheckRange(const FWString& name, double minimum, double maximum, double defaultValue, double value,
                    int32_t kind, double* result) {
    try {
        return RunBox<FWModalOutOfRange>(
            [&](FWModalOutOfRange& b) { b.Setup(name, minimum, maximum, defaultValue, value, kind); },
            [&](FWModalOutOfRange& b, bool confirmed) {
                if (confirmed) *result = b.value;
                return confirmed;
            });
    } catch (...) {
        return false;
    }
}
