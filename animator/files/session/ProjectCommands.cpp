// Open, merge and save of project files, and the project's path and state.
//
// Sections: project state; steps of other parts; default scene; open; merge; save.
#include "animator/files/session/ProjectCommands.h"

#include <string>
#include <vector>

#include "animator/app/PlugHost.h"
#include "animator/files/GroupReload.h"
#include "animator/files/MeshRecords.h"
#include "animator/files/ModelElements.h"
#include "animator/files/NormalsCompletion.h"
#include "animator/files/ProgressTexts.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/RenderSettingsChunks.h"
#include "animator/files/session/WindowChunks.h"
#include "animator/render/GlowLayers.h"
#include "animator/render/RenderSettings.h"
#include "animator/scene/ElementDeletion.h"
#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"
#include "animator/windows/OVWindow.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWPlatform.h"
#include "framework/tarvik/FS_Exception.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/FS_SafeSaveFile.h"
#include "util/UserFeedback.h"

// ---- Project state ---------------------------------------------------------------------------------
FS_Path Prj_FilePath;
bool Prj_HasFilePath = false;

namespace {
constexpr int16_t kAlertList = 25102;
constexpr int32_t kAlertNoCamera = 41;
constexpr int32_t kAlertDefaultScene = 83;
constexpr int32_t kBusyCursor = 4000;
constexpr int16_t kTransientMark = 16;

std::string gLastSaveError;
bool gPlugInErrorReports = true;

void Cancel() { throw User_KeyCancelX(); }

// Before every restore step: the cursor spins, the progress advances and the cancel key is polled.
void BetweenSteps() {
    User_SpinCursor();
    User_StepProgress();
    User_CheckCancel();
}
}  // namespace

bool Prj_SetFilePath(const FS_Path& path) {
    Prj_HasFilePath = true;
    Prj_FilePath = path;
    return true;
}

void Prj_ClearFilePath() {
    Prj_HasFilePath = false;
    Prj_ProjectStamp = kPrjNoStamp;
    Prj_FilePath = FS_Path();
}

bool Prj_AllGroupsHaveGeometry() {
    for (NodeHeader* g = Scene_FirstOfKind(kKindGroup); g; g = Scene_NextOfKind(g))
        if (!Group_GetMesh(g)) return false;
    return true;
}

const char* Prj_LastSaveError() { return gLastSaveError.c_str(); }

// ---- Steps of other parts of the program -----------------------------------------------------------
void Plug_SetErrorReports(bool on) {
    gPlugInErrorReports = on;
    Plug_SetReportErrors(on);
}

int32_t Valid_CountProjectFiles() {
    int32_t n = 0;
    for (NodeHeader* m = Scene_FirstOfKind(kKindModel); m; m = Scene_NextOfKind(m)) n += Model_HasFilePath(m);
    return n;
}

bool Valid_CheckProjectFiles() {
    for (NodeHeader* m = Scene_FirstOfKind(kKindModel); m; m = Scene_NextOfKind(m)) {
        User_StepProgress();
        if (!Model_HasFilePath(m)) continue;
        FS_Path path;
        Model_GetFilePath(m, path);
        if (!FS_FileExists(path)) {
            FWStr<255> text("The model file \"");
            if (path.GetNumNames()) text += path.LastName();
            text += "\" cannot be found.";
            User_ShowError(text);
            return false;
        }
    }
    return true;
}

bool Dlg_AskUnmatchedModels() { return false; }

int32_t Dlg_AskSaveChanges() {
    FWStr<255> question("Save the changes to the project before going on?");
    switch (User_AskYesNoCancel(question)) {
    case 1: return 1;
    case 0: return 2;
    default: return 0;
    }
}

// ---- Default scene ---------------------------------------------------------------------------------
bool Prj_CreateDefaultScene(const FS_Path& path) {
    try {
        NodeHeader* world = Elem_Create(kKindWorld);
        NodeHeader* light = Elem_Create(kKindLight);
        NodeHeader* camera = Elem_Create(kKindCamera);
        if (!world || !light || !camera) {
            Elem_Free(world);
            Elem_Free(light);
            Elem_Free(camera);
            throw std::runtime_error("default elements");
        }
        Scene_AddElement(world);
        Scene_AddElement(light);
        Scene_AddElement(camera);
        Render_ResetSettings(Render_GlobalSettings());
        Vid_ResetQuickTimeOptions(Prj_QuickTimeOptions());
        return Prj_SetFilePath(path);
    } catch (...) {
        Prj_ShowAlert(2, kAlertList, kAlertDefaultScene);
        return false;
    }
}

// ---- Open ------------------------------------------------------------------------------------------
namespace {
// The folder of the project file, which normals completion treats as the project's own.
FS_Path ProjectFolder() {
    FS_Path folder = Prj_FilePath;
    if (folder.GetNumNames()) folder.RemoveLastName();
    return folder;
}

// Checks the files, completes and reloads the model files and loads the geometry: open steps 5 to 10,
// shared by the merge. Every early end throws the cancel.
void CheckAndLoadModels() {
    {
        User_ProgressStep step(ListString(25109, 18), ListString(25108, 6), 0, Valid_CountProjectFiles());
        if (!Valid_CheckProjectFiles()) Cancel();
    }
    // The plug-in instances a project names stay unresolved until the plug-in host resolves them from
    // its configured folders; nothing is freed or loaded here.
    {
        User_ProgressStep step(ListString(25109, 19), ListString(25108, 7), 0, 1);
        const FS_Path folder = ProjectFolder();
        Models_EnsureNormals(&folder);
    }
    {
        User_ProgressStep step(ListString(25109, 20), ListString(25108, 7), 0, 1);
        Models_ReloadGroups();
    }
    for (NodeHeader* m = Scene_FirstOfKind(kKindModel); m; m = Scene_NextOfKind(m))
        if (!Model_CheckGeometryChunks(m)) Cancel();
    Geom_LoadUnloaded(nullptr, kMeshAllArrays, false);
}

// Puts windows back on screen when the file was saved on another screen or desktop.
void PlaceWindows() {
    if (!FW_FindApp()) return;   // no windows to place
    OVWindow::AdaptAllToScreen(Prj_SavedScreenSize);
    FWPoint screen;
    if (const FWScreenDevice* device = FWU_GetMainDevice()) {
        screen.h = int16_t(device->bounds.right - device->bounds.left);
        screen.v = int16_t(device->bounds.bottom - device->bounds.top);
    }
    FWRect desktop;
    FWU_GetDesktopBounds(desktop);
    const FWRect& saved = Prj_SavedDesktopBounds;
    if (saved.top != desktop.top || saved.left != desktop.left || saved.bottom != desktop.bottom ||
        saved.right != desktop.right || !(Prj_SavedScreenSize == screen))
        OVWindow::KeepAllOnScreen();
    OVWindow::LayoutAll();
}

struct OpenFeedback {
    User_Cursor cursor{kBusyCursor, 120};
    User_Progress section{ListString(25107, 10), 120};
};
}  // namespace

bool Prj_Open() {
    Prj_InstallWindowGroups();
    OpenFeedback feedback;
    Plug_SetErrorReports(false);
    try {
        if (!Prj_ReadProject(Prj_FilePath)) Cancel();
        if (!Scene_HasKind(kKindCamera)) {
            Prj_ShowAlert(2, kAlertList, kAlertNoCamera);
            Cancel();
        }
        if (!Scene_HasKind(kKindWorld)) {
            NodeHeader* world = Elem_Create(kKindWorld);
            if (!world) Cancel();
            Scene_AddElement(world);
        }
        {
            // The readers turned the stored numbers back into references as they finished; the steps
            // here only give the user the chance to stop.
            User_ProgressStep step(ListString(25109, 17), ListString(25108, 11), 1, 17);
            BetweenSteps();
        }
        CheckAndLoadModels();
        Hier_RebuildLinks();
        PlaceWindows();
        if (!Prj_AllGroupsHaveGeometry() && !Dlg_AskUnmatchedModels()) Cancel();
        Plug_SetErrorReports(true);
        return true;
    } catch (const User_KeyCancelX&) {
        Plug_SetErrorReports(true);
        return false;
    }
}

// ---- Merge -----------------------------------------------------------------------------------------
namespace {
// The program-wide lists that live beside the scene: held aside while the merged file is read.
struct HeldLists {
    std::vector<PlugInstance*> plugIns;
    GlowLayer* glowLayers = nullptr;
    MeshRecord* meshes = nullptr;

    void Take() {
        while (PlugInstance* p = Plug_FirstInstance()) {
            Plug_UnlinkInstance(p);
            plugIns.push_back(p);
        }
        glowLayers = Render_GlowLayers();
        Render_GlowLayers() = nullptr;
        meshes = Mesh_TakeList();
    }
    // The held entries come first, the merged ones after them.
    void PutBackBeforeMerged() {
        std::vector<PlugInstance*> merged;
        while (PlugInstance* p = Plug_FirstInstance()) {
            Plug_UnlinkInstance(p);
            merged.push_back(p);
        }
        for (PlugInstance* p : plugIns) Plug_LinkInstance(nullptr, p);
        for (PlugInstance* p : merged) Plug_LinkInstance(nullptr, p);
        GlowLayer* mergedGlow = Render_GlowLayers();
        Render_GlowLayers() = glowLayers;
        GlowLayer* last = nullptr;   // null: after the list's last layer
        while (mergedGlow) {
            GlowLayer* layer = mergedGlow;
            Render_RemoveGlowLayer(mergedGlow, layer);
            Render_InsertGlowLayer(Render_GlowLayers(), layer, last);
            last = layer;
        }
        MeshRecord* mergedMeshes = Mesh_TakeList();
        Mesh_AppendList(meshes);
        Mesh_AppendList(mergedMeshes);
    }
};

void FreeMergedRecords() {
    Scene_FreeAll();
    Plug_FreeAllInstances();
    Render_FreeGlowLayers();
    Mesh_DeleteAll();
}
}  // namespace

bool Prj_Merge(const FS_Path& path, NodeHeader* mergeParent) {
    User_Cursor cursor(kBusyCursor, 120);
    HeldLists held;
    held.Take();
    Scene_Push();
    std::vector<NodeHeader*> merged;
    try {
        User_Progress section(ListString(25107, 10), 120);
        Scene_SetFlagAll(kTransientMark, false);
        Plug_SetErrorReports(false);
        if (!Prj_ReadProjectForMerge(path, mergeParent)) Cancel();
        // The open project keeps its own world.
        for (NodeHeader* w = Scene_FirstOfKind(kKindWorld); w;) {
            NodeHeader* next = Scene_NextOfKind(w);
            Scene_RemoveElement(w);
            Elem_Free(w);
            w = next;
        }
        {
            User_ProgressStep step(ListString(25109, 17), ListString(25108, 11), 1, 15);
            BetweenSteps();
        }
        CheckAndLoadModels();
        if (!Prj_AllGroupsHaveGeometry() && !Dlg_AskUnmatchedModels()) Cancel();
        Plug_SetErrorReports(true);
        Scene_SetFlagAll(kTransientMark, true);

        // The merged elements leave their scene in its order.
        for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e)) merged.push_back(e);
        for (NodeHeader* e : merged) Scene_RemoveElement(e);
    } catch (...) {
        // Whatever stopped the merge, the open project comes back as it was.
        for (NodeHeader* e : merged) Elem_Free(e);
        FreeMergedRecords();
        Scene_Pop();
        for (PlugInstance* p : held.plugIns) Plug_LinkInstance(nullptr, p);
        Render_GlowLayers() = held.glowLayers;
        Mesh_AppendList(held.meshes);
        Plug_SetErrorReports(true);
        return false;
    }
    // Into the open project, after its own elements and records.
    Scene_Pop();
    for (NodeHeader* e : merged) {
        Node_ClearLinks(e);
        Scene_AddElement(e);
    }
    held.PutBackBeforeMerged();
    Hier_RebuildLinks();
    Undo_RecordMarkedCreations();
    Scene_SetFlagAll(kTransientMark, false);
    return true;
}

// ---- Save ------------------------------------------------------------------------------------------
namespace {
// Writes the whole project beside the file and puts it in place only when all of it was written.
bool SaveNow() {
    Prj_InstallWindowGroups();
    gLastSaveError.clear();
    FWStr<255> note, name;
    Prj_GetFileNote(Prj_FilePath, note);
    if (Prj_FilePath.GetNumNames()) name = Prj_FilePath.LastName();
    try {
        FS_SafeSaveFile file(Prj_FilePath, 1);
        if (!Prj_WriteProject(*file.GetStream(), name, note)) {
            gLastSaveError = Prj_LastWriteError();
        } else {
            file.Commit();
            Prj_ModifiedCount = 0;
            return true;
        }
    } catch (const FS_Exception& e) {
        gLastSaveError = e.name();
    } catch (const Env_ExceptionX& e) {
        gLastSaveError = e.name();
    }
    if (gLastSaveError == "cancelled") return false;   // the user stopped it: no message
    FWStr<255> text("The project could not be saved: ");
    text += gLastSaveError.c_str();
    User_ShowError(text);
    return false;
}
}  // namespace

bool Prj_SaveIfModified(bool forced) {
    if (!Prj_HasFilePath) return false;
    if (forced) return SaveNow();
    if (Prj_ModifiedCount == 0) return true;
    switch (Dlg_AskSaveChanges()) {
    case 0: return false;
    case 1:
    case 3: return SaveNow();
    default: return true;
    }
}
