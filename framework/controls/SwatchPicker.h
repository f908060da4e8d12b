// The swatch picker: the colour picker that offers the named sets of the program-wide swatch list as a
// grid of colour cells (CSwatchDisplay), where a click picks, the cell after the last colour adds the
// current colour and a context click removes one.
#pragma once

#include "framework/app/FWPlatform.h"
#include "framework/app/FWView.h"
#include "framework/controls/FWColorPicker.h"
#include "framework/controls/FWGetTextDlog.h"
#include "framework/controls/SwatchSet.h"

#include <cstdint>

class Scroller;
class SwatchPicker;

class CSwatchDisplay : public FWView {
public:
    static constexpr int32_t kColumns = 14;
    static constexpr int32_t kCell = 10;
    static constexpr int32_t kMaxRows = 8;

    CSwatchDisplay(FWViewWindow* window, SwatchPicker* picker);
    ~CSwatchDisplay() override;

    // Shows the set in the rectangle, with a scroller at its right edge added through the picker.
    void SetSwatch(const FWRect& rect, CSwatchSet* set);
    void SetSet(CSwatchSet* newSet) { set = newSet; }
    // After the set or its size changed: back to the first row.
    void Rebuild();
    // A colour index, -2 for the add cell (and every empty place after it), -1 outside the cells.
    int32_t HitTest(FWPoint windowPoint) const;
    void DrawRow(FWDrawContext& context, int32_t row);
    void AddCurrentColor();
    void RemoveColor(int32_t index);

    bool MouseDown(const FWEvent& event) override;
    bool ContextMouseDown(const FWEvent& event) override;
    bool HandleControlTracking(FWView* view, const FWEvent& event) override;
    // The grid takes 141 x 81 pixels inside the rectangle; the scroller shares its last column.
    void SetBounds(const FWRect& rect) override;
    bool MouseOver() override;
    void Draw(FWDrawContext& context) override;

    int32_t GetFirstRow() const { return firstRow; }
    int32_t GetVisibleRows() const { return visibleRows; }
    Scroller* GetScroller() const { return scroller; }
    CSwatchSet* GetSet() const { return set; }
    // Rows of a set with that many colours: there is always room for the add cell.
    static int32_t RowsFor(int32_t count) { return (count + kColumns) / kColumns; }

private:
    SwatchPicker* picker;
    CSwatchSet* set = nullptr;
    Scroller* scroller = nullptr;
    int32_t firstRow = 0;
    int32_t visibleRows = 0;
    FWCursor pickCursor = nullptr;
    FWCursor addCursor = nullptr;
    FWCursor removeCursor = nullptr;
};

class SwatchPicker : public FWColorPicker {
public:
    static constexpr int32_t kId = 70;
    static constexpr int32_t kIconId = 904;

    // Loads the swatch list on first use and makes the remembered set (else the first) current.
    explicit SwatchPicker(FWColorPickerManager* manager);
    // Writes the collection when its sets changed and the stored file may be replaced.
    ~SwatchPicker() override;

    void SetColor(const ColorARGB& colour) override { this->colour = colour; }
    void GetSize(int16_t* width, int16_t* height) override;
    void GetName(FWStr<31>& name) override;
    void BuildViews(int16_t h, int16_t v) override;

    // Nothing when the list has no set at the index.
    void SelectSwatch(int32_t index);
    // Red, green and blue of the current colour, each clamped to 0..1 and then trunc(c x 255).
    void GetColorBytes(uint8_t bytes[3]) const;
    // The cell's colour with the alpha kept, reported with the tracking code.
    virtual void PickColor(const SwatchColor& colour, int32_t* code);

    CSwatchSet* GetCurrentSet() const { return currentSet; }
    CSwatchDisplay* GetGrid() const { return grid; }
    const ColorARGB& GetColor() const { return colour; }

protected:
    void ForgetControls() override { grid = nullptr; }

private:
    ColorARGB colour;
    CSwatchSet* currentSet = nullptr;
    CSwatchDisplay* grid = nullptr;
};

// Checks a set name typed into the text prompt: not empty, at most 31 characters, and no set of the
// swatch list has it already (case-sensitive). Each refusal is explained in an alert.
class SwatchNameValidator : public FWGetTextDlog::Validator {
public:
    bool Validate(FWString& text) override;
};
