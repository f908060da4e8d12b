// Number formatting and parsing in the "C" locale, whatever locale the user runs under.
#pragma once

#include <cstdarg>
#include <string>

// printf-style formatting with '.' as the decimal point; never cut.
std::string FW_FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FW_VFormatC(const char* format, va_list args);
// strtod in the "C" locale; end receives the first unread character as strtod does.
double FW_StrToDoubleC(const char* text, char** end = nullptr);
