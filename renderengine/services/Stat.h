// Status and progress reporting: the only writers of the status, progress, frame and info fields of the
// parameter block. Every write compares first and raises the field's change flag only when it differs.
#pragma once

#include <cstdint>
#include <ctime>

struct EngineFile;

enum StatEvent : int32_t {
    kStatResetJob = 1, kStatShowMapRender = 2, kStatShowRenderSettings = 3, kStatSetPreviewArea = 4,
    kStatShowTimeAndSize = 5, kStatShowSceneStatistics = 6,
};

void Stat_SetReporting(bool on);
void Stat_SetStatus(const unsigned char* activity, const unsigned char* noun, int32_t first, int32_t last,
                    int32_t current, uint32_t stageTotal, uint32_t frameHeight, uint32_t stageDone, uint32_t bandDone,
                    uint32_t bandTop, uint32_t bandBottom, const uint32_t colours[4]);
void Stat_SetSimpleStatus(const unsigned char* activity, const unsigned char* noun, int32_t first, int32_t last,
                          int32_t current, uint32_t stageTotal, uint32_t stageDone);
void Stat_UpdateProgress(uint32_t stageDone, uint32_t bandDone, int32_t current);
void Stat_UpdateStageProgress(uint32_t stageDone, int32_t current);
void Stat_CompleteProgress();
// The current count and, when value advanced, the stage progress value / stage total.
inline void Stat_UpdateCount(uint32_t value, int32_t count) { Stat_UpdateStageProgress(value, count); }
// Refreshes one group (1 to 6) of the host's information texts; 6 is the frame's resolution, projection and colour.
void Stat_UpdateInfo(int32_t group);
// The texts of the image type (type, sub-mode, output depth), the rendering level and a background colour.
const unsigned char* Stat_ImageTypeName(int32_t type, int32_t subMode, int32_t outputDepth);
const unsigned char* Stat_RenderLevelName(uint32_t level);
const unsigned char* Stat_BackgroundColorName(uint8_t red, uint8_t green, uint8_t blue);

// Frame range of the job, from the interpreter's INIT values.
struct StatJob {
    int32_t firstFrame;
    uint32_t frameCount;
    int32_t frameIncrement;
    uint32_t framesDone;
    bool fieldsMode;
    std::time_t startTime;
    uint64_t outputBytesWritten;   // kept up to date by the image writers
};
extern StatJob gStatJob;

void Stat_InitFrameRange();
void Stat_SetFrameRange();
void Stat_SetCurrentFrame();
void Stat_SetOutputFile(EngineFile* file);
void Stat_Event(int32_t event);

// Info item t (1..57): writes the text when it differs and raises the item's flags.
void Stat_SetInfo(int item, const unsigned char* text);
const unsigned char* Stat_StatusLine();

// The fraction clamp: not above 0 (NaN included) gives 0, 1 or more gives 1.
float Stat_Clamp(float fraction);
