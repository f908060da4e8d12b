// Radio button sets: geometry, drawing from the shared button pictures, the press tracker, the stored
// record (button records in little-endian byte order) and access by view ID.
#include "framework/controls/RadioButtonSet.h"

#include "framework/app/FWViewMngr.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"
#include "framework/util/FWException.h"

#include <algorithm>

namespace {
SubClassFactory<FWView, RadioButtonSet> gRadioButtonSetFactory("RadioButtonSet");

constexpr int32_t kDisabledImage = 5003, kSelectedImage = 5005, kUnselectedImage = 5006, kPressedImage = 5007;

// Little-endian field order of a stored button record.
void PutLE16(uint8_t*& p, int16_t v) {
    *p++ = uint8_t(uint16_t(v) & 0xFF);
    *p++ = uint8_t(uint16_t(v) >> 8);
}
int16_t GetLE16(const uint8_t*& p) {
    const uint16_t v = uint16_t(p[0] | (p[1] << 8));
    p += 2;
    return int16_t(v);
}
}  // namespace

RadioButtonSet::RadioButtonSet(FWViewWindow* window, const FWPoint& topLeft, int32_t count, const FWStr<31>* texts) {
    RadioButtonSet::Init(window, topLeft, count, texts);
}

void RadioButtonSet::Init(FWViewWindow* window, const FWPoint& topLeft, int32_t count, const FWStr<31>* texts) {
    SetWindow(window);
    count = std::max<int32_t>(count, 0);
    buttons.assign(size_t(count), Button());
    if (texts) {
        FWWindow* native = FW_NativeWindowOf(*this);
        const FWFontSpec font = native ? native->textFont : FWFontSpec();
        labels = std::make_unique<std::vector<Label>>(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            (*labels)[size_t(i)].text.AssignString(texts[i]);
            labelWidth = std::max(labelWidth, FWFontSpec::TextWidth(font, texts[i].GetText(), int32_t(texts[i].GetLength())));
        }
    } else {
        labels.reset();
    }
    SetBounds(FWRect(topLeft.h, topLeft.v, topLeft.h, topLeft.v));
}

const FWString& RadioButtonSet::GetName() const {
    static FWStr<31> name("RadioButtonSet");
    return name;
}

ImageBuffer* RadioButtonSet::GetIcon() const { return FW_ControlIcon(2010); }

void RadioButtonSet::SetSelected(int32_t index) { selected = index > GetCount() - 1 ? GetCount() - 1 : index; }

void RadioButtonSet::SetBounds(const FWRect& rect) {
    FWRect b = rect;
    const int16_t top = b.top, left = b.left;
    b.bottom = int16_t(top + GetCount() * kRowHeight);
    b.right = int16_t(left + labelWidth + 16);
    FWView::SetBounds(b);
    for (int32_t i = 0; i < GetCount(); ++i) {
        Button& button = buttons[size_t(i)];
        const int16_t row = int16_t(i * kRowHeight);
        button.imageRect = FWRect(int16_t(left + 1), int16_t(top + 1 + row), int16_t(left + 13), int16_t(top + 13 + row));
        button.hitRect = FWRect(left, int16_t(top + row), int16_t(left + labelWidth + 17), int16_t(top + 15 + row));
        if (labels) (*labels)[size_t(i)].position = FWPoint(int16_t(left + 16), int16_t(top + 11 + row));
    }
}

int32_t RadioButtonSet::HitButton(FWPoint p) const {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (buttons[size_t(i)].hitRect.Contains(p)) return i;
    return -1;
}

void RadioButtonSet::DrawButtonImage(FWDrawContext& c, int32_t index, int32_t imageId) {
    if (index < 0 || index >= GetCount()) return;
    if (DiskImage* image = FW_GetSharedImage(imageId, FW_FourCC("argb"))) c.DrawImage(image, buttons[size_t(index)].imageRect);
}

void RadioButtonSet::Draw(FWDrawContext& c) {
    for (int32_t i = 0; i < GetCount(); ++i) {
        DrawButtonImage(c, i, IsDisabled() ? kDisabledImage : i == selected ? kSelectedImage : kUnselectedImage);
        if (labels) {
            const Label& label = (*labels)[size_t(i)];
            c.DrawEngravedText(label.position.h, label.position.v, label.text, IsDisabled(), 0, false);
        }
    }
}

// ---- tracking ----------------------------------------------------------------------------------

RadioTracker::~RadioTracker() { delete context; }

void RadioTracker::SetStart(FWWindow* w, const FWPoint& where) {
    hit = set->HitButton(set->WindowToView(where));
    if (hit < 0 || hit == set->GetSelected()) return;
    started = true;
    previous = set->GetSelected();
    if (FW_NativeWindowOf(*set)) {
        context = new FWDrawContext(static_cast<FWView*>(set));
        set->DrawButtonImage(*context, hit, kPressedImage);
    }
    MouseTrack::SetStart(w, where);
}

void RadioTracker::MouseMoved() {
    const bool nowInside = set->GetButton(hit).hitRect.Contains(set->WindowToView(GetCurrentPoint()));
    if (nowInside == inside) return;
    inside = nowInside;
    if (context) set->DrawButtonImage(*context, hit, inside ? kPressedImage : kUnselectedImage);
}

void RadioTracker::EndTracking() {
    if (inside) {
        set->SetSelected(hit);
        if (context) {
            set->DrawButtonImage(*context, hit, kSelectedImage);
            if (previous >= 0) set->DrawButtonImage(*context, previous, kUnselectedImage);
        }
    } else if (context) {
        set->DrawButtonImage(*context, hit, kUnselectedImage);
    }
}

bool RadioButtonSet::MouseDown(const FWEvent& event) {
    RadioTracker tracker(this);
    tracker.SetStart(FW_NativeWindowOf(*this), event.localPoint);
    if (!tracker.IsStarted()) return true;
    tracker.Track();
    if (tracker.IsInside()) NotifyHit();
    return true;
}

// ---- copies, source and stored form ----------------------------------------------------------------

FWView* RadioButtonSet::Duplicate(FWPoint offset) {
    const FWRect b = GetBounds();
    const FWPoint at(int16_t(b.left + offset.h), int16_t(b.top + offset.v));
    // The copy takes as many labels as there are buttons, or none when the set has none.
    std::vector<FWStr<31>> texts;
    if (labels)
        for (const Label& label : *labels) texts.emplace_back(label.text);
    return new RadioButtonSet(GetWindow(), at, GetCount(), labels ? texts.data() : nullptr);
}

void RadioButtonSet::PrintSource(int32_t index, int32_t, std::FILE* out) {
    for (int32_t k = 0; labels && k < GetCount(); ++k) {
        std::fprintf(out, "\t\tstrings[%d].Set(\"", k);
        FW_PrintEscaped(out, (*labels)[size_t(k)].text);
        std::fputs("\");\n", out);
    }
    const FWRect b = GetBounds();
    std::fprintf(out, "\t\tpoint.Set(%d, %d);\n", b.left, b.top);
    std::fprintf(out, "\t\tviewArray[%d] = new RadioButtonSet(window, point, %d, strings);\n", index, GetCount());
}

void RadioButtonSet::WriteTo(SerialStream& s) {
    s.WriteClassVersion("RadioButtonSet", 1);
    FWView::WriteTo(s);
    s.WriteSInt32(GetCount());
    for (int32_t i = 0; i < GetCount(); ++i) {
        const Button& button = buttons[size_t(i)];
        uint8_t record[kButtonRecordBytes];
        uint8_t* p = record;
        for (const FWRect* r : {&button.imageRect, &button.hitRect}) {
            PutLE16(p, r->top);
            PutLE16(p, r->left);
            PutLE16(p, r->bottom);
            PutLE16(p, r->right);
        }
        PutLE16(p, int16_t(button.reserved & 0xFFFF));
        PutLE16(p, int16_t(uint32_t(button.reserved) >> 16));
        s.WriteBytes(record, sizeof record);
        // A set without labels writes empty ones, so the record reads back.
        const FWStr<1> none("");
        if (labels) FWView::WritePositionedText(s, (*labels)[size_t(i)].position, (*labels)[size_t(i)].text);
        else FWView::WritePositionedText(s, FWPoint(), none);
    }
    s.WriteSInt32(selected);
    s.WriteSInt32(spare);
    s.WriteSInt32(labelWidth);
}

void RadioButtonSet::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    const uint8_t version = s.ReadClassVersion("RadioButtonSet");
    FWView::ReadFrom(s, readingWindow);
    if (version != 1) return;
    const int32_t count = s.ReadSInt32();
    // Each entry takes at least its record, a position and a 0 byte: a count the record cannot hold is
    // refused before anything is allocated.
    constexpr uint32_t kSmallestEntry = kButtonRecordBytes + 4 + 1;
    if (count < 0 || uint32_t(count) > (s.GetSize() - s.GetPosition()) / kSmallestEntry)
        throw FWReadFailedException();
    buttons.assign(size_t(count), Button());
    labels = std::make_unique<std::vector<Label>>(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        uint8_t record[kButtonRecordBytes];
        s.ReadBytes(record, sizeof record);
        const uint8_t* p = record;
        for (FWRect* r : {&buttons[size_t(i)].imageRect, &buttons[size_t(i)].hitRect}) {
            r->top = GetLE16(p);
            r->left = GetLE16(p);
            r->bottom = GetLE16(p);
            r->right = GetLE16(p);
        }
        buttons[size_t(i)].reserved = 0;
        Label& label = (*labels)[size_t(i)];
        FWView::ReadPositionedText(s, label.position, label.text);
    }
    selected = s.ReadSInt32();
    spare = s.ReadSInt32();
    labelWidth = s.ReadSInt32();
    SetBounds(GetBounds());
}

void Ctl_SetRadioButtonSet(FWViewWindow* window, int32_t id, int32_t index, FWDrawContext* context) {
    auto* set = dynamic_cast<RadioButtonSet*>(FW_FindViewByID(window, id));
    if (!set) return;
    set->SetSelected(index);
    if (context && set->IsShown() && set->IsVisible()) FW_DrawViewNow(*set);
}

int32_t Ctl_GetRadioButtonSet(FWViewWindow* window, int32_t id, FWView* view) {
    auto* set = dynamic_cast<RadioButtonSet*>(view ? view : FW_FindViewByID(window, id));
    return set ? set->GetSelected() : 0;
}
