// Number text classification, '@' expressions and number entry.
#include "util/NumEntry.h"

#include "framework/util/FWString.h"
#include "util/NumText.h"

#include <cmath>
#include <string>

namespace {

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsSign(int c) { return c == '-' || c == '+'; }
bool IsExponentLetter(int c) { return c == 'e' || c == 'E'; }
bool IsFieldLetter(int c) { return c == 'A' || c == 'B' || c == 'a' || c == 'b'; }
bool IsHexLetter(int c) { return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == ' '; }
bool IsOperator(int c) { return c == '*' || c == '+' || c == '-' || c == '/' || c == '^'; }
bool IsOneOperandMark(int c) { return c == '#' || c == '!' || c == '$'; }

// One step of the classifier; 0 rejects the text.
int Step(int state, int c) {
    switch (state) {
    case 1:
        if (IsDigit(c)) return 2;
        if (IsSign(c)) return 3;
        if (c == '.') return 4;
        if (c == '@') return 10;
        if (c == 'o' || c == 'O') return 31;
        if (IsHexLetter(c)) return 50;
        return 0;
    case 2:
        if (IsDigit(c)) return 2;
        if (c == '.') return 4;
        if (IsExponentLetter(c)) return 6;
        if (IsFieldLetter(c)) return 40;
        if (IsHexLetter(c)) return 50;
        return 0;
    case 3: return IsDigit(c) ? 2 : c == '.' ? 4 : 0;
    case 4: return IsDigit(c) ? 5 : 0;
    case 5: return IsDigit(c) ? 5 : IsExponentLetter(c) ? 6 : IsFieldLetter(c) ? 40 : 0;
    case 6: return IsDigit(c) ? 7 : IsSign(c) ? 8 : 0;
    case 7: return IsDigit(c) ? 7 : IsFieldLetter(c) ? 40 : 0;
    case 8: return IsDigit(c) ? 7 : 0;
    case 10:
        if (IsDigit(c)) return 21;
        if (IsOperator(c)) return 11;
        if (c == ';') return 13;
        if (IsOneOperandMark(c)) return 29;
        return 0;
    case 11: return IsDigit(c) ? 21 : 0;
    case 12: return c == ';' ? 13 : 0;
    case 13: return c == '@' ? 10 : 0;
    case 21: case 22: case 24: case 25: case 26: case 27: case 28:
        if (IsDigit(c)) return state == 21 ? 22 : state == 24 ? 25 : (state == 26 || state == 28) ? 27 : state;
        if (c == '.' && (state == 21 || state == 22)) return 24;
        if (IsExponentLetter(c) && (state == 22 || state == 25)) return 26;
        if (IsSign(c) && state == 26) return 28;
        if (c == '%') return 12;
        if (c == ';') return 13;
        return 0;
    case 29: return c == ';' ? 13 : 0;
    case 31: return (c == 'n' || c == 'N') ? 32 : (c == 'f' || c == 'F') ? 33 : 0;
    case 33: return (c == 'f' || c == 'F') ? 32 : 0;
    case 50: return (IsHexLetter(c) || IsDigit(c)) ? 50 : 0;
    default: return 0;   // 32 and 40 take nothing more
    }
}

int16_t EndClass(int state, bool signedText) {
    if (state == 1) return kNumNotANumber;
    if (state == 2 || state == 3) return signedText ? kNumSignedInteger : kNumUnsignedInteger;
    if (state >= 4 && state <= 8) return signedText ? kNumSignedReal : kNumUnsignedReal;
    if (state >= 10 && state <= 29) return kNumExpression;
    if (state >= 31 && state <= 33) return kNumOnOff;
    if (state == 40) return kNumFieldNumber;
    return kNumHexadecimal;
}

std::string Text(const PStr* p) { return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string(); }

void SetPascal(PStr* out, const std::string& text) {
    size_t n = text.size() > 255 ? 255 : text.size();
    out[0] = uint8_t(n);
    for (size_t i = 0; i < n; ++i) out[i + 1] = uint8_t(text[i]);
}

int16_t ClassOf(const PStr* text) { return Num_Classify(text[0], reinterpret_cast<const char*>(text + 1)); }

double TextToReal(const std::string& s) {
    FWStr<255> string;
    string.Assign(s.data(), uint32_t(s.size()));
    return string.ToDouble();
}

bool Accepted(int16_t kind, const PStr* text) {
    int16_t c = ClassOf(text);
    switch (kind % 100) {
    case 0: return true;
    case 1: return c == kNumUnsignedInteger;
    case 2: return c == kNumUnsignedInteger || c == kNumSignedInteger;
    case 3: return c > 0;
    case 4: return c == 1 || c == -1 || c == 2 || c == -2;
    case 5: return c == kNumUnsignedInteger && Num_TextToReal(text) > 0;
    case 7: return c == kNumOnOff;
    case 8: return c == 1 || c == -1 || c == 2 || c == -2 || c == kNumFieldNumber;
    case 9: return (c == kNumUnsignedInteger && Num_TextToReal(text) > 0) || c == kNumHexadecimal;
    default: return false;
    }
}

// The text after replacing the selection [start, end) by typed (a caret inserts), cut at 255.
std::string Edited(const std::string& text, const std::string& typed, uint32_t selection) {
    size_t start = selection >> 16, end = selection & 0xFFFF;
    if (start > text.size()) start = text.size();
    if (end > text.size()) end = text.size();
    if (end < start) end = start;
    std::string result = text.substr(0, start) + typed + text.substr(end);
    if (result.size() > 255) result.resize(255);
    return result;
}

double RoundHalfUp(double v) { return std::floor(v + 0.5); }

int32_t ClampShort(int32_t v) { return v > 32760 ? 32760 : v < -32760 ? -32760 : v; }

} // namespace

int16_t Num_Classify(int32_t length, const char* characters) {
    int state = 1;
    bool signedText = false;
    for (int32_t i = 0; i < length; ++i) {
        int c = static_cast<unsigned char>(characters[i]);
        if (state == 1 && IsSign(c)) signedText = true;
        state = Step(state, c);
        if (state == 0) return kNumNotANumber;
    }
    return EndClass(state, signedText);
}

bool Num_IsInteger(int32_t n, const char* s) { int16_t c = Num_Classify(n, s); return c == 1 || c == -1; }
bool Num_IsUnsignedInteger(int32_t n, const char* s) { return Num_Classify(n, s) == kNumUnsignedInteger; }
bool Num_IsNumber(int32_t n, const char* s) { int16_t c = Num_Classify(n, s); return c == 1 || c == -1 || c == 2 || c == -2; }
bool Num_IsUnsignedClass(int32_t n, const char* s) { return Num_Classify(n, s) > 0; }
bool Num_IsExpression(int32_t n, const char* s) { return Num_Classify(n, s) == kNumExpression; }

bool Num_CheckText(int16_t kind, const PStr* text) {
    if (Accepted(kind, text)) return true;
    return kind >= 100 && kind <= 199 && ClassOf(text) == kNumExpression;
}

bool Num_CheckEdit(int16_t kind, const PStr* text, const PStr* typed, uint32_t selection) {
    std::string t = Text(text), k = Text(typed);
    if (k.size() == 1 && (k[0] == 9 || k[0] == 28 || k[0] == 29)) return true;
    std::string result;
    if (k.size() == 1 && k[0] == 8) {
        PStr buffer[256];
        SetPascal(buffer, t);
        Str_DeleteSelection(buffer, int32_t(selection >> 16) + 1, int32_t(selection & 0xFFFF) + 1);
        result = Text(buffer);
    } else {
        result = Edited(t, k, selection);
    }
    PStr candidate[256];
    SetPascal(candidate, result);
    return Num_CheckText(kind, candidate);
}

bool Str_CheckEditLength(int16_t maximum, const PStr* text, const PStr* typed, uint32_t selection) {
    std::string t = Text(text), k = Text(typed);
    if (int32_t(k.size()) > maximum) return false;
    if (t.empty()) return true;
    if (k.size() == 1 && Char_IsEditingKey(k[0])) return true;
    return int32_t(Edited(t, k, selection).size()) <= maximum;
}

void Str_ReplaceSelection(PStr* text, int32_t first, int32_t resume, const PStr* typed) {
    std::string t = Text(text);
    int32_t limit = int32_t(t.size()) + 1;
    first = first < 1 ? 1 : first > limit ? limit : first;
    resume = resume < 1 ? 1 : resume > limit ? limit : resume;
    if (resume < first) resume = first;
    SetPascal(text, t.substr(0, size_t(first - 1)) + Text(typed) + t.substr(size_t(resume - 1)));
}

void Str_DeleteSelection(PStr* text, int32_t first, int32_t resume) {
    std::string t = Text(text);
    int32_t limit = int32_t(t.size()) + 1;
    first = first < 1 ? 1 : first > limit ? limit : first;
    resume = resume < 1 ? 1 : resume > limit ? limit : resume;
    if (resume < first) resume = first;
    if (first == resume) {
        if (first == 1) return;   // a caret at the start: nothing before it
        --first;
    }
    SetPascal(text, t.substr(0, size_t(first - 1)) + t.substr(size_t(resume - 1)));
}

double Num_EvalExpression(const PStr* text, double value) {
    std::string s = Text(text);
    size_t pos = 1;   // after the '@'
    while (pos < s.size()) {
        char op = s[pos];
        size_t start = IsDigit(static_cast<unsigned char>(op)) ? pos : pos + 1;
        if (IsDigit(static_cast<unsigned char>(op))) op = '*';
        size_t end = s.find_first_of(";%", start);
        if (end == std::string::npos) end = s.size();
        std::string operand = start < end ? s.substr(start, end - start) : std::string();
        bool percent = end < s.size() && s[end] == '%';
        auto x = [&](double missing) { return operand.empty() ? missing : TextToReal(operand); };
        switch (op) {
        case '+': value = percent ? value + value * x(0) / 100 : value + x(0); break;
        case '-': value = percent ? value - value * x(0) / 100 : value - x(0); break;
        case '*': value = percent ? value * x(1) / 100 : value * x(1); break;
        case '/':
            if (x(1) != 0) value = percent ? value / (x(1) / 100) : value / x(1);
            break;
        case '^':
            value = percent ? std::exp((value * x(1) / 100) * std::log(value)) : std::exp(x(1) * std::log(value));
            break;
        case '#': value = std::fabs(value); break;
        case '!': value = -value; break;
        case '$':
            if (value != 0) value = 1 / value;
            break;
        default: break;
        }
        pos = end;
        if (percent) ++pos;
        if (pos < s.size() && s[pos] == ';') ++pos;
        if (pos < s.size() && s[pos] == '@') ++pos;
    }
    return value;
}

double Num_TextToReal(const PStr* text) { return TextToReal(Text(text)); }

int32_t Num_TextToLong(const PStr* text) {
    if (text[0] == 0) return 0;
    FWStr<255> string;
    string.Assign(reinterpret_cast<const char*>(text + 1), text[0]);
    return string.ToLong();
}

double Num_ParseText(const PStr* text, double current, int16_t kind) {
    if (ClassOf(text) != kNumExpression) return Num_TextToReal(text);
    double v = Num_EvalExpression(text, current);
    switch (kind) {
    case 1: case 5: return v < 0 ? 0 : RoundHalfUp(v);
    case 2: return RoundHalfUp(v);
    case 3: return v < 0 ? 0 : v;
    case 6: return v > 0 ? 0 : RoundHalfUp(v);
    default: return v;
    }
}

int32_t Num_ParseInt(const PStr* text, int32_t current, int16_t kind) {
    if (ClassOf(text) != kNumExpression) return Num_TextToLong(text);
    double v = Num_EvalExpression(text, current);
    if (kind == 1 || kind == 3 || kind == 5 || kind == 6) {
        if (v < 0) return 0;
    } else if (v < -2147483648.0) {
        return INT32_MIN;
    }
    if (v > 2147483647.0) return INT32_MAX;
    if (v != v) return 0;
    return int32_t(v);
}

bool Num_ApplyTextToReal(const PStr* text, double* value, int16_t kind) {
    double next;
    if (ClassOf(text) == kNumExpression) {
        next = Num_ParseText(text, *value, kind);
    } else {
        PStr shown[256];
        Num_FormatDefault(shown, *value);
        if (Text(shown) == Text(text)) return false;
        next = Num_TextToReal(text);
    }
    if (next == *value) return false;
    *value = next;
    return true;
}

bool Num_ApplyTextToInt(const PStr* text, int32_t* value, int16_t kind) {
    if (ClassOf(text) == kNumExpression) {
        int32_t next = Num_ParseInt(text, *value, kind);
        if (next == *value) return false;
        *value = next;
        return true;
    }
    PStr shown[256];
    Num_IntText(shown, *value);
    if (Text(shown) == Text(text)) return false;
    *value = Num_TextToLong(text);
    return true;   // also for a different text of the same number ('007' for 7)
}

bool Num_ApplyTextToShort(const PStr* text, int16_t* value, int16_t kind) {
    if (ClassOf(text) == kNumExpression) {
        int16_t next = int16_t(ClampShort(Num_ParseInt(text, *value, kind)));
        if (next == *value) return false;
        *value = next;
        return true;
    }
    PStr shown[256];
    Num_IntText(shown, *value);
    if (Text(shown) == Text(text)) return false;
    // Clamped like expressions: keeping only the low 16 bits would turn 70000 into 4464.
    *value = int16_t(ClampShort(Num_TextToLong(text)));
    return true;
}

int32_t Num_DecimalToInt(const PStr* text) {
    uint32_t v = 0;
    for (int i = 1; i <= text[0]; ++i) v = v * 10 + uint32_t(int(text[i]) - '0');
    return int32_t(v);
}

int32_t Num_HexToInt(const PStr* text) {
    uint32_t v = 0;
    for (int i = 1; i <= text[0]; ++i) {
        int c = text[i];
        int digit = IsDigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
        if (digit >= 0) v = v * 16 + uint32_t(digit);
    }
    return int32_t(v);
}

int32_t Num_RadixToInt(const PStr* text) {
    std::string s = Text(text);
    size_t mark = s.find('#');
    if (mark == std::string::npos) return 0;
    FWStr<255> base;
    base.Assign(s.data(), uint32_t(mark));
    uint32_t b = uint32_t(base.ToLong()), weight = 1, v = 0;
    for (size_t i = mark + 1; i < s.size(); ++i) {
        int32_t digit = Char_DigitValue(s[i]);
        if (digit == 36) digit = 0;
        v += uint32_t(digit) * weight;
        weight *= b;
    }
    return int32_t(v);
}

bool Char_IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Char_IsWhiteSpace(char c) { return c == 9 || c == 10 || c == 13 || c == ' '; }
bool Char_IsEditingKey(char c) { return c == 8 || c == 9 || c == 28 || c == 29; }
bool Char_IsNumberCharacter(char c) { return Char_IsLetter(c) || IsDigit(c) || c == '+' || c == '-' || c == '.'; }
bool Char_IsAtMost45(char c) { return static_cast<unsigned char>(c) <= 45; }
bool Char_IsColon(char c) { return c == ':'; }

int32_t Char_DigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 36;
}

bool Str_IsDigitsMinusPoint(const PStr* text) {
    for (int i = 1; i <= text[0]; ++i)
        if (!IsDigit(text[i]) && text[i] != '-' && text[i] != '.') return false;
    return true;
}
