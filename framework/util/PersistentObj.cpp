// The base of every object written through the IFF layer, and the program-wide id registry.
#include "framework/util/PersistentObj.h"

#include "framework/util/IFFBlocks.h"

#include <map>

namespace {

struct PersistenceState {
    uint32_t nextFreeId = 1;
    std::map<uint32_t, PersistentObj*> idMap;   // emptied at exit; its objects are not deleted
    int32_t idOffset = 0;
};

PersistenceState& State() {
    static PersistenceState state;
    return state;
}

}  // namespace

PersistentObj::~PersistentObj() {
    FWU_UnregisterPersistentObj(this);
}

uint32_t PersistentObj::GetObjectId() {
    if (objectId == 0) FWU_RegisterPersistentObj(this);
    return objectId;
}

void PersistentObj::SetObjectId(uint32_t id) {
    FWU_UnregisterPersistentObj(this);
    objectId = id;
    FWU_RegisterPersistentObj(this);
}

void PersistentObj::WriteObjectId(FWStream& stream, IFFDispatcher& dispatcher) {
    IFF_WriteObjectId(stream, dispatcher, GetObjectId());
}

void PersistentObj::ReadObjectId(FWStream& stream, IFFDispatcher& dispatcher) {
    uint32_t stored = IFF_ReadObjectId(stream, dispatcher);
    SetObjectId(stored + static_cast<uint32_t>(State().idOffset));
}

void FWU_RegisterPersistentObj(PersistentObj* object) {
    if (!object) return;
    PersistenceState& state = State();
    if (object->objectId == 0) {
        object->objectId = state.nextFreeId;
        state.nextFreeId += 2;
    }
    state.idMap[object->objectId] = object;
}

void FWU_UnregisterPersistentObj(PersistentObj* object) {
    if (!object || object->objectId == 0) return;
    State().idMap.erase(object->objectId);
    object->objectId = 0;
}

PersistentObj* FWU_FindPersistentObj(uint32_t storedId) {
    PersistenceState& state = State();
    auto found = state.idMap.find(storedId + static_cast<uint32_t>(state.idOffset));
    return found == state.idMap.end() ? nullptr : found->second;
}

int32_t FWU_CountPersistentObjs() {
    return static_cast<int32_t>(State().idMap.size());
}

uint32_t FWU_BeginIdTranslation(uint32_t lowest, uint32_t highest) {
    PersistenceState& state = State();
    state.idOffset = static_cast<int32_t>(state.nextFreeId - lowest);
    state.nextFreeId = state.nextFreeId + (highest - lowest) + 2;
    return state.nextFreeId;
}

void FWU_EndIdTranslation() {
    State().idOffset = 0;
}

int32_t FWU_GetIdOffset() {
    return State().idOffset;
}

uint32_t FWU_GetNextFreeId() {
    return State().nextFreeId;
}

void FWU_FinishLoadAll() {
    for (auto& entry : State().idMap) entry.second->FinishLoad();
}
