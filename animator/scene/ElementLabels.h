// The ten element labels: their names (at most 31 characters each) and two colour tables, one for
// unselected and one for selected elements, from the program's resources.
#pragma once
#include <cstdint>

class FWString;

inline constexpr int32_t kLabelCount = 10;
inline constexpr int32_t kLabelNameLength = 31;

// Resource 'LCOL' 128 fills the unselected table, 129 the selected one: ten big-endian 16-bit
// red, green, blue triples. False when the resource is missing or too short (the table is then left).
bool Elem_LoadLabelColours(int32_t resourceId);
// Names of labels 0-9 from items 1-10 of string list 28000.
void Elem_ResetLabelNames();
// Out is left for a label outside 0-9.
FWString& Elem_GetLabelName(int32_t label, FWString& out);
void Elem_SetLabelName(int32_t label, const FWString& name);   // cut at 31 characters
// Blue, green, red, alpha bytes; each component the high byte of its 16-bit value, alpha 255.
// Labels below 0 read label 0, above 9 label 9.
void Elem_GetLabelColour(int32_t label, bool selected, uint8_t out[4]);
void Elem_GetLabelColourRGB(int32_t label, bool selected, uint16_t out[3]);
void Elem_ClearLabels();   // empty names, zero colours (program start and tests)
