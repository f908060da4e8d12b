// Number, size, duration and date texts.
#include "util/NumText.h"

#include "framework/util/CLocale.h"
#include "framework/util/FWString.h"

#include <cstdlib>
#include <string>

namespace {

int16_t gDecimals = 4;
int16_t gNotation = 0;

void SetPascal(PStr* out, const std::string& text) {
    size_t n = text.size() > 255 ? 255 : text.size();
    out[0] = uint8_t(n);
    for (size_t i = 0; i < n; ++i) out[i + 1] = uint8_t(text[i]);
}

std::string FromPascal(const PStr* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

PStr* Pool(const std::string& text) {
    PStr* out = Str_NextPoolBuffer();
    SetPascal(out, text);
    return out;
}

std::string PaddedInFront(std::string text, int width) {
    if (width > int(text.size())) text.insert(0, size_t(width) - text.size(), '0');
    return text;
}

std::string Thousands(uint64_t magnitude) {
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string ByteSize(int32_t n, bool counted) {
    if (n == 1) return counted ? "a byte" : "1 byte";
    if (n < 1024) return std::to_string(n) + " bytes";
    if (n < 2048) return counted ? "1 Kbyte" : "1 Kbytes";
    int32_t k = n / 1024;
    if (n < 1024000) return std::to_string(k) + " Kbytes";
    return std::to_string(k / 1000) + "," + PaddedInFront(std::to_string(k % 1000), 3) + " Kbytes";
}

std::string TwoDigits(int v) { return PaddedInFront(std::to_string(v), 2); }

bool SameDay(const std::tm& a, const std::tm& b) {
    return a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year;
}

std::tm Local(std::time_t t) {
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

} // namespace

void Num_SetFormatDefaults(int16_t decimals, int16_t notation) {
    gDecimals = decimals;
    gNotation = notation;
}

void Num_GetFormatDefaults(int16_t* decimals, int16_t* notation) {
    *decimals = gDecimals;
    *notation = gNotation;
}

void Num_FormatReal(PStr* out, double value, int16_t precision) {
    if (precision == -1) precision = gDecimals;
    std::string text = FW_FormatC(gNotation == 0 ? "%#1.*Lf" : "%1.*Lf", int(precision), static_cast<long double>(value));
    if (text.size() > 255) text.resize(255);
    if (gDecimals > 0 && text.find_first_of("Ee") == std::string::npos) {
        size_t point = text.find('.');
        if (point != std::string::npos) {
            while (text.size() > point + 2 && text.back() == '0') text.pop_back();
        }
        if (text == "-0.0") text = "0.0";
    }
    SetPascal(out, text);
}

void Num_FormatDefault(PStr* out, double value) { Num_FormatReal(out, value, -1); }

void Num_SprintfReal(PStr* out, double value, int16_t notation, int16_t precision) {
    const char* format = notation == 1 ? "%#1.*Lf" : notation == 2 ? "%1.*Lf" : nullptr;
    SetPascal(out, format ? FW_FormatC(format, int(precision), static_cast<long double>(value)) : std::string());
}

void Num_IntText(PStr* out, int32_t n) {
    FWStr<255> text;
    text.SetInteger(n);
    SetPascal(out, text.GetText());
}

void Num_IntTextPadded(PStr* out, int32_t n, int16_t width) {
    SetPascal(out, PaddedInFront(std::to_string(n), width));
}

void Num_DecimalTextPadded(PStr* out, uint32_t n, int16_t width) {
    SetPascal(out, width > 1 ? PaddedInFront(std::to_string(n), width) : std::to_string(n));
}

void Num_HexTextPadded(PStr* out, uint32_t n, int16_t width) {
    std::string text = FW_FormatC("%X", n);
    SetPascal(out, width > 1 ? PaddedInFront(text, width) : text);
}

void Num_HexText8(PStr* out, uint32_t n) { SetPascal(out, FW_FormatC("%08X", n)); }

void Num_ByteSizeText(PStr* out, int32_t n) { SetPascal(out, ByteSize(n, true)); }

void Num_ByteSizeString(FWString& string, int32_t n) { string.AssignCString(ByteSize(n, false).c_str()); }

void Num_SwapDecimalSeparators(PStr* out, const PStr* text) {
    std::string s = FromPascal(text);
    for (char& c : s) c = c == ',' ? '.' : c == '.' ? ',' : c;
    SetPascal(out, s);
}

PStr* Num_PoolIntText(int32_t n) { return Pool(std::to_string(n)); }
PStr* Num_PoolUnsignedText(uint32_t n) { return Pool(std::to_string(n)); }

PStr* Num_PoolRealText(double value, int16_t precision) {
    if (precision < 0) return Pool(FW_FormatC("%#1.*lf", -int(precision), value));
    std::string text = FW_FormatC("%1.*lf", int(precision), value);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return Pool(text);
}

PStr* Num_PoolThousandsText(int32_t n) {
    int64_t wide = n;
    return Pool((wide < 0 ? "-" : "") + Thousands(uint64_t(wide < 0 ? -wide : wide)));
}

PStr* Num_PoolKiloText(uint32_t n) { return Pool(Thousands(n >> 10) + "K"); }

PStr* Num_PoolKiloTextSigned(int32_t n) {
    int32_t k = n / 1024;
    return Pool((k < 0 ? "-" : "") + Thousands(uint64_t(k < 0 ? -int64_t(k) : k)) + "K");
}

PStr* Num_DurationText(int32_t seconds) {
    int64_t s = seconds;
    std::string text;
    if (s < 0) { text = "-"; s = -s; }
    int64_t days = s / 86400, hours = s / 3600 % 24, minutes = s / 60 % 60, secs = s % 60;
    auto n = [](int64_t v) { return std::to_string(v); };
    if (days > 0) text += n(days) + "D " + n(hours) + "H " + n(minutes) + "M " + n(secs) + "S";
    else if (hours > 0) text += n(hours) + "Hr " + n(minutes) + "Min " + n(secs) + "Sec";
    else if (minutes > 0) text += n(minutes) + " Min.  " + n(secs) + " Sec.";
    else if (secs == 1) text += "1 Second";
    else text += n(secs) + " Seconds";
    return Pool(text);
}

PStr* Num_DateTimeText(std::time_t time, std::time_t reference) {
    if (reference == 1) reference = std::time(nullptr);
    if (time == 0) time = reference != 0 ? reference : std::time(nullptr);
    std::tm t = Local(time), r = Local(reference);
    int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    std::string text = std::to_string(hour) + ":" + TwoDigits(t.tm_min) + ":" + TwoDigits(t.tm_sec) + (t.tm_hour < 12 ? "AM" : "PM");
    if (SameDay(t, r)) text += " Today";
    else if (SameDay(t, Local(reference + 86400))) text += " Tomorrow";
    else if (SameDay(t, Local(reference - 86400))) text += " Yesterday";
    else text += " " + std::to_string(t.tm_mon + 1) + "/" + std::to_string(t.tm_mday) + "/" + TwoDigits(t.tm_year % 100);
    return Pool(text);
}
