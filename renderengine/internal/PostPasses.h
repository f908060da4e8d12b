// The commands' post-passes and movie work: frame blur and glow, 256-colour conversion, VR movies,
// movie assembly, and the QFX output device.
#pragma once

#include <cstdint>

struct EngineFile;

inline constexpr uint32_t kMblrCode = 0x4D424C52;  // 'MBLR'
inline constexpr uint32_t kCvtiCode = 0x43565449;  // 'CVTI'
inline constexpr uint32_t kQvrwCode = 0x51565257;  // 'QVRW'
inline constexpr uint32_t kQtutCode = 0x51545554;  // 'QTUT'

// Five signed words and five floats of the QTOB command.
struct ObjectMovieParameters {
    int32_t words[5];
    float values[5];
};

void MBLR_BlurFrames(EngineFile* source, EngineFile* output, uint32_t radius);
void MBLR_GlowFrames(EngineFile* glow, EngineFile* base, EngineFile* output, float radius, float strength);
void CVTI_ConvertTo256Colors(EngineFile* file);
void QVRW_MakePanorama(EngineFile* source, EngineFile* output);
void QVRW_MakeObjectMovie(EngineFile* movie, const ObjectMovieParameters& parameters);
// The slots may be replaced or closed; the caller disposes of what they hold afterwards.
void QTUT_AddSoundAndFlatten(EngineFile** sound, EngineFile** movie, uint32_t interleave);

// The QFX device: created with its settings record; false when there is no device or it refuses them.
bool Qfx_CreateDevice(const unsigned char* settings, uint32_t bytes);
// True when creation failed because no device is installed (not because the device refused the settings).
bool Qfx_DeviceMissing();
void Qfx_Finish();
void Qfx_Abort();
