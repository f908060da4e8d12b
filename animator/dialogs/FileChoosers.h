// The open-file choosers of the element kinds and commands that read the file they pick (scenes, scenes
// to merge, envelopes, motion-capture data, sounds), their result checks, and the default folders that
// each chooser kind is handed once per run.
#pragma once
#include <cstdint>

#include "framework/tarvik/FS_Path.h"

inline constexpr uint32_t kTypeText = 0x54455854;      // 'TEXT'
inline constexpr uint32_t kTypeScene = 0x4C575343;     // 'LWSC'
inline constexpr uint32_t kTypeProject = 0x5150524A;   // 'QPRJ'
inline constexpr uint32_t kTypeEnvelope = 0x56555A41;  // 'VUZA'

// ---- Default folders --------------------------------------------------------------------------------
// Kinds 0-8: project, model, texture, image, sound, model, motion, envelope, material. Each kind's
// folder is looked up by its keyword the first time it is asked for; later requests (and kinds outside
// 0-8) answer false.
bool FileGet_DefaultFolder(int32_t kind, FS_Path& folder);
// The given file when it has a name, else the kind's default folder.
bool FileGet_StartFolder(int32_t kind, FS_Path& folder, const FS_Path& given);
const char* FileGet_DefaultFolderKeyword(int32_t kind);   // null outside 0-8
// Where the keywords are looked up (the search-path link file of the shell); none: no folder is defined.
void FileGet_SetDefaultPathSource(bool (*lookUp)(const char* keyword, FS_Path& folder));
void FileGet_ResetDefaultFolders();   // the mask back to 0 (tests)

// ---- Result checks ------------------------------------------------------------------------------------
// The file's first word (after characters of code 32 and below, the run of codes 33-127) is exactly
// the word; a file that cannot be read or holds no word fails.
bool FileGet_FirstWordIs(const FS_Path& file, const char* word);
// 'QPRJ'; 'LWSC' starting with "LWSC"; 'TEXT' that is a project file or starts with "LWSC".
bool FileGet_IsSceneFile(const FS_Path& file);
bool FileGet_IsMergeSceneFile(const FS_Path& file);   // 'QPRJ', or 'TEXT' that is a project file
bool FileGet_IsEnvelopeFile(const FS_Path& file);     // 'VUZA', or 'TEXT' starting with "LWEN"

// ---- Choosers -------------------------------------------------------------------------------------------
// True when a file was chosen and passes the chooser's check; a rejected file stays in `file`.
bool FileGet_Scene(FS_Path& file);
bool FileGet_MergeScene(FS_Path& file);
bool FileGet_Envelope(FS_Path& file);
bool FileGet_MotionCapture(FS_Path& file);
bool FileGet_Sound(FS_Path& file);
