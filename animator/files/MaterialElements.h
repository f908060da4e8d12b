// The material element (kind 16): a small element with the seven words the material kind keeps, named
// by the chunk tags that store them.
#pragma once
#include <cstdint>

#include "animator/scene/ElementRecord.h"

enum MaterialWord : int32_t {
    kMaterialShade = 0,        // 'shde'
    kMaterialOutline = 1,      // 'outl'
    kMaterialReflection = 2,   // 'refl'
    kMaterialTpmd = 3,         // 'tpmd'
    kMaterialTpmh = 4,         // 'tpmh'
    kMaterialTemd = 5,         // 'temd'
    kMaterialLmmd = 6,         // 'lmmd'
    kMaterialWordCount = 7,
};

struct MaterialElementRecord {
    SmallElementRecord small;
    uint32_t words[kMaterialWordCount];
};

// Installs kind 16's bare create, copy and free functions (call after Elem_RegisterRecordKinds); the material
// kind builds its full functions on the three below.
void Material_RegisterRecordKind();
NodeHeader* Material_NewRecord(const char* name);   // the record with its words 0 and no channels
void Material_FreeRecord(NodeHeader* material);     // lists and record; nothing for other elements
void Material_CopyRecord(const NodeHeader* source, NodeHeader* target);   // common part and words
MaterialElementRecord* Material_AsRecord(NodeHeader* element);   // null for anything else
uint32_t Material_GetWord(const NodeHeader* material, int32_t word);   // 0 outside the words
void Material_SetWord(NodeHeader* material, int32_t word, uint32_t value);
