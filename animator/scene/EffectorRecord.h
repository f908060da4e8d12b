// The effector element's record (kind 6, a full element): its box (origin and size, and the box made
// from them), direction vector, option words, colours, bias vector and mode word; and the program-wide
// effector icon settings.
#pragma once
#include <cstdint>

#include "animator/scene/ElementRecord.h"
#include "animator/scene/SelectionSets.h"

struct EffectorElementRecord {
    ElementRecord full;
    int16_t type;              // 1 at creation
    uint8_t boxFlag;           // 1 at creation
    double boxSize[3];         // 100 each
    double boxOrigin[3];       // -50 each
    double box[6];             // minimum x, y, z, maximum x, y, z, rebuilt from origin and size
    double direction[3];       // (0, 0, 1)
    uint32_t options1;         // 0x80000001
    uint32_t options2;         // 0
    uint32_t colour1;          // red in the high byte, alpha in the low; 0x7F7F7FFF
    uint32_t colour2;          // the preferences' effector colour, 0xFFFFFFFF unless changed
    double bias[3];
    uint32_t modeWord;         // 1
    SetList selectionSets;     // the sets the effector acts on
};

// Registers the record as kind 6's create, copy and free (after Elem_RegisterRecordKinds).
void Effector_RegisterRecordKind();
EffectorElementRecord* Effector_AsRecord(NodeHeader* element);
const EffectorElementRecord* Effector_AsRecord(const NodeHeader* element);
// The box from the origin and size fields.
void Effector_UpdateBox(NodeHeader* effector);
int16_t Effector_GetType(const NodeHeader* effector);   // 0 for anything else
// Sets the type. The conversion of the value channel between types 3 and 4 joins here with the
// effector's channels.
void Effector_SetInteractionMode(NodeHeader* effector, int16_t type);

// The two program-wide icon settings (1.0 each at start-up).
struct EffectorIconSettings {
    double size = 1.0;
    double second = 1.0;
};
EffectorIconSettings& Effector_IconSettings();
