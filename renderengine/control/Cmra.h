// Engine entry: the job's parameter block, preferences and memory budget, the engine-wide tables, the
// generator state and the host poll point.
#pragma once

#include <cstdint>

#include "renderengine/Rastrel.h"
#include "renderengine/services/EngineCommon.h"

struct EngineFile;

inline constexpr uint32_t kCmraCode = FourCC("CMRA");
inline constexpr uint64_t kMinimumMemoryBudget = 460300;
inline constexpr uint64_t kBudgetReserve = 262144;
inline constexpr int kNoiseLatticeEntries = 4097;
inline constexpr int kDiscJitterPoints = 2048;

// Engine settings from the preferences file (and, for two of them, the control file's header).
struct EngineSettings {
    bool cullGroupsAllowed;
    bool rtReflectionAllowed;
    bool rtRefractionAllowed;
    bool rtShadowAllowed;
    bool rtShaderAllowed;
    uint32_t rayLevels;              // RTRECURSION; 0 becomes 1
    uint32_t subdivisionThreshold;   // RTBSP; below 3 becomes 3
    uint32_t readPieceSize;          // BLOCKSIZE; 0 becomes 1048576, below 1024 becomes 1024
    int32_t cacheMemory;             // CACHEMEMORY, unchanged
    int32_t pageFileStamp;           // from the control file's header; 0 without one
};

// The preference record, filled with defaults and then by the file.
struct PreferenceRecord {
    uint32_t budgetReserve;
    uint32_t disableCullGroups, disableReflection, disableRefraction, disableShadow, disableShader;
    uint32_t readPieceSize;
    int32_t cacheMemory;
    uint32_t rayLevels;
    uint32_t subdivisionThreshold;
};

extern CameraParamBlock* gBlock;          // the block of the running job
extern EngineSettings gSettings;
extern uint64_t gMemoryBudget;
extern EngineFile* gPageFile;
extern uint32_t gGeneratorState;
extern uint8_t DitherMatrix[16][16];
extern float ByteToUnit[256];
extern float RandomFractions[256];
extern float DiscJitter[kDiscJitterPoints][2];
extern float* NoiseLattice;               // long-lived arena block of kNoiseLatticeEntries floats, or null

void CMRA_ReadPreferences(uint64_t memoryBudget);
void CMRA_ApplyPreferences(const PreferenceRecord& record);
void CMRA_InitEngine();
void CMRA_BuildRandomTables();
void CMRA_BuildDitherMatrix();
bool CMRA_RunControlFile(const char* controlFilePath, bool previewAll);

// The shared generator: state := state x 1103515245 + 12345 (modulo 2^32); answers the new state.
uint32_t CMRA_NextRandom();

// The host poll point: calls the host when it asked to be called and the job has not failed; a cancel from
// the host then aborts the job (without a report).
void CMRA_Poll();
bool CMRA_ProgressRequested();            // and clears the request

// The noise lattice: kNoiseLatticeEntries floats, each the next generator state times 2^-32.
bool Math_BuildNoiseLattice(uint32_t* state);
void Math_FreeNoiseLattice();
