// The IK handle element's record (kind 21): the full element with the two ends of its chain, the
// ends' stored kinds and positions while a project is read, the solver type, the per-bone array, the
// option word and the first-build flag; and the program-wide display values of IK handles.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "animator/scene/ElementRecord.h"

struct IKHandleRecord {
    ElementRecord full;
    NodeHeader* startElement;    // the tip of the chain
    NodeHeader* endElement;      // its root
    int32_t storedStartKind, storedStartPosition;   // as read, until the references are restored
    int32_t storedEndKind, storedEndPosition;
    int32_t solverType;
    std::vector<std::array<double, 3>> bones;   // one vector per bone
    bool bonesPresent;           // the array came from a file
    uint32_t optionWord;         // bits 0 and 1 stored
    bool firstBuild;             // set at creation: the first chain build places the pole channels
    bool enabled;
    bool enabled2;               // the second enable flag, cleared after reading
    bool chainBuilt;             // dropped whenever an end or the solver type changes
};

// Registers the record as kind 21's create, copy and free, its start element and its clear-enabled
// entries (after Elem_RegisterRecordKinds).
void IKHandle_RegisterRecordKind();
// The record, or null for anything else (also for handles made by another create function).
IKHandleRecord* IKHandle_AsRecord(NodeHeader* element);
const IKHandleRecord* IKHandle_AsRecord(const NodeHeader* element);

// Every operation does nothing (or answers null, 0) for an element that is not such a record.
NodeHeader* IKHandle_GetEndElement(const NodeHeader* handle);
// Setting an end drops the built chain.
void IKHandle_SetEndElement(NodeHeader* handle, NodeHeader* element);
void IKHandle_SetStartElement(NodeHeader* handle, NodeHeader* element);
void IKHandle_SetStoredEnd(NodeHeader* handle, int32_t kind, int32_t position);
void IKHandle_SetStoredStart(NodeHeader* handle, int32_t kind, int32_t position);
int32_t IKHandle_GetSolverType(const NodeHeader* handle);
// A different type drops the built chain, so the next build makes the new solver.
void IKHandle_SetSolverType(NodeHeader* handle, int32_t type);

// The four program-wide display values (1, 1, 1, 0 at start-up).
void IKHandle_GetDisplaySettings(float& a, float& b, float& c, float& d);
void IKHandle_SetDisplaySettings(float a, float b, float c, float d);
