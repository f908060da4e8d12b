// The software z-buffer display engine (engine type 1): every primitive goes to the z-buffer core,
// which draws into a 32-bit colour image of the port's size and a float depth buffer; the finished
// frame is copied to the port's window or image in one copy at EndFrame.
//
// Files: ZorvZDepth.cpp (object, frame cycle, state, projection, queries), ZorvZDepthGeometry.cpp
// (immediate mode, arrays, vertex transform, lights), ZorvZDepthImages.cpp (textures, background,
// overlay, DrawImage), picking at the end of ZorvZDepth.cpp.
#pragma once

#include "animator/display/engine/ZorvEngine.h"
#include "animator/display/engine/ZorvPick.h"
#include "animator/display/engine/ZorvTextures.h"
#include "animator/display/zbuffer/ZBuffer.h"
#include "util/RecordDefaults.h"

#include <memory>
#include <vector>

class ImageBuffer;

namespace Engine3D {

class Zorv_EnginePort;

// The core's colour word of an engine colour: alpha | red << 8 | green << 16 | blue << 24, each
// component times 255 truncated after limiting it to 0..1 (so out-of-range floats cannot spill into
// the neighbouring byte).
uint32_t Zorv_PackColor(const Zorv_Color& color);

// Number of living software engines; the last one to go empties the process-wide texture cache.
int Zorv_ZDepthCount();
// Empties the texture cache and the core's texture store (tests; no engine may be alive).
void Zorv_ZDepthResetForTests();

class Zorv_ZDepth : public Zorv_Engine {
public:
    explicit Zorv_ZDepth(Zorv_EnginePort* port);
    ~Zorv_ZDepth() override;
    Zorv_ZDepth(const Zorv_ZDepth&) = delete;
    Zorv_ZDepth& operator=(const Zorv_ZDepth&) = delete;

    void ClearAll() override;
    void ClearColor() override;
    void ClearDepth() override;
    void ClearAccumulation() override;
    void SetReadBack(bool) override {}
    bool HasReadBack() override { return true; }
    void Redisplay() override { Present(); }
    void SetSnapshot(bool on) override;
    bool HasSnapshot() override { return snapshotOn; }
    void SaveSnapshot() override;
    void RestoreSnapshot() override;
    void SetAccumulation(bool on) override;
    bool GetAccumulation() override { return accumulationOn; }
    void Accumulate(float weight) override;
    void ReturnAccumulation() override;
    Zorv_Color GetAmbient() override { return ambient; }
    void SetAmbient(const Zorv_Color& color) override;
    Zorv_Color GetBackground() override { return background; }
    void SetBackground(const Zorv_Color& color) override { background = color; }
    Zorv_Color GetColor() override { return currentColor; }
    void SetColor(const Zorv_Color& color) override;
    int32_t GetCullMode() override { return cullMode; }
    void SetCullMode(int32_t mode) override;
    float GetPolygonOffset() override { return float(polygonOffset); }
    void SetPolygonOffset(float factor) override { polygonOffset = factor; }
    int32_t GetDepthFunction() override { return depthFunction; }
    void SetDepthFunction(int32_t code) override;
    float GetLineWidth() override { return float(lineWidth); }
    void SetLineWidth(float width) override;
    int32_t GetShadeMode() override { return shadeMode; }
    void SetShadeMode(int32_t mode) override;
    void SetColorMaterial(bool on) override { colorMaterialOn = on; }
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
    void ShowBackgroundImage(bool on) override;
    void SetBackgroundImage(const Zorv_ImageRecord& record) override;
    void ShowOverlayImage(bool on) override;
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
    void BeginArrays() override { inPrimitive = kInArrays; }
    void DrawArrays(int32_t primitive, int32_t count, const uint32_t* indices) override;
    void EndArrays() override { inPrimitive = kInNone; }
    void DrawImage(const Zorv_ImageRecord& record) override;
    void BeginPick(int32_t primitive) override { Begin(primitive); }
    bool PickPoint(const Zorv_Point2D& where, Zorv_Point& hit, float& depth) override;
    bool PickRect(const FWRect& rect) override;
    void ClearDepthCheckered() override;
    void BeginFrame() override;
    void EndFrame(bool) override { EndFrame(); }
    void EndFrame() override;
    void BeginPass() override { ResetState(); }
    bool NextPass() override { return true; }
    void BeginPickFrame() override;
    bool EndPickFrame() override;
    bool IsCulled(const Zorv_Point& point, const Zorv_Point& normal) override;
    bool Project(const Zorv_Point& point, Zorv_Point2D& out) override;
    void Unproject(const Zorv_Point2D&, Zorv_Point&) override {}
    FWDrawContext* NewDrawContext(Zorv_EnginePort* port) override;

    // The frame as drawn so far (0xAARRGGBB pixels of the port's size).
    ImageBuffer* GetColorImage() const { return colorImage.get(); }

private:
    // One vertex as given in immediate mode: the current values when Vertex was called, and which of
    // them were given for it.
    struct GivenVertex {
        Zorv_Point position, normal, texCoord;
        Zorv_Color color;
        bool ownNormal = false, ownColor = false, ownTexCoord = false;
    };
    // A source of vertices for one primitive.
    struct ArrayVertexSource;

    static constexpr int32_t kInNone = 0, kInBegin = 1, kInArrays = 2;
    static constexpr int32_t kIdle = 0, kDrawing = 1, kPicking = 3;

    void ResetState();
    void UpdateMatrices();
    void ApplyProjection();
    void ApplyFog();
    void ApplyShadeMode();
    void ApplySurface();
    void UpdateMaterialSurface();
    void UploadLights();
    void Present();
    void PrepareCore(bool perVertexNormals, bool perVertexColors);
    void FlushPrimitive();
    void FlushStripVertex(const GivenVertex& vertex);
    void DrawGiven(const GivenVertex* const* vertices, int count);
    void DrawCorePrimitive(ZBufferPrimitive& primitive);
    void TransformVertex(const GivenVertex& given, ZBufferVertex& out);
    void FetchArrayVertex(uint32_t index, ZBufferVertex& out);
    void EyeNormal(float nx, float ny, float nz, float out[3]) const;
    void SphereMap(const float eye[3], const float normal[3], float out[3]) const;
    void DrawBackgroundImage();
    void DrawOverlayImage();

    struct ImageSlot {
        Zorv_ImageRecord record;
        std::unique_ptr<ImageBuffer> converted;
        bool shown = false;
        bool changed = false;
    };
    bool RefreshConverted(ImageSlot& slot);
    void Composite(ImageBuffer& converted, const Zorv_ImageRecord& record, bool backgroundCopy);

    Zorv_EnginePort* port;
    int32_t blendMode = 0;
    int32_t drawSpace = 2;
    int32_t frameState = kIdle;
    std::unique_ptr<ImageBuffer> colorImage;
    ZBufferContext* core = nullptr;
    ZBufferTexture textureRecord{};
    std::vector<float> textureTables;   // four tables of 256 floats: i / 255
    int32_t textureGeneration = 0;
    bool snapshotOn = false, accumulationOn = false;
    std::vector<ZBufferLight> coreLights;
    Zorv_Material material;
    bool materialOn = false;
    SurfaceAttributes defaultSurface{};
    SurfaceAttributes materialSurface{};
    Zorv_Color background{0, 0, 0, 0}, ambient{0, 0, 0, 0}, currentColor{0, 0, 0, 0};

    // Vertex store (up to four vertices a primitive) and the strip history of the longer primitives.
    int32_t inPrimitive = kInNone;
    int32_t primitiveType = 0;
    int32_t colorCount = 0, normalCount = 0, texCoordCount = 0, vertexCount = 0;
    Zorv_Color vertexColor{0, 0, 0, 0};
    Zorv_Point vertexNormal, vertexTexCoord;
    GivenVertex given[4];
    int32_t stripIndex = 0;             // vertices of the current loop, strip or fan so far
    GivenVertex stripFirst, stripPrevious[3];   // [0] the last vertex, [1] the one before ...

    // Vertex arrays.
    const void* colorArray = nullptr;
    const void* vertexArray = nullptr;
    const void* normalArray = nullptr;
    const void* texCoordArray = nullptr;
    bool colorDoubles = false, vertexDoubles = false, normalDoubles = false, texCoordDoubles = false;
    const float* interleaved = nullptr;
    int32_t interleavedFormat = 0;
    int32_t interleavedStep = 0, colorOffset = -1, vertexOffset = 0, normalOffset = -1, texCoordOffset = -1;

    int32_t shadeMode = 1;
    bool shadeModeChanged = true;
    int32_t cullMode = 1;
    double polygonOffset = 0.0;
    int32_t depthFunction = 6;
    double lineWidth = 1.0;
    bool colorMaterialOn = false;
    int32_t colorMaterialMode = 0;
    ImageSlot backgroundImage, overlayImage;
    std::unique_ptr<ImageBuffer> scratchImage;
    struct LightEntry {
        Zorv_Light* light;
        bool enabled;
    };
    std::vector<LightEntry> lights;
    bool lightsChanged = false;
    bool texturingOn = false;
    int32_t maxTextureSize = 256;
    Zorv_Camera camera;
    bool cameraChanged = true;
    Zorv_Matrix model;
    bool matricesChanged = true;
    double viewMatrix[4][4];
    double modelview[4][4];
    double normalMatrix[4][4];
    int32_t normalMode = 0;
    double normalScale = 1.0;
    bool deriveNormalMode = true;
    float perspectiveScale = 0.0f, horizontalFactor = 1.0f, verticalFactor = 1.0f;
    float halfWidth = 0.0f, halfHeight = 0.0f;
    float portLeft = 0.0f, portTop = 0.0f;
    std::unique_ptr<Zorv_PickHelper> pick;
    bool fogOn = false;
    Zorv_Fog fog{0.0f, 1.0f, kZorvFogExponential, Zorv_Color(0, 0, 0, 0)};
};

} // namespace Engine3D
