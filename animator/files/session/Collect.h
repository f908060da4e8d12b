// Collecting every file a project uses into one folder (optionally one subfolder per category), then
// writing the project there. Files only ever go into the folder the user chose or its subfolders.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/tarvik/FS_Path.h"
#include "framework/util/FWString.h"

// Categories: 1 model files, 2 images (texture maps other than reflection maps, backgrounds,
// projections), 3 reflection maps, 4 sounds, 5 unused, 6 plug-ins.
struct CollectEntry {
    FS_Path path;
    int32_t mode = 0;       // 0 the file, 1 a plug-in with its resource file, 2 a shader library with its own
    int32_t category = 1;
};

// Bit n (1-6) asks for a subfolder for category n; kept between commands.
extern uint32_t Prj_CollectOptions;

// The collect question: the folder to collect into and the options. Without a dialog to ask it the
// answer is cancel (false).
using CollectAsker = bool (*)(const FWString& projectName, uint32_t& options, FS_Path& folder);
void Dlg_SetAskCollect(CollectAsker asker);   // null: cancel
bool Dlg_AskCollect(const FWString& projectName, uint32_t& options, FS_Path& folder);

// The whole command.
void Prj_CollectProject();

// The entries of the open project, each path once per category, in the order of the steps.
std::vector<CollectEntry> Prj_ListCollectEntries();
// Copies every listed file into folders[0] or its category's subfolder; false when the user stopped.
bool Prj_CollectReferencedFiles(uint32_t& options, uint32_t& made, FS_Path folders[7]);
// Writes the project into folders[0] under the project's file name; false when that failed.
bool Prj_SaveCollectedProject(uint32_t made, FS_Path folders[7]);
// 1 copied or skipped on the user's word, 0 the user stopped, -1 refused: the file's name is not a plain
// name of one folder entry ('', '.', '..', or holding '/' or NUL).
int32_t Prj_CopyFileToFolder(const FS_Path& file, const FS_Path& folder);
// How many files the last collection refused for their names.
int32_t Prj_CollectRefusedCount();
