// The smoke element's record (kind 10, a full element): a volume given by its box, with the kind's
// own flag byte and flag word, six display values and a display flag word.
#pragma once
#include <cstdint>

#include "animator/scene/ElementRecord.h"

struct SmokeElementRecord {
    ElementRecord full;
    uint8_t smokeFlag;         // 'bflg' bit 2
    uint32_t ownFlags;         // bit 31 stored
    double box[6];             // minimum x, y, z, maximum x, y, z
    double size[3];            // the box's extent per axis
    double display[6];
    int32_t displayFlags;
};

// Registers the record as kind 10's create, copy and free (after Elem_RegisterRecordKinds). A new
// smoke volume is the box from -50 to 50 on every axis.
void Smoke_RegisterRecordKind();
// The record, or null for anything else (also for smoke made by another create function).
SmokeElementRecord* Smoke_AsRecord(NodeHeader* element);
const SmokeElementRecord* Smoke_AsRecord(const NodeHeader* element);
// Sets the box from two opposite corners in any order, and the sizes from them.
void Smoke_SetBox(NodeHeader* smoke, const double first[3], const double second[3]);
