// The choosers that check the file they pick, and the default folders.
#include "animator/dialogs/FileChoosers.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "animator/files/ModelFile.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "framework/tarvik/fd/FD_Choosers.h"
#include "util/StringLists.h"
#include "util/Tokenizer.h"
#include "util/UserFeedback.h"

namespace {

constexpr uint32_t kAllFiles = Tarvik::kFD_AllFiles;
constexpr uint32_t kTypeSoundAiff = 0x41494646;   // 'AIFF'
constexpr uint32_t kTypeMovie = 0x4D6F6F56;       // 'MooV'

// The link file's keywords by kind. Kinds 1 and 5 share the model folder; the shader folder is no
// chooser's.
constexpr const char* kKeywords[] = {"DEFAULTPROJECTPATH", "DEFAULTMODELPATH",  "DEFAULTTEXTUREPATH",
                                     "DEFAULTIMAGEPATH",   "DEFAULTSOUNDPATH",  "DEFAULTMODELPATH",
                                     "DEFAULTMOTIONPATH",  "DEFAULTENVELOPEPATH", "DEFAULTMATERIALPATH"};

uint32_t gFolderMask = 0;
bool (*gLookUp)(const char*, FS_Path&) = nullptr;
bool IsProject(const FS_Path& file) { return Prj_IsProjectFile(file); }

// Runs a chooser on the stack: prompt item n of list 25126, the filters, the start folder of a kind
// (none for -1), under the arrow cursor.
bool Choose(int32_t prompt, std::initializer_list<std::pair<const char*, std::vector<uint32_t>>> filters,
            int32_t folderKind, FS_Path& file) {
    User_Cursor arrow(1);
    Tarvik::FD_PickFileDialog dialog;
    for (const auto& [name, types] : filters) dialog.filters.AddFilter(name, types.data(), int32_t(types.size()));
    FS_Path folder;
    if (folderKind >= 0 && FileGet_DefaultFolder(folderKind, folder)) dialog.SetFolder(folder);
    FWStr<255> text;
    MacRes_GetString(text, 25126, prompt);
    return dialog.Run(text.GetText(), file);
}

}  // namespace

// ---- Default folders --------------------------------------------------------------------------------

const char* FileGet_DefaultFolderKeyword(int32_t kind) { return kind >= 0 && kind <= 8 ? kKeywords[kind] : nullptr; }

bool FileGet_DefaultFolder(int32_t kind, FS_Path& folder) {
    if (kind < 0 || kind > 8) return false;
    const uint32_t bit = 1u << kind;
    if (gFolderMask & bit) return false;
    gFolderMask |= bit;
    return gLookUp && gLookUp(kKeywords[kind], folder);
}

bool FileGet_StartFolder(int32_t kind, FS_Path& folder, const FS_Path& given) {
    if (given.GetNumNames() > 0) {
        folder = given;
        return true;
    }
    return FileGet_DefaultFolder(kind, folder);
}

void FileGet_SetDefaultPathSource(bool (*lookUp)(const char*, FS_Path&)) { gLookUp = lookUp; }
void FileGet_ResetDefaultFolders() { gFolderMask = 0; }

// ---- Result checks ------------------------------------------------------------------------------------

bool FileGet_FirstWordIs(const FS_Path& file, const char* word) {
    try {
        if (!FS_FileExists(file)) return false;
        Strm_FileStream stream(file, 0);
        Tokenizer tokens(stream);
        FWStr<255> first;
        return tokens.ReadWord(first) && first.IsEqualCString(word);
    } catch (...) {
        return false;
    }
}

bool FileGet_IsSceneFile(const FS_Path& file) {
    switch (file.GetFileType()) {
    case kTypeProject: return true;
    case kTypeScene: return FileGet_FirstWordIs(file, "LWSC");
    case kTypeText: return IsProject(file) || FileGet_FirstWordIs(file, "LWSC");
    default: return false;
    }
}

bool FileGet_IsMergeSceneFile(const FS_Path& file) {
    return file.GetFileType() == kTypeProject || (file.GetFileType() == kTypeText && IsProject(file));
}

bool FileGet_IsEnvelopeFile(const FS_Path& file) {
    if (file.GetFileType() == kTypeEnvelope) return true;
    return file.GetFileType() == kTypeText && FileGet_FirstWordIs(file, "LWEN");
}

// ---- Choosers -------------------------------------------------------------------------------------------

bool FileGet_Scene(FS_Path& file) {
    if (!Choose(4,
                {{"All Scene Files", {kTypeProject, kTypeScene, kTypeText}},
                 {"Native Scene Files", {kTypeProject}},
                 {"Lightwave Scene Files", {kTypeScene, kTypeText}},
                 {"All Files", {kAllFiles}}},
                -1, file))
        return false;
    return FileGet_IsSceneFile(file);
}

bool FileGet_MergeScene(FS_Path& file) {
    if (!Choose(5, {{"Native Scene Files", {kTypeProject}}, {"All Files", {kAllFiles}}}, -1, file)) return false;
    return FileGet_IsMergeSceneFile(file);
}

bool FileGet_Envelope(FS_Path& file) {
    if (!Choose(10,
                {{"Native Envelopes", {kTypeEnvelope}}, {"LightWave Envelopes", {kTypeText}}, {"All Files", {kAllFiles}}},
                7, file))
        return false;
    return FileGet_IsEnvelopeFile(file);
}

bool FileGet_MotionCapture(FS_Path& file) {
    return Choose(9, {{"Motion Capture Files", {kTypeText}}, {"All Files", {kAllFiles}}}, 6, file);
}

bool FileGet_Sound(FS_Path& file) {
    return Choose(8, {{"All Sound Files", {kTypeSoundAiff, kTypeMovie}}, {"All Files", {kAllFiles}}}, -1, file);
}
