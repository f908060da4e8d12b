// The in-memory dialog template of a chooser's custom area: the controls' pixel rectangles measured
// against the interface font and written as dialog units, one item per control (two for a popup or a
// text field with a label).
#pragma once

#include "framework/util/FWRect.h"
#include "platform/win32/Win32.h"

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace Tarvik {

class FD_Control;
class FD_ControlPAC;
class FD_ImagePreviewPAC;

enum FD_ItemKind : int32_t {
    kFD_CheckBox = 0,
    kFD_Popup = 1,
    kFD_Picture = 2,
    kFD_Label = 3,
    kFD_Radio = 4,
    kFD_TextField = 5,
};

// The controls of a handler in layout order: stable by group key (every control adds itself with -1).
class FD_LayoutOrder {
public:
    explicit FD_LayoutOrder(const std::deque<FD_Control*>& controls);
    void Add(int32_t key, FD_ControlPAC* control) { entries.emplace_back(key, control); }
    const std::vector<std::pair<int32_t, FD_ControlPAC*>>& Entries() const { return entries; }

private:
    std::vector<std::pair<int32_t, FD_ControlPAC*>> entries;
};

class FD_DialogTemplate {
public:
    explicit FD_DialogTemplate(const FWRect& area);
    ~FD_DialogTemplate();
    FD_DialogTemplate(const FD_DialogTemplate&) = delete;
    FD_DialogTemplate& operator=(const FD_DialogTemplate&) = delete;

    // x, y, width and height in the controls' pixels; text null or empty for none. The item id of
    // the item that stands for the control.
    uint16_t AddItem(int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height, const char* text, bool startsGroup,
                     uint32_t extraStyle);
    void AddControls(const FD_LayoutOrder& order);
    void SetPictureControl(FD_ImagePreviewPAC* control) { picture = control; }
    FD_ImagePreviewPAC* GetPictureControl() const { return picture; }
    const std::vector<uint8_t>& GetBytes() const { return bytes; }
    const FWRect& GetArea() const { return area; }
    int32_t GetAverageWidth() const { return averageWidth; }
    int32_t GetCharHeight() const { return charHeight; }

private:
    void Put16(uint16_t value);
    void Put32(uint32_t value);
    void PutText(const char* text);
    int32_t ToUnitsX(int32_t pixels) const { return pixels * 4 / averageWidth; }
    int32_t ToUnitsY(int32_t pixels) const { return pixels * 8 / charHeight; }
    int32_t MeasureText(const char* text);

    std::vector<uint8_t> bytes;
    HDC display = nullptr;
    int32_t averageWidth = 1;
    int32_t charHeight = 1;
    FWRect area;
    FD_ImagePreviewPAC* picture = nullptr;
};

}  // namespace Tarvik
