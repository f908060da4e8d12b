// The animation program's plug-in host: the loaded plug-in libraries and the calls into them, the plug-in
// instances attached to elements, the host callbacks that answer a plug-in's requests, and the galleries of the
// plug-ins found in the plug-in folder.
//
// Everything runs on the main thread. Sections: libraries and calls; instances; host callbacks; galleries.
#pragma once

#include "animator/scene/NodeHeader.h"
#include "framework/plugin_api/PlugInABI.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/util/FWString.h"

#include <cstdint>
#include <memory>
#include <vector>

class Env_SharedLibrary;

// String lists of the program's resource file that the host's messages come from.
inline constexpr int16_t kPlugMessages = 25119;       // host messages (^0, ^1, ^2 are replaced)
inline constexpr int16_t kPlugStatusTexts = 25107;    // 13: the status title of model generation
inline constexpr int16_t kPlugChooserTexts = 25126;   // 12: the plug-in chooser's title
inline constexpr int16_t kPlugInstanceTexts = 25102;  // 87 out of memory, 89 and 90 flagged plug-ins

// A host-side result meaning that the library has no entry point; never sent to a plug-in.
inline constexpr int32_t kPlugNoEntry = -1;

// --- Libraries and calls ----------------------------------------------------------------------------------------

// One loaded plug-in library, shared by every instance of the same kind and file.
struct PlugLibrary {
    PlugEntryPoint entry = nullptr;
    uint32_t kind = 0;                            // 'OVpF' or 'OVpM'
    std::unique_ptr<Env_SharedLibrary> module;
    FS_Path path;
    FS_Path* folder = nullptr;                    // the file's folder (Api_MakeFolderRef); owned
    ~PlugLibrary();
};

// Loads the library at the path (absolute, never searched for) and looks up "main", "Main", then "MAIN" on its
// own handle. error: 0 with an entry point, else -1 (module null when the library did not load).
void Plug_LoadLibrary(const FS_Path& path, PlugLibrary& library, std::unique_ptr<Env_SharedLibrary>& module,
                      int32_t* error);
void Plug_ReleaseLibrary(std::unique_ptr<Env_SharedLibrary>& module, int32_t* error);
// 1-based index of the first library of that kind and path; 0 when none.
int32_t Plug_FindLibrary(uint32_t kind, const FS_Path& path);
// Loads and appends a library; its index, or 0 when it did not load or has no entry point.
int32_t Plug_AddLibrary(uint32_t kind, const FS_Path& path);
PlugEntryPoint Plug_LibraryEntry(int32_t index);       // null outside 1..count
const FS_Path* Plug_LibraryFolder(int32_t index);      // null outside 1..count
int32_t Plug_LibraryCount();
// Shut-down: every library released, the list emptied, the status display ended.
void Plug_FreeLibraries();

// Registers the folder as the interface's home directory and calls the entry; the low 16 bits of its answer,
// signed. The folder stays registered afterwards.
int32_t Plug_CallEntry(uint32_t selector, int32_t size, void* record, PlugEntryPoint entry, const FS_Path* folder);

struct PlugInstance;

// Whether to send the selector (the answers to CHEK are kept per instance).
bool Plug_CanDo(PlugInstance* instance, uint32_t selector);
int32_t Plug_SelectorIndex(uint32_t selector);   // -1 for codes the host does not send

struct PlugInfoTexts {
    uint32_t typeCode = PlugCode("????");
    int32_t version = 0;
    uint8_t name[256] = {};
    uint8_t secondText[256] = {};
    uint8_t author[256] = {};
    uint8_t description[256] = {};
    int32_t flags = 0;
};

// The senders: true on success (see Plug_CanDo for selectors the plug-in does not take).
bool Plug_Init(PlugInstance* instance);
bool Plug_Finish(PlugInstance* instance);
bool Plug_GetInfo(PlugInstance* instance, PlugInfoTexts& info);
bool Plug_RunInterface(PlugInstance* instance);
bool Plug_InitChannels(PlugInstance* instance);
bool Plug_LoadChannels(PlugInstance* instance);
bool Plug_UpdateChannels(PlugInstance* instance);
// 'SETM' with the frame, times and matrices of `values` (its header is the instance's), and 'GENM' with the
// number of groups below; a plug-in that does not take 'SETM' counts as accepting it, one without 'GENM' not.
bool Plug_SetupModel(PlugInstance* instance, const PlugSetmRecord& values);
bool Plug_GenerateModel(PlugInstance* instance, uint32_t childrenDone);

// The text of a result code: the built-in text, else the plug-in's own ('DESC'), else a fixed text.
void Plug_DescribeError(int32_t code, const PluginInfoRec* header, PlugEntryPoint entry, const FS_Path* folder,
                        uint8_t* out);
// The message for the user about a result code, with the pending detail and, for code 1, the memory detail.
void Plug_ErrorText(FWString& out, int32_t code);
// "element (file)" or "file", from messages 2 and 1; with the flag a carriage return follows.
void Plug_InstanceName(FWString& out, const PlugInstance* instance, bool withLineBreak);
void Plug_SetErrorDetail(const FWString& text);
void Plug_SetReportErrors(bool on);
bool Plug_ReportErrors();
void PString_FromC(uint8_t* out, const char* text);
void PString_Copy(uint8_t* out, const uint8_t* text);
// Message n of a list with ^0, ^1 and ^2 replaced by the arguments given.
void Plug_Message(FWString& out, int16_t list, int32_t n, const FWString* a0 = nullptr, const FWString* a1 = nullptr,
                  const FWString* a2 = nullptr);

// --- Instances --------------------------------------------------------------------------------------------------

// A sized block of the program's memory service.
struct PlugDataBlock {
    int32_t length = 0;
    void* data = nullptr;
    int32_t Size() const { return length; }
    void* Data() const { return data; }
    void Clear() { length = 0; data = nullptr; }
    void Free();
    bool CopyFrom(const PlugDataBlock& source);   // false when memory ran out (this block then stays empty)
    bool Resize(int32_t n);                       // n < 1 frees; false leaves the block as it was
};

// Resizes one data block for the allocation request: 0 on success; 1 when memory ran out, the block then as it was
// and the host's last error code errorBase + 1 (kept for the out-of-memory text).
int16_t Plug_ResizeBlock(PlugDataBlock* block, int32_t newSize, int16_t errorBase);
int32_t Plug_LastErrorCode();

inline constexpr int32_t kPlugScratchBytes = 3308;

// One use of a plug-in: the flare of a light, the model of a group, or an instance opened for its information.
struct PlugInstance {
    NodeHeader header;                 // kind 9, category 0; the links form the live list
    int32_t flags = 0;                 // bit 1 channel layout changed, 2 setup pending, 5 rebuild requested
    int32_t options = 7;               // narrowed by Plug_ApplyInfoFlags
    int32_t level = 32767;
    uint32_t capabilities[3] = {};     // two bits for each selector index
    int32_t id = 0;                    // 1 for instances made for a file, 0 for a blank record
    uint32_t typeCode = PlugCode("????");
    uint32_t creatorCode = PlugCode("????");
    FS_Path path;
    PlugHostCallback callback = nullptr;
    int32_t libraryIndex = 0;
    NodeHeader* owner = nullptr;
    int32_t ownerKind = 0;
    int32_t ownerIndex = 0;
    int32_t evalMode = 5;
    int32_t evalFrame = 0;
    double evalTime = 0.0;
    PlugDataBlock pluginData;          // block B of the header
    PlugDataBlock controlData;         // block A: the settings saved with the project
    uint8_t* scratch = nullptr;
    int32_t scratchCapacity = kPlugScratchBytes;
    int32_t scratchUsed = 0;
};

PlugInstance* Plug_NewInstance(int32_t id, uint32_t typeCode, const FS_Path* path, int32_t libraryIndex,
                               PlugHostCallback callback, NodeHeader* owner, uint32_t creatorCode,
                               const void* initialData, int32_t initialLength);
void Plug_FreeInstance(PlugInstance** instance, bool sendFinish);
void Plug_CopyInstance(const PlugInstance* source, PlugInstance** destination, NodeHeader* newOwner);
void Plug_LinkInstance(PlugInstance* after, PlugInstance* instance);
void Plug_UnlinkInstance(PlugInstance* instance);
PlugInstance* Plug_FirstInstance();
void Plug_FreeAllInstances();
PlugInstance* Plug_FindInstanceByPath(const FS_Path& path);
bool Plug_WarnFlaggedInstances();
// Binds an instance read from a project to its library. The project's stored path is never loaded: the plug-in
// is found by its file name among the plug-in galleries' files (the plug-in folder), else the index is 0.
void Plug_RebindLibrary(PlugInstance* instance);
void Plug_SetEvalContext(PlugInstance* instance, int32_t mode, int32_t frame, double time);
void Plug_FillCallHeader(const PlugInstance* instance, PluginInfoRec& header);
void Plug_ScratchReset(PlugInstance* instance);
// Null for a request larger than the buffer.
void* Plug_ScratchAlloc(PlugInstance* instance, int32_t n);
int32_t Plug_InfoFlags(PlugInstance* instance);
void Plug_ApplyInfoFlags(PlugInstance* instance);

// --- Host callbacks ---------------------------------------------------------------------------------------------

int32_t Plug_CheckHostBlockSize(uint32_t code, int32_t size);   // 0, 3 wrong size, 2 unknown code
int32_t Plug_CheckHostSelector(uint32_t code);                  // 0 in the request set, else 3
int32_t Plug_InfoCallback(uint32_t request, int32_t size, void* record);
int32_t Plug_FlareCallback(uint32_t request, int32_t size, void* record);
int32_t Plug_ModelCallback(uint32_t request, int32_t size, void* record);
void Plug_BeginStatus(const FWString& title);
void Plug_EndStatus();
int32_t Plug_StatusState();   // 0 none, 1 begun, 2 shown

// --- Galleries --------------------------------------------------------------------------------------------------

class DiskImage;

struct PlugGalleryEntry {
    FWDynamicString name;                 // the file's last name
    FS_Path path;
    int32_t iconId1 = 20000;
    DiskImage* icon1 = nullptr;           // owned; null when it could not be read
    int32_t iconId2 = 20001;
    DiskImage* icon2 = nullptr;
    ~PlugGalleryEntry();
};

struct PlugGallery {
    uint32_t kind = 0;                    // 'OVpF' or 'OVpM'
    uint32_t creator = 0;                 // 'OVCF' or 'OVCM': also the resource type of the initial settings
    std::vector<std::unique_ptr<PlugGalleryEntry>> entries;
};

int32_t Gallery_Count(const PlugGallery& gallery);
PlugGalleryEntry* Gallery_Entry(PlugGallery& gallery, int32_t n);   // callers check n first
bool Gallery_IsValidIndex(const PlugGallery& gallery, int32_t n);
void Gallery_GetName(PlugGallery& gallery, int32_t n, FWString& out);
DiskImage* Gallery_GetIcon(PlugGallery& gallery, int32_t n, int32_t which);
void Gallery_GetPath(PlugGallery& gallery, int32_t n, FS_Path& out);
int32_t Gallery_FindByName(const PlugGallery& gallery, const FWString& name);   // 0 when none
int32_t Gallery_FindByPath(const PlugGallery& gallery, const FS_Path& path);    // -1 when none
int32_t Gallery_FindInstanceEntry(const PlugInstance* instance, const PlugGallery* gallery);
int32_t Gallery_AddFile(PlugGallery& gallery, const FWString& name, const FS_Path& path);
using PlugGalleryCallback = int32_t (*)(const FWString& fileName);
void Gallery_FillFromFolder(PlugGallery& gallery, int32_t folderNumber, PlugGalleryCallback callback = nullptr);
bool Plug_IsPlugInFile(const FS_Path& path, uint32_t kind);
void Plug_ResourceFilePath(const FS_Path& plugInPath, FS_Path& out);
// The initial settings: resource (type, 1) of the plug-in's resource file; data is a new buffer the caller
// deletes (delete[]); outputs unchanged when the file cannot be opened or has no such resource.
void Plug_ReadControlResource(const FS_Path& plugInPath, uint32_t type, uint8_t** data, int32_t* length);
bool Plug_ChooseFile(uint32_t kind, FS_Path& out);
PlugInstance* Plug_CreateInstance(PlugGallery& gallery, int32_t n, PlugHostCallback callback, NodeHeader* owner);

// The two galleries the program fills at start-up (flare and model); Plug_RebindLibrary looks plug-ins up in them.
PlugGallery& Plug_FlareGallery();
PlugGallery& Plug_ModelGallery();
// Frees every entry of both galleries (shut-down and tests).
void Plug_ClearGalleries();
