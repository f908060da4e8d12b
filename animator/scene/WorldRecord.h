// The world element's record (kind 13, a small element): the small element with the world's option
// flag word and its two 16-bit words.
#pragma once
#include <cstdint>

#include "animator/scene/ElementRecord.h"

struct WorldElementRecord {
    SmallElementRecord small;
    uint32_t optionFlags;   // 'rflg'
    int16_t fopt;
    int16_t fmde;
};

// Registers the record as kind 13's create, copy and free (after Elem_RegisterRecordKinds).
void World_RegisterRecordKind();
// The record, or null for anything else (also for worlds made by another create function).
WorldElementRecord* World_AsRecord(NodeHeader* element);
const WorldElementRecord* World_AsRecord(const NodeHeader* element);
