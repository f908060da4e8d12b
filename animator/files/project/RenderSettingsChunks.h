// The project's render settings in FORM 'rndr' (also 'RNDR' of model-file cameras) with the conversion
// of older versions, the legacy world values older versions stored there, the open project's network
// values, and the movie options in FORM 'qtop'.
#pragma once
#include <cstdint>

#include "animator/render/RenderSettings.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_Stream.h"
#include "framework/util/FWString.h"

// The fog and ambient values of the scene's world that older versions kept with the render settings.
// A project without a world gets a world made from them after it is opened. All zero at start-up;
// tags absent from a file leave them as they were.
struct LegacyWorldRecord {
    uint32_t flags = 0;        // bits 10, 11, 12 become world flags 1, 0, 2
    uint16_t word1 = 0;        // 'rfog'
    uint16_t word2 = 0;        // 'rfgm'
    uint32_t channel2140 = 0;  // 'fogc'
    double channel2110 = 0.0;  // 'fogm'
    double channel2100 = 0.0;  // 'fogd'
    uint32_t channel2400 = 0;  // 'ambc'
    uint32_t channel2410 = 0;  // 'colr'
};
LegacyWorldRecord& Prj_LegacyWorld();

// The network flag and name stored with a project ('nete', 'netn'). The program-wide values that the
// preferences keep (Render_FarmSwitch, Render_FarmJobName) are never changed by opening a project:
// a project read from a file keeps its own values here and writes them back; a project that never
// read any writes the program-wide ones.
struct ProjectNetworkValues {
    bool fromFile = false;
    bool on = false;
    FWStr<255> name;
};
ProjectNetworkValues& Prj_ProjectNetwork();
void Prj_ResetProjectNetwork();   // a new project: back to the program-wide values

// The ten settings of the movie compressor's standard compression dialog, in file order.
struct QuickTimeOptions {
    uint32_t codecType;            // four-character code
    uint32_t pixelDepth;
    uint32_t spatialQuality;
    uint32_t temporalQuality;
    uint32_t frameRate;            // 16.16 fixed point
    uint32_t keyFrameRate;
    uint32_t dataRate;
    uint32_t frameDuration;
    uint32_t minSpatialQuality;
    uint32_t minTemporalQuality;
};
inline constexpr uint32_t kQuickTimeOptionsVersion = 1000;
void Vid_ResetQuickTimeOptions(QuickTimeOptions& options);   // 'rle ', 24, 1024, 0, 30.0, 0, 0, 33, 256, 256
// The program's one set, reset at start-up.
QuickTimeOptions& Prj_QuickTimeOptions();

// FORM formType ('rndr' or 'RNDR') with every tag in its order.
void Prj_WriteRenderSettingsChunk(Strm_Stream& stream, const RenderSettings& settings, uint32_t formType);
// Reads a body into the settings (absent tags keep their values), then converts older versions.
// backgroundPath may be null: an old background image group is then skipped.
void Prj_ReadRenderSettingsChunk(Strm_Stream& stream, RenderSettings& settings, FS_Path* backgroundPath, int64_t size);
void Prj_ReadBackgroundImageChunk(Strm_Stream& stream, FS_Path& path, int64_t size);

void Prj_WriteQuickTimeChunk(Strm_Stream& stream, const QuickTimeOptions& options);
// 'optn' sets the ten settings; 'vers' is read and dropped; a body without 'optn' keeps them.
void Prj_ReadQuickTimeChunk(Strm_Stream& stream, QuickTimeOptions& options, int64_t size);
