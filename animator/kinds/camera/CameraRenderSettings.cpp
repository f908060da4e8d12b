// Undo of the project's render settings.
#include "animator/kinds/camera/CameraRenderSettings.h"

#include <cstring>
#include <string>
#include <vector>

#include "animator/render/RenderSettings.h"
#include "animator/scene/UndoChannelRecords.h"
#include "animator/scene/UndoJournal.h"

namespace {

void XferName(UndoStream& s, FWStr<255>& name, int16_t mode) {
    uint8_t counted[256] = {};
    if (mode == kXferWrite) {
        counted[0] = uint8_t(name.GetLength() > 255 ? 255 : name.GetLength());
        std::memcpy(counted + 1, name.GetText(), counted[0]);
    }
    Xfer_Str255(s, counted, mode);
    if (mode == kXferRead) name.Assign(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

void XferFolder(UndoStream& s, FS_Path& path, int16_t mode) {
    std::vector<std::string> names;
    uint32_t type = path.GetFileType();
    if (mode == kXferWrite)
        for (uint32_t k = 0; k < path.GetNumNames(); ++k) names.emplace_back(path.GetName(k).GetText(), path.GetName(k).GetLength());
    Xfer_Path(s, &names, mode);
    Xfer_UInt32(s, &type, mode);
    if (mode != kXferRead) return;
    path.Clear();
    for (const std::string& n : names) path.AppendCName(n.c_str());
    path.SetFileType(type);
}

void ReplayRenderSettings(UndoStream& s, UndoChangeBits& bits) {
    RenderSettings settings;
    Camera_GetRenderSettings(nullptr, settings);
    Xfer_RenderSettings(s, &settings, kXferRead);
    Camera_SetRenderSettings(nullptr, settings);
    bits |= (1u << 22) | (1u << 23);
}

}  // namespace

void Xfer_RenderSettings(UndoStream& s, RenderSettings* settings, short mode) {
    RenderSettings scratch;
    RenderSettings& r = settings ? *settings : scratch;
    const int16_t m = settings ? int16_t(mode) : int16_t(kXferSkip);
    XferName(s, r.outputName, m);
    XferFolder(s, r.outputFolder, m);
    Xfer_Int32(s, &r.imageWidth, m);
    Xfer_Int32(s, &r.imageHeight, m);
    Xfer_Float(s, &r.pixelAspect, m);
    Xfer_Float(s, &r.gamma, m);
    Xfer_Int32(s, &r.imageOffsetH, m);
    Xfer_Int32(s, &r.imageOffsetV, m);
    for (double* d : {&r.regionLeft, &r.regionRight, &r.regionTop, &r.regionBottom}) Xfer_Double(s, d, m);
    Xfer_UInt32(s, &r.options, m);
    Xfer_UInt32(s, &r.blurOptions, m);
    Xfer_Int32(s, &r.vrKind, m);
    for (int16_t* v : {&r.antialiasMode, &r.antialiasLevel, &r.subdivisionLevel, &r.adaptiveLow, &r.adaptiveHigh})
        Xfer_Int16(s, v, m);
    for (double* d : {&r.lineThickness, &r.blurThreshold, &r.shutterFraction, &r.shutterOffset}) Xfer_Double(s, d, m);
    Xfer_Int16(s, &r.blurSamples, m);
    Xfer_Int32(s, &r.blurFrames, m);
    Xfer_Int32(s, &r.rayDepth, m);
    for (int16_t* v : {&r.engineCode, &r.outputDepth, &r.outputFormat, &r.shadingMode, &r.renderProjection, &r.filmPreset})
        Xfer_Int16(s, v, m);
    Xfer_Double(s, &r.filmWidth, m);
    Xfer_Double(s, &r.filmHeight, m);
    Xfer_Int16(s, &r.filmUnits, m);
    Xfer_Int16(s, &r.resolutionPreset, m);
    Xfer_Int32(s, &r.objectRows, m);
    Xfer_Double(s, &r.objectTiltStart, m);
    Xfer_Double(s, &r.objectTiltEnd, m);
    Xfer_Int32(s, &r.objectColumns, m);
    Xfer_Double(s, &r.objectPanStart, m);
    Xfer_Double(s, &r.objectPanEnd, m);
}

void Undo_RecordRenderSettings() {
    Undo_WriteRecord(kUndoRenderSettings, [](UndoStream& s) {
        RenderSettings settings;
        Camera_GetRenderSettings(nullptr, settings);
        Xfer_RenderSettings(s, &settings, kXferWrite);
    });
}

void Camera_RegisterRenderSettingsUndo() { Undo_RegisterHandler(kUndoRenderSettings, ReplayRenderSettings); }
