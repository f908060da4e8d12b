// Engine entry: ZizeruVadi, preferences and memory budget, the engine-wide tables and the host poll point.
#include "renderengine/control/Cmra.h"

#include <cstring>
#include <string>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/output/Qtut.h"
#include "renderengine/control/Rec.h"
#include "renderengine/control/Rplg.h"
#include "renderengine/services/PStr.h"
#include "renderengine/raytrace/Rayt.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/services/Stat.h"
#include "renderengine/services/Tok.h"

CameraParamBlock* gBlock = nullptr;
EngineSettings gSettings;
uint64_t gMemoryBudget = 0;
EngineFile* gPageFile = nullptr;
uint32_t gGeneratorState = 1;
uint8_t DitherMatrix[16][16];
float ByteToUnit[256];
float RandomFractions[256];
float DiscJitter[kDiscJitterPoints][2];
float* NoiseLattice = nullptr;

namespace {

int32_t (*gSpareCallback)() = nullptr;

PreferenceRecord DefaultPreferences() {
    PreferenceRecord record{};
    record.budgetReserve = kBudgetReserve;
    record.readPieceSize = 1048576;
    record.cacheMemory = -32768;
    record.rayLevels = 10;
    record.subdivisionThreshold = 10;
    return record;
}

bool KeyIs(const unsigned char* token, const char* key) {
    return PStr_Compare(token, PStr_FromCString(key)) == 0;
}

// One line of the preferences file: a key and a whole number.
void ApplyPreferenceLine(EngineFile* file, PreferenceRecord& record) {
    unsigned char key[kCountedStringBytes];
    PStr_Copy(key, Tok_NextToken(file));
    PStr_ToUpper(key);
    struct Switch { const char* key; uint32_t* flag; };
    const Switch switches[] = {{"CULLGROUPS", &record.disableCullGroups}, {"RTREFLECTION", &record.disableReflection},
                               {"RTREFRACTION", &record.disableRefraction}, {"RTSHADOW", &record.disableShadow},
                               {"RTSHADER", &record.disableShader}};
    for (const Switch& s : switches)
        if (KeyIs(key, s.key)) *s.flag = Tok_ReadInt(file) == 0 ? 1 : 0;
    if (KeyIs(key, "RTRECURSION")) record.rayLevels = static_cast<uint32_t>(Tok_ReadInt(file));
    if (KeyIs(key, "RTBSP")) record.subdivisionThreshold = static_cast<uint32_t>(Tok_ReadInt(file));
    if (KeyIs(key, "BLOCKSIZE")) record.readPieceSize = static_cast<uint32_t>(Tok_ReadInt(file));
    if (KeyIs(key, "CACHEMEMORY")) record.cacheMemory = Tok_ReadInt(file);
}

}  // namespace

uint32_t CMRA_NextRandom() {
    gGeneratorState = gGeneratorState * 1103515245u + 12345u;
    return gGeneratorState;
}

void CMRA_Poll() {
    if (gBlock == nullptr || gBlock->pollRequest.load() == 0 || Err_Aborted()) return;
    if (gBlock->pollCallback != nullptr) gBlock->pollCallback();
    if (gBlock->cancel.load() != 0) gJobErrors.abortFlag = 1;
}

bool CMRA_ProgressRequested() {
    if (gBlock == nullptr || gBlock->progressRequest.load() == 0) return false;
    gBlock->progressRequest.store(0);
    return true;
}

// --- Preferences and memory budget -----------------------------------------------------------------------

void CMRA_ReadPreferences(uint64_t memoryBudget) {
    Err_ResetJobErrors();
    PreferenceRecord record = DefaultPreferences();
    gJobErrors.quietFlag = 1;
    gMemoryBudget = ANIO_MemoryBudget(record.budgetReserve);
    if (memoryBudget != 0) gMemoryBudget = memoryBudget;
    if (gMemoryBudget < kMinimumMemoryBudget)
        Err_ReportOutOfMemory(kCmraCode, 1, int64_t(kMinimumMemoryBudget), nullptr);
    Arena_Init(gMemoryBudget);

    std::string path = std::string(ANIO_ApplicationFolder()) + "OV Resources/CameraPreferences.txt";
    bool exists = false;
    EngineFile* file = Err_Aborted() ? nullptr : ANIO_OpenByName(path.c_str(), &exists);
    if (file != nullptr && exists) {
        Tok_Begin(file);
        while (!Err_Aborted() && !Tok_AtEnd(file)) {
            ApplyPreferenceLine(file, record);
            Tok_NextLine(file);
        }
        Tok_End(file);
    }
    ANIO_DisposeFile(file);
    gJobErrors.abortFlag = 0;
    gJobErrors.quietFlag = 0;
    CMRA_ApplyPreferences(record);
}

void CMRA_ApplyPreferences(const PreferenceRecord& record) {
    gSettings.cullGroupsAllowed = record.disableCullGroups == 0;
    gSettings.rtReflectionAllowed = record.disableReflection == 0;
    gSettings.rtRefractionAllowed = record.disableRefraction == 0;
    gSettings.rtShadowAllowed = record.disableShadow == 0;
    gSettings.rtShaderAllowed = record.disableShader == 0;
    gSettings.rayLevels = record.rayLevels == 0 ? 1 : record.rayLevels;
    gSettings.subdivisionThreshold = record.subdivisionThreshold < 3 ? 3 : record.subdivisionThreshold;
    uint32_t piece = record.readPieceSize == 0 ? 1048576 : record.readPieceSize;
    gSettings.readPieceSize = piece < 1024 ? 1024 : piece;
    gSettings.cacheMemory = record.cacheMemory;
    gSettings.pageFileStamp = 0;
    gPageFile = ANIO_OpenPageFile(nullptr, nullptr);
}

// --- Engine tables ------------------------------------------------------------------------------------------

bool Math_BuildNoiseLattice(uint32_t* state) {
    NoiseLattice = static_cast<float*>(Arena_AllocateLasting(sizeof(float) * kNoiseLatticeEntries));
    if (NoiseLattice == nullptr) return false;
    uint32_t s = *state;
    for (int i = 0; i < kNoiseLatticeEntries; ++i) {
        s = s * 1103515245u + 12345u;
        NoiseLattice[i] = static_cast<float>(double(s) * (1.0 / 4294967296.0));
    }
    *state = s;
    return true;
}

void Math_FreeNoiseLattice() {
    Arena_FreeLasting(NoiseLattice);
    NoiseLattice = nullptr;
}

void CMRA_BuildRandomTables() {
    gGeneratorState = 1;
    if (!Math_BuildNoiseLattice(&gGeneratorState)) {
        Err_ReportOutOfMemory(kCmraCode, 2, 0, nullptr);
        return;
    }
    for (float& fraction : RandomFractions) fraction = float(CMRA_NextRandom() >> 24) * (1.0f / 256.0f);
    for (int accepted = 0; accepted < kDiscJitterPoints;) {
        float x = float(double(int32_t(CMRA_NextRandom())) * (1.0 / 2147483648.0));
        float y = float(double(int32_t(CMRA_NextRandom())) * (1.0 / 2147483648.0));
        if (x * x + y * y < 1.0f) {
            DiscJitter[accepted][0] = x;
            DiscJitter[accepted][1] = y;
            ++accepted;
        }
    }
}

void CMRA_BuildDitherMatrix() {
    int bayer[16][16] = {{0, 2}, {3, 1}};
    for (int size = 2; size < 16; size *= 2) {
        int next[16][16];
        for (int r = 0; r < size; ++r)
            for (int c = 0; c < size; ++c) {
                int b = 4 * bayer[r][c];
                next[r][c] = b;
                next[r][c + size] = b + 2;
                next[r + size][c] = b + 3;
                next[r + size][c + size] = b + 1;
            }
        std::memcpy(bayer, next, sizeof bayer);
    }
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) DitherMatrix[r][c] = uint8_t(bayer[r][c] + 1 > 255 ? 255 : bayer[r][c] + 1);
}

void CMRA_InitEngine() {
    CTRL_ResetState();
    CACB_Init();
    Arena_SetPurgeCallback(CACB_Purge);
    CMRA_BuildRandomTables();
    Rec_BuildDefaultRecords();
    RFRM_SetFrameDefaults();
    CMRA_BuildDitherMatrix();
    for (int i = 0; i < 256; ++i) ByteToUnit[i] = float(i) * 0.003921569f;
    RAYT_ResetFrameState();
}

// --- Running the control file ----------------------------------------------------------------------------------

bool CMRA_RunControlFile(const char* controlFilePath, bool previewAll) {
    if (Err_Aborted()) return false;
    EngineFile* control = nullptr;
    bool exists = false;
    if (controlFilePath == nullptr || controlFilePath[0] == 0) {
        control = ANIO_OpenByName("Zedivu.ccn", &exists);
    } else {
        control = ANIO_OpenByName(controlFilePath, &exists);
    }
    if (control == nullptr) return false;
    if (!exists) {
        // Nothing can be rendered: the host is told why, not left with an empty success.
        Err_ReportSystem(kAnioCode, kAnioOpenRead, 1, control);
        ANIO_DisposeFile(control);
        return false;
    }
    if (ANIO_LoadControlTable(control)) {
        if (BFIO_Open(control)) {
            CTRL_RunCommands(control, previewAll);
            BFIO_Close(control);
        }
    }
    if (!Err_Aborted()) ANIO_Delete(control);
    ANIO_DisposeFile(control);
    return true;
}

extern "C" uint8_t ZizeruVadi(CameraParamBlock* block) {
    gBlock = block;
    Err_ResetJobErrors();
    gSpareCallback = nullptr;
    if (block->version != 1) {
        Err_ReportInternal(kCmraCode, 3, block->version, nullptr);
        gBlock = nullptr;
        return 0;
    }
    gSpareCallback = block->spareCallback;
    ANIO_ResetJobFiles();
    ANIO_SetApplicationFolder(block->applicationPath);
    RPLG_SetLibraryFolders(block->plugInFolder, block->shaderFolder);
    uint8_t result = 0;
    CMRA_ReadPreferences(block->memoryBudget);
    if (!Err_Aborted()) {
        CMRA_InitEngine();
        if (!Err_Aborted()) {
            Stat_SetReporting(true);
            result = CMRA_RunControlFile(block->controlFilePath, block->previewAllRenders != 0) ? 1 : 0;
            Stat_SetReporting(false);
        }
        Math_FreeNoiseLattice();
    }
    QTUT_StopQuickTime();
    ANIO_DisposeFile(gPageFile);
    gPageFile = nullptr;
    ANIO_DeleteTempFiles(nullptr);
    Arena_Shutdown();
    if (Err_Aborted()) {
        if (gJobErrors.number != 0) {
            block->errorNumber = gJobErrors.number;
            block->errorLibrary = static_cast<int32_t>(gJobErrors.libraryCode);
            block->errorKind = gJobErrors.kind;
            std::memcpy(block->errorMessage, gJobErrors.message, sizeof block->errorMessage);
        } else {
            block->cancel.store(1);
        }
    }
    gBlock = nullptr;
    return result;
}
