// The project file's container: header chunks, the top-level groups in their order, the open and
// merge readers, and the element-list families not stored yet.
//
// Sections: program-wide values; element-list families; writing; reading.
#include "animator/files/project/ProjectFile.h"

#include <stdexcept>

#include "animator/files/ModelElements.h"
#include "animator/files/ProgressTexts.h"
#include "animator/files/project/CameraChunks.h"
#include "animator/files/project/DisplayPolygonChunks.h"
#include "animator/files/project/EffectorChunks.h"
#include "animator/files/project/ElementPositions.h"
#include "animator/files/project/GlowLayerChunks.h"
#include "animator/files/project/HierarchyChunks.h"
#include "animator/files/project/IKHandleChunks.h"
#include "animator/files/project/LightChunks.h"
#include "animator/files/project/MaterialChunks.h"
#include "animator/files/project/ModelChunks.h"
#include "animator/files/project/PlugInChunks.h"
#include "animator/files/project/PreferenceChunks.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ReferenceRestore.h"
#include "animator/files/project/RenderSettingsChunks.h"
#include "animator/files/project/SelectionSetChunks.h"
#include "animator/files/project/SmokeChunks.h"
#include "animator/files/project/SoundChunks.h"
#include "animator/files/project/TimeSettingsChunks.h"
#include "animator/files/project/WorldChunks.h"
#include "animator/render/FileTable.h"
#include "animator/render/GlowLayers.h"
#include "animator/render/RenderSettings.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"
#include "framework/app/FWPlatform.h"
#include "framework/tarvik/FS_Exception.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "framework/tarvik/Strm_MemoryStream.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"
#include "util/ResourceData.h"
#include "util/StringLists.h"
#include "util/UserFeedback.h"

// ---- Program-wide values -----------------------------------------------------------------------------
uint32_t Prj_ProjectStamp = kPrjNoStamp;
uint32_t Prj_StateBits = 0;
FWPoint Prj_SavedScreenSize;
FWRect Prj_SavedDesktopBounds;

namespace {
std::string gLastWriteError;
Prj_WindowGroups gWindowGroups{};

constexpr int16_t kAlertList = 25102;
constexpr int32_t kAlertNewerVersion = 19;
constexpr int32_t kAlertOldElementList = 34;
constexpr int32_t kBusyCursor = 4000;

FWPoint MainScreenSize() {
    FWPoint size;
    if (const FWScreenDevice* device = FWU_GetMainDevice()) {
        size.h = int16_t(device->bounds.right - device->bounds.left);
        size.v = int16_t(device->bounds.bottom - device->bounds.top);
    }
    return size;
}

FWRect DesktopBounds() {
    FWRect bounds;
    FWU_GetDesktopBounds(bounds);
    return bounds;
}

// ---- Element-list families -------------------------------------------------------------------------
struct Family {
    uint32_t listType;   // the top-level FORM
    int16_t kind;        // scene kind of its records
    const char* what;    // for the refusal
};

constexpr Family kFamilies[] = {
    {FourCC("grpl"), kKindGroup, "groups cannot be stored in project files yet"},
};

const Family* FamilyOfKind(int16_t kind) {
    for (const Family& f : kFamilies)
        if (f.kind == kind) return &f;
    return nullptr;
}

const Family* FamilyOfList(uint32_t type) {
    for (const Family& f : kFamilies)
        if (f.listType == type) return &f;
    return nullptr;
}

// Walks the scene itself, so that a kind missing from the per-kind index is not overlooked.
bool SceneHasKind(int16_t kind) {
    for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e))
        if (Node_GetKind(e) == kind) return true;
    return false;
}

void RefuseIfAny(int16_t kind) {
    if (SceneHasKind(kind)) throw Prj_UnsupportedRecordsX(FamilyOfKind(kind)->what);
}

// A list group of a family not read yet: an empty one is harmless, anything else is refused so that
// an open never answers true for elements it left out.
void RefuseList(const char* what, int64_t size) {
    if (size > 0) throw Prj_UnsupportedRecordsX(what);
}
}  // namespace

void Prj_WriteGroupList(Strm_Stream&) { RefuseIfAny(kKindGroup); }

// ---- Writing ---------------------------------------------------------------------------------------
void Prj_SetWindowGroups(const Prj_WindowGroups* groups) { gWindowGroups = groups ? *groups : Prj_WindowGroups{}; }

const std::string& Prj_LastWriteError() { return gLastWriteError; }

bool Prj_GetFileNote(const FS_Path&, FWString&) { return false; }

void Prj_WriteFileTable(Strm_Stream& stream) {
    // The records that refer to files and can be stored: the models. The families that refuse to be
    // written yet add nothing.
    FileTable table;
    Prj_AddModelFiles(table);
    ctl::CtlStream bytes;
    table.Write(bytes);
    Chunk_WriteHeader(stream, FourCC("FTBL"), uint32_t(bytes.Length()));
    stream.Write(bytes.Bytes().data(), bytes.Length());
}

void Prj_WriteDoubleQuad(Strm_Stream& s, uint32_t tag, const float quad[4]) {
    Chunk_WriteHeader(s, tag, 32);
    for (int i = 3; i >= 0; --i) Strm_WriteFloat64(s, quad[i]);
}

void Prj_ReadDoubleQuad(Strm_Stream& s, float quad[4]) {
    for (int i = 3; i >= 0; --i) quad[i] = float(Strm_ReadFloat64(s));
}

namespace {
void WriteWindowList(Strm_Stream& s) {
    ChunkWriter form;
    form.OpenForm(s, FourCC("wndl"));
    const FWPoint screen = MainScreenSize();
    Chunk_WriteHeader(s, FourCC("scrn"), 4);
    Strm_WriteUInt16(s, uint16_t(screen.h));
    Strm_WriteUInt16(s, uint16_t(screen.v));
    Chunk_WriteHeader(s, FourCC("dktp"), 8);
    Chunk_WriteRect(s, DesktopBounds());
    if (gWindowGroups.writeWindow)
        for (int32_t id : {1, 2, 3, 4, 101, 102}) gWindowGroups.writeWindow(s, id);
    form.Close();
}

void WriteGroup(Strm_Stream& s, uint32_t type, void (*members)(Strm_Stream&)) {
    ChunkWriter form;
    form.OpenForm(s, type);
    if (members) members(s);
    form.Close();
}

void WriteProject(Strm_Stream& s, const FWString& annotation) {
    Chunk_WriteHeader(s, FourCC("vrsn"), 2);
    Strm_WriteUInt16(s, uint16_t(kPrjCurrentVersion));
    Chunk_WriteHeader(s, FourCC("magc"), 4);
    Strm_WriteUInt32(s, Prj_ProjectStamp);
    Chunk_WriteHeader(s, FourCC("sysb"), 4);
    Strm_WriteUInt32(s, Prj_StateBits);
    Chunk_WriteHeader(s, FourCC("anno"), 256);
    Chunk_WriteFixedString(s, annotation, 256);
    Prj_WriteFileTable(s);
    Prj_PollCancel();

    User_StepProgress();
    WriteWindowList(s);
    User_StepProgress();
    WriteGroup(s, FourCC("dial"), gWindowGroups.writeDialogs);
    User_StepProgress();
    WriteGroup(s, FourCC("pall"), gWindowGroups.writePalettes);
    User_StepProgress();
    Prj_PollCancel();
    {
        ChunkWriter form;
        form.OpenForm(s, FourCC("prfs"));
        Prj_WritePreferences(s);
        form.Close();
    }
    User_StepProgress();
    Prj_PollCancel();
    {
        ChunkWriter form;
        form.OpenForm(s, FourCC("time"));
        Prj_WriteTimeSettings(s);
        form.Close();
    }
    User_StepProgress();
    Prj_PollCancel();
    Prj_WriteRenderSettingsChunk(s, Render_GlobalSettings(), FourCC("rndr"));
    Prj_WriteQuickTimeChunk(s, Prj_QuickTimeOptions());

    Prj_WriteCameraList(s);
    Prj_WriteLightList(s);
    Prj_WriteModelList(s);
    Prj_WriteGroupList(s);
    Prj_WriteEffectorList(s);
    Prj_WriteIKHandleList(s);
    Prj_WriteSoundList(s);
    Prj_WriteWorldList(s);
    Prj_WriteMaterialList(s);
    Prj_WritePlugInList(s);
    Prj_WriteSmokeList(s);
    User_StepProgress();
    Prj_WriteObjectLinkList(s);
    Prj_WriteMeshRecordList(s);
    Prj_WriteSelectionSetList(s);
    Prj_WriteGlowLayerList(s);
    if (gWindowGroups.writeLayoutPanels) gWindowGroups.writeLayoutPanels(s);
}
}  // namespace

bool Prj_WriteProject(Strm_Stream& stream, const FWString& fileName, const FWString& annotation) {
    (void)fileName;   // names the progress step
    gLastWriteError.clear();
    Prj_FileVersion = kPrjCurrentVersion;
    User_Cursor cursor(kBusyCursor, 0);
    if (Prj_ProjectStamp == kPrjNoStamp) Prj_ProjectStamp = uint32_t(FW_TickCount());
    Chunk_ResetFormStack();
    User_Progress section(ListString(25107, 11), 60);
    User_ProgressStep step(ListString(25109, 30), ListString(25108, 7), 0, ClampToInt32(Prj_CountSaveSteps() + 13));
    Prj_NumberModels();
    Prj_NumberMeshRecords();
    try {
        WriteProject(stream, annotation);
        return true;
    } catch (const Prj_UnsupportedRecordsX& e) {
        gLastWriteError = e.what;
    } catch (const User_KeyCancelX&) {
        gLastWriteError = "cancelled";
    } catch (const Env_ExceptionX& e) {
        gLastWriteError = e.name();
    } catch (const std::exception& e) {
        gLastWriteError = e.what();
    }
    return false;
}

bool Prj_WriteProjectNoNote(Strm_Stream& stream, const FWString& fileName) {
    FWStr<255> none;
    return Prj_WriteProject(stream, fileName, none);
}

// ---- Reading ---------------------------------------------------------------------------------------
namespace {
void ReadWindowList(Prj_ChunkBody& body, int64_t size) {
    Prj_WalkBody(body, size, [](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == FourCC("scrn")) {
            Prj_SavedScreenSize.h = int16_t(Strm_ReadUInt16(b));
            Prj_SavedScreenSize.v = int16_t(Strm_ReadUInt16(b));
        } else if (it.tag == FourCC("dktp")) {
            Chunk_ReadRect(b, Prj_SavedDesktopBounds);
        } else if (it.tag == kChunkForm && it.type == FourCC("wndw") && gWindowGroups.readWindow) {
            gWindowGroups.readWindow(b, it.size);
        }
    });
}

void ReadTopLevel(Strm_Stream& stream, PrjReadKind kind, NodeHeader* mergeParent) {
    const bool open = kind == PrjReadKind::Open;
    ChunkHeader header(stream.GetSize());
    while (header.Read(stream)) {
        const bool form = header.tag == kChunkForm;
        const uint64_t start = stream.GetPosition();
        const uint64_t headerOffset = start - (form ? 12 : 8);
        if (form && header.type == FourCC("objl")) {
            // An element list of an older layout: its members are read as if they stood at the top level.
            Prj_ShowAlert(3, kAlertList, kAlertOldElementList);
            continue;
        }
        Prj_ChunkBody body(stream, form ? header.type : header.tag, uint64_t(header.size), headerOffset);
        const int64_t size = header.size;
        if (!form) {
            switch (header.tag) {
            case FourCC("vrsn"):
                Prj_FileVersion = int16_t(Strm_ReadUInt16(body));
                if (Prj_FileVersion != kPrjAnyVersion && Prj_FileVersion > kPrjCurrentVersion)
                    Prj_ShowAlert(3, kAlertList, kAlertNewerVersion);
                break;
            case FourCC("magc"):
                if (open) Prj_ProjectStamp = Strm_ReadUInt32(body);
                break;
            case FourCC("sysb"):
                if (open) Prj_StateBits = Strm_ReadUInt32(body);
                break;
            default: break;
            }
        } else if (header.type == FourCC("caml")) {
            Prj_ReadCameraList(body, size);
        } else if (header.type == FourCC("litl")) {
            Prj_ReadLightList(body, size);
        } else if (header.type == FourCC("fobl")) {
            Prj_ReadModelList(body, size);
        } else if (header.type == FourCC("matl")) {
            Prj_ReadMaterialList(body, size);
        } else if (header.type == FourCC("sndl")) {
            Prj_ReadSoundList(body, size);
        } else if (header.type == FourCC("ikhl")) {
            Prj_ReadIKHandleList(body, size);
        } else if (header.type == FourCC("wrll")) {
            Prj_ReadWorldList(body, size);
        } else if (header.type == FourCC("smkl")) {
            Prj_ReadSmokeList(body, size);
        } else if (header.type == FourCC("afcl")) {
            Prj_ReadEffectorList(body, size);
        } else if (header.type == FourCC("pinl")) {
            Prj_ReadPlugInList(body, size);
        } else if (header.type == FourCC("slsl")) {
            Prj_ReadSelectionSetList(body, size);
        } else if (const Family* family = FamilyOfList(header.type)) {
            RefuseList(family->what, size);
        } else {
            switch (header.type) {
            case FourCC("wndl"):
                if (open) ReadWindowList(body, size);
                break;
            case FourCC("time"):
                if (open) Prj_ReadTimeSettings(body, size);
                else Prj_ReadTimeSettingsForMerge(body, size);
                break;
            case FourCC("rndr"):
                if (open) Prj_ReadRenderSettingsChunk(body, Render_GlobalSettings(), nullptr, size);
                break;
            case FourCC("qtop"):
                if (open) Prj_ReadQuickTimeChunk(body, Prj_QuickTimeOptions(), size);
                break;
            case FourCC("olst"): Prj_ReadObjectLinkList(body, size, mergeParent); break;
            case FourCC("hlst"): Prj_ReadHierarchyList(body, size, mergeParent); break;
            case FourCC("dpll"): Prj_ReadMeshRecordList(body, size); break;
            case FourCC("glll"): Prj_ReadGlowLayerList(body, size); break;
            case FourCC("dial"):
                if (open && gWindowGroups.readDialogs) gWindowGroups.readDialogs(body, size);
                break;
            case FourCC("pall"):
                if (open && gWindowGroups.readPalettes) gWindowGroups.readPalettes(body, size);
                break;
            case FourCC("prfs"):
                if (open) Prj_ReadPreferences(body, size);
                break;
            case FourCC("prol"):
                if (open && Prj_FileVersion > 2807 && gWindowGroups.readLayoutPanels) gWindowGroups.readLayoutPanels(body, size);
                break;
            default: break;
            }
        }
        body.Finish();
    }
}
}  // namespace

bool Prj_ReadProjectStream(Strm_Stream& stream, const char* fileName, PrjReadKind kind, NodeHeader* mergeParent) {
    Prj_FileVersion = 0;
    Prj_ClearReadPlace();
    Prj_SetLastReadError("");
    if (kind == PrjReadKind::Open) {
        Prj_SavedScreenSize = MainScreenSize();
        Prj_SavedDesktopBounds = DesktopBounds();
        Prj_ResetProjectNetwork();
    }
    try {
        User_ProgressStep step(ListString(25109, kind == PrjReadKind::Open ? 31 : 33), ListString(25108, 1), 0,
                               ClampToInt32(int64_t(stream.GetSize())));
        NodeHeader* lastBefore = Scene_LastFull();
        // Only the models of this file may answer to the numbers it stores.
        for (NodeHeader* m = Scene_FirstOfKind(kKindModel); m; m = Scene_NextOfKind(m)) Model_SetFileNumber(m, 0);
        Prj_BeginElementPositions();
        Prj_BeginSetReferences();
        Prj_BeginCameraReferences();
        Prj_BeginLightReferences();
        ReadTopLevel(stream, kind, kind == PrjReadKind::Merge ? mergeParent : nullptr);
        // References stored as numbers become references once everything is read.
        Prj_RestoreReferences(kind, lastBefore ? Scene_NextFull(lastBefore) : Scene_FirstFull());
        return true;
    } catch (const Prj_UnsupportedRecordsX& e) {
        Prj_SetLastReadError(std::string(fileName ? fileName : "") + ": " + e.what);
    } catch (...) {
        Prj_SetLastReadError(Prj_DescribeReadFailure(fileName));
    }
    return false;
}

bool Prj_ReadProjectBytes(const void* data, uint64_t size, const char* fileName, PrjReadKind kind) {
    Strm_MemoryStream stream(const_cast<void*>(data), size);
    return Prj_ReadProjectStream(stream, fileName, kind, nullptr);
}

bool Prj_ReadGroupBytes(const void* data, uint64_t size, const char* name,
                        const std::function<void(Strm_Stream&, uint32_t, int64_t)>& read) {
    Prj_ClearReadPlace();
    Prj_SetLastReadError("");
    Strm_MemoryStream stream(const_cast<void*>(data), size);
    try {
        ChunkHeader header(size, false);
        if (!header.Read(stream) || header.tag != kChunkForm) throw ChunkFormatX(header.tag, 0, "not a group");
        Prj_ChunkBody body(stream, header.type, uint64_t(header.size), 0);
        read(body, header.type, header.size);
        body.Finish();
        return true;
    } catch (...) {
        Prj_SetLastReadError(Prj_DescribeReadFailure(name));
    }
    return false;
}

namespace {
bool ReadFile(const FS_Path& path, PrjReadKind kind, NodeHeader* mergeParent) {
    FWStr<255> name;
    if (path.GetNumNames()) name = path.LastName();
    try {
        Strm_FileStream stream(path, 0);
        User_Progress section(ListString(25107, 10), 60);
        return Prj_ReadProjectStream(stream, name.GetText(), kind, mergeParent);
    } catch (...) {
        Prj_SetLastReadError(std::string(name.GetText()) + ": the file cannot be opened");
        return false;
    }
}
}  // namespace

bool Prj_ReadProject(const FS_Path& path) { return ReadFile(path, PrjReadKind::Open, nullptr); }

bool Prj_ReadProjectForMerge(const FS_Path& path, NodeHeader* mergeParent) {
    return ReadFile(path, PrjReadKind::Merge, mergeParent);
}
