#include "animator/files/ModelElementLoading.h"

#include "animator/files/MeshRecords.h"
#include "animator/files/ModelElements.h"
#include "animator/files/ModelLoading.h"
#include "animator/files/NormalsCompletion.h"
#include "animator/files/ProgressTexts.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/LinkChunks.h"
#include "animator/scene/SceneList.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/util/FWException.h"
#include "util/StringLists.h"
#include "util/UserFeedback.h"

namespace {

constexpr int16_t kAlertList = 25102;
constexpr int32_t kNoObjectAlert = 52;
constexpr int32_t kChildrenConstraint = 9;

AskParentFunction gAskParent = nullptr;
CheckModelFilesFunction gCheckModelFiles = nullptr;

void Cancel() { throw User_KeyCancelX(); }

// Takes the model and everything read from its file out of the scene.
void RemoveModel(NodeHeader* model) {
    Model_FreeUsers(model);
    Mesh_DeleteOfModel(model);
    Scene_RemoveElement(model);
    Elem_Free(model);
    Hier_RebuildLinks();
}

} // namespace

void Dlg_SetAskParent(AskParentFunction ask) { gAskParent = ask; }
void Valid_SetCheckModelFiles(CheckModelFilesFunction check) { gCheckModelFiles = check; }

bool Dlg_AskParent(NodeHeader* model, NodeHeader** parent) {
    if (parent) *parent = nullptr;
    return gAskParent ? gAskParent(model, parent) : false;
}

bool Valid_CheckModelFiles(NodeHeader* model, const FS_Path* projectFolder) {
    if (gCheckModelFiles) return gCheckModelFiles(model, projectFolder);
    FS_Path path;
    Model_GetFilePath(model, path);
    return path.GetNumNames() > 0 && FS_FileExists(path);
}

void Prj_ParentModelElements(NodeHeader* model, NodeHeader* parent) {
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e)) {
        if (e == parent || !Model_IsUsedBy(model, e)) continue;
        LinkConstraint constraint;
        Elem_GetBlock200(e, &constraint);
        constraint.type = kChildrenConstraint;
        Elem_SetBlock200(e, &constraint);
        Node_SetParent(e, parent);
    }
}

NodeHeader* Prj_LoadModel(ModelLoadMode mode, const FS_Path& path, const FS_Path* projectFolder) {
    NodeHeader* model = Elem_Create(kKindModel);
    if (!model) return nullptr;
    Scene_AddElement(model);
    Model_SetFilePath(model, &path);
    if (path.GetNumNames() > 0) Elem_SetName(model, path.LastName());
    try {
        if (mode == ModelLoadMode::Interactive) Model_EnsureNormals(model, projectFolder);
        if (!Model_ReadFile(model)) Cancel();
        NodeHeader* parent = nullptr;
        if (mode == ModelLoadMode::Interactive) {
            switch (Model_ClassifyFile(model)) {
            case 1: {
                FWStr<255> text;
                MacRes_GetString(text, kAlertList, kNoObjectAlert);
                FW_ShowAlertSentence(text.GetText());
                Cancel();
                break;
            }
            case 2:
                if (!Dlg_AskParent(model, &parent)) Cancel();
                break;
            default: break;
            }
        }
        if (parent) Prj_ParentModelElements(model, parent);
        Hier_RebuildLinks();
        {
            User_Progress section(ListString(25107, 10), 60);
            User_Cursor cursor(4000, 60);
            Geom_LoadUnloaded(model, kMeshAllArrays, false);
        }
        if (mode != ModelLoadMode::Plain && !Valid_CheckModelFiles(model, projectFolder)) Cancel();
        if (!Model_CheckGeometryChunks(model)) Cancel();
        return model;
    } catch (...) {
        RemoveModel(model);
        return nullptr;
    }
}
