// Numeric entry fields: classifying number texts (also while they are typed), '@' expressions that
// work on the field's current value ('@*2', '@+10%', '@#;@!'), and committing an entry only when it
// changes the stored value. Texts are counted strings (PStr); characters are bytes.
#pragma once

#include "util/CountedStrings.h"

#include <cstdint>

// Number classes of Num_Classify.
enum NumClass : int16_t {
    kNumNotANumber = 0,
    kNumUnsignedInteger = 1,
    kNumSignedInteger = -1,
    kNumUnsignedReal = 2,
    kNumSignedReal = -2,
    kNumExpression = 4,
    kNumOnOff = 5,
    kNumFieldNumber = 6,     // a number followed by 'a', 'b', 'A' or 'B'
    kNumHexadecimal = 7,     // hexadecimal digits; a space counts as one
};

// Every prefix of a valid entry already has the entry's class, so typing '-', '1e' or '@+' passes.
int16_t Num_Classify(int32_t length, const char* characters);
bool Num_IsInteger(int32_t length, const char* characters);          // 1 or -1
bool Num_IsUnsignedInteger(int32_t length, const char* characters);  // 1
bool Num_IsNumber(int32_t length, const char* characters);           // 1, -1, 2, -2
bool Num_IsUnsignedClass(int32_t length, const char* characters);    // above 0
bool Num_IsExpression(int32_t length, const char* characters);       // 4

// Input kinds: kind % 100 names the accepted classes (0 all; 1: 1; 2: 1, -1; 3: above 0;
// 4: 1, -1, 2, -2; 5: 1 with a value above 0; 7: 5; 8: 1, -1, 2, -2, 6; 9: 5's rule or 7);
// kinds 100-199 also accept expressions.
bool Num_CheckText(int16_t kind, const PStr* text);
// Whether the text that a keystroke or paste would produce is acceptable. selection holds the
// start in its high 16 bits and the end in its low 16 bits.
bool Num_CheckEdit(int16_t kind, const PStr* text, const PStr* typed, uint32_t selection);
bool Str_CheckEditLength(int16_t maximum, const PStr* text, const PStr* typed, uint32_t selection);
// In place; first and resume are 1-based (selection start + 1, end + 1), clamped to 1..length + 1.
// Equal positions insert at the caret; Str_DeleteSelection then removes the character before it.
void Str_ReplaceSelection(PStr* text, int32_t first, int32_t resume, const PStr* typed);
void Str_DeleteSelection(PStr* text, int32_t first, int32_t resume);

double Num_EvalExpression(const PStr* text, double value);
double Num_TextToReal(const PStr* text);     // "", "-" and "." give 0
int32_t Num_TextToLong(const PStr* text);    // clamped to the 32-bit range; "" gives 0

// Number kinds for expression results: 1 and 5 non-negative and rounded, 2 rounded, 3 non-negative,
// 6 not positive and rounded (reals) / non-negative (integers); plain numbers are never clamped.
double Num_ParseText(const PStr* text, double current, int16_t kind);
int32_t Num_ParseInt(const PStr* text, int32_t current, int16_t kind);
// Store the entry and return true when the variable changed. A plain text equal to the value's
// own text stores nothing, so a value shown rounded keeps its full precision.
bool Num_ApplyTextToReal(const PStr* text, double* value, int16_t kind);
bool Num_ApplyTextToInt(const PStr* text, int32_t* value, int16_t kind);
// Expressions and plain numbers alike are clamped to -32760..32760.
bool Num_ApplyTextToShort(const PStr* text, int16_t* value, int16_t kind);

// Plain digit readers (32-bit arithmetic that wraps).
int32_t Num_DecimalToInt(const PStr* text);  // no check of the characters
int32_t Num_HexToInt(const PStr* text);      // other characters are skipped
int32_t Num_RadixToInt(const PStr* text);    // 'base#digits', least significant digit first

// Character predicates of the same family.
bool Char_IsLetter(char c);
bool Char_IsWhiteSpace(char c);              // tab, line feed, carriage return, space
bool Char_IsEditingKey(char c);              // 8, 9, 28, 29
bool Char_IsNumberCharacter(char c);         // letter, digit, '+', '-', '.'
bool Char_IsAtMost45(char c);
bool Char_IsColon(char c);
int32_t Char_DigitValue(char c);             // 0-9, letters 10-35, else 36
bool Str_IsDigitsMinusPoint(const PStr* text);
