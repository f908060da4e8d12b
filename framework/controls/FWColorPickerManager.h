// The hub of the colour pickers: it creates the pickers once, holds the current colour, and passes a
// change made in one picker on to every other installed picker.
#pragma once

#include "framework/app/FWColor.h"

#include <cstdint>
#include <vector>

class FWColorPicker;

class FWColorPickerManager {
public:
    FWColorPickerManager() = default;
    // Deletes the pickers in array order.
    virtual ~FWColorPickerManager();
    FWColorPickerManager(const FWColorPickerManager&) = delete;
    FWColorPickerManager& operator=(const FWColorPickerManager&) = delete;

    // The pickers, created on the first call in their display order.
    const std::vector<FWColorPicker*>& GetPickers();
    // The first created picker with that id; null before GetPickers has run or when none has it.
    FWColorPicker* FindPicker(int32_t id) const;
    // Stores the colour and shows it (SetColor) in every installed picker, in array order.
    void SetColor(const ColorARGB& colour);
    // A picker's change: it becomes the current colour and reaches every other installed picker through
    // UpdateColor; the reporting picker is not told again.
    void ReportChange(FWColorPicker* from, const ColorARGB& colour, int32_t* code);

    const ColorARGB& GetColor() const { return colour; }
    // Whether the pickers show an alpha channel; the dialog sets it from its caller.
    bool IsAlphaShown() const { return alphaShown; }
    void SetAlphaShown(bool shown) { alphaShown = shown; }

protected:
    // Appends the pickers, each constructed with this manager as its owner. A picker with an icon that
    // fails to load is still made (it just has no icon).
    virtual void CreatePickers(std::vector<FWColorPicker*>& into);

private:
    ColorARGB colour;
    std::vector<FWColorPicker*> pickers;  // owned
    bool alphaShown = false;
};
