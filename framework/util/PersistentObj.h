// The base of every object written through the IFF layer, and the program-wide registry that maps
// object ids to objects and translates the ids of a file being loaded into fresh ones.
#pragma once

#include <cstdint>

class FWStream;
class IFFDispatcher;

class PersistentObj {
public:
    PersistentObj() = default;
    PersistentObj(const PersistentObj&) {}                              // a copy has no id of its own
    PersistentObj& operator=(const PersistentObj&) { return *this; }    // the target keeps its id
    virtual ~PersistentObj();   // leaves the registry

    // Called for every registered object when a load with id translation ends. Must not create or
    // destroy persistent objects: the registry is being walked.
    virtual void FinishLoad() {}

    // An object without an id receives the next free one (odd) and is registered under it.
    uint32_t GetObjectId();
    bool HasObjectId() const { return objectId != 0; }
    void SetObjectId(uint32_t id);   // 0 gives a fresh id
    void WriteObjectId(FWStream& stream, IFFDispatcher& dispatcher);
    // The stored id plus the id offset of the load in progress.
    void ReadObjectId(FWStream& stream, IFFDispatcher& dispatcher);

private:
    friend void FWU_RegisterPersistentObj(PersistentObj* object);
    friend void FWU_UnregisterPersistentObj(PersistentObj* object);
    uint32_t objectId = 0;
};

void FWU_RegisterPersistentObj(PersistentObj* object);
// Removes the registry entry under the object's id (whatever object it holds) and clears the id.
void FWU_UnregisterPersistentObj(PersistentObj* object);
PersistentObj* FWU_FindPersistentObj(uint32_t storedId);   // stored id + id offset, or null
int32_t FWU_CountPersistentObjs();
// Stored ids lowest..highest map to fresh ids above every id handed out; returns the new next free id.
uint32_t FWU_BeginIdTranslation(uint32_t lowest, uint32_t highest);
void FWU_EndIdTranslation();
int32_t FWU_GetIdOffset();
uint32_t FWU_GetNextFreeId();
void FWU_FinishLoadAll();   // FinishLoad of every registered object, in increasing order of id

// A pointer-sized value with bit 0 set is a stored reference or id, not yet an address.
inline bool FWU_IsStoredReference(uintptr_t value) {
    return (value & 1) != 0;
}
inline bool FWU_IsStoredReference(const void* pointer) {
    return FWU_IsStoredReference(reinterpret_cast<uintptr_t>(pointer));
}
