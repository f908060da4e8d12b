// Measuring text in the library's small font.
#include "util/ui/SmallFont.h"

const FWFontSpec& Font_Small() {
    static const FWFontSpec font{1, 9, FWStyleSet{}};
    return font;
}

int16_t Str_SmallTextWidth(const PStr* text) {
    if (!text) return 0;
    return int16_t(FWFontSpec::TextWidth(Font_Small(), reinterpret_cast<const char*>(text + 1), text[0]));
}

int32_t Font_SmallLineHeight() {
    const FWFontMetrics m = FWFontSpec::GetMetrics(Font_Small());
    return m.ascent + m.descent;
}

int32_t Font_SmallAscent() { return FWFontSpec::GetMetrics(Font_Small()).ascent - 1; }
int32_t Font_SmallDescent() { return FWFontSpec::GetMetrics(Font_Small()).descent + 1; }
int32_t Font_SmallLeading() { return FWFontSpec::GetMetrics(Font_Small()).leading; }

int32_t Font_SmallCenterOffset() {
    const FWFontMetrics m = FWFontSpec::GetMetrics(Font_Small());
    return (m.ascent + m.descent) / 2 - m.descent;
}
