// The fixed records a group is described by in model files, in the render control file and to model
// plug-ins: the group-information record, the blur record, the transform-values record and the model
// file's render-option word. In memory (and to plug-ins) the numbers are little-endian; the files'
// byte encodings belong to their readers and writers.
#pragma once
#include <cstdint>

#include "animator/scene/GroupRecord.h"
#include "util/RecordDefaults.h"

// The information flags of a group as written: level in bits 0-2 (a negative level: samples - 1, or 7
// for samples 0; else lowered to samples - 1 when samples is not 0), shown/hidden, texture and mesh
// bits, render option bits and the attribute source's surface bits.
uint32_t GroupInfo_Flags(NodeHeader* group, bool shown, int32_t level);
// The whole record from the group: box from the given points when either is given, else the extent.
void GroupInfo_Build(GroupInfo* record, NodeHeader* group, bool shown, bool useAxis, const float* minimum,
                     const float* maximum, int32_t count1, int32_t value2, int32_t level);
// Words A and B, the extent, group id, model group word and model group name into the group.
void GroupInfo_ApplyModelFields(const GroupInfo* record, NodeHeader* group);
// The model fields, then flags, name (made a compound name by flag bit 27), active bit, render option
// bit 2 and samples.
void GroupInfo_Apply(const GroupInfo* record, NodeHeader* group);

// Blur: bit 31 on, bit 28 mode 2, bit 30 a length; enable bits: 0 lets mode 1 on, 1 lets mode 2 on.
// A length limit that is a number, not negative and below the length replaces it.
void GroupBlur_Build(GroupGBLRRecord* record, NodeHeader* group, bool previous, bool useAxis, uint32_t enableBits,
                     float lengthLimit);
void GroupBlur_Apply(const GroupGBLRRecord* record, NodeHeader* group);

// Transform values: position, pivot, rotation angles and scale.
void GroupXform_Set(GroupGSTRRecord* record, const double position[3], const double pivot[3],
                    const double rotation[3], const double scale[3]);
void GroupXform_Get(const GroupGSTRRecord* record, double position[3], double pivot[3], double rotation[3],
                    double scale[3]);

// The model file's 'AGIB' word and the render options: option bits 0, 1, 2, 3, 4 are word bits 0, 1, 3,
// 20, 4 both ways; other option bits and other word bits are kept.
void GroupFlags_FromWord(uint32_t word, NodeHeader* group);
void GroupFlags_ToWord(uint32_t* word, const NodeHeader* group);
void GroupFlags_ClearWord(uint32_t* word);
