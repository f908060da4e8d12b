// Bringing a model file into the open project as a model element with the elements its file describes,
// and the questions the load asks on the way. On any failure or cancel nothing of it stays in the scene.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/FS_Path.h"

enum class ModelLoadMode : int16_t {
    Plain = 0,         // the scene importer: the file is read as it is
    Interactive = 1,   // the add-model command: normals completion, the parent question, file checks
};

// Makes the model element for the file, reads its objects, asks for a parent when the file holds several
// unrelated objects, loads the geometry and checks it. The project folder resolves relative references
// and decides which model files may be completed without asking. Null on failure or cancel.
NodeHeader* Prj_LoadModel(ModelLoadMode mode, const FS_Path& path, const FS_Path* projectFolder);

// Gives every element of the model the parent, with a constraint of type 9; the child lists are rebuilt
// by the caller.
void Prj_ParentModelElements(NodeHeader* model, NodeHeader* parent);

// The questions of the load. Until the program's dialogs answer them they are hooks: without an
// installed answer, the parent question is cancelled and the file check passes only when the model's
// file exists.
using AskParentFunction = bool (*)(NodeHeader* model, NodeHeader** parent);
using CheckModelFilesFunction = bool (*)(NodeHeader* model, const FS_Path* projectFolder);
void Dlg_SetAskParent(AskParentFunction ask);                   // null restores the default
void Valid_SetCheckModelFiles(CheckModelFilesFunction check);   // null restores the default
bool Dlg_AskParent(NodeHeader* model, NodeHeader** parent);
bool Valid_CheckModelFiles(NodeHeader* model, const FS_Path* projectFolder);
