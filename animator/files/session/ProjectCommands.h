// The user's commands on project files: the current project's path and state, the default scene of a
// new project, opening, merging and saving when changed.
#pragma once
#include <cstdint>

#include "animator/scene/ProjectModified.h"
#include "framework/tarvik/FS_Path.h"

struct NodeHeader;

// Program-wide project state (main thread only). Prj_ProjectStamp is the project file's.
extern FS_Path Prj_FilePath;     // empty for an untitled project
extern bool Prj_HasFilePath;

// Sets the path and makes the project titled; true.
bool Prj_SetFilePath(const FS_Path& path);
// Untitled again: no path, no project stamp.
void Prj_ClearFilePath();

// A world, a light and a camera added in that order, the render and movie settings reset and the path
// set. An error shows alert 83 and answers false.
bool Prj_CreateDefaultScene(const FS_Path& path);

// Opens the file named by Prj_FilePath into the empty current project: reads it, restores references,
// validates its files, completes and reloads its model files, checks and loads their geometry and
// places the windows. False for an unreadable file, a cancel, a project without a camera (alert 41), a
// failed validation, a failed geometry check or a cancelled unmatched-model question; what was read stays
// in the scene for the caller to discard. Exceptions other than the cancel pass on.
bool Prj_Open();

// Reads a project file into a scene of its own and appends its elements and its plug-in instances,
// glow layers, meshes and selection sets after the open project's. Any failure or cancel frees what was
// read and leaves the open project as it was; false then. mergeParent: an element the caller made to
// hold the merged elements, or null.
bool Prj_Merge(const FS_Path& path, NodeHeader* mergeParent);

// Forced: writes the project through a safe save, so the old file is replaced only by a complete new
// one; a successful write sets Prj_ModifiedCount to 0, a failed one shows the error, keeps the old file
// and the count and answers false. Not forced: asks whether to save a modified project (cancel answers
// false; "save" saves as forced; "don't save" saves nothing and answers true); an unmodified project
// answers true. Without a path: false.
bool Prj_SaveIfModified(bool forced);
// What the last save that failed reported (empty after a successful one).
const char* Prj_LastSaveError();

// True when every group has geometry (and when there is no group).
bool Prj_AllGroupsHaveGeometry();

// ---- Steps of other parts of the program -----------------------------------------------------------
// Switches the reporting of plug-in call errors to the user.
void Plug_SetErrorReports(bool on);
// Every file the project refers to exists (its models' files); false names the first missing one in an
// alert. The number of files it checks.
bool Valid_CheckProjectFiles();
int32_t Valid_CountProjectFiles();
// The question about models whose groups found no geometry in their files: true to go on. Without a
// dialog to ask it the answer is cancel.
bool Dlg_AskUnmatchedModels();
// The save-changes question: 1 or 3 save, 2 or 4 don't save, 0 cancel. Asked through the program's
// yes/no/cancel question (yes 1, no 2, cancel 0).
int32_t Dlg_AskSaveChanges();
