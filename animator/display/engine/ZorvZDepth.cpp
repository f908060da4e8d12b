// The software z-buffer engine: construction, frame cycle, state operations, projection, queries and
// picking.
#include "animator/display/engine/ZorvZDepth.h"

#include "animator/display/engine/ZorvPorts.h"
#include "animator/display/engine/internal/ZDepthCache.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWWindow.h"
#include "framework/app/ImageBuffer.h"
#include "util/M3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine3D {

namespace {

int gLivingEngines = 0;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

uint8_t ComponentByte(float c) {
    if (!(c > 0.0f)) return 0;
    if (c >= 1.0f) return 255;
    return uint8_t(c * 255.0f);
}

// One-pixel checkerboard: rows alternate 0xAA and 0x55 bytes.
const uint8_t* CheckerPattern() {
    static uint8_t pattern[128];
    for (int row = 0; row < 32; ++row)
        for (int b = 0; b < 4; ++b) pattern[row * 4 + b] = (row % 2 == 0) ? 0xAA : 0x55;
    return pattern;
}

void ToDouble44(const Zorv_Matrix& matrix, double out[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = matrix.m[i * 4 + j];
}

} // namespace

uint32_t Zorv_PackColor(const Zorv_Color& c) {
    return ZB_ColorWord(ComponentByte(c.alpha), ComponentByte(c.red), ComponentByte(c.green), ComponentByte(c.blue));
}

int Zorv_ZDepthCount() { return gLivingEngines; }

void Zorv_ZDepthResetForTests() {
    ZDepthCache_Clear();
    ZB_FreeTexelCache();
}

// ---- Construction -------------------------------------------------------------------------------------------

Zorv_ZDepth::Zorv_ZDepth(Zorv_EnginePort* enginePort) : port(enginePort) {
    if (port) port->SetEngine(this);
    FWRect rect = port ? port->GetBounds() : FWRect();
    portLeft = rect.left, portTop = rect.top;
    rect.MoveToOrigin();
    colorImage = std::make_unique<ImageBuffer>(rect, 32, 0);
    IntRect bounds{0, 0, rect.Height(), rect.Width(), rect.Width(), rect.Height()};
    core = ZB_Create(&bounds, colorImage->pixels, colorImage->rowBytes);
    M3D_MatIdentity(viewMatrix);
    M3D_MatIdentity(modelview);
    M3D_MatIdentity(normalMatrix);
    pick = std::make_unique<Zorv_PickHelper>(rect);

    for (int i = 0; i < 16; ++i) textureRecord.matrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
    for (float& s : textureRecord.scale) s = 1.0f;
    textureRecord.opacity = 1.0f;
    textureTables.resize(4 * 256);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 256; ++i) textureTables[t * 256 + i] = float(i) / 255.0f;
    textureRecord.alphaTable = &textureTables[0];
    textureRecord.channelTable0 = &textureTables[256];
    textureRecord.channelTable1 = &textureTables[512];
    textureRecord.channelTable2 = &textureTables[768];

    Lib_InitSurface(&defaultSurface);
    UpdateMaterialSurface();
    ++gLivingEngines;
}

Zorv_ZDepth::~Zorv_ZDepth() {
    ZB_Destroy(core);
    if (--gLivingEngines == 0) Zorv_ZDepthResetForTests();
}

// ---- Clears, snapshot, accumulation -------------------------------------------------------------------------

void Zorv_ZDepth::ClearAll() {
    ZB_ClearColorAndDepth(core, kInfinity, Zorv_PackColor(background));
    DrawBackgroundImage();
}

void Zorv_ZDepth::ClearColor() {
    ZB_ClearColor(core, Zorv_PackColor(background));
    DrawBackgroundImage();
}

void Zorv_ZDepth::ClearDepth() { ZB_ClearDepth(core, kInfinity); }

void Zorv_ZDepth::ClearAccumulation() {
    if (accumulationOn) ZB_ClearAccum(core, 0);
}

void Zorv_ZDepth::SetSnapshot(bool on) {
    if (on == snapshotOn) return;
    if (on)
        snapshotOn = ZB_EnableSnapshot(core);
    else {
        ZB_DisableSnapshot(core);
        snapshotOn = false;
    }
}

void Zorv_ZDepth::SaveSnapshot() {
    if (snapshotOn) ZB_SaveSnapshot(core);
}

void Zorv_ZDepth::RestoreSnapshot() {
    if (snapshotOn) ZB_RestoreSnapshot(core);
}

void Zorv_ZDepth::SetAccumulation(bool on) {
    if (on == accumulationOn) return;
    if (on)
        accumulationOn = ZB_EnableAccum(core);
    else {
        ZB_DisableAccum(core);
        accumulationOn = false;
    }
}

void Zorv_ZDepth::Accumulate(float weight) {
    if (accumulationOn) ZB_Accumulate(core, weight);
}

void Zorv_ZDepth::ReturnAccumulation() {
    if (accumulationOn) ZB_ReturnAccum(core);
}

// ---- State --------------------------------------------------------------------------------------------------

void Zorv_ZDepth::SetAmbient(const Zorv_Color& color) {
    ambient = color;
    UpdateMaterialSurface();
    ApplySurface();
}

void Zorv_ZDepth::SetColor(const Zorv_Color& color) {
    currentColor = vertexColor = color;
    if (materialOn) {
        material.diffuse = color;
        UpdateMaterialSurface();
        ApplySurface();
    }
}

void Zorv_ZDepth::SetCullMode(int32_t mode) {
    cullMode = mode;
    if (mode == 0)
        ZB_SetCull(core, 0, 0);
    else if (mode == 1)
        ZB_SetCull(core, 1, 1);
    else if (mode == 2)
        ZB_SetCull(core, 1, 0);
}

void Zorv_ZDepth::SetDepthFunction(int32_t code) {
    depthFunction = code;
    if (core) core->depthFunc = uint32_t(code);
}

void Zorv_ZDepth::SetLineWidth(float width) {
    lineWidth = width;
    if (core) core->halfLineWidth = width < 1.0f ? 0.5f : width / 2.0f;
}

void Zorv_ZDepth::SetShadeMode(int32_t mode) {
    shadeMode = mode;
    shadeModeChanged = true;
}

void Zorv_ZDepth::SetColorMaterialMode(int32_t mode) {
    colorMaterialMode = mode;
    ZB_SetColorTarget(core, mode == 3 ? 1 : 0);
}

void Zorv_ZDepth::SetCamera(const Zorv_Camera& c) {
    camera = c;
    cameraChanged = matricesChanged = deriveNormalMode = true;
    pick->SetCamera(c);
}

void Zorv_ZDepth::SetBlendMode(int32_t mode) {
    blendMode = mode;
    if (core) core->blendMode = uint32_t(mode);
}

void Zorv_ZDepth::SetDrawSpace(int32_t space) {
    if (space == drawSpace) return;
    drawSpace = space;
    if (space == 1) {
        M3D_MatIdentity(viewMatrix);
        M3D_MatIdentity(modelview);
        M3D_MatIdentity(normalMatrix);
        normalMode = 0;
        cameraChanged = matricesChanged = deriveNormalMode = false;
        const float height = float(colorImage->Height());
        ZB_SetProjection(core, -kInfinity, 0.0f, 1.0f, -0.5f, -height - 0.5f, 1.0f, 1.0f);   // see ApplyProjection
        ZB_SetOrigin(core, 0, int32_t(height));
        ZB_SetColorTarget(core, 0);
        ZB_SetFog(core, 0, 0, 0, 0, 0, 0);
        if (core) core->depthFunc = 1;
    } else if (space == 2) {
        cameraChanged = matricesChanged = deriveNormalMode = true;
        UpdateMatrices();
        ApplyFog();
        if (lightsChanged) UploadLights();
        SetDepthFunction(depthFunction);
        SetLineWidth(float(lineWidth));
        SetColorMaterialMode(colorMaterialMode);
        ApplyProjection();
    }
}

void Zorv_ZDepth::SetFog(bool on) {
    fogOn = on;
    ApplyFog();
}

void Zorv_ZDepth::SetFogParameters(const Zorv_Fog& f) {
    fog = f;
    ApplyFog();
}

void Zorv_ZDepth::ApplyFog() {
    if (fogOn)
        ZB_SetFog(core, Zorv_PackColor(fog.color), 0, 0, 0, fog.start, fog.end - fog.start);
    else
        ZB_SetFog(core, 0, 0, 0, 0, 0, 0);
}

void Zorv_ZDepth::SetMaterialOn(bool on) {
    if (on == materialOn) return;
    materialOn = on;
    ApplySurface();
}

void Zorv_ZDepth::SetMaterial(const Zorv_Material& m) {
    if (!m.Differs(material)) return;
    material = m;
    UpdateMaterialSurface();
    ApplySurface();
}

// With the material on, the global ambient reaches lit surfaces through the material's emission (see
// UpdateMaterialSurface), so the core's ambient floor is withdrawn; without it the core's ambient applies.
void Zorv_ZDepth::ApplySurface() {
    ZB_SetSurface(core, materialOn ? &materialSurface : &defaultSurface);
    ZB_SetAmbient(core, materialOn ? 0u : Zorv_PackColor(ambient));
}

void Zorv_ZDepth::UpdateMaterialSurface() {
    Lib_InitSurface(&materialSurface);
    auto setBytes = [](ByteColour& bytes, const Zorv_Color& c) {
        bytes[1] = ComponentByte(c.red), bytes[2] = ComponentByte(c.green), bytes[3] = ComponentByte(c.blue);
    };
    // The diffuse colour is the surface's base colour: the core multiplies a primitive's colour (the
    // material's diffuse colour while the material is on) by its diffuse colour field, which stays white
    // so the diffuse colour is not applied twice.
    setBytes(materialSurface.baseColour, material.diffuse);
    setBytes(materialSurface.specularColour, material.specular);
    setBytes(materialSurface.colour3, material.ambient);
    // The global ambient light on the material's ambient colour adds to the emission, as in OpenGL (the
    // core's own ambient is only a floor under the lights' sum, scaled by the diffuse colour).
    const Zorv_Color glow(material.emission.red + ambient.red * material.ambient.red,
                          material.emission.green + ambient.green * material.ambient.green,
                          material.emission.blue + ambient.blue * material.ambient.blue, 1.0f);
    setBytes(materialSurface.colour10, glow);
    materialSurface.specularExponent = material.shininess;
}

// ---- Lights -------------------------------------------------------------------------------------------------

void Zorv_ZDepth::AddLight(Zorv_Light* light) {
    for (const LightEntry& e : lights)
        if (e.light == light) return;
    lights.push_back({light, true});
    lightsChanged = true;
}

void Zorv_ZDepth::EnableLight(Zorv_Light* light, bool on) {
    for (LightEntry& e : lights)
        if (e.light == light) {
            e.enabled = on;
            lightsChanged = true;
        }
}

void Zorv_ZDepth::EnableAllLights(bool on) {
    for (LightEntry& e : lights) e.enabled = on;
    lightsChanged = true;
}

void Zorv_ZDepth::RemoveLight(Zorv_Light* light) {
    const auto it = std::find_if(lights.begin(), lights.end(), [&](const LightEntry& e) { return e.light == light; });
    if (it == lights.end()) return;
    lights.erase(it);
    lightsChanged = true;
}

void Zorv_ZDepth::RemoveAllLights() {
    lights.clear();
    lightsChanged = true;
}

// ---- Matrices and projection --------------------------------------------------------------------------------

void Zorv_ZDepth::SetMatrix(const Zorv_Matrix& matrix, int32_t mode) {
    model = matrix;
    normalMode = mode;
    deriveNormalMode = false;
    matricesChanged = true;
    pick->SetModelMatrix(matrix);
    UpdateMatrices();
}

void Zorv_ZDepth::SetMatrix(const Zorv_Matrix& matrix) {
    model = matrix;
    deriveNormalMode = true;
    matricesChanged = true;
    pick->SetModelMatrix(matrix);
    UpdateMatrices();
}

void Zorv_ZDepth::UpdateMatrices() {
    if (cameraChanged) {
        M3D_MatLookAt(viewMatrix, camera.eye.x, camera.eye.y, camera.eye.z, -camera.direction.x,
                      -camera.direction.y, -camera.direction.z, camera.up.x, camera.up.y, camera.up.z);
        cameraChanged = false;
    }
    if (!matricesChanged) return;
    double m[4][4];
    ToDouble44(model, m);
    M3D_MatMultiply(m, viewMatrix, modelview);
    M3D_MatNormalMatrix(modelview, normalMatrix);
    if (deriveNormalMode) {
        normalMode = M3D_MatHasUnitAxes(normalMatrix) ? 0 : 2;
        deriveNormalMode = false;
    }
    if (normalMode == 1) {
        const double sum = normalMatrix[0][0] * normalMatrix[0][0] + normalMatrix[0][1] * normalMatrix[0][1] +
                           normalMatrix[0][2] * normalMatrix[0][2];
        normalScale = sum > 0.0 ? 1.0 / std::sqrt(sum) : 1.0;
    }
    matricesChanged = false;
}

void Zorv_ZDepth::ApplyProjection() {
    const float width = float(colorImage->Width()), height = float(colorImage->Height());
    halfWidth = width / 2.0f, halfHeight = height / 2.0f;
    if (camera.perspective) {
        float h = camera.top - camera.bottom;
        if (!(h > 0.0f)) h = 1e-10f;
        const float w = camera.right - camera.left;
        perspectiveScale = height / h;
        horizontalFactor = -(h / w) / (height / width);
        verticalFactor = -1.0f;
    } else {
        perspectiveScale = 0.0f;
        horizontalFactor = width / (camera.left - camera.right);
        verticalFactor = height / (camera.bottom - camera.top);
    }
    // The core covers pixel c when the left edge < c <= the right edge; OpenGL covers it when its centre
    // c + 0.5 lies inside. Moving everything by half a pixel less makes both fill the same pixels (and
    // takes the half pixel of an odd size, which the core's whole-pixel origin cannot hold).
    const float offsetX = (halfWidth - float(int32_t(halfWidth))) - 0.5f;
    const float offsetY = (halfHeight - float(int32_t(halfHeight))) - 0.5f;
    if (camera.perspective)
        ZB_SetProjection(core, camera.near, perspectiveScale, 1.0f, offsetX, offsetY, horizontalFactor, verticalFactor);
    else
        ZB_SetProjection(core, -kInfinity, 0.0f, 1.0f, offsetX, offsetY, horizontalFactor, verticalFactor);
    ZB_SetOrigin(core, int32_t(halfWidth), int32_t(halfHeight));
}

// ---- Frames -------------------------------------------------------------------------------------------------

void Zorv_ZDepth::ResetState() {
    primitiveType = 0;
    inPrimitive = kInNone;
    colorCount = normalCount = texCoordCount = vertexCount = stripIndex = 0;
    colorArray = vertexArray = normalArray = texCoordArray = nullptr;
    interleaved = nullptr;
    interleavedFormat = 0;
    UpdateMatrices();
    ApplyFog();
    if (lightsChanged) UploadLights();
    SetBlendMode(blendMode);
    SetDepthFunction(depthFunction);
    SetLineWidth(float(lineWidth));
    SetColorMaterialMode(colorMaterialMode);
    ApplyProjection();
    ApplySurface();   // the surface and the ambient colour
    lightsChanged = true;
    ZB_SetTexture(core, nullptr, 0);
}

void Zorv_ZDepth::BeginFrame() {
    frameState = kDrawing;
    ResetState();
    ClearAll();
}

void Zorv_ZDepth::EndFrame() {
    DrawOverlayImage();
    Present();
    frameState = kIdle;
}

void Zorv_ZDepth::ClearDepthCheckered() { ZB_StippleDepth(core, kInfinity, CheckerPattern()); }

void Zorv_ZDepth::Present() {
    if (!port) return;
    if (auto* windowPort = dynamic_cast<Zorv_WindowPort*>(port)) {
        FWWindow* window = windowPort->GetHostWindow();
        if (!window || !window->GetNativeHandle()) return;
        FWDrawContext context(window);
        const FWRect rect = port->GetBounds();
        const FWRect savedClip = context.SetClipRect(&rect);
        const FWColor savedFore = context.SetForeColor(0, 0, 0);
        const FWColor savedBack = context.SetBackColor(255, 255, 255);
        context.DrawImage(colorImage.get(), rect, 0);
        context.SetClipRect(&savedClip);
        context.SetForeColor(savedFore);
        context.SetBackColor(savedBack);
    } else if (auto* offscreen = dynamic_cast<Zorv_OffscreenPort*>(port)) {
        if (!offscreen->image || !offscreen->image->pixels) return;
        FWDrawContext context(offscreen->image);
        context.DrawImage(colorImage.get(), port->GetBounds(), 0);
    }
}

FWDrawContext* Zorv_ZDepth::NewDrawContext(Zorv_EnginePort* target) {
    if (auto* windowPort = dynamic_cast<Zorv_WindowPort*>(target))
        return windowPort->GetHostWindow() ? new FWDrawContext(windowPort->GetHostWindow()) : nullptr;
    // An image port draws on its image (the frame arrives there at EndFrame).
    if (auto* offscreen = dynamic_cast<Zorv_OffscreenPort*>(target))
        return offscreen->image ? new FWDrawContext(offscreen->image) : nullptr;
    return nullptr;
}

// ---- Queries ------------------------------------------------------------------------------------------------

bool Zorv_ZDepth::IsCulled(const Zorv_Point& point, const Zorv_Point& normal) {
    UpdateMatrices();
    return Zorv_FacingCulled(cullMode, camera.perspective, modelview, normalMatrix, point, normal);
}

bool Zorv_ZDepth::Project(const Zorv_Point& point, Zorv_Point2D& out) {
    UpdateMatrices();
    double p[3] = {point.x, point.y, point.z};
    M3D_TransformPoint(modelview, p);
    // The factors of the last projection; before any frame they are worked out here the same way.
    if (halfWidth == 0.0f && halfHeight == 0.0f) ApplyProjection();
    double x, y;
    if (camera.perspective) {
        if (p[2] < camera.near) return false;
        x = p[0] * horizontalFactor * (perspectiveScale / p[2]);
        y = p[1] * verticalFactor * (perspectiveScale / p[2]);
    } else {
        x = p[0] * horizontalFactor;
        y = p[1] * verticalFactor;
    }
    out.x = float(x + portLeft + halfWidth);
    out.y = float(y + portTop + halfHeight);
    return true;
}

// ---- Picking ------------------------------------------------------------------------------------------------

void Zorv_ZDepth::BeginPickFrame() {
    vertexCount = colorCount = normalCount = texCoordCount = stripIndex = 0;
    colorArray = vertexArray = normalArray = texCoordArray = nullptr;
    interleaved = nullptr;
    interleavedFormat = 0;
    UpdateMatrices();
    frameState = kPicking;
}

bool Zorv_ZDepth::EndPickFrame() {
    frameState = kIdle;
    return false;
}

bool Zorv_ZDepth::PickPoint(const Zorv_Point2D& where, Zorv_Point& hit, float& depth) {
    Zorv_Point vertices[4];
    const int count = std::min(vertexCount, 4);
    for (int i = 0; i < count; ++i) vertices[i] = given[i].position;
    End();
    vertexCount = 0;
    const Zorv_Point2D local(where.x - portLeft, where.y - portTop);
    if (!pick->PickPoint(local, hit, vertices, count)) return false;
    depth = pick->Depth(hit);
    return true;
}

bool Zorv_ZDepth::PickRect(const FWRect& rect) {
    Zorv_Point vertices[4];
    const int count = std::min(vertexCount, 4);
    for (int i = 0; i < count; ++i) vertices[i] = given[i].position;
    End();
    vertexCount = 0;
    return pick->PickRect(Zorv_Point2D(rect.left - portLeft, rect.top - portTop),
                          Zorv_Point2D(rect.right - portLeft, rect.bottom - portTop), vertices, count);
}

} // namespace Engine3D
