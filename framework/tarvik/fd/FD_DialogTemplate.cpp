// Dialog templates for the custom items of the choosers.
#include "framework/tarvik/fd/FD_DialogTemplate.h"

#include "framework/tarvik/fd/FD_Controls.h"
#include "platform/win32/Win32Shell.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace Tarvik {

namespace {

// Every item of every template takes the next id; ids differ between runs of the choosers.
uint16_t gNextItemId = 0;

constexpr uint32_t kTemplateStyle = 0x54000444;   // child, visible, clip siblings, control, set font, 3-D
constexpr uint32_t kItemStyle = 0x50000000;       // child, visible

struct KindInfo {
    uint16_t classNumber;
    uint32_t style;
};

KindInfo InfoOf(int32_t kind, bool startsGroup) {
    switch (kind) {
        case kFD_CheckBox: return {0x0080, 0x10003};
        case kFD_Popup: return {0x0085, 0x10003};
        case kFD_Picture: return {0x0082, 0xE};
        case kFD_Label: return {0x0082, 0};
        case kFD_Radio: return {0x0080, startsGroup ? 0x30004u : 0x10004u};
        default: return {0x0081, 0x810080};
    }
}

}  // namespace

FD_LayoutOrder::FD_LayoutOrder(const std::deque<FD_Control*>& controls) {
    for (FD_Control* control : controls) control->GetPAC()->AddToLayoutOrder(*this);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

FD_DialogTemplate::FD_DialogTemplate(const FWRect& controls) {
    area = FWRect(int16_t(controls.left - 5), int16_t(controls.top - 5), int16_t(controls.right + 5), int16_t(controls.bottom + 5));
    display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    SelectObject(display, font);
    int faceSize = GetTextFaceA(display, 0, nullptr);
    std::string face(size_t(std::max(1, faceSize)), '\0');
    GetTextFaceA(display, faceSize, face.data());
    face.resize(std::strlen(face.c_str()));
    LOGFONTA logFont{};
    GetObjectA(font, 60, &logFont);
    TEXTMETRICA metrics{};
    GetTextMetricsA(display, &metrics);
    SIZE extent{0, 0};
    GetTextExtentPoint32A(display, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent);
    averageWidth = std::max<int32_t>(1, (extent.cx / 26 + 1) / 2);
    charHeight = std::max<int32_t>(1, metrics.tmHeight);

    Put32(kTemplateStyle);
    Put32(0);
    Put16(0);   // item count
    Put16(0);
    Put16(0);
    Put16(uint16_t(ToUnitsX(area.right - area.left)));
    Put16(uint16_t(ToUnitsY(area.bottom - area.top)));
    Put16(0);   // no menu
    Put16(0);   // the standard dialog class
    Put16(0);   // no title
    Put16(uint16_t(logFont.lfHeight));
    PutText(face.c_str());
}

FD_DialogTemplate::~FD_DialogTemplate() {
    if (display) DeleteDC(display);
}

void FD_DialogTemplate::Put16(uint16_t value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

void FD_DialogTemplate::Put32(uint32_t value) {
    Put16(uint16_t(value));
    Put16(uint16_t(value >> 16));
}

void FD_DialogTemplate::PutText(const char* text) {
    if (!text || !*text) {
        Put16(0);
        return;
    }
    int count = MultiByteToWideChar(GetACP(), MB_PRECOMPOSED, text, -1, nullptr, 0);
    std::u16string wide(size_t(count), u'\0');
    MultiByteToWideChar(GetACP(), MB_PRECOMPOSED, text, -1, wide.data(), count);
    for (char16_t unit : wide) Put16(uint16_t(unit));
}

int32_t FD_DialogTemplate::MeasureText(const char* text) {
    SIZE size{0, 0};
    GetTextExtentPoint32A(display, text, int(std::strlen(text)), &size);
    return size.cx;
}

uint16_t FD_DialogTemplate::AddItem(int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height, const char* text,
                                    bool startsGroup, uint32_t extraStyle) {
    bool hasText = text && *text;
    if (kind == kFD_Popup && hasText) {
        int32_t textWidth = MeasureText(text);
        AddItem(kFD_Label, x, y + 4, textWidth, height - 4, text, false, 0);
        x += textWidth + 5;
        width -= textWidth + 5;   // the right edge stays
        height = 200;             // the open list
        text = nullptr;
    } else if (kind == kFD_TextField && hasText) {
        int32_t textWidth = MeasureText(text);
        AddItem(kFD_Label, x, y + 3, textWidth, height - 3, text, false, 0);
        x += textWidth + 5;
        text = nullptr;
    }
    x -= area.left;
    y -= area.top;
    int32_t right = x + width, bottom = y + height;
    KindInfo info = InfoOf(kind, startsGroup);
    uint32_t style = kItemStyle | extraStyle | info.style;
    // The edges are converted, not the sizes.
    int32_t unitsX = ToUnitsX(x), unitsY = ToUnitsY(y), unitsRight = ToUnitsX(right), unitsBottom = ToUnitsY(bottom);
    uint16_t id = gNextItemId++;
    while (bytes.size() % 4) bytes.push_back(0);
    Put32(style);
    Put32(0);
    Put16(uint16_t(unitsX));
    Put16(uint16_t(unitsY));
    Put16(uint16_t(unitsRight - unitsX));
    Put16(uint16_t(unitsBottom - unitsY));
    Put16(id);
    Put16(0xFFFF);
    Put16(info.classNumber);
    PutText(text);
    Put16(0);   // no creation data
    uint16_t count = uint16_t(bytes[8] | (bytes[9] << 8));
    ++count;
    bytes[8] = uint8_t(count);
    bytes[9] = uint8_t(count >> 8);
    return id;
}

void FD_DialogTemplate::AddControls(const FD_LayoutOrder& order) {
    bool first = true;
    int32_t previous = -1;
    for (const auto& [key, control] : order.Entries()) {
        bool startsGroup = key != -1 && (first || key != previous);
        control->Layout(*this, startsGroup);
        previous = key;
        first = false;
    }
}

}  // namespace Tarvik
