// The engine's file layer: the EngineFile record, name resolution, opening with error reports,
// temporary files, and the control file's table of referenced files.
//
// Paths use '/'; a '\' in a name (as stored in control files written elsewhere) is converted to '/'.
// A file missing at its path is looked for under its leaf name in the application folder, but only to be
// read: creating, updating, deleting and renaming act on the resolved path alone. The engine's writable
// files (temporary files, the page file) live in a per-user folder, never in the application folder.
#pragma once

#include <cstdint>
#include <cstdio>

#include "renderengine/services/EngineCommon.h"

// Module code of the file layer's reports.
inline constexpr uint32_t kAnioCode = FourCC("ANIO");

// "ANIO" report numbers.
enum AnioError : int32_t {
    kAnioRecordMemory = 1, kAnioPathMemory = 2, kAnioSeek = 3, kAnioLengthSeekEnd = 4, kAnioLengthSeekBack = 5,
    kAnioSetLengthTruncate = 6, kAnioSetLengthSeekBack = 7, kAnioFlush = 8, kAnioOpenUpdate = 9,
    kAnioOpenRead = 10, kAnioOpenUpdateBuffered = 11, kAnioCreate = 12, kAnioCreateBuffered = 13,
    kAnioClose = 14, kAnioRead = 15, kAnioWrite = 16, kAnioControlTag = 18, kAnioTableMemory = 19,
    kAnioEntryWithoutPath = 26,
    kAnioTableOutsideFile = 27,   // the header's table offset and size do not lie inside the file
    kAnioTempFile = 28,           // a temporary file could not be made (value: errno)
    kAnioBadEntry = 29,           // a table entry runs past the table (value: the entry number)
};

struct EngineFileSpec {
    int16_t volume;               // always 0
    int32_t folderId;             // always 0
    unsigned char name[kCountedStringBytes];
};

struct EngineFile {
    void* buffer;                 // ReadBuffer or WriteBuffer of the buffered layer, or null
    char* fullPath;               // the path every system call uses
    char* givenPath;              // the name shown in messages and hashed for identity
    uint8_t* table;               // the control file's file table when this is the control file
    std::FILE* stream;
    EngineFileSpec fileSpec;
    int16_t open;
    int16_t exists;
    uint32_t tableBytes;          // length of table
    int16_t readFallback;         // 1 when fullPath was found under its leaf in the application folder
};

// --- Records and names ---------------------------------------------------------------------------------
EngineFile* ANIO_NewFile();
char* ANIO_ResolvePath(const char* folder, const char* name);          // arena text; null for a null name
char* ANIO_ResolveLeafInFolder(const char* folder, const char* name);  // folder null: the current folder
bool ANIO_MakeFileSpec(EngineFile* file);
EngineFile* ANIO_OpenByName(const char* name, bool* exists);
EngineFile* ANIO_OpenByCountedName(const unsigned char* name, bool* exists);
EngineFile* ANIO_OpenDefaultControlFile();                             // "Zedivu.ccn"; null when missing
EngineFile* ANIO_OpenPageFile(const char* name, bool* exists);         // in the per-user folder
EngineFile* ANIO_CloneFile(const EngineFile* file);
void ANIO_DisposeFile(EngineFile* file);
const char* ANIO_FullPath(const EngineFile* file);
const EngineFileSpec* ANIO_FileSpec(const EngineFile* file);
unsigned char* ANIO_DisplayName(const EngineFile* file);               // ring; "..." + leaf past 255
unsigned char* ANIO_FolderName(const EngineFile* file);                // up to and including the last '/'
unsigned char* ANIO_LeafName(const EngineFile* file);
bool ANIO_SamePath(const EngineFile* a, const EngineFile* b);
void ANIO_FileIdentity(const EngineFile* file, uint32_t identity[2]);
bool ANIO_SameIdentity(const EngineFile* file, const uint32_t stored[2]);
uint32_t ANIO_TypeFromName(EngineFile* file);
void ANIO_SetApplicationFolder(const char* applicationPath);
const char* ANIO_ApplicationFolder();
const char* ANIO_CurrentFolder();
void ANIO_SetCurrentFolder(const EngineFile* file);
void ANIO_ConvertSeparators(char* path);                               // '\' -> '/'

// --- Existence and opening -------------------------------------------------------------------------------
bool ANIO_Exists(EngineFile* file);
bool ANIO_Check(EngineFile* file, uint32_t creator, uint32_t type);
bool ANIO_OpenRead(EngineFile* file);
std::FILE* ANIO_OpenUpdate(EngineFile* file);
bool ANIO_OpenUpdateBuffered(EngineFile* file);
std::FILE* ANIO_Create(EngineFile* file, uint32_t creator, uint32_t type);
bool ANIO_CreateBuffered(EngineFile* file, uint32_t creator, uint32_t type);
void ANIO_Close(EngineFile* file);
bool ANIO_Delete(EngineFile* file);
void ANIO_Rename(EngineFile* file, const EngineFile* target);

// --- Reading, writing and positioning (nothing after an abort where the operation reads or writes) -------
void ANIO_Read(EngineFile* file, void* buffer, uint64_t n);
void ANIO_ReadReversed(EngineFile* file, void* buffer, uint64_t n);
void ANIO_Write(EngineFile* file, const void* buffer, uint64_t n);
void ANIO_Seek(EngineFile* file, int64_t position);
int64_t ANIO_Position(EngineFile* file);
int64_t ANIO_Length(EngineFile* file);
// Cuts (or extends) the open file to n bytes and keeps the stream at its old position.
void ANIO_SetLength(EngineFile* file, int64_t n);
void ANIO_Flush(EngineFile* file);

// --- Control file and temporary files -------------------------------------------------------------------
inline constexpr uint32_t kControlFileTag = FourCC("OVDC");
inline constexpr int kControlHeaderBytes = 56;
bool ANIO_LoadControlTable(EngineFile* controlFile);
// A new, empty, private temporary file "Temp.<n>" in the job's own folder under the per-user folder.
// near is accepted for the callers' sake; the folder is always the job's private one. Null on failure.
EngineFile* ANIO_NewTempFile(const EngineFile* near);
void ANIO_DeleteTempFiles(const EngineFile* near);
int32_t ANIO_TempFileCount();
// The per-user folder for the engine's writable files ($XDG_CACHE_HOME/rastrel or ~/.cache/rastrel),
// made on first use with mode 0700; empty when it cannot be made.
const char* ANIO_UserFolder();

// --- Small services and fixed answers --------------------------------------------------------------------
void ANIO_CopyBytes(const void* source, void* target, uint64_t n);
void ANIO_ZeroWords(void* target, uint64_t bytes);
void ANIO_FillWords(void* target, uint64_t bytes, uint32_t value);
void ANIO_ResetJobFiles();
int64_t ANIO_FreeSpace(const EngineFile* file);
uint32_t ANIO_FileStamp(const EngineFile* file);
bool ANIO_ReadStoredPreferences(void* record, uint64_t size);
bool ANIO_LastCallOutOfMemory();
void ANIO_AttachText(EngineFile* file, const unsigned char* text, int32_t a, int32_t b);
void ANIO_SelectHostResources();
void ANIO_SelectFileResources(EngineFile* file);
void ANIO_EndJob();
void ANIO_ArenaHook();

// --- Names other engine parts use for the same operations ---------------------------------------------------
inline bool ANIO_CheckFile(EngineFile* file) { return ANIO_Exists(file); }
inline EngineFile* ANIO_CopyFile(const EngineFile* file) { return ANIO_CloneFile(file); }
inline unsigned char* ANIO_FileFolder(const EngineFile* file) { return ANIO_FolderName(file); }
inline unsigned char* ANIO_FileName(const EngineFile* file) { return ANIO_LeafName(file); }
inline const char* ANIO_FilePath(const EngineFile* file) { return ANIO_FullPath(file); }
inline uint32_t ANIO_FileType(EngineFile* file) { return ANIO_TypeFromName(file); }
inline bool ANIO_LoadFileTable(EngineFile* file) { return ANIO_LoadControlTable(file); }
inline void ANIO_NameHash(const EngineFile* file, uint32_t identity[2]) { ANIO_FileIdentity(file, identity); }
inline bool ANIO_SameNameHash(const EngineFile* file, const uint32_t stored[2]) { return ANIO_SameIdentity(file, stored); }
inline bool ANIO_SameFile(const EngineFile* a, const EngineFile* b) { return ANIO_SamePath(a, b); }
inline std::FILE* ANIO_OpenForUpdate(EngineFile* file) { return ANIO_OpenUpdate(file); }
inline void ANIO_ReadRaw(EngineFile* file, void* buffer, uint64_t n) { ANIO_Read(file, buffer, n); }
inline void ANIO_WriteRaw(EngineFile* file, const void* buffer, uint64_t n) { ANIO_Write(file, buffer, n); }
inline void ANIO_SetPosition(EngineFile* file, int64_t position) { ANIO_Seek(file, position); }
