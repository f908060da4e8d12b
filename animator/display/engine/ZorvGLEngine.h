// The OpenGL display engine (engine type 2): the interface on OpenGL 1.1 and GLU through a GL_Context
// (a child window over a window port's rectangle, or an image port's bitmap). It keeps a copy of all
// queryable state, draws more lights than OpenGL offers in extra passes, background and overlay images
// and a read-back buffer, and picks in software.
//
// Operations marked (F) focus the context first, (C) make it current; the rest act on whatever context
// is current, so an owner of several engines calls an (F) or (C) operation before the others.
// Files: ZorvGLEngine.cpp (state, camera, drawing, frames, picking), ZorvGLEngineLights.cpp (lights,
// lighting passes, materials, textures).
#pragma once

#include "animator/display/engine/ZorvEngine.h"
#include "animator/display/engine/ZorvPick.h"
#include "animator/display/engine/ZorvTextures.h"

#include <map>
#include <memory>
#include <vector>

namespace Engine3D {

class GL_Context;
class Zorv_EnginePort;
class Zorv_OffscreenPort;
class Zorv_WindowPort;

struct Zorv_LightSlot {
    Zorv_Light* light;
    int32_t glLight;
    bool on = true;
    bool savedOn = false;
    int32_t onCount = 0;
    int32_t waitCount = 0;
    // 0 new, 1 lit in this pass (or off), 2 waiting for a later pass, 3 waiting for a free light, 4 done
    int32_t passState = 0;
};

struct Zorv_GLTexture {
    int32_t internalFormat = 0;   // always GL_RGBA8
    Zorv_TextureSource* source = nullptr;
    uint32_t name = 0;
};

class Zorv_GLEngine : public Zorv_Engine {
public:
    // Throws GL_ExceptionX when no context can be had.
    explicit Zorv_GLEngine(Zorv_EnginePort* port);
    ~Zorv_GLEngine() override;
    Zorv_GLEngine(const Zorv_GLEngine&) = delete;
    Zorv_GLEngine& operator=(const Zorv_GLEngine&) = delete;

    void ClearAll() override;
    void ClearColor() override;
    void ClearDepth() override;
    void ClearAccumulation() override;
    void SetReadBack(bool on) override;
    bool HasReadBack() override { return !readBack.empty(); }
    void Redisplay() override;
    void SetSnapshot(bool) override {}
    bool HasSnapshot() override { return false; }
    void SaveSnapshot() override {}
    void RestoreSnapshot() override {}
    void SetAccumulation(bool on) override;
    bool GetAccumulation() override { return accumulating; }
    void Accumulate(float weight) override;
    void ReturnAccumulation() override;
    Zorv_Color GetAmbient() override { return ambient; }
    void SetAmbient(const Zorv_Color& color) override;
    Zorv_Color GetBackground() override { return background; }
    void SetBackground(const Zorv_Color& color) override;
    Zorv_Color GetColor() override { return currentColor; }
    void SetColor(const Zorv_Color& color) override;
    int32_t GetCullMode() override { return cullMode; }
    void SetCullMode(int32_t mode) override;
    float GetPolygonOffset() override { return polygonOffset; }
    void SetPolygonOffset(float factor) override;
    int32_t GetDepthFunction() override { return depthFunction; }
    void SetDepthFunction(int32_t code) override;
    float GetLineWidth() override { return lineWidth; }
    void SetLineWidth(float width) override;
    int32_t GetShadeMode() override { return shadeMode; }
    void SetShadeMode(int32_t mode) override;
    void SetColorMaterial(bool on) override;
    int32_t GetColorMaterialMode() override { return colorMaterialMode; }
    void SetColorMaterialMode(int32_t mode) override;
    void GetCamera(Zorv_Camera& out) override { out = camera; }
    void SetCamera(const Zorv_Camera& camera) override;
    int32_t GetDrawSpace() override { return drawSpace; }
    int32_t GetBlendMode() override { return blendMode; }
    void SetBlendMode(int32_t mode) override;
    void SetDrawSpace(int32_t space) override;
    void SetFog(bool on) override;
    void SetFogParameters(const Zorv_Fog& fog) override;
    void GetFogParameters(Zorv_Fog& out) override { out = fog; }
    void ShowBackgroundImage(bool on) override { backgroundShown = on; }
    void SetBackgroundImage(const Zorv_ImageRecord& record) override;
    void ShowOverlayImage(bool on) override { overlayShown = on; }
    void SetOverlayImage(const Zorv_ImageRecord& record) override;
    void AddLight(Zorv_Light* light) override;
    void EnableLight(Zorv_Light* light, bool on) override;
    void EnableAllLights(bool on) override;
    void RemoveLight(Zorv_Light* light) override;
    void RemoveAllLights() override;
    void SetMaterialOn(bool on) override;
    void SetMaterial(const Zorv_Material& material) override;
    void GetMaterial(Zorv_Material& out) override { out = material; }
    void AddTexture(Zorv_TextureSource* source) override;
    void BindTexture(Zorv_TextureSource* source) override;
    void SetTexturing(bool on) override;
    void RemoveTexture(Zorv_TextureSource* source) override;
    void SetMaxTextureSize(int32_t texels) override { maxTextureSize = texels; }
    int32_t GetMaxTextureSize() override { return maxTextureSize; }
    void GetMatrix(Zorv_Matrix& out) override { out = model; }
    void SetMatrix(const Zorv_Matrix& matrix, int32_t normalMode) override;
    void SetMatrix(const Zorv_Matrix& matrix) override;
    void Color(float r, float g, float b, float a) override;
    void Color(const Zorv_Color& color) override { Color(color.red, color.green, color.blue, color.alpha); }
    void ColorArray(int32_t count, const double* rgba) override;
    void ColorArray(int32_t count, const float* rgba) override;
    void Normal(const Zorv_Point& normal) override { Normal(normal.x, normal.y, normal.z); }
    void Normal(float x, float y, float z) override;
    void NormalArray(int32_t count, const double* xyz) override;
    void NormalArray(int32_t count, const float* xyz) override;
    void TexCoord(const Zorv_Point& str) override { TexCoord(str.x, str.y, str.z); }
    void TexCoord(float s, float t, float r) override;
    void TexCoordArray(int32_t count, const double* str) override;
    void TexCoordArray(int32_t count, const float* str) override;
    void Vertex(const Zorv_Point& point) override { Vertex(point.x, point.y, point.z); }
    void Vertex(float x, float y, float z) override;
    void VertexArray(int32_t count, const double* xyz) override;
    void VertexArray(int32_t count, const float* xyz) override;
    void InterleavedArray(int32_t format, int32_t count, const void* data) override;
    void Begin(int32_t primitive) override;
    void End() override;
    void BeginArrays() override;
    void DrawArrays(int32_t primitive, int32_t count, const uint32_t* indices) override;
    void EndArrays() override;
    void DrawImage(const Zorv_ImageRecord& record) override;
    void BeginPick(int32_t primitive) override;
    bool PickPoint(const Zorv_Point2D& where, Zorv_Point& hit, float& depth) override;
    bool PickRect(const FWRect& rect) override;
    void ClearDepthCheckered() override;
    void BeginFrame() override;
    void EndFrame(bool readBack) override;
    void EndFrame() override { EndFrame(false); }
    void BeginPass() override;
    bool NextPass() override;
    void BeginPickFrame() override;
    bool EndPickFrame() override;
    bool IsCulled(const Zorv_Point& point, const Zorv_Point& normal) override;
    bool Project(const Zorv_Point& point, Zorv_Point2D& out) override;
    void Unproject(const Zorv_Point2D& in, Zorv_Point& out) override;
    FWDrawContext* NewDrawContext(Zorv_EnginePort* port) override;

    // Test view of the lighting passes.
    const std::map<Zorv_Light*, Zorv_LightSlot>& LightSlots() const { return lights; }
    int32_t MaxLights() const { return maxLights; }

private:
    void ResetLightNumbers();
    void SetUpLight(Zorv_LightSlot& slot);
    void AssignLight(Zorv_LightSlot& slot, bool on);
    void ApplyMaterial();
    void DeleteAllTextures();
    void DrawPixelBlock(const Zorv_PixelBlock& block, int32_t mode);
    void ApplyBlendFunction();

    Zorv_EnginePort* port;
    GL_Context* context = nullptr;
    GL_Context* savedContext = nullptr;
    Zorv_OffscreenPort* offscreenPort = nullptr;
    Zorv_WindowPort* windowPort = nullptr;
    std::vector<uint8_t> readBack;
    bool accumulating = false;
    int32_t drawState = 0;
    int32_t drawSpace = 2;
    int32_t blendMode = 0;
    bool depthTestOn = true;
    Zorv_Color ambient{0, 0, 0, 1}, background{0, 0, 0, 1}, currentColor{0, 0, 0, 1};
    int32_t cullMode = 1;
    float polygonOffset = 0.0f;
    int32_t depthFunction = 6;
    float lineWidth = 1.0f;
    int32_t shadeMode = 1;
    bool colorMaterialOn = false;
    int32_t colorMaterialMode = 0;
    int32_t width = 0, height = 0;
    int32_t viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    float portLeft = 0.0f, portTop = 0.0f;
    int32_t glViewportCache[4] = {0, 0, 0, 0};
    Zorv_Camera camera;
    Zorv_Matrix model;
    float viewMatrix[16];
    double projectionMatrix[16];
    double modelviewCache[16];
    bool modelviewDirty = true;
    Zorv_Fog fog;
    bool fogOn = false;
    Zorv_ImageRecord backgroundRecord, overlayRecord;
    bool backgroundShown = false, overlayShown = false;
    std::unique_ptr<Zorv_PixelBlock> backgroundPixels, overlayPixels;
    Zorv_Material material;
    bool materialOn = false;
    bool texturingOn = false;
    int32_t maxTextureSize = 0;
    bool lightingOn = false;
    Zorv_Color immediateColor;
    Zorv_Point immediateNormal, immediateTexCoord, immediateVertex;
    bool arraysLocked = false;
    int32_t arrayMask = 0;
    int32_t arrayPrimitive = 0;
    int32_t interleavedFormat = 0;
    int32_t vertexCount = 0;
    const uint32_t* indices = nullptr;
    int32_t pickPrimitive = 0;
    int32_t pickCount = 0;
    Zorv_Point pickVertices[4];
    std::unique_ptr<Zorv_PickHelper> pick;
    bool recordPickVertices = false;
    std::unique_ptr<Zorv_CullHelper> cull;
    int32_t maxLights = 8;
    int32_t passCount = 0;
    std::vector<int32_t> freeLights;
    std::map<Zorv_Light*, Zorv_LightSlot> lights;
    std::map<Zorv_TextureSource*, Zorv_GLTexture> textures;
};

} // namespace Engine3D
