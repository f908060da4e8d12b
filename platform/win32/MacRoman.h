// Mac Roman text (the framework's in memory and in files) to and from UTF-8 where it meets the host.
#pragma once

#include <cstddef>
#include <string>

// Each byte through the 256-entry table. Byte 0xDC gives U+00DC (capital U with diaeresis): the
// framework writes that letter as 0xDC before drawing, so 0xDC must show it.
std::string MacRoman_ToUtf8(const char* text, size_t length);
std::string MacRoman_ToUtf8(const std::string& text);
// Characters without a Mac Roman byte become '?'; malformed UTF-8 bytes too.
std::string MacRoman_FromUtf8(const std::string& utf8);
char32_t MacRoman_ToUnicode(unsigned char byte);
