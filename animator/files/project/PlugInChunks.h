// Plug-in instances in project files: the list FORM 'pinl' with one FORM 'pgin' per instance of the
// plug-in host's instance list. The instances are records here: stored, read and attached to their
// owners after reading; nothing is loaded or resolved (the host does that later, and only from its
// plug-in folders). The host's list is reached through a store it installs; without one the project
// holds no instance, and a 'pinl' with instances is refused.
#pragma once
#include <cstdint>
#include <vector>

#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_Stream.h"
#include "util/ChunkFile.h"

// What a 'pgin' carries of one instance, with the values of a placeholder.
struct Prj_PlugInFields {
    int32_t stateFlags = 0;
    int16_t level = 32767;
    int16_t id = 0;
    uint32_t typeCode = FourCC("????");
    uint32_t creatorCode = FourCC("????");
    FS_Path path;
    int32_t ownerKind = 0;       // as stored: the owner's kind and 1-based position among its kind
    int32_t ownerPosition = 0;
    std::vector<uint8_t> settings;
};

// The host's instance list as the project file sees it. Every entry is required.
struct Prj_PlugInStore {
    void* (*first)();
    void* (*next)(void* instance);
    void (*get)(void* instance, Prj_PlugInFields& out);   // owner kind and position left to the caller
    NodeHeader* (*owner)(void* instance);                  // null while not attached
    // A new instance with the fields, appended at the end of the list, not attached; throws when memory
    // runs out.
    void* (*append)(const Prj_PlugInFields& fields);
    // The owner kind and position an instance read from a file keeps until it is attached.
    void (*storedOwner)(void* instance, int32_t& kind, int32_t& position);
    void (*attach)(void* instance, NodeHeader* owner);
    void (*drop)(void* instance);   // unlinked and freed without telling the plug-in to finish
};
void Prj_SetPlugInStore(const Prj_PlugInStore* store);   // null: none
const Prj_PlugInStore* Prj_GetPlugInStore();

void Prj_WritePlugInList(Strm_Stream& stream);   // nothing without instances
void Prj_ReadPlugInList(Strm_Stream& stream, int64_t size);
void Prj_WritePlugInChunk(Strm_Stream& stream, const Prj_PlugInFields& fields);
void Prj_ReadPlugInChunk(Strm_Stream& stream, int64_t size, Prj_PlugInFields& fields);

// Every instance that is not attached yet: an owner stored as a light (kind 4) or a group (kind 5)
// that names an element of the file read gets the instance; any other instance is dropped.
void Prj_RestorePlugInOwners();
