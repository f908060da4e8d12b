// The control-file command interpreter: INIT, the frame renders, the post-passes, DELT, MESG and QUIT.
#include <cstring>
#include <ctime>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/post/Lens.h"
#include "renderengine/control/Light.h"
#include "renderengine/control/Scal.h"
#include "renderengine/control/World.h"
#include "renderengine/services/Err.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/output/Out.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/services/Stat.h"

namespace {

inline constexpr uint32_t kOutCode = FourCC("OUTP");

bool Failed() { return Err_Aborted(); }
uint32_t ReadWord() { return BFIO_ReadInt32(gCtrl.stream); }
float ReadFloat() { return BFIO_ReadFloat(gCtrl.stream); }

void SyncStatJob() {
    gStatJob.firstFrame = gCtrl.firstFrame;
    gStatJob.frameCount = gCtrl.frameCount;
    gStatJob.frameIncrement = gCtrl.frameIncrement;
    gStatJob.framesDone = gCtrl.framesDone;
    gStatJob.fieldsMode = gFrame.fieldsMode;
    gStatJob.startTime = gCtrl.jobStartTime;
}

// Opens the file of the next index word; reports "ANIO" 26 when the table gives no path.
EngineFile* OpenNextEntry(uint32_t* index = nullptr) {
    uint32_t i = ReadWord();
    if (index != nullptr) *index = i;
    if (Failed()) return nullptr;
    return CTRL_OpenFileEntry(gCtrl.stream, i);
}

// Opens the file of the next index word for writing or deleting: it must lie where the job may write.
EngineFile* OpenNextOutput() {
    uint32_t index = 0;
    EngineFile* file = OpenNextEntry(&index);
    if (file != nullptr && !Failed()) CTRL_CheckWritable(file, index);
    return file;
}

void ForgetMaps(const EngineFile* file) {
    TRTN_ForgetMapsOfFile(file);
    SHDO_ForgetMapsOfFile(file);
}

void FirstFrameReports() {
    if (gCtrl.framesDone != 0 || Failed()) return;
    SyncStatJob();
    Stat_SetFrameRange();
    Stat_SetCurrentFrame();
}

void CountingTail(bool countFrame) {
    SyncStatJob();
    if ((!gFrame.fieldsMode || gFrame.secondField) && !Failed()) Stat_Event(kStatShowTimeAndSize);
    if (!countFrame) return;
    gCtrl.framesDone += 1;
    SyncStatJob();
    if (gCtrl.framesDone < gCtrl.frameCount && !Failed()) Stat_SetCurrentFrame();
}

void RunInit() {
    if (gCtrl.outputFile != nullptr) {
        Err_ReportInternal(kCtrlCode, kCtrlSecondInit, 0, gCtrl.stream);
        return;
    }
    gCtrl.framesDone = 0;
    gCtrl.firstFrame = int32_t(ReadWord());
    gCtrl.frameCount = ReadWord();
    ReadWord();
    ReadWord();
    gCtrl.frameIncrement = int32_t(ReadWord());
    BFIO_ReadDouble(gCtrl.stream);
    gCtrl.tempFolderRef = OpenNextEntry();
    gCtrl.outputFile = OpenNextOutput();
    if (!Failed()) {
        ANIO_SetCurrentFolder(gCtrl.outputFile);
        // Deleted at its own path only: a same-named file elsewhere is never taken for it.
        if (!gCtrl.qfxOutput) ANIO_Delete(gCtrl.outputFile);
        gCtrl.memoryReserve = ReadWord();
        if (gCtrl.memoryReserve <= kMinimumMemoryBudget) gCtrl.memoryReserve = uint32_t(kMinimumMemoryBudget);
        if (!Failed() && gMemoryBudget <= gCtrl.memoryReserve)
            Err_ReportOutOfMemory(kCtrlCode, kCtrlMemoryReserve, gCtrl.memoryReserve, nullptr);
    }
    if (!Failed()) ForgetMaps(gCtrl.outputFile);
    if (!Failed()) gCtrl.scratchFile = ANIO_NewTempFile(gCtrl.tempFolderRef);
    SyncStatJob();
    Stat_InitFrameRange();
}

enum class RenderKind { kMain, kTemp, kBtmp, kGtmp };

void RunFrameRender(RenderKind kind, bool previewAll) {
    static const int32_t kMarkNumbers[] = {kCtrlMainMark, kCtrlTempMark, kCtrlBtmpMark, kCtrlGtmpMark};
    if (kind == RenderKind::kMain && gCtrl.framesDone >= gCtrl.frameCount) {
        Err_ReportInternal(kCtrlCode, kCtrlTooManyFrames, int64_t(gCtrl.framesDone) + 1, gCtrl.stream);
        return;
    }
    if (kind != RenderKind::kMain && Failed()) return;
    void* mark = Arena_Allocate(4);
    if (mark == nullptr) {
        Err_ReportOutOfMemory(kCtrlCode, kMarkNumbers[int(kind)], 4, nullptr);
        return;
    }
    if (kind == RenderKind::kGtmp) gCtrl.glowLayer = int32_t(ReadWord());
    EngineFile* target = OpenNextOutput();
    gCtrl.tempRender = kind != RenderKind::kMain;
    gCtrl.previewThisRender = kind == RenderKind::kMain || kind == RenderKind::kBtmp || previewAll;
    if (!Failed()) ForgetMaps(target);
    if (!Failed()) RFRM_ResetScene();
    if (!Failed()) {
        uint32_t w[5];
        for (uint32_t& word : w) word = ReadWord();
        float thickness = ReadFloat();
        int32_t adaptiveLow = int32_t(ReadWord()), adaptiveHigh = int32_t(ReadWord());
        RFRM_SetRenderOptions(w[0], w[1], w[2], int32_t(w[3]), int32_t(w[4]), adaptiveLow, adaptiveHigh, thickness);
    }
    if ((kind == RenderKind::kMain || kind == RenderKind::kTemp) && gCtrl.previewThisRender && !Failed())
        Stat_Event(kStatSetPreviewArea);
    if (kind == RenderKind::kMain) FirstFrameReports();
    if (kind == RenderKind::kMain || !Failed()) CTRL_RenderFrame(target);
    if (kind == RenderKind::kMain) CountingTail(true);
    if (kind == RenderKind::kGtmp) gCtrl.glowLayer = 0;
    ANIO_DisposeFile(target);
    Arena_ReleaseJobTo(mark);
}

void RunBlur(bool toTemporary) {
    EngineFile* source = OpenNextEntry();
    EngineFile* destination = OpenNextOutput();
    gCtrl.tempRender = toTemporary;
    uint32_t radius = ReadWord();
    gCtrl.previewThisRender = true;
    if (!toTemporary) FirstFrameReports();
    if (!Failed()) {
        Stat_SetOutputFile(destination);
        ForgetMaps(destination);
        MBLR_BlurFrames(source, destination, radius);
    }
    CountingTail(!toTemporary);
    ANIO_DisposeFile(source);
    ANIO_DisposeFile(destination);
}

void RunGlow(bool toTemporary, bool previewAll) {
    EngineFile* glow = OpenNextEntry();
    EngineFile* base = OpenNextEntry();
    EngineFile* destination = OpenNextOutput();
    gCtrl.tempRender = toTemporary;
    float radius = ReadFloat(), strength = ReadFloat();
    gCtrl.previewThisRender = !toTemporary || previewAll;
    if (!toTemporary) FirstFrameReports();
    if (!Failed()) {
        Stat_SetOutputFile(destination);
        ForgetMaps(destination);
        MBLR_GlowFrames(glow, base, destination, radius, strength);
    }
    CountingTail(!toTemporary);
    ANIO_DisposeFile(glow);
    ANIO_DisposeFile(base);
    ANIO_DisposeFile(destination);
}

void RunPanorama() {
    EngineFile* source = OpenNextEntry();
    EngineFile* destination = OpenNextOutput();
    gCtrl.tempRender = false;
    gCtrl.previewThisRender = true;
    if (!Failed()) {
        FirstFrameReports();
        Stat_SetOutputFile(destination);
        ForgetMaps(destination);
        QVRW_MakePanorama(source, destination);
    }
    CountingTail(true);
    ANIO_DisposeFile(source);
    ANIO_DisposeFile(destination);
}

void RunObjectMovie() {
    EngineFile* movie = OpenNextOutput();
    ObjectMovieParameters parameters{};
    for (int32_t& word : parameters.words) word = int32_t(ReadWord());
    for (float& value : parameters.values) value = ReadFloat();
    if (!Failed()) {
        ForgetMaps(movie);
        QVRW_MakeObjectMovie(movie, parameters);
    }
    ANIO_DisposeFile(movie);
}

void RunAssembly() {
    EngineFile* sound = OpenNextEntry();
    EngineFile* movie = OpenNextOutput();
    uint32_t interleave = ReadWord();
    if (!Failed()) QTUT_AddSoundAndFlatten(&sound, &movie, interleave);
    ANIO_DisposeFile(sound);
    ANIO_DisposeFile(movie);
}

void RunConvert() {
    EngineFile* file = OpenNextOutput();
    if (!Failed()) ForgetMaps(file);
    CVTI_ConvertTo256Colors(file);
    ANIO_DisposeFile(file);
}

// An index the table does not resolve deletes nothing and is not reported; a path outside the job's
// folders is refused.
void RunDelete() {
    uint32_t index = ReadWord();
    if (Failed()) return;
    EngineFile* file = ANIO_ResolveFileEntry(gCtrl.stream, index);
    if (file != nullptr && CTRL_CheckWritable(file, index)) ANIO_Delete(file);
    if (!Failed()) ForgetMaps(file);
    ANIO_DisposeFile(file);
}

void RunCommand(uint32_t code, bool previewAll) {
    switch (code) {
        case FourCC("INIT"): RunInit(); break;
        case FourCC("MAIN"): RunFrameRender(RenderKind::kMain, previewAll); break;
        case FourCC("TEMP"): RunFrameRender(RenderKind::kTemp, previewAll); break;
        case FourCC("BTMP"): RunFrameRender(RenderKind::kBtmp, previewAll); break;
        case FourCC("GTMP"): RunFrameRender(RenderKind::kGtmp, previewAll); break;
        case FourCC("BLUR"): RunBlur(false); break;
        case FourCC("BLUT"): RunBlur(true); break;
        case FourCC("GLOW"): RunGlow(false, previewAll); break;
        case FourCC("GLOT"): RunGlow(true, previewAll); break;
        case FourCC("QTVR"): RunPanorama(); break;
        case FourCC("QTOB"): RunObjectMovie(); break;
        case FourCC("QTAS"): RunAssembly(); break;
        case FourCC("CONV"): RunConvert(); break;
        case FourCC("DELT"): RunDelete(); break;
        case FourCC("MESG"): BFIO_Skip(gCtrl.stream, ReadWord()); break;
        case FourCC("QUIT"): gCtrl.quit = true; break;
        default: Err_ReportInternal(kCtrlCode, kCtrlUnknownCommand, int32_t(code), gCtrl.stream); break;
    }
}

}  // namespace

void CTRL_ReadFrameRecords() {
    if (!Failed()) CTRL_LoadRecordSection();
    if (!Failed()) CTRL_ReadCamera();
    if (!Failed()) RFRM_BuildGammaTables();
    if (!Failed()) CTRL_ReadLights();
    if (!Failed()) CTRL_ReadWorld();
    if (!Failed() && gLights.lensEffects != nullptr) LENS_PrepareFlares();
    if (!Failed()) CTRL_ReadImagePlanes();
    if (!Failed()) CTRL_ReadObjectBlock();
    if (!Failed()) CTRL_ReportFrameState();
    Arena_Free(gCtrl.sectionData);
    gCtrl.sectionData = nullptr;
    if (!Failed()) RFRM_SetUpFrame();
}

void CTRL_RenderFrame(EngineFile* target) {
    EngineFile* file = target;
    EngineFile* scratch = nullptr;
    if (!gCtrl.tempRender && gFrame.toMovie && gCtrl.movieSettingsGiven) file = scratch = ANIO_NewTempFile(nullptr);
    Stat_SetOutputFile(file);
    if (!Failed()) Stat_Event(gCtrl.previewThisRender ? kStatShowRenderSettings : kStatShowMapRender);
    if (!Failed()) CTRL_ReadFrameRecords();
    if (!Failed()) Out_SetUpFrame();
    // A render that updates the host's preview also refreshes its scene statistics once the scene is set up.
    gFrame.infoTextsDue = gCtrl.previewThisRender;
    if (!Failed()) RLOP_RenderFrame(file);
    RFRM_EndFrame();
    // Only a frame that went to a movie frame or a picture is compressed. A frame kept as a 24-bit native image
    // for a later 256-colour conversion is the conversion's input, which makes the picture or the movie.
    if (!Failed() && !gCtrl.tempRender && gCtrl.movieSettingsGiven && (scratch != nullptr || gFrame.toPict))
        Out_CompressOutput(file, target);
    ANIO_DisposeFile(scratch);
}

void CTRL_RunCommands(EngineFile* controlFile, bool previewAll) {
    gCtrl.stream = controlFile;
    SCAL_ResetLibraries();
    gCtrl.jobStartTime = std::time(nullptr);
    CTRL_ReadHeader();
    if (!Failed()) {
        gCtrl.quit = false;
        gCtrl.outputFile = nullptr;
        // Nothing of an earlier job's output (written-image count, positions, movie memory) carries over.
        Out_Reset();
        gStatJob = StatJob{};
        SyncStatJob();
        Stat_Event(kStatResetJob);
        Stat_Event(kStatShowTimeAndSize);
        CACB_OpenPageFile();
        gCtrl.glowLayer = 0;
        gCtrl.firstFrame = 1;
        gCtrl.frameCount = 0;
        gCtrl.frameIncrement = 1;
        gCtrl.framesDone = 0;
        while (!gCtrl.quit && !BFIO_AtEnd(controlFile) && !Failed()) {
            uint32_t code = ReadWord();
            if (Failed()) break;
            RunCommand(code, previewAll);
            CMRA_Poll();
        }
        if (gBlock != nullptr && gBlock->pollCallback != nullptr) gBlock->pollCallback();
        TRTN_ReleaseUnusedMaps();
        SHDO_DropUnusedMaps();
        CACB_FlushPages();
        CACB_ClosePageFile();
        ANIO_DisposeFile(gCtrl.outputFile);
        gCtrl.outputFile = nullptr;
        if (gCtrl.tempFolderRef != nullptr) {
            ANIO_DeleteTempFiles(gCtrl.tempFolderRef);
            ANIO_DisposeFile(gCtrl.tempFolderRef);
            gCtrl.tempFolderRef = nullptr;
        }
        ANIO_DisposeFile(gCtrl.scratchFile);
        gCtrl.scratchFile = nullptr;
    }
    if (gCtrl.qfxOutput) {
        if (!Failed()) Qfx_Finish();
        else Qfx_Abort();
    }
    SCAL_UnloadLibraries();
    gCtrl.stream = nullptr;
}
