// The command transcript: entries and their text, geometry, drawing from the first visible entry,
// scrolling by moving pixels, the input fields, the mouse and the keys.
#include "framework/controls/FWCmdView.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWColor.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWIdle.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/EditText.h"
#include "framework/controls/FWOutlineViewSupport.h"
#include "framework/controls/Scroller.h"
#include "framework/util/FWUtilities.h"

#include <algorithm>

namespace {
SubClassFactory<FWView, FWCmdView> gCmdViewFactory("FWCmdView");

DiskImage* AcquireEntryImage(int32_t id) { return id != 0 ? DiskImage::Acquire(id, FW_FourCC("argb")) : nullptr; }

void ScrollerMovedCallback(int32_t change, void* view, Scroller*) { static_cast<FWCmdView*>(view)->ScrollContent(change); }
}  // namespace

// ---- entries ----

FWCmdView::Entry::Entry(int32_t id, const FWString* first, const FWString* second, int32_t entryTop)
    : imageId(id), image(AcquireEntryImage(id)), top(entryTop) {
    if (first) text = *first;
    if (first && second) {
        text.Append("\n", 1);
        text.Append(second->GetText(), second->GetLength());
    }
}

FWCmdView::Entry::Entry(const Entry& other)
    : imageId(other.imageId), image(AcquireEntryImage(other.imageId)), text(other.text), top(other.top) {}

FWCmdView::Entry& FWCmdView::Entry::operator=(const Entry& other) {
    if (this == &other) return *this;
    if (image) DiskImage::Release(image);
    imageId = other.imageId;
    image = AcquireEntryImage(other.imageId);
    text = other.text;
    top = other.top;
    return *this;
}

FWCmdView::Entry::~Entry() {
    if (image) DiskImage::Release(image);
}

void FWCmdView::Entry::SetImage(int32_t id) {
    if (image) DiskImage::Release(image);
    imageId = id;
    image = AcquireEntryImage(id);
}

void FWCmdView::Entry::SetText(const FWString* line) {
    text = "";
    AppendLine(line);
}

void FWCmdView::Entry::AppendLine(const FWString* line) {
    if (!line) return;
    if (text.GetLength() > 0) text.Append("\n", 1);
    text.Append(line->GetText(), line->GetLength());
}

void FWCmdView::Entry::ReplaceLastLine(const FWString* line) {
    if (!line) return;
    const char* characters = text.GetText();
    for (uint32_t i = text.GetLength(); i > 0; --i)
        if (characters[i - 1] == '\n') {
            text.SetLength(i - 1);
            break;
        }
    AppendLine(line);
}

void FWCmdView::Entry::AppendText(const FWString* more) {
    if (more) text.Append(more->GetText(), more->GetLength());
}

int32_t FWCmdView::Entry::CountLines() const {
    int32_t lines = 1;
    const auto* c = reinterpret_cast<const unsigned char*>(text.GetText());
    const uint32_t n = text.GetLength();
    for (uint32_t i = 0; i < n;) {
        if (c[i] == '\n' || c[i] == '\r') {
            ++lines;
            while (i < n && c[i] < 32) ++i;   // the whole run of control characters counts once
        } else {
            ++i;
        }
    }
    return lines;
}

int32_t FWCmdView::Entry::GetHeight() const {
    const int32_t lines = CountLines();
    return lines == 1 ? 16 : 12 * lines + 1;
}

// ---- the view ----

FWCmdView::FWCmdView() : scroller(new Scroller) {}

FWCmdView::~FWCmdView() { delete scroller; }

void FWCmdView::Init(FWViewWindow* window, const FWRect& bounds) {
    SetWindow(window);
    scroller->Init(window, nullptr);
    AddToKeyViewList();
    active[0] = active[1] = nullptr;
    created[0] = created[1] = nullptr;
    if (entries.empty()) entries.reserve(100);
    SetBounds(bounds);
}

void FWCmdView::GetContentRect(FWRect& out) const {
    out = GetBounds();
    out.Grow(-2);
    if (scroller) out.left = int16_t(out.left + 10);
}

void FWCmdView::GetScrollerRect(FWRect& out) const {
    out = GetBounds();
    out.Grow(-1);
    out.right = int16_t(out.left + 11);
}

void FWCmdView::GetEntryRect(const Entry& entry, FWRect& out) const {
    GetContentRect(out);
    const int32_t position = scroller ? scroller->position : 0;
    out.top = int16_t(out.top + entry.top - position);
    out.bottom = int16_t(out.top + entry.GetHeight());
}

int32_t FWCmdView::GetNextTop() const {
    if (entries.empty()) return 1;
    return entries.back().top + entries.back().GetHeight() + 1;
}

int32_t FWCmdView::GetTotalHeight() const {
    if (entries.empty()) return 0;
    return entries.back().top + entries.back().GetHeight() + 3;
}

void FWCmdView::GetInputRect(int32_t field, FWRect& out) const {
    FWRect content;
    GetContentRect(content);
    const int32_t position = scroller ? scroller->position : 0;
    const Entry* last = entries.empty() ? nullptr : &entries.back();
    const int32_t bottom =
        content.top + (last ? last->top + (last->CountLines() - 1) * 12 : 0) + 16 - position - (field == 1 ? 13 : 0);
    out = FWRect(int16_t(content.right - 4 - 250), int16_t(bottom - 18), int16_t(content.right - 4), int16_t(bottom));
}

void FWCmdView::InvalidateViewRect(const FWRect& r) {
    if (FWViewWindow* window = GetWindow()) window->InvalidateRect(ViewToWindow(r));
}

void FWCmdView::PaintNow() {
    if (auto* window = dynamic_cast<FWAppWindow*>(GetWindow())) FW_PaintWindowNow(window);
}

void FWCmdView::EntriesChanged() {
    if (!scroller) return;
    FWRect content;
    GetContentRect(content);
    const int32_t old = scroller->position;
    scroller->SetRange(content.bottom - content.top, GetTotalHeight());
    FWRect last;
    GetEntryRect(entries.back(), last);
    last.bottom = content.bottom;
    if (scroller->position == scroller->maximum && scroller->position == old) {
        InvalidateViewRect(last);
        PaintNow();
        return;
    }
    scroller->position = scroller->maximum;
    InvalidateViewRect(scroller->GetBounds());
    GetEntryRect(entries.back(), last);
    last.bottom = content.bottom;
    InvalidateViewRect(last);
    ScrollContent(scroller->position - old);
}

void FWCmdView::AddEntry(int32_t imageId, const FWString* first, const FWString* second, const FWString* input) {
    bool changed = false;
    if (first) {
        entries.emplace_back(imageId, first, second, GetNextTop());
        changed = true;
    } else if (second && !entries.empty()) {
        entries.back().AppendLine(second);
        changed = true;
    }
    if (changed) EntriesChanged();
    if (input) SetInput(input, 0);
    else CommitInputs();
}

void FWCmdView::UpdateLastEntry(int32_t imageId, const FWString* text, const FWString* lastLine, const FWString* input) {
    if (entries.empty()) {
        AddEntry(imageId, text, lastLine, input);
        return;
    }
    Entry& last = entries.back();
    if (imageId != 0) last.SetImage(imageId);
    if (text) last.SetText(text);
    if (lastLine) {
        if (last.CountLines() > 1) last.ReplaceLastLine(lastLine);
        else last.AppendLine(lastLine);
    }
    if (imageId != 0 || text || lastLine) EntriesChanged();
    if (input) SetInput(input, 0);
    else CommitInputs();
}

void FWCmdView::RemoveAllEntries() {
    entries.clear();
    if (scroller) {
        FWRect content;
        GetContentRect(content);
        scroller->SetRange(content.bottom - content.top, GetTotalHeight());
    }
    for (EditText*& field : active) {
        if (!field) continue;
        field->SetVisible(false);
        field = nullptr;
    }
}

void FWCmdView::SetInput(const FWString* text, int32_t field) {
    if (field != 0 && field != 1) return;
    if (active[field]) {
        if (text) active[field]->SetText(*text);
        active[field]->Invalidate();
        return;
    }
    ShowInput(text, field);
}

bool FWCmdView::ShowInput(const FWString* text, int32_t field) {
    if (field != 0 && field != 1) return false;
    if (!created[field] && !entries.empty()) {
        FWRect r;
        GetInputRect(field, r);
        auto* input = new EditText;
        input->Init(GetWindow(), r, nullptr);
        input->SetID(field == 0 ? -100 : -99);
        input->notifyAfterTyping = false;
        input->notifyOnReturnOnly = true;
        if (field == 1) input->notifyOnFocusLoss = true;
        if (text) input->SetText(*text);
        input->SetSelection(0, input->GetLength());
        AddLastChild(input);
        if (FW_GetEventDispatcher()->GetActiveWindow() == dynamic_cast<FWAppWindow*>(GetWindow()))
            input->SetKeyFocus(true);
        created[field] = input;
        InvalidateViewRect(r);
        PaintNow();
    }
    if (created[field]) {
        active[field] = created[field];
        if (!created[field]->IsVisible()) {
            created[field]->Invalidate();
            created[field]->SetVisible(true);
            PaintNow();
        }
    }
    return active[field] != nullptr;
}

void FWCmdView::CommitInputs() {
    for (EditText*& field : active) {
        if (!field) continue;
        FWDynamicString typed;
        field->GetText(&typed);
        if (!entries.empty()) entries.back().AppendText(&typed);
        field->Invalidate();
        field->SetVisible(false);
        field = nullptr;
        PaintNow();
    }
}

void FWCmdView::PageScroll(int32_t character) {
    if (!scroller || (character != kFWKeyPageUp && character != kFWKeyPageDown)) return;
    FWRect content;
    GetContentRect(content);
    const int32_t page = (content.bottom - content.top) - 12;
    const int32_t old = scroller->position;
    const int32_t wanted = std::clamp(character == kFWKeyPageUp ? old - page : old + page, 0, scroller->maximum);
    if (wanted == old) return;
    scroller->position = wanted;
    InvalidateViewRect(scroller->GetBounds());
    ScrollContent(wanted - old);
}

void FWCmdView::ScrollContent(int32_t delta) {
    FWWindow* window = FW_NativeWindowOf(*this);
    if (!window || !window->IsShown() || delta == 0) return;
    FWRect area;
    GetContentRect(area);
    for (EditText* field : active)
        if (field && field->GetBounds().left < area.right) area.right = field->GetBounds().left;
    FWDrawContext context(static_cast<FWView*>(this));
    FWRect uncovered;
    const FWRect clip = area;
    context.SetClipRect(&clip);
    context.ScrollRectAndErase(area, uncovered, 0, -delta);
    if (!uncovered.IsEmpty()) DrawEntries(context, uncovered);
}

// ---- drawing ----

void FWCmdView::Draw(FWDrawContext& context) {
    DrawFrame(context);
    if (scroller) scroller->Draw(context);
    DrawEntries(context, GetBounds());
}

void FWCmdView::DrawFrame(FWDrawContext& context) { context.DrawSunkenFrame(GetBounds(), true); }

void FWCmdView::DrawEntries(FWDrawContext& context, const FWRect& rect) {
    FWRect content, x;
    GetContentRect(content);
    if (!rect.Intersect(content, &x)) return;
    FWClipSaver clip(context);
    context.SetClipRect(&x);
    context.FillRectWithColor(&x, FW_GetStandardColor(0));
    if (entries.empty()) return;
    FWColorSaver colours(context, FWColorSaver::Keep::kForegroundOnly);
    FWPenModeSaver pen(context);
    FWFontSaver font(context);
    context.SetForeColor(FW_Gray64);
    context.SetPenMode(0);
    const int32_t position = scroller ? scroller->position : 0;
    auto first = std::lower_bound(entries.begin(), entries.end(), position,
                                  [](const Entry& e, int32_t p) { return e.top < p; });
    if (first != entries.begin()) --first;
    const FWFontSpec plain = context.GetFont();
    FWFontSpec bold = plain;
    bold.style.Set(0, true);
    for (auto entry = first; entry != entries.end(); ++entry) {
        int32_t h = content.left + 3;
        int32_t v = content.top + entry->top - position;
        if (v > x.bottom) break;   // entries only go down from here
        if (entry->image) context.DrawImage(entry->image, FWRect(int16_t(h), int16_t(v), int16_t(h + 16), int16_t(v + 16)));
        h += 20;
        v += 11;
        const char* text = entry->text.GetText();
        const uint32_t n = entry->text.GetLength();
        uint32_t start = 0;
        for (int32_t line = 0; start <= n; ++line) {
            uint32_t end = start;
            while (end < n && text[end] != '\n') ++end;
            context.SetFont(line == 0 ? bold : plain);
            context.MoveTo(h, v);
            FWDynamicString piece;
            piece.Append(text + start, end - start);
            context.DrawString(piece);
            v += 12;
            start = end + 1;
        }
    }
}

// ---- mouse, keys, commands, bounds ----

bool FWCmdView::MouseDown(const FWEvent& event) {
    const FWPoint p = WindowToView(event.localPoint);
    if (!GetBounds().Contains(p)) return false;
    if (FW_GetKeyState(kFWKeyControl)) {
        if (FWViewWindow* window = GetWindow())
            if (FWEventHandler* handler = window->GetEventHandlerPart()) handler->HandleControlHit(this);
    } else if (scroller && scroller->GetBounds().Contains(p)) {
        scroller->Track(event.localPoint, ScrollerMovedCallback, this);
    } else if (FW_GetKeyState(kFWKeySpace)) {
        HandScroll(p);
    } else {
        ClickEntries(p, event.modifiers, event.message);
    }
    return true;
}

void FWCmdView::HandScroll(FWPoint start) {
    FW_SetCursor(FWOutline_GrabCursor(true));
    auto* window = dynamic_cast<FWAppWindow*>(GetWindow());
    if (!window) return;
    FW_ResetMouseMoveTracking();
    FWPoint previous = start;
    int16_t h = 0, v = 0;
    while (FW_WaitMouseMove(window, h, v)) {
        const FWPoint now = WindowToView(FWPoint(h, v));
        int32_t delta = previous.v - now.v;
        delta = scroller ? std::clamp(delta, -scroller->position, scroller->maximum - scroller->position) : 0;
        if (delta != 0) {
            scroller->position += delta;
            InvalidateViewRect(scroller->GetBounds());
            ScrollContent(delta);
        }
        previous = now;
    }
}

bool FWCmdView::AutoKey(const FWEvent& event) {
    const uint8_t c = event.GetCharCode();
    if (c == kFWKeyPageUp || c == kFWKeyPageDown) return KeyDown(event);
    if (!active[0] && !active[1]) return false;
    if (c == 8 || c == 127 || FWU_IsNavigationKey(c)) return KeyDown(event);
    return false;
}

bool FWCmdView::DoEditCommand(int32_t command, const FWEvent& event) {
    EditText* field = active[activeField];
    return field && field->DoEditCommand(command, event);
}

bool FWCmdView::CanEditCommand(int32_t command) {
    EditText* field = active[activeField];
    return field && field->CanEditCommand(command);
}

void FWCmdView::SetBounds(const FWRect& rect) {
    FWView::SetBounds(rect);
    if (scroller) {
        FWRect r, content;
        GetScrollerRect(r);
        scroller->SetBounds(r);
        GetContentRect(content);
        scroller->SetRange(content.bottom - content.top, GetTotalHeight());
        scroller->position = scroller->maximum;
    }
    for (int32_t field = 0; field < 2; ++field)
        if (created[field]) {
            FWRect r;
            GetInputRect(field, r);
            created[field]->SetBounds(r);
        }
}
