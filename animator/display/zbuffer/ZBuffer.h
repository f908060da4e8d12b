// The software z-buffer core: one context record holding the colour, depth, snapshot and accumulation
// buffers with the drawing state, and the plain ZB_ functions that clear, light, set up and draw
// primitives into it. Every function accepts a null context and then does nothing (or answers 0/null).
//
// Sections: records; context and state; clears, snapshot, accumulation; lighting and fog;
// primitive set-up; texturing; dispatch and rasterisers; near clipping, depth-only drawing, texel cache.
#pragma once

#include "util/PixelRect.h"
#include "util/RecordDefaults.h"

#include <cstddef>
#include <cstdint>

// Rectangle of six int32 in the order top, left, bottom, right, width, height (right and bottom exclusive).
using IntRect = PixelRect;

// ---------------------------------------------------------------------------------------------------
// Records

// Texture descriptor: the engine fills one per bound texture and ZB_SetTexture copies it into the context.
struct ZBufferTexture {
    double matrix[16];         // column-major: s' = m0*s + m4*t + m8*r + m12 ...
    float offset[3];           // added to scaled u, v (third component unused)
    float scale[3];            // multiplies u, v; the engine puts the texel width and height here
    float opacity;             // multiplies the coverage of every sample
    uint32_t wrapFlags;        // kWrap... bits below
    uint32_t sampleFlags;      // kSample... bits below
    int32_t mapping;           // how texture coordinates are made; 0 none, 1 explicit ...
    int32_t texelBits;         // 8: one byte per texel; anything else: four bytes
    int32_t texelRowBytes;
    const float* alphaTable;   // 256 floats each, texel byte -> 0..1
    const float* channelTable0;
    const float* channelTable1;
    const float* channelTable2;
    const uint8_t* texels;     // first texel of the image; texture row 0 is the image's last row
    IntRect texelRect;         // part of the image in use; its width and height are the texture size
};

inline constexpr uint32_t kWrapClampV = 1u << 3;
inline constexpr uint32_t kWrapClampU = 1u << 4;
inline constexpr uint32_t kWrapMirrorV = 1u << 9;
inline constexpr uint32_t kWrapMirrorU = 1u << 10;
inline constexpr uint32_t kWrapFiltered = 1u << 11;
inline constexpr uint32_t kWrapRepeatV = 1u << 14;
inline constexpr uint32_t kWrapRepeatU = 1u << 15;
inline constexpr uint32_t kSampleCoverageOnly = 1u << 13;
inline constexpr uint32_t kSampleTables = 1u << 14;

// One light, in eye space. The engine fills flags, colorBytes, intensity, position, target,
// segmentEnd, the cones and falloffDistance; ZB_SetLights prepares the rest.
struct ZBufferLight {
    int32_t flags;
    uint8_t colorBytes[4];     // spare, red, green, blue
    float intensity;
    float position[3];
    float target[3];
    float segmentEnd[3];
    float innerCone;           // degrees as given; cosine of half the angle once prepared
    float outerCone;
    float coneExponent;        // 1 = linear falloff between the cones
    float falloffDistance;     // > 0 linear, < 0 inverse square, 0 none; its absolute value once prepared
    float axis[3];             // prepared: unit vector from target towards position
    float segmentDir[3];
    float segmentLength;
    float falloffFactor;       // prepared: 1 / distance (linear) or distance squared (inverse square)
    float colorIntensity[3];   // prepared: colour / 255 * intensity
    float lightDir[3];         // work: unit vector from the lit point towards the light
    float cosine;              // work: normal . lightDir
};

inline constexpr int32_t kLightInverseSquare = 1 << 1;
inline constexpr int32_t kLightCamera = 1 << 24;
inline constexpr int32_t kLightNoSpecular = 1 << 25;
inline constexpr int32_t kLightNoDiffuse = 1 << 26;
inline constexpr int32_t kLightAttenuated = 1 << 27;
inline constexpr int32_t kLightSegment = 1 << 28;
inline constexpr int32_t kLightSpot = 1 << 29;
inline constexpr int32_t kLightDirectional = 1 << 30;
inline constexpr int32_t kLightAmbientOnly = int32_t(1u << 31);

struct ZBufferVertex {
    double screenX, screenY;   // set-up: projected position in drawing coordinates
    double depth;              // set-up: value stored in and compared with the depth buffer
    float eyeX, eyeY, eyeZ;    // eye space: the viewer at the origin looking along +z
    float texS, texT, texR;
    float normalX, normalY, normalZ;
    float red, green, blue, alpha;
    float texU, texV;          // texel-space coordinates from ZB_TextureCoords
};

inline constexpr int kZBufferMaxVertices = 5;

struct ZBufferPrimitive {
    float color[4];            // red, green, blue, alpha of the whole primitive
    int32_t vertexCount;       // 1 point, 2 line, 3 or 4 polygon; 5 only after near clipping
    ZBufferVertex vertices[kZBufferMaxVertices];
};

struct ZBufferContext {
    IntRect frameRect;
    IntRect originRect;        // the buffers' rectangle in drawing coordinates
    IntRect clipRect;          // drawing and clearing region, always inside originRect
    float* depthBuffer;
    float* depthSnapshot;
    int32_t depthRowBytes;
    uint8_t* colorBuffer;      // B, G, R, A per pixel; not owned
    uint8_t* colorSnapshot;
    int32_t colorRowBytes;
    uint16_t* accumBuffer;     // alpha, red, green, blue per pixel; sums wrap modulo 65536
    int32_t accumRowBytes;
    uint32_t perspective;
    float halfLineWidth;
    float nearZ;
    float focalLength;
    float projScale;
    float focalScale;
    float focalScaleInv;
    uint32_t viewportMapped;
    float viewOffsetX, viewOffsetY;
    float viewScaleX, viewScaleY;
    float viewScaleXInv, viewScaleYInv;
    uint32_t cullEnabled;
    uint32_t cullFacing;
    int32_t lightCount;
    ZBufferLight* lights;      // owned by the engine
    float lightAmbient[3];
    float globalAmbient[3];
    uint32_t perPixelLighting;
    uint32_t perVertexLighting;
    uint32_t flatShading;
    uint32_t vertexNormals;
    uint32_t vertexColors;
    uint32_t colorIsEmission;
    uint32_t textured;
    uint32_t textureMatrixUsed;
    float selfIllumination[3];
    float materialColor[4];
    float ambientColor[3];
    float specularColor[3];
    float emissionColor[3];
    float diffuseColor[3];
    float translucencyColor[3];
    float luminosity;
    float shininess;
    float diffusePower;
    float specularStrength;
    uint32_t surfaceFlags;     // bit 7: the material colour replaces primitive colours
    uint32_t surfaceFlags2;    // bit 2 tints highlights, bit 6 tints emission
    ZBufferTexture texture;
    uint32_t fogOn;
    uint32_t fogLinear;
    float fogAmount;
    float fogColor[3];
    float fogOrigin[3];
    float fogStart;
    float fogRange;
    float fogScale;
    uint32_t hasSpecular;
    uint32_t tintSpecular;
    uint32_t tintEmission;
    uint32_t hasDiffuseColor;
    uint32_t hasAmbientColor;
    uint32_t hasEmission;
    uint32_t hasTranslucency;
    uint32_t texCoordsPerPixel;
    uint32_t textureDecal;
    float specularCutoff;
    float eyePos[3];           // work: point being lit or fogged
    float eyeNormal[3];        // work: unit normal used for lighting
    uint32_t backFacing;
    uint32_t depthFunc;        // 0 never, 1 always, 2 equal, 3 not equal, 4 >, 5 >=, 6 < (default), 7 <=
    uint32_t blendMode;        // 0 replace, 1 additive, 2 alpha
    float reciprocal255[256];
};

// Colour word: alpha in bits 0-7, red 8-15, green 16-23, blue 24-31.
inline constexpr uint32_t ZB_ColorWord(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t(alpha) | (uint32_t(red) << 8) | (uint32_t(green) << 16) | (uint32_t(blue) << 24);
}

// Byte to float factor of the fragment steps (single precision, deliberately not exactly 1/255).
inline constexpr float kZBByteToFloat = 0.003921568f;

// ---------------------------------------------------------------------------------------------------
// Context and state

// A new context over the caller's colour image, with a depth buffer of its own (not cleared). Answers
// null when the record or the depth buffer cannot be had, or the rectangle has a negative size; nothing
// half-built is returned.
ZBufferContext* ZB_Create(const IntRect* rect, uint8_t* colorPixels, int32_t colorRowBytes);
void ZB_Destroy(ZBufferContext* zb);   // frees every buffer the core allocated; not the colour image
void ZB_SetClipRect(ZBufferContext* zb, IntRect rect);
void ZB_SetOrigin(ZBufferContext* zb, int32_t ox, int32_t oy);
// focal <= 0 selects the orthographic projection (nearZ = -infinity, focalLength = 1).
void ZB_SetProjection(ZBufferContext* zb, float nearZ, float focal, float scale, float offsetX, float offsetY,
                      float scaleX, float scaleY);
ZBufferContext* ZB_SetAmbient(ZBufferContext* zb, uint32_t colorWord);
void ZB_SetShading(ZBufferContext* zb, uint8_t perPixel, uint8_t perVertex, uint8_t flat, uint8_t unlit);
ZBufferContext* ZB_SetVertexData(ZBufferContext* zb, uint8_t normals, uint8_t colors);
void ZB_SetColorTarget(ZBufferContext* zb, uint8_t emission);
void ZB_SetSurface(ZBufferContext* zb, const SurfaceAttributes* surface);
ZBufferContext* ZB_ApplySurface(ZBufferContext* zb, const SurfaceAttributes* surface);
// Copies the descriptor (cropping its texel rectangle to start at (0, 0)); null unbinds. Answers decal.
uint8_t ZB_SetTexture(ZBufferContext* zb, const ZBufferTexture* texture, uint8_t decal);
void ZB_SetCull(ZBufferContext* zb, uint8_t enabled, uint8_t facing);

// ---------------------------------------------------------------------------------------------------
// Clears, snapshot and accumulation: all work on clipRect only.

void ZB_ClearColorAndDepth(ZBufferContext* zb, float depth, uint32_t colorWord);
void ZB_ClearDepth(ZBufferContext* zb, float depth);
void ZB_ClearColor(ZBufferContext* zb, uint32_t colorWord);
void ZB_ClearAccum(ZBufferContext* zb, uint32_t colorWord);
// pattern: 32 rows of 4 bytes; bit k of byte b of row r stands for column 8b + k of region row r.
void ZB_StippleDepth(ZBufferContext* zb, float depth, const uint8_t* pattern);
bool ZB_EnableSnapshot(ZBufferContext* zb);   // false (and no buffer left) when memory runs out
void ZB_DisableSnapshot(ZBufferContext* zb);
void ZB_SaveSnapshot(ZBufferContext* zb);     // nothing unless both snapshot buffers exist
void ZB_RestoreSnapshot(ZBufferContext* zb);
bool ZB_EnableAccum(ZBufferContext* zb);
void ZB_DisableAccum(ZBufferContext* zb);
void ZB_Accumulate(ZBufferContext* zb, float factor);
void ZB_ReturnAccum(ZBufferContext* zb);

// ---------------------------------------------------------------------------------------------------
// Lighting and fog. The current point is the context's eyePos and eyeNormal.

void ZB_SetLights(ZBufferContext* zb, int32_t count, ZBufferLight* lights);
ZBufferContext* ZB_SetFog(ZBufferContext* zb, uint32_t colorWord, float originX, float originY, float originZ,
                          float start, float range);
float ZB_LightIntensity(ZBufferContext* zb, ZBufferLight* light);
void ZB_ShadePoint(ZBufferContext* zb, float color[3]);
void ZB_ApplyFog(ZBufferContext* zb, float color[3]);
bool ZB_FaceNormal(ZBufferContext* zb, ZBufferPrimitive* prim);
bool ZB_LightVertices(ZBufferContext* zb, ZBufferPrimitive* prim);

// ---------------------------------------------------------------------------------------------------
// Primitive set-up

// Screen coordinate to pixel index: truncation, one below for negative values (fl(-0.5) = -1).
int32_t ZB_PixelIndex(double v);
bool ZB_ProjectPoint(ZBufferContext* zb, ZBufferPrimitive* prim, IntRect* box);
bool ZB_ClipLine(ZBufferContext* zb, ZBufferPrimitive* prim, IntRect* box);
void ZB_ClipLineAtX(ZBufferContext* zb, ZBufferVertex* moved, const ZBufferVertex* other, float x);
void ZB_ClipLineAtY(ZBufferContext* zb, ZBufferVertex* moved, const ZBufferVertex* other, float y);
bool ZB_ProjectPolygon(ZBufferContext* zb, ZBufferPrimitive* prim, IntRect* box);
// plane: depth = plane[0] * x + plane[1] * y + plane[2]. False when culled or degenerate (including a
// face seen edge-on, whose screen points are collinear); the plane is then left unwritten.
bool ZB_DepthPlane(ZBufferContext* zb, const ZBufferPrimitive* prim, double plane[3]);

// ---------------------------------------------------------------------------------------------------
// Texturing. A sample is four floats: coverage, red, green, blue.

bool ZB_TextureCoords(ZBufferContext* zb, ZBufferPrimitive* prim);
// u, v of one point from texture coordinates already through the texture matrix, by `mapping`.
void ZB_MapTextureCoords(const ZBufferTexture* texture, int32_t mapping, float s, float t, float r, float* u,
                         float* v);
void ZB_SampleTexture(ZBufferContext* zb, float sample[4], float u, float v);
void ZB_SampleCoverage(ZBufferContext* zb, float sample[4], float u, float v);
void ZB_SamplePlain(ZBufferContext* zb, float sample[4], float u, float v);
void ZB_SampleTables(ZBufferContext* zb, float sample[4], float u, float v);
bool ZB_WrapTexel(ZBufferContext* zb, int32_t* x, int32_t* y);
bool ZB_FetchTexel(ZBufferContext* zb, int32_t x, int32_t y, float sample[4]);

// ---------------------------------------------------------------------------------------------------
// Dispatch and rasterisers

// Draws one primitive (the record is copied; the caller's stays unchanged). False when nothing reached
// a rasteriser.
bool ZB_DrawPrimitive(ZBufferContext* zb, const ZBufferPrimitive* prim);

// One interpolant: its value at the current row or column and its step per row or column.
struct ZBufferInterpolant {
    float value;
    float step;
};

// Interpolant slots of edges, spans and line states.
enum ZBufferSlot : int {
    kSlotNormalX, kSlotNormalY, kSlotNormalZ,
    kSlotAlpha, kSlotRed, kSlotGreen, kSlotBlue,
    kSlotTexU, kSlotTexV, kSlotTexR,   // u, v (or s, t, r when texture coordinates are computed per pixel)
    kSlotCount
};

inline constexpr int32_t kZBufferEdgeUnused = 2147483647;

struct ZBufferEdge {
    float xStep;               // per row
    float x;                   // at the current row
    ZBufferInterpolant slots[kSlotCount];
    int32_t firstRow;          // kZBufferEdgeUnused: never active
    int32_t lastRow;           // inclusive
};

struct ZBufferSpan {
    ZBufferInterpolant slots[kSlotCount];   // at the first column, step per column
    int32_t firstColumn, lastColumn;        // inclusive
};

// Edge and span walking, one trio per polygon rasteriser. A pixel (c, r) is covered when xl < c <= xr
// on a row r with y0 < r <= y1. Next span also steps every active edge to the next row; its columns
// are limited to `bounds`.
bool ZB_BuildEdgesPerPixel(ZBufferContext* zb, ZBufferPrimitive* prim, ZBufferEdge edges[5], int32_t* count, int32_t top);
void ZB_SetupEdgePerPixel(ZBufferContext* zb, int32_t top, ZBufferEdge* edge, const ZBufferVertex* a, const ZBufferVertex* b);
bool ZB_NextSpanPerPixel(ZBufferContext* zb, const IntRect* bounds, ZBufferEdge edges[5], int32_t count, int32_t row, ZBufferSpan* span);
bool ZB_BuildEdgesSmooth(ZBufferContext* zb, ZBufferPrimitive* prim, ZBufferEdge edges[5], int32_t* count, int32_t top);
void ZB_SetupEdgeSmooth(ZBufferContext* zb, int32_t top, ZBufferEdge* edge, const ZBufferVertex* a, const ZBufferVertex* b);
bool ZB_NextSpanSmooth(ZBufferContext* zb, const IntRect* bounds, ZBufferEdge edges[5], int32_t count, int32_t row, ZBufferSpan* span);
bool ZB_BuildEdgesSmoothTextured(ZBufferContext* zb, ZBufferPrimitive* prim, ZBufferEdge edges[5], int32_t* count, int32_t top);
void ZB_SetupEdgeSmoothTextured(ZBufferContext* zb, int32_t top, ZBufferEdge* edge, const ZBufferVertex* a, const ZBufferVertex* b);
bool ZB_NextSpanSmoothTextured(ZBufferContext* zb, const IntRect* bounds, ZBufferEdge edges[5], int32_t count, int32_t row, ZBufferSpan* span);
bool ZB_BuildEdgesFlat(ZBufferContext* zb, ZBufferPrimitive* prim, ZBufferEdge edges[5], int32_t* count, int32_t top);
void ZB_SetupEdgeFlat(ZBufferContext* zb, int32_t top, ZBufferEdge* edge, const ZBufferVertex* a, const ZBufferVertex* b);
bool ZB_NextSpanFlat(ZBufferContext* zb, const IntRect* bounds, ZBufferEdge edges[5], int32_t count, int32_t row, ZBufferSpan* span);
bool ZB_BuildEdgesFlatTextured(ZBufferContext* zb, ZBufferPrimitive* prim, ZBufferEdge edges[5], int32_t* count, int32_t top);
void ZB_SetupEdgeFlatTextured(ZBufferContext* zb, int32_t top, ZBufferEdge* edge, const ZBufferVertex* a, const ZBufferVertex* b);
bool ZB_NextSpanFlatTextured(ZBufferContext* zb, const IntRect* bounds, ZBufferEdge edges[5], int32_t count, int32_t row, ZBufferSpan* span);

// Polygon rasterisers (three to five vertices, and widened points and lines) inside `bounds`.
void ZB_DrawPolygonPerPixel(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* bounds);
void ZB_DrawPolygonSmooth(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* bounds);
void ZB_DrawPolygonSmoothTextured(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* bounds);
void ZB_DrawPolygonFlat(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* bounds);
void ZB_DrawPolygonFlatTextured(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* bounds);
// The lit and fogged colour of a flat face into the primitive's red, green and blue.
void ZB_FaceColor(ZBufferContext* zb, ZBufferPrimitive* prim);

// Fragment steps shared by the rasterisers.
bool ZB_DepthPasses(uint32_t depthFunc, float fragment, float stored);
// Float-form colour write of one pixel (B, G, R, A bytes) under the blend mode; the alpha byte becomes 255.
void ZB_WriteColor(uint32_t blendMode, uint8_t* pixel, float alpha, float red, float green, float blue);
// Byte-form colour write: replace stores R, G, B, A as given; additive and alpha blending set alpha 255.
void ZB_WriteColorBytes(uint32_t blendMode, uint8_t* pixel, uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue);
// trunc(c * 255.5), limited to 0..255.
uint8_t ZB_ColorByte(float c);

// One-pixel lines, walked from the upper end pixel to the lower inside the clipped line box.
struct ZBufferLineState {
    ZBufferInterpolant slots[kSlotCount];
    float color[4];            // the primitive colour: red, green, blue, alpha
};
void ZB_DrawLinePerPixel(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* box);
void ZB_DrawLineSmooth(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* box);
void ZB_DrawLineFlat(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* box);
void ZB_ShadeLinePixel(ZBufferContext* zb, ZBufferLineState* state, float* depthCell, uint8_t* pixel, float column,
                       float row, float depth);

// Single-pixel points: the box's top left names the pixel.
void ZB_DrawPixel(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* box);
bool ZB_PixelNormal(ZBufferContext* zb, ZBufferPrimitive* prim);
bool ZB_PixelVisible(ZBufferContext* zb, const ZBufferPrimitive* prim);

// ---------------------------------------------------------------------------------------------------
// Near-plane clipping, depth-only drawing and the texel image cache

// Cuts away what lies nearer than nearZ (eye z below it), then draws the rest; false when nothing is left.
// The vertices made on the cut carry position, normal, colour, alpha and texture coordinates
// interpolated along their edge.
bool ZB_DrawPrimitiveNearClipped(ZBufferContext* zb, const ZBufferPrimitive* prim);
void ZB_ClipEdgeAtNear(ZBufferContext* zb, ZBufferVertex* out, const ZBufferVertex* towards,
                       const ZBufferVertex* from, float nearZ);
bool ZB_DrawDepthOnly(ZBufferContext* zb, const ZBufferPrimitive* prim);
void ZB_FillDepthPolygon(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* box);
void ZB_FillDepthLine(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* box);
bool ZB_FillDepthPoint(ZBufferContext* zb, ZBufferPrimitive* prim, const IntRect* box);
// colour: bytes alpha, red, green, blue; the flat colour is opaque (the alpha byte is not used).
bool ZB_DrawPoint(ZBufferContext* zb, const float position[3], const uint8_t color[4]);
bool ZB_DrawLine(ZBufferContext* zb, const float from[3], const float to[3], const uint8_t color[4]);

// One copied texel image of the process-wide cache (no lock: the user-interface thread only).
struct ZBufferTexelImage {
    ZBufferTexelImage* next;
    ZBufferTexelImage* prev;
    uint8_t* pixels;           // rowBytes * height bytes, owned
    int32_t width;
    int32_t height;
    int32_t rowBytes;
    int32_t id;
};

// Copies the image into the cache (reusing the spare entry of a removed texture when its geometry
// matches; the entry then belongs to the new texture and stops being the spare). Answers the new
// identifier, or 0 when memory ran out or the sizes are negative.
int32_t ZB_CacheTexelImage(const uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t height);
ZBufferTexelImage* ZB_NewTexelImage(int32_t rowBytes, int32_t height);   // null when memory runs out
void ZB_FreeTexelImage(ZBufferTexelImage* entry);
ZBufferTexelImage* ZB_FindTexelImage(int32_t id);                         // null for 0 or an unknown id
bool ZB_TextureFromCache(ZBufferTexture* texture, int32_t id);
// A texture's removal: its entry becomes the spare, or, when a different spare exists, both are freed.
void ZB_ReleaseTexelImage(int32_t id);
void ZB_FreeTexelCache();
// The spare entry, for tests: null when there is none.
const ZBufferTexelImage* ZB_SpareTexelImage();
