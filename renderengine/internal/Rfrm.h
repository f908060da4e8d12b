// Frame set-up: the settings of the current frame that the interpreter and the status reports read.
#pragma once

#include <cstdint>

inline constexpr uint32_t kRfrmCode = 0x5246524D;  // 'RFRM'

// The fields of the frame settings that are in use so far; the frame set-up fills the rest.
struct FrameSettings {
    uint32_t optionWordA, optionWordB, optionWordC;
    int32_t width, height;
    int32_t adaptiveLow, adaptiveHigh;
    float lineThickness;
    double jobFrameDuration;
    double frameDuration;
    int32_t imageType;
    int32_t subMode;
    bool fieldsMode;
    bool oddFieldFirst;
    bool secondField;
    bool toMovie;
    bool toPict;
};

extern FrameSettings gFrame;

// Defaults at the start of a job: duration 1/30 s, image type and sub-mode 0, no fields.
void RFRM_SetFrameDefaults();
void RFRM_ResetScene();
// Keeps the frame block's first words; their decoding comes with the frame set-up.
void RFRM_SetRenderOptions(uint32_t a, uint32_t b, uint32_t c, int32_t width, int32_t height, int32_t adaptiveLow,
                           int32_t adaptiveHigh, float lineThickness);
void RFRM_EndFrame();
