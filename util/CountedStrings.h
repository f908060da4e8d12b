// Counted strings (a length byte and at most 255 Mac Roman characters) and zero-terminated strings.
//
// Sections: zero-terminated strings and conversions; the pool family (results in rotating buffers);
// the caller-buffer family (null counts as the empty string); placeholders and replacing; tab text.
// Positions in counted strings count from 1. Every operation keeps a counted string at 255 characters.
#pragma once
#include <cstdint>

class FWString;

using PStr = uint8_t;   // a counted string is a PStr buffer of 256 bytes

// ---- Zero-terminated strings and conversions --------------------------------------------------------
int32_t Str_CLength(const char* s);
int32_t Str_CFindChar(char c, const char* s);                  // 0-based, -1 when absent
void Str_CCopy(char* destination, const char* source);
const char* Str_BoolText(int32_t flag);                        // "1" when the low byte is not 0
void Str_CopyCToPascal(PStr* destination, const char* s);
PStr* Str_CToPascal(const char* s, PStr* destination);         // null destination: a pool buffer
char* Str_PascalToC(const PStr* p, char* destination);         // null destination: a pool buffer
PStr* Str_PoolPascalFromC(const char* s);
char* Str_PoolCFromPascal(const PStr* p);
void Str_CToPascalInPlace(void* buffer);
void Str_PascalToCInPlace(void* buffer);
void Str_CToPascalMax(const char* s, PStr* destination);
PStr* Str_CodeText(uint32_t code);                             // most significant byte first
void Str_CodeToPascal(uint32_t code, PStr* buffer);            // lowest byte first
uint32_t Str_PascalToCode(const PStr* text);                   // inverse of Str_CodeToPascal
PStr* Str_PoolCharText(char c);
void Str_SetChar(PStr* buffer, char c);
void Str_SetCharIfBuffer(PStr* buffer, char c);                // nothing for null
void Str_PascalToString(const PStr* p, FWString& string);     // empty for null
void Str_StringToPascal(const FWString& string, PStr* destination, int32_t maximum);

// ---- Pool family --------------------------------------------------------------------------------------
// Twenty rotating 256-byte buffers: a result stays valid until twenty further pool results are taken.
// Process-wide and unguarded: for the user-interface thread only.
PStr* Str_NextPoolBuffer();
void Str_ResetPool();                                          // for tests: next buffer is the first
PStr* Str_PoolCopyPascal(PStr* destination, const PStr* source);
PStr* Str_AppendPascal(PStr* destination, const PStr* source);
void Str_AppendCharPascal(PStr* s, char c);
PStr* Str_PoolConcat(const PStr* first, ...);   // ends with (const PStr*) nullptr
int32_t Str_ComparePascalBytes(const PStr* a, const PStr* b);
int32_t Str_FindCharPascal(char c, const PStr* s);             // 0 when absent
int32_t Str_FindPascalIn(const PStr* needle, const PStr* haystack);
PStr* Str_PoolSubstring(const PStr* s, int32_t position, int32_t count);
void Str_DeletePascal(PStr* s, int32_t position, int32_t count);
PStr* Str_PoolDelete(const PStr* s, int32_t position, int32_t count);
void Str_InsertPascal(const PStr* source, PStr* destination, int32_t position);
PStr* Str_PoolInsert(const PStr* source, const PStr* destination, int32_t position);
void Str_UpperPascalInPlace(PStr* s);
PStr* Str_PoolUpperPascal(const PStr* s);
void Str_RemoveSpacesPascal(PStr* s);

// ---- Caller-buffer family -------------------------------------------------------------------------
void Str_ClearPascal(PStr* s);
bool Str_IsEmptyPascal(const PStr* s);
void Str_CopyPascal(const PStr* source, PStr* destination);   // overlapping buffers allowed
void Str_CopyPascalMax(PStr* destination, const PStr* source, int32_t maximum);
void Str_AppendPascalTo(PStr* destination, const PStr* source);
void Str_AppendChar(PStr* s, char c);
void Str_PrependChar(PStr* s, char c);
void Str_ConcatPascal(PStr* destination, const PStr* a, const PStr* b);
bool Str_EqualPascal(const PStr* a, const PStr* b);
int32_t Str_ComparePascal(const PStr* a, const PStr* b);      // signed-byte order, -1/0/1
int32_t Str_CompareC(const char* a, const char* b);
int32_t Str_FindPascal(const PStr* haystack, const PStr* needle);
void Str_SubPascal(PStr* destination, const PStr* s, int32_t first, int32_t last);
void Str_UpperPascal(PStr* destination, const PStr* source);
void Str_LowerPascal(PStr* destination, const PStr* source);
void Str_RemoveWhiteSpacePascal(PStr* s);
void Str_MoveBytes(const void* source, void* destination, int32_t count);
void Str_XorPascal(PStr* s, const PStr* key);                 // an obfuscation, not a cipher
int32_t Str_TrimmedLength(const uint8_t* bytes, int32_t count);

// Packed string list: a 16-bit count in memory order, then the counted strings one after another.
void Str_GetListString(PStr* destination, const uint8_t* list, int32_t n);
int32_t Str_ListCount(const uint8_t* list);
const PStr* Str_ListFirst(const uint8_t* list);
const PStr* Str_SkipPascal(const PStr* s);

// ---- Placeholders and replacing -----------------------------------------------------------------------
// Replaces the first "^n" (n from 0 to 9) by the argument; unchanged when there is none.
void Str_ReplaceParam(FWString& string, const FWString& argument, int16_t n);
void Str_RemoveParam(FWString& string, int16_t n);
void Str_ReplaceParamPascal(PStr* destination, const PStr* templateText, const PStr* argument, int16_t n);
void Str_ReplaceFirstNoCase(PStr* destination, const PStr* text, const PStr* find, const PStr* replacement);
// Replaces every occurrence; each search resumes after the text just inserted, so a replacement
// that contains `find` is not replaced again.
void Str_ReplaceAllNoCase(PStr* destination, const PStr* text, const PStr* find, const PStr* replacement);

// ---- Tab-separated text: fields by tab, lines by carriage return ------------------------------------
enum TabStatus : int16_t { kTabField = 0, kTabEndOfLine = -1, kTabEndOfData = -2 };
PStr* Str_ReadTabField(PStr* destination, const uint8_t* data, int32_t length, int32_t* position, int16_t* status);
int32_t Str_TabLineOffset(const uint8_t* data, int32_t length, int32_t line);
void Str_TabCounts(const uint8_t* data, int32_t length, int32_t* fields, int32_t* lines);
