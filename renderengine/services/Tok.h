// Line and token reader for the engine's text files (preferences, device settings).
//
// One file at a time; a line is cut at CR, LF, CR LF or LF CR; tokens are separated by spaces, commas and
// tabs; a token keeps at most its first 255 characters.
#pragma once

#include <cstdint>

struct EngineFile;

void Tok_Begin(EngineFile* file);
void Tok_End(EngineFile* file);
bool Tok_AtEnd(EngineFile* file);
void Tok_NextLine(EngineFile* file);
unsigned char* Tok_NextToken(EngineFile* file);          // ring buffer; empty when none
int32_t Tok_ReadInt(EngineFile* file);                   // the line stays current; wraps, never overflows
int32_t Tok_ReadIntThenNextLine(EngineFile* file);
double Tok_ReadRealThenNextLine(EngineFile* file);
unsigned char* Tok_ReadRestThenNextLine(EngineFile* file);
void Tok_StripLeading(unsigned char* s);                 // commas and codes up to 32

// --- Names other engine parts use for the same operations ---------------------------------------------------
inline unsigned char* Tok_NextWord(EngineFile* file) { return Tok_NextToken(file); }
inline int32_t Tok_NextInteger(EngineFile* file) { return Tok_ReadInt(file); }
inline int32_t Tok_ReadInteger(EngineFile* file) { return Tok_ReadIntThenNextLine(file); }
inline double Tok_ReadReal(EngineFile* file) { return Tok_ReadRealThenNextLine(file); }
inline unsigned char* Tok_ReadLine(EngineFile* file) { return Tok_ReadRestThenNextLine(file); }
