// Completing model files whose groups lack vertex normals: the owner record that marks a file as
// checked, the check, and the rewrite that adds computed normals after each point chunk, keeping a
// backup of the original in the per-user backup folder.
#pragma once
#include <cstdint>
#include <memory>

#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_Stream.h"
#include "util/ResourceData.h"

inline constexpr uint32_t kFactOwnerTag = FourCC("OWNR");
inline constexpr int32_t kOwnerNonZeroVersion = 1000;   // 'TVER' first word not 0 (the suite writes -1)
inline constexpr int32_t kOwnerZeroVersion = 1001;      // 'TVER' first word 0: never completed here
inline constexpr int32_t kOwnerCompleted = 3000;        // rewritten with normals by this program
inline constexpr int32_t kBackupFolderNumber = 1007;
inline constexpr int32_t kApplicationFolderNumber = 1005;

struct OwnerRecord {
    int32_t word = 0;
    uint8_t name[256] = {};   // counted string: the maker's name
    int32_t code = 0;
};

// The first 'TVER' or 'OWNR' of the first FORM 'FHDR' of the FORM '3DFL'; null when missing and on
// every failure.
std::unique_ptr<OwnerRecord> Fact_ReadOwnerRecord(const FS_Path& path);
// 'OWNR': the code, then for code 3000 the word and the 256-byte name area.
void Fact_WriteOwnerRecord(Strm_Stream& stream, const OwnerRecord& record);
// A record of code 3000 with the maker's name from the program's owner-name string.
OwnerRecord Fact_MakeCompletedOwner();

// False as soon as a FORM 'GRUP' holds no 'NVRT' (effectors too); true otherwise, also for a file
// without FORM '3DFL'. Read failures pass to the caller.
bool Fact_AllGroupsHaveNormals(const FS_Path& path);

// The folder backups go to: folder 1007 when registered; otherwise the backup sub-folder (string 30001/7)
// of the application folder 1005 (a per-user data folder when 1005 is not registered), created and
// registered as 1007; 1005 itself when it cannot be made.
void Fact_GetBackupFolder(FS_Path& folder);

// Backs the file up and rewrites it with normals. A failed backup throws (the file is not touched);
// a failed rewrite leaves the file as it was, with the backup in place. Answers whether it was rewritten.
bool Fact_AddNormals(const FS_Path& path);

// The check and, when needed, the rewrite. A file outside the project folder (or any file when there
// is none) is rewritten only when the user agrees. Answers whether the file was rewritten.
bool Fact_EnsureNormals(const FS_Path& path, const FS_Path* projectFolder);
// For a model with a file path; nothing otherwise.
bool Model_EnsureNormals(NodeHeader* model, const FS_Path* projectFolder);
// Every model of the scene, polling the cancel key before each (User_KeyCancelX passes on).
void Models_EnsureNormals(const FS_Path* projectFolder);
