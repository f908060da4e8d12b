// Counted strings, the string ring, and the number, duration and clock-time texts.
#include "renderengine/services/PStr.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace {

unsigned char gRing[kStringRingBuffers][kCountedStringBytes];
int gRingIndex = 0;

// Appends up to 255 - length characters of the text to s.
void AppendBytes(PStr s, const unsigned char* bytes, std::size_t n) {
    std::size_t room = kCountedStringMax - s[0];
    if (n > room) n = room;
    std::memcpy(s + 1 + s[0], bytes, n);
    s[0] = static_cast<unsigned char>(s[0] + n);
}

void AppendText(PStr s, const char* text) {
    AppendBytes(s, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

// The "C" locale for number formatting, made once.
locale_t CLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Digits of |n| (n may be the most negative value) into text, most significant first; returns the count.
int DecimalDigits(uint64_t magnitude, char* text) {
    char reversed[24];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    for (int i = 0; i < count; ++i) text[i] = reversed[count - 1 - i];
    text[count] = 0;
    return count;
}

uint64_t Magnitude(int64_t n) {
    return n < 0 ? uint64_t(0) - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
}

}  // namespace

PStr PStr_NextRingBuffer() {
    PStr buffer = gRing[gRingIndex];
    gRingIndex = (gRingIndex + 1) % kStringRingBuffers;
    return buffer;
}

PStr PStr_FromCStringInto(const char* text, PStr buffer) {
    if (buffer == nullptr) buffer = PStr_NextRingBuffer();
    buffer[0] = 0;
    if (text != nullptr) AppendText(buffer, text);
    return buffer;
}

PStr PStr_FromCString(const char* text) { return PStr_FromCStringInto(text, nullptr); }

char* PStr_ToCStringInto(ConstPStr s, char* buffer) {
    if (buffer == nullptr) buffer = reinterpret_cast<char*>(PStr_NextRingBuffer());
    std::memmove(buffer, s + 1, s[0]);
    buffer[s[0]] = 0;
    return buffer;
}

char* PStr_ToCString(ConstPStr s) { return PStr_ToCStringInto(s, nullptr); }

PStr PStr_Copy(PStr buffer, ConstPStr s) {
    if (buffer == nullptr) buffer = PStr_NextRingBuffer();
    std::memmove(buffer, s, std::size_t(s[0]) + 1);
    return buffer;
}

PStr PStr_Concat(ConstPStr s1, ...) {
    PStr result = PStr_NextRingBuffer();
    result[0] = 0;
    if (s1 == nullptr) return result;
    AppendBytes(result, s1 + 1, s1[0]);
    va_list rest;
    va_start(rest, s1);
    for (ConstPStr s = va_arg(rest, ConstPStr); s != nullptr; s = va_arg(rest, ConstPStr))
        AppendBytes(result, s + 1, s[0]);
    va_end(rest);
    return result;
}

int PStr_Compare(ConstPStr a, ConstPStr b) {
    int shorter = a[0] < b[0] ? a[0] : b[0];
    for (int i = 1; i <= shorter; ++i) {
        if (a[i] < b[i]) return -1;
        if (a[i] > b[i]) return 1;
    }
    return int(a[0]) - int(b[0]);
}

int PStr_IndexOfChar(unsigned char c, ConstPStr s) {
    for (int i = 1; i <= s[0]; ++i)
        if (s[i] == c) return i;
    return 0;
}

int PStr_Find(ConstPStr needle, ConstPStr s) {
    int n = needle[0];
    int length = s[0];
    if (n > length || length == 0) return 0;
    for (int start = 1; start + n - 1 <= length; ++start)
        if (std::memcmp(s + start, needle + 1, n) == 0) return start;
    return 0;
}

PStr PStr_Substring(ConstPStr s, int position, int count) {
    PStr result = PStr_NextRingBuffer();
    result[0] = 0;
    if (position < 1 || position > s[0] || count <= 0) return result;
    int available = s[0] - position + 1;
    if (count > available) count = available;
    std::memmove(result + 1, s + position, count);
    result[0] = static_cast<unsigned char>(count);
    return result;
}

PStr PStr_FromChar(unsigned char c) {
    PStr result = PStr_NextRingBuffer();
    result[0] = 1;
    result[1] = c;
    return result;
}

PStr PStr_FromFourCC(uint32_t code) {
    PStr result = PStr_NextRingBuffer();
    result[0] = 4;
    for (int i = 0; i < 4; ++i) result[1 + i] = static_cast<unsigned char>(code >> (24 - 8 * i));
    return result;
}

PStr PStr_ToUpper(PStr s) {
    for (int i = 1; i <= s[0]; ++i)
        if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<unsigned char>(s[i] - 32);
    return s;
}

std::size_t CStr_Length(const char* text) { return std::strlen(text); }

char* CStr_Copy(char* target, const char* text) { return std::strcpy(target, text); }

// --- Number texts ------------------------------------------------------------------------------------

PStr PStr_FromInt(int64_t n) {
    char digits[24];
    DecimalDigits(Magnitude(n), digits);
    PStr result = PStr_NextRingBuffer();
    result[0] = 0;
    if (n < 0) AppendText(result, "-");
    AppendText(result, digits);
    return result;
}

PStr PStr_FromNumber(int32_t n) {
    PStr result = PStr_NextRingBuffer();
    result[0] = 0;
    if (n < 0) AppendText(result, "-");
    uint64_t magnitude = Magnitude(n);
    bool started = false;
    for (uint64_t place = 1000000000; place != 0; place /= 10) {
        int digit = static_cast<int>(magnitude / place % 10);
        if (digit != 0) started = true;
        if (started) AppendBytes(result, reinterpret_cast<const unsigned char*>("0123456789") + digit, 1);
    }
    if (!started) AppendText(result, "0");
    return result;
}

PStr PStr_FromIntGrouped(int64_t n) {
    char digits[24];
    int count = DecimalDigits(Magnitude(n), digits);
    PStr result = PStr_NextRingBuffer();
    result[0] = 0;
    if (n < 0) AppendText(result, "-");
    for (int i = 0; i < count; ++i) {
        AppendBytes(result, reinterpret_cast<const unsigned char*>(digits + i), 1);
        int left = count - 1 - i;
        if (left > 0 && left % 3 == 0) AppendText(result, ",");
    }
    return result;
}

PStr PStr_FromKilobytes(uint64_t bytes) {
    PStr result = PStr_FromIntGrouped(static_cast<int64_t>(bytes >> 10));
    AppendText(result, "K");
    return result;
}

PStr PStr_FromKilobytesInt(int64_t bytes) {
    PStr result = PStr_FromIntGrouped(bytes / 1024);
    AppendText(result, "K");
    return result;
}

PStr PStr_FromReal(double x, int digits) {
    char text[512];
    locale_t previous = uselocale(CLocale());
    if (digits >= 0)
        std::snprintf(text, sizeof text, "%1.*Lf", digits, static_cast<long double>(x));
    else
        std::snprintf(text, sizeof text, "%#1.*Lf", -digits, static_cast<long double>(x));
    uselocale(previous);
    if (digits >= 0 && std::strchr(text, '.') != nullptr) {
        std::size_t length = std::strlen(text);
        while (length > 0 && text[length - 1] == '0') text[--length] = 0;
        if (length > 0 && text[length - 1] == '.') text[--length] = 0;
        if (std::strcmp(text, "-0") == 0) std::strcpy(text, "0");
    }
    return PStr_FromCString(text);
}

PStr PStr_ElapsedTime(int64_t t) {
    const char* sign = "";
    if (t < 0) {
        sign = "-";
        t = -t;
    }
    int32_t s = static_cast<int32_t>(t % 60);
    int32_t m = static_cast<int32_t>(t / 60 % 60);
    int32_t h = static_cast<int32_t>(t / 3600 % 24);
    int32_t days = static_cast<int32_t>(t / 86400);
    PStr result = PStr_FromCString(sign);
    auto number = [&](int32_t n) {
        char text[16];
        PStr_ToCStringInto(PStr_FromNumber(n), text);
        AppendText(result, text);
    };
    if (days > 0) {
        number(days); AppendText(result, "D ");
        number(h); AppendText(result, "H ");
        number(m); AppendText(result, "M ");
        number(s); AppendText(result, "S");
    } else if (h > 0) {
        number(h); AppendText(result, "Hr ");
        number(m); AppendText(result, "Min ");
        number(s); AppendText(result, "Sec");
    } else if (m > 0) {
        number(m); AppendText(result, " Min.  ");
        number(s); AppendText(result, " Sec.");
    } else if (s == 1) {
        AppendText(result, "1 Second");
    } else {
        number(s); AppendText(result, " Seconds");
    }
    return result;
}

PStr PStr_ClockTime(std::time_t time, std::time_t now) {
    if (now == 1) now = std::time(nullptr);
    if (time == 0) time = now != 0 ? now : std::time(nullptr);
    std::tm at{};
    localtime_r(&time, &at);
    int hour = at.tm_hour % 12 == 0 ? 12 : at.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%d:%02d:%02d%s", hour, at.tm_min, at.tm_sec, at.tm_hour < 12 ? "AM" : "PM");

    auto sameDate = [&](std::time_t other) {
        std::tm day{};
        localtime_r(&other, &day);
        return day.tm_year == at.tm_year && day.tm_mon == at.tm_mon && day.tm_mday == at.tm_mday;
    };
    PStr result = PStr_FromCString(text);
    if (sameDate(now)) {
        AppendText(result, " Today");
    } else if (sameDate(now + 86400)) {
        AppendText(result, " Tomorrow");
    } else if (sameDate(now - 86400)) {
        AppendText(result, " Yesterday");
    } else {
        std::snprintf(text, sizeof text, " %d/%d/%02d", at.tm_mon + 1, at.tm_mday, (at.tm_year + 1900) % 100);
        AppendText(result, text);
    }
    return result;
}
