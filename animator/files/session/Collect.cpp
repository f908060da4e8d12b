// The collect command: every file the project uses, copied once into the chosen folder, then the project.
#include "animator/files/session/Collect.h"

#include <cstring>

#include "animator/app/PlugHost.h"
#include "animator/files/ModelElements.h"
#include "animator/files/ProgressTexts.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/session/ProjectCommands.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/SceneList.h"
#include "animator/textures/ShaderParameters.h"
#include "animator/textures/TexMapFiles.h"
#include "animator/textures/TexMapRecord.h"
#include "framework/tarvik/FS_Exception.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/FS_SafeSaveFile.h"
#include "util/CountedStrings.h"
#include "util/StringLists.h"
#include "util/UserFeedback.h"

uint32_t Prj_CollectOptions = 0;

namespace {
CollectAsker gAsker = nullptr;
int32_t gRefused = 0;

constexpr int16_t kQuestionList = 25103;
constexpr int32_t kReplaceQuestion = 7;
constexpr int16_t kFolderNames = 30001;
constexpr int32_t kBusyCursor = 4000;
constexpr int16_t kAlertList = 25102;
constexpr int32_t kAlertUncollectedOne = 89, kAlertUncollectedSeveral = 90;

constexpr int32_t kModeFile = 0, kModePlugIn = 1, kModeShader = 2;
constexpr int32_t kCategoryModels = 1, kCategoryImages = 2, kCategoryReflections = 3, kCategoryPlugIns = 6;

void Add(std::vector<CollectEntry>& list, const FS_Path& path, int32_t mode, int32_t category) {
    if (!path.GetNumNames()) return;
    for (const CollectEntry& e : list)
        if (e.category == category && FS_Path::IsEqual(e.path, path)) return;
    list.push_back({path, mode, category});
}

// A name that stands for exactly one entry of the folder it is copied into.
bool IsPlainName(const FWString& name) {
    const int32_t n = name.GetLength();
    if (n == 0) return false;
    const char* text = name.GetText();
    if ((n == 1 && text[0] == '.') || (n == 2 && text[0] == '.' && text[1] == '.')) return false;
    for (int32_t i = 0; i < n; ++i)
        if (text[i] == '/' || text[i] == '\0') return false;
    return true;
}

FS_Path FolderFor(int32_t category, uint32_t made, const FS_Path folders[7]) {
    if (category >= 1 && category <= 6 && (made & (1u << category))) return folders[category];
    return folders[0];
}

void PrepareFolder(int32_t category, uint32_t& options, uint32_t& made, FS_Path folders[7]) {
    if (category < 1 || category > 6 || !(options & (1u << category))) return;
    if (!folders[category].GetNumNames()) {
        folders[category] = folders[0];
        FWStr<255> name;
        MacRes_GetString(name, kFolderNames, category <= 6 ? 7 + category : 14);
        folders[category].AppendName(name);
    }
    if (!FS_DirectoryExists(folders[category])) FS_CreateDirectoryPath(folders[category]);
    made |= 1u << category;
    options &= ~(1u << category);
}

bool PlugInIsKept(PlugInstance* p) { return (uint32_t(Plug_InfoFlags(p)) & 0x80000000u) != 0; }
}  // namespace

void Dlg_SetAskCollect(CollectAsker asker) { gAsker = asker; }

bool Dlg_AskCollect(const FWString& projectName, uint32_t& options, FS_Path& folder) {
    return gAsker && gAsker(projectName, options, folder);
}

int32_t Prj_CollectRefusedCount() { return gRefused; }

std::vector<CollectEntry> Prj_ListCollectEntries() {
    std::vector<CollectEntry> list;
    for (NodeHeader* m = Scene_FirstOfKind(kKindModel); m; m = Scene_NextOfKind(m)) {
        if (!Model_HasFilePath(m)) continue;
        FS_Path path;
        Model_GetFilePath(m, path);
        Add(list, path, kModeFile, kCategoryModels);
    }
    // Morph targets, camera backgrounds, light projections and sounds join as their elements keep files.
    for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e)) {
        for (NodeHeader* node = Elem_GetTextureMaps(e); node; node = node->next) {
            const TexMapRecord* map = TexMap_FromNode(node);
            const int32_t category = map->mapClass == 2 ? kCategoryReflections : kCategoryImages;
            for (const FS_Path* file : {&map->imageFile, &map->alphaFile}) {
                if (!file->GetNumNames()) continue;
                // Read as a file, never loaded: only the symbol table decides.
                Add(list, *file, Shader_IsShaderLibrary(*file) ? kModeShader : kModeFile, category);
            }
        }
    }
    for (PlugInstance* p = Plug_FirstInstance(); p; p = reinterpret_cast<PlugInstance*>(p->header.next))
        if (!PlugInIsKept(p)) Add(list, p->path, kModePlugIn, kCategoryPlugIns);
    return list;
}

int32_t Prj_CopyFileToFolder(const FS_Path& file, const FS_Path& folder) {
    if (!file.GetNumNames() || !IsPlainName(file.LastName())) {
        ++gRefused;
        return -1;
    }
    FS_Path target = folder;
    target.AppendName(file.LastName());
    target.SetFileType(file.GetFileType());
    if (FS_FileExists(target)) {
        FWStr<255> question;
        MacRes_GetString(question, kQuestionList, kReplaceQuestion);
        Str_ReplaceParam(question, file.LastName(), 0);
        switch (User_AskYesNoCancel(question)) {
        case 1: FS_DeleteFile(target); break;
        case 0: return 0;
        default: return 1;   // skipped
        }
    }
    FS_CopyFile(file, target);
    return 1;
}

bool Prj_CollectReferencedFiles(uint32_t& options, uint32_t& made, FS_Path folders[7]) {
    const std::vector<CollectEntry> list = Prj_ListCollectEntries();
    if (list.empty()) return true;
    User_Progress section(ListString(25107, 4), 0);
    User_ProgressStep step(ListString(25109, 16), ListString(25108, 6), 0, int32_t(list.size()));
    User_Cursor cursor(kBusyCursor, 0);
    for (const CollectEntry& entry : list) {
        User_SpinCursor();
        User_StepProgress();
        PrepareFolder(entry.category, options, made, folders);
        const FS_Path folder = FolderFor(entry.category, made, folders);
        if (entry.mode == kModePlugIn || entry.mode == kModeShader) {
            FS_Path resources;
            if (entry.mode == kModePlugIn) Plug_ResourceFilePath(entry.path, resources);
            else Shader_ResourceFilePath(entry.path, resources);
            if (!FS_Path::IsEqual(resources, entry.path) && FS_FileExists(resources) &&
                Prj_CopyFileToFolder(resources, folder) == 0)
                return false;
        }
        if (Prj_CopyFileToFolder(entry.path, folder) == 0) return false;
    }
    return true;
}

bool Prj_SaveCollectedProject(uint32_t made, FS_Path folders[7]) {
    (void)made;
    if (!Prj_FilePath.GetNumNames()) return false;
    FS_Path target = folders[0];
    target.AppendName(Prj_FilePath.LastName());
    target.SetFileType(Prj_FilePath.GetFileType());
    FWStr<255> note;
    Prj_GetFileNote(Prj_FilePath, note);
    try {
        // Written beside and put in place only when complete: a failure leaves nothing half-written.
        FS_SafeSaveFile file(target, 1);
        if (!Prj_WriteProject(*file.GetStream(), target.LastName(), note)) return false;
        file.Commit();
        return true;
    } catch (const FS_Exception&) {
        return false;
    }
}

namespace {
void WarnUncollected() {
    int32_t kept = 0;
    for (PlugInstance* p = Plug_FirstInstance(); p; p = reinterpret_cast<PlugInstance*>(p->header.next))
        kept += PlugInIsKept(p);
    if (kept) Prj_ShowAlert(1, kAlertList, kept == 1 ? kAlertUncollectedOne : kAlertUncollectedSeveral);
}
}  // namespace

void Prj_CollectProject() {
    gRefused = 0;
    FWStr<255> name;
    if (Prj_FilePath.GetNumNames()) name = Prj_FilePath.LastName();
    uint32_t options = Prj_CollectOptions;
    FS_Path folder;
    if (!Dlg_AskCollect(name, options, folder) || !folder.GetNumNames()) return;
    Prj_CollectOptions = options;
    try {
        if (FS_FileExists(folder)) {
            // A file stands where the folder goes: it goes only when the user says so.
            FWStr<255> question;
            MacRes_GetString(question, kQuestionList, kReplaceQuestion);
            Str_ReplaceParam(question, folder.LastName(), 0);
            if (User_AskYesNoCancel(question) != 1) return;
            FS_DeleteFile(folder);
        }
        if (!FS_DirectoryExists(folder)) FS_CreateDirectoryPath(folder);
    } catch (const FS_Exception&) {
        return;
    }
    FS_Path folders[7];
    folders[0] = folder;
    uint32_t made = 0;
    if (Prj_CollectReferencedFiles(Prj_CollectOptions, made, folders)) {
        Prj_SaveCollectedProject(made, folders);
        WarnUncollected();
    }
}
