// Number formatting and parsing in the "C" locale, whatever locale the user runs under.
#include "framework/util/CLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t CLocaleHandle() {
    static locale_t handle = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return handle;
}

// Switches this thread to the "C" locale for the scope's life.
class CLocaleScope {
public:
    CLocaleScope() : previous(uselocale(CLocaleHandle())) {}
    ~CLocaleScope() { uselocale(previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;
private:
    locale_t previous;
};

}  // namespace

std::string FW_VFormatC(const char* format, va_list args) {
    CLocaleScope scope;
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string FW_FormatC(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = FW_VFormatC(format, args);
    va_end(args);
    return out;
}

double FW_StrToDoubleC(const char* text, char** end) {
    return strtod_l(text, end, CLocaleHandle());
}
