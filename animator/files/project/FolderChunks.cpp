// The work-folder and map-folder preference forms.
#include "animator/files/project/FolderChunks.h"

#include <string>

#include "animator/files/project/FileRefChunk.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/render/PassSettings.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/util/FWString.h"
#include "util/ChunkFile.h"

namespace {
constexpr int32_t kProgramFolder = 1005;

struct FolderPreference {
    int32_t* choice;
    std::string* folder;
};

FolderPreference Select(PrjFolderSelector selector) {
    RenderWriterPreferences& p = CtlWrite_Preferences();
    if (selector == kPrjMapFolder) return {&p.mapFolderChoice, &p.mapFolder};
    return {&p.workFolderChoice, &p.workFolder};
}

std::string NativeText(const FS_Path& path) {
    FWDynamicString text;
    FS_GetNativePath(path, text);
    return std::string(text.GetText(), text.GetLength());
}
}   // namespace

void Prj_WriteFolderChunk(Strm_Stream& stream, PrjFolderSelector selector) {
    const FolderPreference pref = Select(selector);
    FS_Path path;
    FS_SetFromNativePath(path, pref.folder->c_str());
    ChunkWriter form;
    form.OpenForm(stream, selector == kPrjMapFolder ? FourCC("rsvw") : FourCC("rdvw"));
    Chunk_WriteHeader(stream, FourCC("mode"), 2);
    Strm_WriteUInt16(stream, uint16_t(int16_t(*pref.choice)));
    ChunkWriter folder;
    folder.OpenChunk(stream, FourCC("fldr"));
    Api_WritePath(stream, path);
    folder.Close();
    form.Close();
}

void Prj_ReadFolderChunk(Strm_Stream& stream, int64_t size, PrjFolderSelector selector) {
    const FolderPreference pref = Select(selector);
    bool olderForm = false;
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        switch (it.tag) {
        case FourCC("mode"): *pref.choice = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("fldr"): {
            FS_Path path;
            Api_ReadPath(b, path);
            *pref.folder = NativeText(path);
            break;
        }
        // Both spellings of the older chunk have been seen in stored preferences.
        case FourCC("drid"):
        case FourCC("dird"):
        case FourCC("vlid"):
            if (Strm_ReadUInt32(b) != 0) olderForm = true;
            break;
        default: break;
        }
    });
    if (olderForm) {
        FS_Path program;
        FS_GetFolderPath(kProgramFolder, program);
        *pref.folder = NativeText(program);
    }
}
