// The display-engine interface every interactive 3D drawing goes through, and the texel-filter hook.
// Two engines implement it: Zorv_ZDepth (software z-buffer, engine type 1) and Zorv_GLEngine (OpenGL,
// engine type 2). The interface looks like a small OpenGL 1.1: state, lights, materials, textures, a
// model matrix, immediate-mode and array drawing, frames with lighting passes, and software picking.
//
// Codes:
//   cull mode        0 none, 1 back faces (normal turned away), 2 front faces
//   depth function   0 never, 1 always, 2 equal, 3 not equal, 4 greater, 5 greater or equal, 6 less, 7 less or equal
//   shade mode       0 flat unlit, 1 flat lit, 2 smooth lit, 3 per-pixel lit (OpenGL: as 2)
//   colour material  0 diffuse, 1 specular, 2 ambient, 3 emission
//   draw space       1 two-dimensional overlay in port pixels (top left, y down, no depth test); 2 three-dimensional
//   blend mode       0 none, 1 additive, 2 alpha
//   normal mode      0 unchanged, 1 rescaled by the matrix's uniform scale, 2 re-normalised
//   primitive        1 points, 2 lines, 3 triangles, 4 quadrilaterals, 5 line loop, 6 line strip,
//                    7 triangle strip, 8 quadrilateral strip, 9 triangle fan
//   interleaved      1 vertex; 2 colour(4), vertex; 3 normal, vertex; 4 texture(2), vertex;
//                    5 colour, normal, vertex; 6 texture, normal, vertex; 7 texture, colour, normal, vertex
// Polygons have clockwise front faces.
#pragma once

#include "animator/display/engine/ZorvRecords.h"

#include <cstdint>

struct FWRect;
class FWDrawContext;

namespace Engine3D {

class Zorv_EnginePort;
class Zorv_TextureSource;
struct Zorv_ImageRecord;

inline constexpr int32_t kZorvSoftwareEngine = 1;
inline constexpr int32_t kZorvOpenGLEngine = 2;

// Converts each texel while a texture source builds a texture's pixels. Layout 0: the texel's bytes from
// the lowest are red, green, blue, alpha (OpenGL textures); layout 1: alpha, red, green, blue (z-buffer
// textures). The texel is those four bytes read as one little-endian word; the result is written back so.
class Zorv_TexelFilter {
public:
    virtual ~Zorv_TexelFilter() = default;
    virtual uint32_t Filter(int32_t layout, uint32_t texel) = 0;
};

class Zorv_Engine {
public:
    virtual ~Zorv_Engine() = default;

    virtual void ClearAll() = 0;            // colour to the background colour, and depth
    virtual void ClearColor() = 0;
    virtual void ClearDepth() = 0;
    virtual void ClearAccumulation() = 0;
    virtual void SetReadBack(bool on) = 0;  // the software engine ignores it
    virtual bool HasReadBack() = 0;
    virtual void Redisplay() = 0;           // shows the last frame again without drawing
    virtual void SetSnapshot(bool on) = 0;  // software engine only
    virtual bool HasSnapshot() = 0;
    virtual void SaveSnapshot() = 0;
    virtual void RestoreSnapshot() = 0;
    virtual void SetAccumulation(bool on) = 0;
    virtual bool GetAccumulation() = 0;
    virtual void Accumulate(float weight) = 0;
    virtual void ReturnAccumulation() = 0;
    virtual Zorv_Color GetAmbient() = 0;
    virtual void SetAmbient(const Zorv_Color& color) = 0;
    virtual Zorv_Color GetBackground() = 0;
    virtual void SetBackground(const Zorv_Color& color) = 0;
    virtual Zorv_Color GetColor() = 0;
    virtual void SetColor(const Zorv_Color& color) = 0;   // with the material on, also its diffuse colour
    virtual int32_t GetCullMode() = 0;
    virtual void SetCullMode(int32_t mode) = 0;
    virtual float GetPolygonOffset() = 0;
    virtual void SetPolygonOffset(float factor) = 0;
    virtual int32_t GetDepthFunction() = 0;
    virtual void SetDepthFunction(int32_t code) = 0;
    virtual float GetLineWidth() = 0;   // pixels
    virtual void SetLineWidth(float width) = 0;
    virtual int32_t GetShadeMode() = 0;
    virtual void SetShadeMode(int32_t mode) = 0;
    virtual void SetColorMaterial(bool on) = 0;
    virtual int32_t GetColorMaterialMode() = 0;
    virtual void SetColorMaterialMode(int32_t mode) = 0;
    virtual void GetCamera(Zorv_Camera& out) = 0;
    // Sets the projection and the view matrix; the model matrix must be set again afterwards.
    virtual void SetCamera(const Zorv_Camera& camera) = 0;
    virtual int32_t GetDrawSpace() = 0;
    virtual int32_t GetBlendMode() = 0;
    virtual void SetBlendMode(int32_t mode) = 0;
    // Switching to 1 saves the 3-D projection and model matrix, back to 2 restores them; the current
    // value again does nothing.
    virtual void SetDrawSpace(int32_t space) = 0;
    virtual void SetFog(bool on) = 0;
    virtual void SetFogParameters(const Zorv_Fog& fog) = 0;
    virtual void GetFogParameters(Zorv_Fog& out) = 0;
    virtual void ShowBackgroundImage(bool on) = 0;
    virtual void SetBackgroundImage(const Zorv_ImageRecord& record) = 0;   // fitted to the port
    virtual void ShowOverlayImage(bool on) = 0;
    virtual void SetOverlayImage(const Zorv_ImageRecord& record) = 0;
    // Lights are kept by address: the caller keeps a light alive until it removes it.
    virtual void AddLight(Zorv_Light* light) = 0;                 // enabled; a light already there is left alone
    virtual void EnableLight(Zorv_Light* light, bool on) = 0;     // a light not registered is ignored
    virtual void EnableAllLights(bool on) = 0;
    virtual void RemoveLight(Zorv_Light* light) = 0;
    virtual void RemoveAllLights() = 0;
    virtual void SetMaterialOn(bool on) = 0;
    virtual void SetMaterial(const Zorv_Material& material) = 0;
    virtual void GetMaterial(Zorv_Material& out) = 0;
    // Textures are keyed by the source's address: remove a source from its engines before deleting it.
    virtual void AddTexture(Zorv_TextureSource* source) = 0;
    virtual void BindTexture(Zorv_TextureSource* source) = 0;    // only while texturing is on
    virtual void SetTexturing(bool on) = 0;
    virtual void RemoveTexture(Zorv_TextureSource* source) = 0;  // a source never added: nothing
    virtual void SetMaxTextureSize(int32_t texels) = 0;
    virtual int32_t GetMaxTextureSize() = 0;
    virtual void GetMatrix(Zorv_Matrix& out) = 0;
    virtual void SetMatrix(const Zorv_Matrix& matrix, int32_t normalMode) = 0;
    // Normals re-normalised unless the matrix preserves length.
    virtual void SetMatrix(const Zorv_Matrix& matrix) = 0;
    virtual void Color(float r, float g, float b, float a) = 0;
    virtual void Color(const Zorv_Color& color) = 0;
    virtual void ColorArray(int32_t count, const double* rgba) = 0;
    virtual void ColorArray(int32_t count, const float* rgba) = 0;
    virtual void Normal(const Zorv_Point& normal) = 0;
    virtual void Normal(float x, float y, float z) = 0;
    virtual void NormalArray(int32_t count, const double* xyz) = 0;
    virtual void NormalArray(int32_t count, const float* xyz) = 0;
    virtual void TexCoord(const Zorv_Point& str) = 0;
    virtual void TexCoord(float s, float t, float r) = 0;
    virtual void TexCoordArray(int32_t count, const double* str) = 0;
    virtual void TexCoordArray(int32_t count, const float* str) = 0;
    virtual void Vertex(const Zorv_Point& point) = 0;
    virtual void Vertex(float x, float y, float z) = 0;
    virtual void VertexArray(int32_t count, const double* xyz) = 0;
    virtual void VertexArray(int32_t count, const float* xyz) = 0;
    virtual void InterleavedArray(int32_t format, int32_t count, const void* data) = 0;
    virtual void Begin(int32_t primitive) = 0;
    virtual void End() = 0;
    virtual void BeginArrays() = 0;
    // count primitives of the type through the index list; a null list means 0, 1, 2 ... in order.
    virtual void DrawArrays(int32_t primitive, int32_t count, const uint32_t* indices) = 0;
    virtual void EndArrays() = 0;
    virtual void DrawImage(const Zorv_ImageRecord& record) = 0;
    virtual void BeginPick(int32_t primitive) = 0;
    // Ends the pick primitive; where is in the port window's pixels. On a hit, hit is the model-space
    // point hit and depth its depth (callers keep the nearest).
    virtual bool PickPoint(const Zorv_Point2D& where, Zorv_Point& hit, float& depth) = 0;
    virtual bool PickRect(const FWRect& rect) = 0;
    virtual void ClearDepthCheckered() = 0;   // every other pixel's depth to the far value
    virtual void BeginFrame() = 0;
    virtual void EndFrame(bool readBack) = 0;
    virtual void EndFrame() = 0;
    virtual void BeginPass() = 0;
    // False: draw the scene again (another lighting pass is set up); true: all lights are drawn.
    virtual bool NextPass() = 0;
    virtual void BeginPickFrame() = 0;
    virtual bool EndPickFrame() = 0;   // OpenGL engine true, software engine false
    virtual bool IsCulled(const Zorv_Point& point, const Zorv_Point& normal) = 0;
    // Model-space point to the port window's pixels (y down); false when a perspective camera puts it
    // outside the depth range.
    virtual bool Project(const Zorv_Point& point, Zorv_Point2D& out) = 0;
    // Window position in OpenGL coordinates (origin bottom left) to the model-space point on the near
    // plane; the software engine leaves out unchanged.
    virtual void Unproject(const Zorv_Point2D& in, Zorv_Point& out) = 0;
    // A new drawing context on the surface the engine shows; the caller deletes it.
    virtual FWDrawContext* NewDrawContext(Zorv_EnginePort* port) = 0;
};

} // namespace Engine3D
