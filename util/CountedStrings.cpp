// Counted strings (a length byte and at most 255 Mac Roman characters) and zero-terminated strings.
#include "util/CountedStrings.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

#include "framework/util/FWString.h"

namespace {

constexpr int32_t kMax = 255;

const PStr kEmpty[1] = {0};
const PStr* OrEmpty(const PStr* s) { return s ? s : kEmpty; }
int32_t Len(const PStr* s) { return s ? s[0] : 0; }

// Sets dst to the bytes, cut to 255; source may overlap dst.
void SetBytes(PStr* dst, const uint8_t* bytes, int32_t n) {
    if (n > kMax) n = kMax;
    if (n < 0) n = 0;
    std::memmove(dst + 1, bytes, size_t(n));
    dst[0] = static_cast<uint8_t>(n);
}

// Index (0-based within the text) of needle in text, comparing with fold; -1 when absent.
template <typename Fold>
int32_t Search(const uint8_t* text, int32_t textLen, const uint8_t* needle, int32_t needleLen, int32_t from, Fold fold) {
    if (needleLen <= 0 || needleLen > textLen) return -1;
    for (int32_t i = from; i + needleLen <= textLen; ++i) {
        int32_t k = 0;
        while (k < needleLen && fold(text[i + k]) == fold(needle[k])) ++k;
        if (k == needleLen) return i;
    }
    return -1;
}

uint8_t Same(uint8_t c) { return c; }
uint8_t Upper(uint8_t c) { return static_cast<uint8_t>(std::toupper(c)); }
uint8_t AsciiUpper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

PStr gPool[20][256];
int gPoolIndex = 0;   // process-wide, not thread-safe

}  // namespace

// ---- Zero-terminated strings and conversions --------------------------------------------------------

int32_t Str_CLength(const char* s) { return s ? static_cast<int32_t>(std::strlen(s)) : 0; }

int32_t Str_CFindChar(char c, const char* s) {
    if (!s) return -1;
    for (int32_t i = 0; s[i]; ++i)
        if (s[i] == c) return i;
    return -1;
}

void Str_CCopy(char* destination, const char* source) {
    if (destination && source) std::memmove(destination, source, std::strlen(source) + 1);
}

const char* Str_BoolText(int32_t flag) { return (flag & 0xFF) ? "1" : "0"; }

void Str_CopyCToPascal(PStr* destination, const char* s) {
    if (!destination) return;
    const size_t n = s ? strnlen(s, kMax) : 0;
    SetBytes(destination, reinterpret_cast<const uint8_t*>(s ? s : ""), int32_t(n));
}

PStr* Str_CToPascal(const char* s, PStr* destination) {
    if (!destination) destination = Str_NextPoolBuffer();
    Str_CopyCToPascal(destination, s);
    return destination;
}

char* Str_PascalToC(const PStr* p, char* destination) {
    if (!destination) destination = reinterpret_cast<char*>(Str_NextPoolBuffer());
    const int32_t n = Len(p);
    if (n) std::memmove(destination, p + 1, size_t(n));
    destination[n] = 0;
    return destination;
}

PStr* Str_PoolPascalFromC(const char* s) { return Str_CToPascal(s, nullptr); }
char* Str_PoolCFromPascal(const PStr* p) { return Str_PascalToC(p, nullptr); }

void Str_CToPascalInPlace(void* buffer) {
    if (!buffer) return;
    char* c = static_cast<char*>(buffer);
    const size_t n = strnlen(c, kMax);
    SetBytes(static_cast<PStr*>(buffer), reinterpret_cast<const uint8_t*>(c), int32_t(n));
}

void Str_PascalToCInPlace(void* buffer) {
    if (!buffer) return;
    PStr* p = static_cast<PStr*>(buffer);
    const int32_t n = p[0];
    std::memmove(p, p + 1, size_t(n));
    p[n] = 0;
}

void Str_CToPascalMax(const char* s, PStr* destination) { Str_CopyCToPascal(destination, s); }

PStr* Str_CodeText(uint32_t code) {
    PStr* p = Str_NextPoolBuffer();
    p[0] = 4;
    for (int i = 0; i < 4; ++i) p[1 + i] = static_cast<uint8_t>(code >> (24 - 8 * i));
    return p;
}

void Str_CodeToPascal(uint32_t code, PStr* buffer) {
    if (!buffer) return;
    buffer[0] = 4;
    for (int i = 0; i < 4; ++i) buffer[1 + i] = static_cast<uint8_t>(code >> (8 * i));
}

uint32_t Str_PascalToCode(const PStr* text) {
    if (!text) return 0;
    uint32_t code = 0;
    for (int i = 0; i < 4 && i < text[0]; ++i) code |= uint32_t(text[1 + i]) << (8 * i);
    return code;
}

PStr* Str_PoolCharText(char c) {
    PStr* p = Str_NextPoolBuffer();
    Str_SetChar(p, c);
    return p;
}

void Str_SetChar(PStr* buffer, char c) {
    if (!buffer) return;
    buffer[0] = 1;
    buffer[1] = static_cast<uint8_t>(c);
}

void Str_SetCharIfBuffer(PStr* buffer, char c) { Str_SetChar(buffer, c); }

void Str_PascalToString(const PStr* p, FWString& string) {
    string.Assign(reinterpret_cast<const char*>(OrEmpty(p) + 1), uint32_t(Len(p)));
}

void Str_StringToPascal(const FWString& string, PStr* destination, int32_t maximum) {
    if (!destination) return;
    int64_t n = string.GetLength();
    if (n > maximum) n = maximum;
    SetBytes(destination, reinterpret_cast<const uint8_t*>(string.GetText()), int32_t(n));
}

// ---- Pool family --------------------------------------------------------------------------------------

PStr* Str_NextPoolBuffer() {
    PStr* p = gPool[gPoolIndex];
    gPoolIndex = (gPoolIndex + 1) % 20;
    return p;
}

void Str_ResetPool() {
    gPoolIndex = 0;
    std::memset(gPool, 0, sizeof gPool);
}

PStr* Str_PoolCopyPascal(PStr* destination, const PStr* source) {
    if (!destination) destination = Str_NextPoolBuffer();
    Str_CopyPascal(source, destination);
    return destination;
}

PStr* Str_AppendPascal(PStr* destination, const PStr* source) {
    if (!destination) return Str_PoolCopyPascal(nullptr, source);
    Str_AppendPascalTo(destination, source);
    return destination;
}

void Str_AppendCharPascal(PStr* s, char c) { Str_AppendChar(s, c); }

PStr* Str_PoolConcat(const PStr* first, ...) {
    PStr* result = Str_NextPoolBuffer();
    result[0] = 0;
    va_list args;
    va_start(args, first);
    for (const PStr* s = first; s; s = va_arg(args, const PStr*)) Str_AppendPascalTo(result, s);
    va_end(args);
    return result;
}

int32_t Str_ComparePascalBytes(const PStr* a, const PStr* b) {
    a = OrEmpty(a);
    b = OrEmpty(b);
    const int32_t n = a[0] < b[0] ? a[0] : b[0];
    for (int32_t i = 1; i <= n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return int32_t(a[0]) - int32_t(b[0]);
}

int32_t Str_FindCharPascal(char c, const PStr* s) {
    for (int32_t i = 1; i <= Len(s); ++i)
        if (s[i] == static_cast<uint8_t>(c)) return i;
    return 0;
}

int32_t Str_FindPascalIn(const PStr* needle, const PStr* haystack) {
    const int32_t hl = Len(haystack), nl = Len(needle);
    if (nl == 0) return hl > 0 ? 1 : 0;
    const int32_t at = Search(haystack + 1, hl, needle + 1, nl, 0, Same);
    return at < 0 ? 0 : at + 1;
}

PStr* Str_PoolSubstring(const PStr* s, int32_t position, int32_t count) {
    PStr* result = Str_NextPoolBuffer();
    result[0] = 0;
    const int32_t n = Len(s);
    if (position < 1) position = 1;
    if (position > n || count <= 0) return result;
    if (count > n - position + 1) count = n - position + 1;
    SetBytes(result, s + position, count);
    return result;
}

void Str_DeletePascal(PStr* s, int32_t position, int32_t count) {
    const int32_t n = Len(s);
    if (!s || position < 1 || position > n || count <= 0) return;
    if (count > n - position + 1) count = n - position + 1;
    std::memmove(s + position, s + position + count, size_t(n - position - count + 1));
    s[0] = static_cast<uint8_t>(n - count);
}

PStr* Str_PoolDelete(const PStr* s, int32_t position, int32_t count) {
    PStr* result = Str_PoolCopyPascal(nullptr, s);
    Str_DeletePascal(result, position, count);
    return result;
}

void Str_InsertPascal(const PStr* source, PStr* destination, int32_t position) {
    if (!destination) return;
    PStr src[256];
    Str_CopyPascal(source, src);   // the source may be the destination itself
    const int32_t sl = src[0];
    int32_t dl = destination[0];
    if (dl + sl > kMax) dl = kMax - sl;   // the destination gives way, the source stays whole
    if (position < 1) position = 1;
    if (position > dl + 1) position = dl + 1;
    std::memmove(destination + position + sl, destination + position, size_t(dl - position + 1));
    std::memcpy(destination + position, src + 1, size_t(sl));
    destination[0] = static_cast<uint8_t>(dl + sl);
}

PStr* Str_PoolInsert(const PStr* source, const PStr* destination, int32_t position) {
    PStr* result = Str_PoolCopyPascal(nullptr, destination);
    Str_InsertPascal(source, result, position);
    return result;
}

void Str_UpperPascalInPlace(PStr* s) {
    for (int32_t i = 1; i <= Len(s); ++i) s[i] = AsciiUpper(s[i]);
}

PStr* Str_PoolUpperPascal(const PStr* s) {
    PStr* result = Str_PoolCopyPascal(nullptr, s);
    Str_UpperPascalInPlace(result);
    return result;
}

void Str_RemoveSpacesPascal(PStr* s) {
    if (!s) return;
    int32_t k = 0;
    for (int32_t i = 1; i <= s[0]; ++i)
        if (s[i] != ' ') s[++k] = s[i];
    s[0] = static_cast<uint8_t>(k);
}

// ---- Caller-buffer family -------------------------------------------------------------------------

void Str_ClearPascal(PStr* s) { if (s) s[0] = 0; }
bool Str_IsEmptyPascal(const PStr* s) { return Len(s) == 0; }

void Str_CopyPascal(const PStr* source, PStr* destination) {
    if (!destination) return;
    source = OrEmpty(source);
    std::memmove(destination, source, size_t(source[0]) + 1);
}

void Str_CopyPascalMax(PStr* destination, const PStr* source, int32_t maximum) {
    if (!destination) return;
    Str_CopyPascal(source, destination);
    if (maximum < 0) maximum = 0;
    if (destination[0] > maximum) destination[0] = static_cast<uint8_t>(maximum);
}

void Str_AppendPascalTo(PStr* destination, const PStr* source) {
    if (!destination) return;
    PStr src[256];
    Str_CopyPascal(source, src);
    int32_t n = src[0];
    if (n > kMax - destination[0]) n = kMax - destination[0];
    std::memcpy(destination + 1 + destination[0], src + 1, size_t(n));
    destination[0] = static_cast<uint8_t>(destination[0] + n);
}

void Str_AppendChar(PStr* s, char c) {
    if (!s || s[0] >= kMax) return;
    s[++s[0]] = static_cast<uint8_t>(c);
}

void Str_PrependChar(PStr* s, char c) {
    if (!s || s[0] >= kMax) return;
    std::memmove(s + 2, s + 1, s[0]);
    s[1] = static_cast<uint8_t>(c);
    ++s[0];
}

void Str_ConcatPascal(PStr* destination, const PStr* a, const PStr* b) {
    if (!destination) return;
    PStr second[256];
    Str_CopyPascal(b, second);
    Str_CopyPascal(a, destination);
    Str_AppendPascalTo(destination, second);
}

bool Str_EqualPascal(const PStr* a, const PStr* b) {
    a = OrEmpty(a);
    b = OrEmpty(b);
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

namespace {
int32_t CompareSigned(const char* a, int32_t al, const char* b, int32_t bl) {
    const int32_t n = al < bl ? al : bl;
    for (int32_t i = 0; i < n; ++i) {
        const signed char x = static_cast<signed char>(a[i]), y = static_cast<signed char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return al == bl ? 0 : (al < bl ? -1 : 1);
}
}  // namespace

int32_t Str_ComparePascal(const PStr* a, const PStr* b) {
    a = OrEmpty(a);
    b = OrEmpty(b);
    return CompareSigned(reinterpret_cast<const char*>(a + 1), a[0], reinterpret_cast<const char*>(b + 1), b[0]);
}

int32_t Str_CompareC(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    return CompareSigned(a, Str_CLength(a), b, Str_CLength(b));
}

int32_t Str_FindPascal(const PStr* haystack, const PStr* needle) {
    if (Len(haystack) == 0 || Len(needle) == 0) return 0;
    const int32_t at = Search(haystack + 1, haystack[0], needle + 1, needle[0], 0, Same);
    return at < 0 ? 0 : at + 1;
}

void Str_SubPascal(PStr* destination, const PStr* s, int32_t first, int32_t last) {
    if (!destination) return;
    const int32_t n = Len(s);
    if (first < 1) first = 1;
    if (first > n || last < 1 || last < first) {
        destination[0] = 0;
        return;
    }
    if (last > n) last = n;
    SetBytes(destination, s + first, last - first + 1);
}

void Str_UpperPascal(PStr* destination, const PStr* source) {
    if (!destination) return;
    Str_CopyPascal(source, destination);
    for (int32_t i = 1; i <= destination[0]; ++i) destination[i] = Upper(destination[i]);
}

void Str_LowerPascal(PStr* destination, const PStr* source) {
    if (!destination) return;
    Str_CopyPascal(source, destination);
    for (int32_t i = 1; i <= destination[0]; ++i) destination[i] = static_cast<uint8_t>(std::tolower(destination[i]));
}

void Str_RemoveWhiteSpacePascal(PStr* s) {
    if (!s) return;
    int32_t k = 0;
    for (int32_t i = 1; i <= s[0]; ++i)
        if (!std::isspace(s[i])) s[++k] = s[i];
    s[0] = static_cast<uint8_t>(k);
}

void Str_MoveBytes(const void* source, void* destination, int32_t count) {
    if (source && destination && count > 0) std::memmove(destination, source, size_t(count));
}

void Str_XorPascal(PStr* s, const PStr* key) {
    const int32_t kl = Len(key);
    if (!s || kl == 0) return;
    for (int32_t i = 0; i < s[0]; ++i) s[1 + i] ^= key[1 + i % kl];
}

int32_t Str_TrimmedLength(const uint8_t* bytes, int32_t count) {
    if (!bytes) return 0;
    while (count > 0 && bytes[count - 1] == 0) --count;
    return count < 0 ? 0 : count;
}

void Str_GetListString(PStr* destination, const uint8_t* list, int32_t n) {
    if (!destination || n < 1 || n > Str_ListCount(list)) return;
    const PStr* s = Str_ListFirst(list);
    for (int32_t i = 1; i < n; ++i) s = Str_SkipPascal(s);
    Str_CopyPascal(s, destination);
}

int32_t Str_ListCount(const uint8_t* list) {
    if (!list) return 0;
    uint16_t count;
    std::memcpy(&count, list, 2);
    return count;
}

const PStr* Str_ListFirst(const uint8_t* list) { return list ? list + 2 : nullptr; }
const PStr* Str_SkipPascal(const PStr* s) { return s ? s + 1 + s[0] : nullptr; }

// ---- Placeholders and replacing -----------------------------------------------------------------------

void Str_ReplaceParam(FWString& string, const FWString& argument, int16_t n) {
    if (n < 0 || n > 9) return;
    const char digit = static_cast<char>('0' + n);
    const char* t = string.GetText();
    for (uint32_t i = 0; i + 1 < string.GetLength(); ++i) {
        if (t[i] == '^' && t[i + 1] == digit) {
            string.Replace(&argument, i, i + 2);
            return;
        }
    }
}

void Str_RemoveParam(FWString& string, int16_t n) {
    FWStr<1> empty;
    Str_ReplaceParam(string, empty, n);
}

void Str_ReplaceParamPascal(PStr* destination, const PStr* templateText, const PStr* argument, int16_t n) {
    if (!destination) return;
    PStr out[256];
    Str_CopyPascal(templateText, out);
    if (n >= 0 && n <= 9) {
        const PStr pattern[3] = {2, '^', static_cast<uint8_t>('0' + n)};
        const int32_t at = Str_FindPascal(out, pattern);
        if (at > 0) {
            Str_DeletePascal(out, at, 2);
            PStr tail[256];
            Str_SubPascal(tail, out, at, 255);
            out[0] = static_cast<uint8_t>(at - 1);
            Str_AppendPascalTo(out, argument);
            Str_AppendPascalTo(out, tail);
        }
    }
    Str_CopyPascal(out, destination);
}

namespace {
// Replaces the first occurrence at or after `from` (0-based); returns the index just after the
// inserted replacement, or -1 when there was none.
int32_t ReplaceOnce(PStr* text, const PStr* find, const PStr* replacement, int32_t from) {
    PStr upperText[256], upperFind[256];
    Str_UpperPascal(upperText, text);
    Str_UpperPascal(upperFind, find);
    const int32_t at = Search(upperText + 1, upperText[0], upperFind + 1, upperFind[0], from, Same);
    if (at < 0) return -1;
    PStr out[256];
    SetBytes(out, text + 1, at);
    Str_AppendPascalTo(out, replacement);
    const int32_t resume = out[0];
    PStr tail[256];
    SetBytes(tail, text + 1 + at + upperFind[0], text[0] - at - upperFind[0]);
    Str_AppendPascalTo(out, tail);
    Str_CopyPascal(out, text);
    return resume;
}
}  // namespace

void Str_ReplaceFirstNoCase(PStr* destination, const PStr* text, const PStr* find, const PStr* replacement) {
    if (!destination) return;
    PStr work[256];
    Str_CopyPascal(text, work);
    if (Len(find) > 0) ReplaceOnce(work, find, replacement, 0);
    Str_CopyPascal(work, destination);
}

void Str_ReplaceAllNoCase(PStr* destination, const PStr* text, const PStr* find, const PStr* replacement) {
    if (!destination) return;
    PStr work[256];
    Str_CopyPascal(text, work);
    if (Len(find) > 0) {
        int32_t from = 0;
        while (from <= work[0] && (from = ReplaceOnce(work, find, replacement, from)) >= 0) {}
    }
    Str_CopyPascal(work, destination);
}

// ---- Tab-separated text -------------------------------------------------------------------------------

PStr* Str_ReadTabField(PStr* destination, const uint8_t* data, int32_t length, int32_t* position, int16_t* status) {
    PStr scratch[256];
    PStr* out = destination ? destination : scratch;
    out[0] = 0;
    int32_t pos = position ? *position : 0;
    int16_t result = kTabField;
    if (!data || pos >= length || pos < 0) {
        result = kTabEndOfData;
    } else {
        for (;;) {
            if (pos >= length) {
                pos = length + 1;
                break;
            }
            const uint8_t c = data[pos];
            if (out[0] >= kMax) {   // a full field ends at the next character, which is skipped
                ++pos;
                break;
            }
            if (c == '\t') {
                ++pos;
                break;
            }
            if (c == '\r') {
                if (out[0] == 0) {
                    result = kTabEndOfLine;
                    ++pos;
                }
                break;
            }
            out[++out[0]] = c;
            ++pos;
        }
    }
    if (position) *position = pos;
    if (status) *status = result;
    return destination;
}

int32_t Str_TabLineOffset(const uint8_t* data, int32_t length, int32_t line) {
    if (line <= 1 || !data) return 0;
    int32_t pos = 0, lines = 1;
    int16_t status = 0;
    for (;;) {
        Str_ReadTabField(nullptr, data, length, &pos, &status);
        if (status == kTabEndOfData) return pos;
        if (status == kTabEndOfLine && ++lines == line) return pos;
    }
}

void Str_TabCounts(const uint8_t* data, int32_t length, int32_t* fields, int32_t* lines) {
    int32_t f = 0, l = 0;
    if (data) {
        int32_t pos = 0;
        int16_t status = 0;
        bool firstLine = true;
        for (;;) {
            Str_ReadTabField(nullptr, data, length, &pos, &status);
            if (status == kTabField) {
                if (firstLine) ++f;
                continue;
            }
            ++l;
            firstLine = false;
            if (status == kTabEndOfData) break;
        }
    }
    if (fields) *fields = f;
    if (lines) *lines = l;
}
