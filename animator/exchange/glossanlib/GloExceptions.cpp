#include "animator/exchange/glossanlib/GloExceptions.h"

#include <cstring>

Glo_ExceptionX::~Glo_ExceptionX() = default;

namespace {
char* CopyText(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}
} // namespace

Glo_FormatErrorX::Glo_FormatErrorX(const char* text) : text(CopyText(text)) {}
Glo_FormatErrorX::Glo_FormatErrorX(const Glo_FormatErrorX& other) : Glo_ExceptionX(other), text(CopyText(other.text)) {}
Glo_FormatErrorX& Glo_FormatErrorX::operator=(const Glo_FormatErrorX& other) {
    if (this != &other) {
        char* copy = CopyText(other.text);
        delete[] text;
        text = copy;
    }
    return *this;
}
Glo_FormatErrorX::~Glo_FormatErrorX() { delete[] text; }
