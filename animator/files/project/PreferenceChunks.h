// The preferences a project carries ('prfs'): display options and colours, two grid groups, option
// flags, units, preview settings, two folders, label names and a few single values. They belong to the
// open project: reading a project never changes the program's preferences or their file.
#pragma once
#include <array>
#include <cstdint>

#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_Stream.h"

// A colour as stored: four bytes in stored order.
using PrjColour = std::array<uint8_t, 4>;

struct ProjectPreferences {
    // 'dopt'
    int32_t displayNumbers[2] = {0, 0};                     // 'dspw' N1, N2
    std::array<bool, 5> displayFlags{};                     // 'dspw' B1-B5
    double nearClip = 0.0;                                  // 'zclp'
    // excl, vtcl, bgcl, fgcl, rfcl, brcl, frcl, cpcl, kpcl, krcl, kkcl, khcl, fpcl
    std::array<PrjColour, 13> displayColours{};
    // 'grdd'
    bool gridOn = true;
    double gridOffset[3] = {0, 0, 0};
    double gridScale[3] = {100, 100, 100};
    double gridMajorScale[3] = {500, 500, 500};
    double gridCellScale = 1000;                            // 'cscl'
    int16_t gridResolution = 3;
    std::array<PrjColour, 3> gridColours{};
    // 'grdl'
    bool snapGridOn = false;
    double snapGridOffset[3] = {0, 0, 0};
    double snapGridScale[3] = {100, 100, 100};
    // 'fcht': option flag bits 0-4 and 31, the type word and the five interface colours
    uint32_t optionFlags = 0;
    int16_t optionType = 0;
    std::array<PrjColour, 5> interfaceColours{};
    // 'unit' (a project always leaves the scale at 1.0 and the type at 1)
    int16_t unitType = 1;
    double unitScale = 1.0;
    int16_t decimalPlaces = 4;
    // 'prvw'
    int16_t previewOutput = 1, previewDetail = 0, previewBackground = 1;
    int32_t previewEngine = 2, previewVisibility = -1, previewBlur = -1, previewFrameLimit = 20;
    // 'rdvw' (0) and 'rsvw' (1)
    int16_t folderModes[2] = {0, 0};
    FS_Path folders[2];
    // single values
    int32_t memo = 0, modm = 0, tviw = 0;
    int16_t windowActivation = 0;
    bool autoFlag = false;

    // Not stored: the program's choice to ignore the display colours of projects.
    bool ignoreProjectColours = false;
};

// The open project's record (main thread only).
ProjectPreferences& Prj_Preferences();

// The body of 'prfs' (the caller opens and closes the FORM); label names come from the scene's labels.
void Prj_WritePreferences(Strm_Stream& stream);
// Reads a 'prfs' body of `size` bytes into the record (and the label names into the scene's labels,
// the near clip into the views). Older chunks are converted; unknown ones skipped.
void Prj_ReadPreferences(Strm_Stream& stream, int64_t size);
