// The swatch picker and its grid of colour cells.
#include "framework/controls/SwatchPicker.h"

#include "framework/app/ColorCursor.h"
#include "framework/app/DiskImage.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWDrawContext.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/FWUserMsg.h"
#include "framework/controls/Scroller.h"
#include "framework/controls/SwatchFile.h"

#include <algorithm>

// ---- the grid ------------------------------------------------------------------------------------

CSwatchDisplay::CSwatchDisplay(FWViewWindow* window, SwatchPicker* owner) : picker(owner) {
    SetWindow(window);
    pickCursor = FW_GetColorCursor(11001);
    addCursor = FW_GetColorCursor(11002);
    removeCursor = FW_GetColorCursor(11003);
}

CSwatchDisplay::~CSwatchDisplay() {
    FW_DisposeCursor(pickCursor);
    FW_DisposeCursor(addCursor);
    FW_DisposeCursor(removeCursor);
}

void CSwatchDisplay::SetSwatch(const FWRect& rect, CSwatchSet* newSet) {
    set = newSet;
    const FWRect scrollerRect(int16_t(rect.right - 7), rect.top, rect.right, rect.bottom);
    scroller = new Scroller;
    scroller->Init(GetWindow(), &scrollerRect);
    picker->AddView(scroller);
    scroller->SetNextHandler(this);
    SetBounds(rect);
}

void CSwatchDisplay::SetBounds(const FWRect& rect) {
    const FWRect b(int16_t(rect.left + 1), int16_t(rect.top + 1), int16_t(rect.left + 142), int16_t(rect.top + 82));
    FWView::SetBounds(b);
    if (scroller) scroller->SetBounds(FWRect(int16_t(b.right - 1), b.top, int16_t(b.right + 6), b.bottom));
    Rebuild();
}

void CSwatchDisplay::Rebuild() {
    const int32_t rows = set ? RowsFor(set->GetCount()) : 1;
    if (scroller) {
        scroller->SetRange(kMaxRows, rows);
        scroller->position = 0;
        scroller->Invalidate();
    }
    firstRow = 0;
    visibleRows = std::min(rows, kMaxRows);
    Invalidate();
}

int32_t CSwatchDisplay::HitTest(FWPoint p) const {
    FWRect inner = GetBoundsInWindow();
    inner.Grow(-1);
    // Strictly inside: the first pixel column and row of the cells hit nothing.
    if (!set || p.h <= inner.left || p.v <= inner.top || p.h >= inner.right || p.v >= inner.bottom) return -1;
    const int32_t k = ((p.v - inner.top) / kCell) * kColumns + (p.h - inner.left) / kCell + firstRow * kColumns;
    return k >= set->GetCount() ? -2 : k;
}

void CSwatchDisplay::DrawRow(FWDrawContext& c, int32_t r) {
    if (!set) return;
    const FWRect b = GetBounds();
    const int32_t count = set->GetCount();
    const int32_t n = count - kColumns * r > kColumns - 1 ? kColumns : (count - kColumns * r > 0 ? count % kColumns : 0);
    const int32_t x0 = b.left, y = b.top + (r - firstRow) * kCell, x1 = x0 + kCell * n, y1 = y + kCell;
    if (n > 0) {
        c.MoveTo(x0, y);
        c.LineTo(x1, y);
        c.MoveTo(x0, y1);
        c.LineTo(x1, y1);
        c.MoveTo(x0, y);
        c.LineTo(x0, y1);
        for (int32_t i = 0; i < n; ++i) {
            const SwatchColor& s = set->colors[std::size_t(kColumns * r + i)];
            FWColor32 colour;
            colour.red = s.red;
            colour.green = s.green;
            colour.blue = s.blue;
            colour.alpha = 255;
            const FWRect cell(int16_t(x0 + 1 + kCell * i), int16_t(y + 1), int16_t(x0 + kCell + kCell * i), int16_t(y1));
            c.FillRectWithColor(&cell, colour);
            c.MoveTo(x0 + kCell * (i + 1), y);
            c.LineTo(x0 + kCell * (i + 1), y1);
        }
    }
    if (n < kColumns) {
        const FWRect rest(int16_t(x1 + 1), int16_t(r == firstRow ? y : y + 1), int16_t(x0 + 140), int16_t(y1 + 1));
        c.EraseRect(&rest);
    }
}

void CSwatchDisplay::Draw(FWDrawContext& c) {
    if (!set) return;
    const FWColor32 oldBack = c.SetBackColor(FW_GetStandardColor(0));
    for (int32_t r = firstRow; r < firstRow + visibleRows; ++r) DrawRow(c, r);
    const FWRect b = GetBounds();
    if (visibleRows < kMaxRows) {
        const FWRect below(b.left, int16_t(b.top + visibleRows * kCell + 1), int16_t(b.right - 1), b.bottom);
        c.EraseRect(&below);
    }
    c.DrawSunkenFrame(FWRect(int16_t(b.left - 1), int16_t(b.top - 1), int16_t(b.right + 7), int16_t(b.bottom + 1)), false);
    c.SetBackColor(oldBack);
}

bool CSwatchDisplay::HandleControlTracking(FWView*, const FWEvent&) {
    if (!scroller || scroller->position == firstRow) return true;
    FWWindow* window = FW_NativeWindowOf(*this);
    firstRow = scroller->position;
    if (window) {
        FWDrawContext c(window);
        FWColorSaver saved(c);
        c.SetForeColor(FW_Black);
        for (int32_t r = firstRow; r < firstRow + visibleRows; ++r) DrawRow(c, r);
    }
    return true;
}

void CSwatchDisplay::AddCurrentColor() {
    if (!set || set->GetCount() >= CSwatchSet::kMaxColors) return;
    uint8_t bytes[3];
    picker->GetColorBytes(bytes);
    set->colors.push_back(SwatchColor{bytes[0], bytes[1], bytes[2]});
    Swatch_NoteListChanged();
    const int32_t rows = RowsFor(set->GetCount());
    if (scroller) {
        scroller->SetRange(kMaxRows, rows);
        scroller->Invalidate();
    }
    visibleRows = std::min(rows, kMaxRows);
    Invalidate();
}

void CSwatchDisplay::RemoveColor(int32_t index) {
    if (!set || index < 0 || index >= set->GetCount()) return;
    const int32_t oldCount = set->GetCount();
    set->colors.erase(set->colors.begin() + index);
    Swatch_NoteListChanged();
    const int32_t rows = (oldCount + 13) / kColumns;
    if (rows < 9) {
        visibleRows = rows;
        firstRow = 0;
    } else {
        visibleRows = kMaxRows;
        if (firstRow > 0 && rows < firstRow + kMaxRows) firstRow = rows - kMaxRows;
    }
    if (scroller) {
        scroller->SetRange(kMaxRows, rows);
        scroller->Invalidate();
        scroller->position = firstRow;
    }
    Invalidate();
}

bool CSwatchDisplay::MouseDown(const FWEvent& event) {
    if (!set) return true;
    const int32_t k = HitTest(event.localPoint);
    if (k == -2) {
        AddCurrentColor();
        return true;
    }
    if (k < 0) return true;
    if (event.IsContextClick() && set->GetCount() > 1) {
        RemoveColor(k);
        return true;
    }
    int32_t last = k;
    int32_t code = kPickerTrackStart;
    picker->PickColor(set->colors[std::size_t(last)], &code);
    auto* window = dynamic_cast<FWAppWindow*>(GetWindow());
    while (window && FW_IsButtonDown()) {
        FWPoint mouse;
        window->GetMouse(mouse);
        const int32_t j = HitTest(mouse);
        if (j < 0 || j == last) continue;
        last = j;
        code = kPickerTrackChange;
        picker->PickColor(set->colors[std::size_t(last)], &code);
    }
    code = kPickerTrackEnd;
    picker->PickColor(set->colors[std::size_t(last)], &code);
    return true;
}

bool CSwatchDisplay::ContextMouseDown(const FWEvent& event) {
    if (!set || set->GetCount() <= 1) return true;
    const int32_t k = HitTest(event.localPoint);
    if (k == -2) AddCurrentColor();
    else if (k >= 0) RemoveColor(k);
    return true;
}

bool CSwatchDisplay::MouseOver() {
    auto* window = dynamic_cast<FWAppWindow*>(GetWindow());
    if (!window || !set) return true;
    FWPoint mouse;
    window->GetMouse(mouse);
    const int32_t k = HitTest(mouse);
    if (k == -2) FW_SetCursor(addCursor);
    else if (k >= 0) FW_SetCursor(FW_GetKeyState(0x70) && set->GetCount() > 1 ? removeCursor : pickCursor);
    return true;
}

// ---- the picker ----------------------------------------------------------------------------------

SwatchPicker::SwatchPicker(FWColorPickerManager* owner) : FWColorPicker(owner) {
    id = kId;
    LoadIcon(kIconId, FW_FourCC("PICT"));
    CSwatchList& list = Swatch_GetList();
    if (list.GetCount() == 0) Swatch_LoadSwatchSets();
    FWStr<31>& remembered = Swatch_RememberedSetName();
    if (remembered.GetLength() > 0) currentSet = list.FindByName(remembered);
    if (!currentSet) {
        currentSet = list.GetAt(0);
        if (currentSet) remembered.AssignString(currentSet->name);
    }
}

SwatchPicker::~SwatchPicker() {
    // A picker closing must never take the user's sets with it: the collection is written only when
    // it changed, through the safe writer, and a failure leaves the old file in place.
    try {
        Swatch_SaveSwatchSets();
    } catch (const FWException&) {
    }
}

void SwatchPicker::GetSize(int16_t* width, int16_t* height) {
    *width = 149;
    *height = 83;
}

void SwatchPicker::GetName(FWStr<31>& name) { name.AssignCString("Swatch"); }

void SwatchPicker::BuildViews(int16_t h, int16_t v) {
    grid = new CSwatchDisplay(GetWindow(), this);
    grid->SetSwatch(FWRect(h, v, int16_t(h + 149), int16_t(v + 83)), currentSet);
    AddView(grid);
}

void SwatchPicker::SelectSwatch(int32_t index) {
    CSwatchSet* set = index >= 0 ? Swatch_GetList().GetAt(uint32_t(index)) : nullptr;
    if (!set) return;
    currentSet = set;
    Swatch_RememberedSetName().AssignString(set->name);
    if (grid) {
        grid->SetSet(set);
        grid->Rebuild();
    }
}

void SwatchPicker::GetColorBytes(uint8_t bytes[3]) const {
    const FWColor32 c = FW_ColorARGBToColor32(colour);
    bytes[0] = c.red;
    bytes[1] = c.green;
    bytes[2] = c.blue;
}

void SwatchPicker::PickColor(const SwatchColor& swatch, int32_t* code) {
    colour.red = float(swatch.red / 255.0);
    colour.green = float(swatch.green / 255.0);
    colour.blue = float(swatch.blue / 255.0);
    NotifyChange(colour, code);
}

// ---- set names -----------------------------------------------------------------------------------

namespace {
// The typed text is only ever an argument of the literal formats below.
bool RefuseName(FWUserMsg& alert) {
    alert.beep = true;
    alert.RunModal();
    Dependable::NotifyDependents(&alert, 1);
    return false;
}
}  // namespace

bool SwatchNameValidator::Validate(FWString& text) {
    if (text.GetLength() == 0) {
        FWUserMsg alert("%s", "You must enter a valid name or cancel.");
        return RefuseName(alert);
    }
    if (text.GetLength() > 31) {
        FWUserMsg alert("The name \"%s\" is too long.\r\rPlease enter a shorter swatch name.", text.GetText());
        return RefuseName(alert);
    }
    if (Swatch_GetList().FindByName(text)) {
        FWUserMsg alert("The name \"%s\" is already in use.\r\rPlease enter a unique swatch name.", text.GetText());
        return RefuseName(alert);
    }
    return true;
}
