// Camera records of model files.
#include "animator/kinds/camera/CameraFileRecords.h"

#include <cstring>

#include "animator/render/RenderSettings.h"
#include "animator/scene/CameraRecord.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementValues.h"

namespace {

void NameToBlock(const NodeHeader* element, uint8_t (&name)[32]) {
    FWStr<255> text;
    Elem_GetName(element, text);
    const uint32_t n = text.GetLength() > 31 ? 31 : text.GetLength();
    std::memset(name, 0, sizeof name);
    name[0] = uint8_t(n);
    std::memcpy(name + 1, text.GetText(), n);
}

FWStr<255> NameFromBlock(const uint8_t (&name)[32]) {
    FWStr<255> text;
    text.Assign(reinterpret_cast<const char*>(name + 1), name[0] > 31 ? 31 : name[0]);
    return text;
}

void Key(NodeHeader* element, int32_t id, int16_t type, const void* value) {
    Chan_SetKeyValue(Chan_Find(Elem_GetChannels(element), id), 0, type, value);
}

void KeyTriple(NodeHeader* element, uint32_t field, int32_t vectorId, int32_t firstScalar, const double (&v)[3]) {
    if (field == 1) {
        Key(element, vectorId, kValueVector, v);
    } else if (field == 2) {
        for (int k = 0; k < 3; ++k) Key(element, firstScalar + 10 * k, kValueDouble, &v[k]);
    }
}

}  // namespace

void CameraInfo_Init(CameraInfoBlock& block) { Prj_InitCameraInfo(block); }

void CameraInfo_FromCamera(CameraInfoBlock& b, NodeHeader* camera, const EvalRequest* request, int32_t childCount,
                           int32_t descendantCount) {
    const CameraElementRecord* c = Camera_AsRecord(camera);
    if (!c) return;
    b.flags2 = 0;
    if (c->cameraFlags & 2) b.flags2 |= 1u;
    if (c->cameraFlags & 1) b.flags2 |= 2u;
    b.flags1 = Elem_IsActive(camera) ? 0u : 0x80000000u;
    b.word3 = 0;
    b.word4 = 0;
    NameToBlock(camera, b.name);
    if (Elem_ShowsMotionPath(camera, 1)) b.flags2 |= 4u;
    if (Elem_ShowsMotionPath(camera, 2)) b.flags2 |= 8u;
    b.childCount = uint32_t(childCount);
    b.descendantCount = uint32_t(descendantCount);
    Elem_GetPosition(camera, request, b.position);
    double roll = 0;
    Elem_GetRotationAndRoll(camera, request, b.reference, &roll);
    b.channel1110 = float(roll);
    double zoom = 1.0;
    Elem_GetChannelValue(camera, 2000, request, kValueDouble, &zoom);
    b.channel2000 = float(zoom);
}

void CameraInfo_ApplyToCamera(const CameraInfoBlock& b, NodeHeader* camera, int32_t* childCount,
                              int32_t* descendantCount) {
    CameraElementRecord* c = Camera_AsRecord(camera);
    if (!c) return;
    c->cameraFlags = (c->cameraFlags & ~3) | ((b.flags2 & 1u) ? 2 : 0) | ((b.flags2 & 2u) ? 1 : 0);
    Elem_SetActive(camera, (b.flags1 & 0x80000000u) ? 0 : 1);
    Elem_SetName(camera, NameFromBlock(b.name));
    Elem_SetShowMotionPath(camera, 1, (b.flags2 & 4u) != 0);
    Elem_SetShowMotionPath(camera, 2, (b.flags2 & 8u) != 0);
    if (childCount) *childCount = int32_t(b.childCount);
    if (descendantCount) *descendantCount = int32_t(b.descendantCount);
    const uint32_t layout = Elem_GetChannelLayout(camera);
    KeyTriple(camera, layout & 15, 1010, 1030, b.position);
    KeyTriple(camera, (layout >> 4) & 15, 1100, 1240, b.reference);
    const double roll = b.channel1110, zoom = b.channel2000;
    Key(camera, 1110, kValueDouble, &roll);
    Key(camera, 2000, kValueDouble, &zoom);
}

void CameraAttributes_Init(CameraAttributeBlock& b) {
    Prj_InitCameraAttributes(b);
    // Fields a short chunk does not reach go to the render settings as their own defaults.
    b.gamma = 1.0f;
    b.lvaa = 2;
    b.lvsp = 0;
}

void CameraAttributes_ToRenderSettings(const CameraAttributeBlock& b, const NodeHeader* camera) {
    RenderSettings s;
    Camera_GetRenderSettings(camera, s);
    s.outputName = NameFromBlock(b.outputName);
    s.imageWidth = int32_t(b.width);
    s.imageHeight = int32_t(b.height);
    s.pixelAspect = b.pixelAspect;
    s.options = b.flags0;
    s.antialiasMode = int16_t(b.alse);
    s.outputDepth = int16_t(b.outputKind & 0xffff);
    s.shadingMode = int16_t(b.rshd & 0xffff);
    s.renderProjection = int16_t(b.rprj & 0xffff);
    s.filmPreset = int16_t(b.lens);
    s.lineThickness = b.lnth;
    s.blurThreshold = b.blth;
    s.shutterFraction = b.shut;
    s.shutterOffset = b.shus;
    s.blurSamples = int16_t(b.blns);
    s.blurFrames = int32_t(b.blfr);
    s.blurOptions = b.flagsB;
    s.adaptiveLow = int16_t(b.admi);
    s.adaptiveHigh = int16_t(b.admx);
    s.gamma = b.gamma;
    s.antialiasLevel = int16_t(b.lvaa) < 2 ? int16_t(2) : int16_t(b.lvaa);
    s.subdivisionLevel = int16_t(b.lvsp);
    s.outputFormat = int16_t(b.rfor);
    Camera_SetRenderSettings(camera, s);
}
