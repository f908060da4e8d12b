// The framework's one string interface, with fixed inline storage (FWStr<N>) and heap storage (FWDynamicString).
#include "framework/util/FWString.h"

#include "framework/util/CLocale.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

uint32_t CStringLength(const char* s) {
    return static_cast<uint32_t>(std::strlen(s));
}

// The terminating 0 takes part as one more byte, so a text that goes on with a byte of 128-255 (negative
// when signed) sorts before its own prefix.
int CompareSigned(const char* a, uint32_t aLength, const char* b, uint32_t bLength) {
    uint32_t n = aLength < bLength ? aLength : bLength;
    for (uint32_t i = 0; i <= n; ++i) {
        auto x = i < aLength ? static_cast<signed char>(a[i]) : static_cast<signed char>(0);
        auto y = i < bLength ? static_cast<signed char>(b[i]) : static_cast<signed char>(0);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace

void FWString::Assign(const char* bytes, uint32_t count) {
    // A source inside this string's own buffer must survive a reallocation.
    std::string copy(bytes, count);
    SetLength(count);
    std::memcpy(text, copy.data(), length);
}

FWString& FWString::AssignString(const FWString& other) {
    if (&other != this) Assign(other.text, other.length);
    return *this;
}

FWString& FWString::AssignCString(const char* s) {
    Assign(s, CStringLength(s));
    return *this;
}

void FWString::Set(const char* s) {
    if (s) AssignCString(s);
}

void FWString::CopyTo(FWString& destination) const {
    destination.AssignString(*this);
}

void FWString::Append(const char* bytes, uint32_t count) {
    std::string copy(bytes, count);
    uint32_t old = length;
    SetLength(old + count);
    if (length > old) std::memcpy(text + old, copy.data(), length - old);
}

FWString& FWString::AppendString(const FWString& other) {
    Append(other.text, other.length);
    return *this;
}

FWString& FWString::AppendCString(const char* s) {
    Append(s, CStringLength(s));
    return *this;
}

FWString& FWString::AppendChar(char c) {
    Append(&c, 1);
    return *this;
}

bool FWString::IsEqual(const FWString& other) const {
    return length == other.length && std::memcmp(text, other.text, length) == 0;
}

bool FWString::IsEqualCString(const char* s) const {
    return length == CStringLength(s) && std::memcmp(text, s, length) == 0;
}

bool FWString::IsLess(const FWString& other) const {
    return CompareSigned(text, length, other.text, other.length) < 0;
}

bool FWString::IsLessCString(const char* s) const {
    return CompareSigned(text, length, s, CStringLength(s)) < 0;
}

void FWString::Erase(uint32_t first, uint32_t last) {
    if (last <= first) return;
    if (last > length) last = length;
    std::memmove(text + first, text + last, length - last);
    SetLength(length - (last - first));
}

void FWString::Replace(const FWString* other, uint32_t first, uint32_t last) {
    if (!other) return;
    if (last > length) last = length;
    if (first > last) first = last;
    std::string combined(text, first);
    combined.append(other->text, other->length);
    combined.append(text + last, length - last);
    Assign(combined.data(), static_cast<uint32_t>(combined.size()));
}

void FWString::GetSubstring(uint32_t first, uint32_t last, FWString& destination) const {
    if (last < first || first >= length) {
        destination.SetLength(0);
        return;
    }
    if (last >= length) last = length - 1;
    destination.Assign(text + first, last - first + 1);
}

void FWString::SetInteger(int32_t value) {
    std::string s = FW_FormatC("%d", value);
    Assign(s.data(), static_cast<uint32_t>(s.size()));
}

void FWString::SetIntegerPadded(int32_t value, int32_t width) {
    std::string s = FW_FormatC("%d", value);
    if (width > 0 && s.size() < static_cast<size_t>(width)) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    Assign(s.data(), static_cast<uint32_t>(s.size()));
}

void FWString::SetReal(double value, int16_t width, int16_t precision) {
    std::string s = FW_FormatC("%*.*f", static_cast<int>(width), static_cast<int>(precision), value);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.push_back('0');
    }
    Assign(s.data(), static_cast<uint32_t>(s.size()));
}

void FWString::SetDuration(int32_t ticks) {
    int32_t seconds = (ticks / 60) % 60;
    int32_t minutes = (ticks / 3600) % 60;
    int32_t hours = ticks / 216000;
    std::string s;
    if (hours > 0) s += FW_FormatC("%d hr, ", hours);
    if (minutes > 0) s += FW_FormatC("%d min, ", minutes);
    s += FW_FormatC("%d sec", seconds);
    Assign(s.data(), static_cast<uint32_t>(s.size()));
}

void FWString::SetByteSize(int32_t bytes) {
    std::string s;
    if (bytes < 1024)
        s = bytes == 1 ? std::string("1 byte") : FW_FormatC("%d bytes", bytes);
    else if (bytes < 1048576)
        s = FW_FormatC("%0.1f KB", bytes / 1024.0);
    else
        s = FW_FormatC("%0.1f MB", bytes / 1048576.0);
    Assign(s.data(), static_cast<uint32_t>(s.size()));
}

int32_t FWString::ToLong() const {
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

double FWString::ToDouble() const {
    if (length == 0) return 0.0;
    if (length == 1 && (text[0] == '.' || text[0] == '-')) return 0.0;
    return FW_StrToDoubleC(text);
}

// FWDynamicString

uint32_t FWDynamicString::CapacityFor(uint32_t n) {
    uint32_t bytes = n + 1;
    if (bytes == 0) return 32;
    uint64_t rounded = (static_cast<uint64_t>(bytes) + 31) / 32 * 32;
    return static_cast<uint32_t>(rounded);
}

FWDynamicString::FWDynamicString() {
    text = static_cast<char*>(std::malloc(32));
    text[0] = 0;
}

FWDynamicString::FWDynamicString(const char* bytes, uint32_t count) : FWDynamicString() {
    Assign(bytes, count);
}

FWDynamicString::FWDynamicString(const FWString& other) : FWDynamicString(other.GetText(), other.GetLength()) {}

FWDynamicString::FWDynamicString(const FWDynamicString& other) : FWDynamicString(other.GetText(), other.GetLength()) {}

FWDynamicString::FWDynamicString(const char* s) : FWDynamicString() {
    Set(s);
}

FWDynamicString::FWDynamicString(FWDynamicString&& other) noexcept : FWDynamicString() {
    std::swap(text, other.text);
    std::swap(length, other.length);
}

FWDynamicString& FWDynamicString::operator=(const FWDynamicString& other) {
    AssignString(other);
    return *this;
}

FWDynamicString& FWDynamicString::operator=(const FWString& other) {
    AssignString(other);
    return *this;
}

FWDynamicString& FWDynamicString::operator=(FWDynamicString&& other) noexcept {
    std::swap(text, other.text);
    std::swap(length, other.length);
    return *this;
}

FWDynamicString& FWDynamicString::operator=(const char* s) {
    Set(s);
    return *this;
}

FWDynamicString::~FWDynamicString() {
    std::free(text);
}

void FWDynamicString::SetLength(uint32_t n) {
    if (n == length) return;
    uint32_t newCapacity = CapacityFor(n);
    if (newCapacity != CapacityFor(length)) {
        char* block = static_cast<char*>(std::malloc(newCapacity));
        uint32_t keep = n < length ? n : length;
        std::memcpy(block, text, keep);
        std::free(text);
        text = block;
    }
    text[n] = 0;
    length = n;
}
