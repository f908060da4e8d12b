// Frame numbers, time codes and clock texts.
#include "util/TimeText.h"

#include "framework/util/FWDefaultDecimals.h"
#include "framework/util/FWString.h"
#include "util/NumEntry.h"
#include "util/NumText.h"
#include "util/Rounding.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

std::string Text(const PStr* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

void SetPascal(PStr* out, const std::string& text) {
    size_t n = text.size() > 255 ? 255 : text.size();
    out[0] = uint8_t(n);
    for (size_t i = 0; i < n; ++i) out[i + 1] = uint8_t(text[i]);
}

bool OnFrame(double t, double rate, double tolerance = 0.001) {
    return std::fabs(t - Math_RoundToInt32(t * rate) / rate) < tolerance;
}

std::string FormatDefault(double v) {
    PStr out[256];
    Num_FormatDefault(out, v);
    return Text(out);
}

std::string FormatReal(double v, int16_t precision) {
    PStr out[256];
    Num_FormatReal(out, v, precision);
    return Text(out);
}

std::string SetReal(double v) {
    FWStr<255> s;
    s.SetReal(v, 0, FW_DefaultDecimals);
    return s.GetText();
}

std::string FieldLetter(int32_t fieldNumber) { return fieldNumber % 2 == 0 ? "a" : "b"; }

std::string FrameText(double time, double rate, bool fields, int32_t offset, bool asString) {
    double n = time * rate;
    int32_t whole = Math_RoundToInt32(n);
    std::string text;
    if (OnFrame(time, rate)) {
        if (!fields) text = std::to_string(Math_RoundToInt32(offset + n));
        else if (asString) text = SetReal(whole / 2.0 + offset);
        else text = std::to_string(Math_TruncToInt32(whole / 2.0 + offset));
    } else {
        double v = fields ? n / 2 + offset : offset + n;
        text = asString ? SetReal(v) : FormatDefault(v);
    }
    if (fields) text += FieldLetter(whole);
    return text;
}

std::string TwoDigits(int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }

struct Clock { int64_t hours, minutes, seconds; };

Clock ClockOf(double t) {
    int64_t whole = Math_TruncToInt32(t);
    int64_t withinDay = whole - whole / 86400 * 86400;
    return {withinDay / 3600, withinDay / 60 % 60, withinDay % 60};
}

std::string TimecodeText(double t, double rate, bool fields, bool asString) {
    Clock c = ClockOf(t);
    double frames = (t - std::trunc(t)) * rate;
    std::string text = TwoDigits(c.hours) + ":" + TwoDigits(c.minutes) + ":" + TwoDigits(c.seconds) + ":";
    int32_t whole = Math_RoundToInt32(frames);
    if (OnFrame(t, rate)) {
        int32_t shown = fields ? whole / 2 : whole;
        text += TwoDigits(shown);
    } else {
        double v = fields ? frames * 0.5 : frames;
        text += (v < 10 ? "0" : "") + (asString ? SetReal(v) : FormatReal(v, 3));
    }
    if (fields) text += FieldLetter(whole);
    return text;
}

// The number of a frame text with its field letter removed, and the field's share of a frame.
double StripFieldLetter(std::string& s, double rate) {
    if (!s.empty() && s.back() == 'a') { s.pop_back(); return 0; }
    if (!s.empty() && s.back() == 'b') { s.pop_back(); return 1 / rate; }
    return 0;
}

double TimeOfFrameNumber(double v, double share, double rate, bool fields, int32_t offset) {
    if (!fields) return (v - offset) / rate;
    return 2 * (v - offset) / rate + share;
}

double ReadReal(const std::string& s) {
    PStr p[256];
    SetPascal(p, s);
    return Num_TextToReal(p);
}

} // namespace

void Num_FrameText(PStr* out, double time, double rate, bool fields, int32_t offset) {
    SetPascal(out, FrameText(time, rate, fields, offset, false));
}

void Num_FrameString(FWString& string, double time, double rate, bool fields, int32_t offset) {
    string.AssignCString(FrameText(time, rate, fields, offset, true).c_str());
}

double Num_ParseFrameText(const PStr* text, double rate, bool fields, int32_t offset) {
    std::string s = Text(text);
    double share = StripFieldLetter(s, rate);
    return TimeOfFrameNumber(ReadReal(s), share, rate, fields, offset);
}

double Num_ParseFrameEntry(const PStr* text, double currentTime, double rate, bool fields, int32_t offset) {
    if (Num_Classify(text[0], reinterpret_cast<const char*>(text + 1)) != kNumExpression)
        return Num_ParseFrameText(text, rate, fields, offset);
    std::string shown = FrameText(currentTime, rate, fields, offset, false);
    double share = StripFieldLetter(shown, rate);
    double v = Num_ParseText(text, ReadReal(shown), 4);
    return TimeOfFrameNumber(v, share, rate, fields, offset);
}

void Num_TimecodeText(PStr* out, double time, double rate, bool fields) {
    SetPascal(out, TimecodeText(time, rate, fields, false));
}

void Num_TimecodeString(FWString& string, double time, double rate, bool fields) {
    string.AssignCString(TimecodeText(time, rate, fields, true).c_str());
}

bool Num_IsTimecode(int32_t length, const char* characters) {
    int state = 0;   // 0 start, 1 digits and colons, 2 after the point
    for (int32_t i = 0; i < length; ++i) {
        char c = characters[i];
        bool digit = c >= '0' && c <= '9';
        if (state == 0 && (c == '-' || c == '+')) state = 1;
        else if (state < 2 && (digit || c == ':')) state = 1;
        else if (state < 2 && c == '.') state = 2;
        else if (state == 2 && digit) state = 2;
        else return false;
    }
    return true;
}

double Num_ParseTimecode(const PStr* text, double rate) {
    if (!Num_IsTimecode(text[0], reinterpret_cast<const char*>(text + 1))) return 0;
    std::string s = Text(text);
    // The sign belongs to the whole text: '-0:12' is negative although its first field reads 0.
    bool negative = !s.empty() && s[0] == '-';
    std::vector<double> f;
    size_t start = 0;
    while (true) {
        size_t colon = s.find(':', start);
        std::string field = s.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        double v = std::fabs(ReadReal(field));
        f.push_back(negative ? -v : v);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    size_t k = f.size();
    const double* last = f.data() + (k > 5 ? k - 5 : 0);
    switch (k) {
    case 1: return f[0] / rate;
    case 2: return f[0] + f[1] / rate;
    case 3: return 60 * f[0] + f[1] + f[2] / rate;
    case 4: return 3600 * f[0] + 60 * f[1] + f[2] + f[3] / rate;
    default: return 86400 * last[0] + 3600 * last[1] + 60 * last[2] + last[3] + last[4] / rate;
    }
}

void Num_ClockText(PStr* out, double seconds, int16_t mode) {
    Clock c = ClockOf(seconds);
    std::string hms = TwoDigits(c.hours) + ":" + TwoDigits(c.minutes) + ":" + TwoDigits(c.seconds);
    std::string ms = TwoDigits(c.minutes) + ":" + TwoDigits(c.seconds);
    std::string text;
    switch (mode) {
    case 0: text = c.hours > 0 ? hms : c.minutes > 0 ? ms : TwoDigits(c.seconds); break;
    case 1: text = ms; break;
    case 2: text = hms; break;
    default: break;
    }
    double fraction = seconds - std::trunc(seconds);
    if (fraction >= 0.01) text += FormatReal(fraction, 2).substr(1);
    SetPascal(out, text);
}

void Num_FieldCountText(PStr* out, double count, bool fields) {
    if (!fields) SetPascal(out, std::to_string(Math_Floor32(count)));
    else SetPascal(out, std::to_string(Math_Floor32(count * 0.5)) + "i");
}
