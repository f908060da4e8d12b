// The geometry half of the software engine: immediate mode and vertex arrays become core primitive
// records; vertices go to eye space, sphere-map coordinates are generated, and the core's shade mode
// and lights are brought up to date before each primitive. Loops, strips and fans are split into the
// lines and triangles (quadrilaterals for quad strips) OpenGL would draw, in immediate mode and arrays.
#include "animator/display/engine/ZorvZDepth.h"

#include "util/M3D.h"

#include <cmath>

namespace Engine3D {

namespace {

// Interleaved layouts: step, colour, normal, texture and vertex offsets in floats (-1: none).
struct InterleavedLayout {
    int32_t step, color, normal, texture, vertex;
};
constexpr InterleavedLayout kLayouts[8] = {
    {0, -1, -1, -1, 0},  {3, -1, -1, -1, 0}, {7, 0, -1, -1, 4},  {6, -1, 0, -1, 3},
    {5, -1, -1, 0, 2},   {10, 0, 4, -1, 7},  {8, -1, 2, 0, 5},   {12, 2, 6, 0, 9},
};

uint8_t ColorByte(float c) {
    if (!(c > 0.0f)) return 0;
    if (c >= 1.0f) return 255;
    return uint8_t(c * 255.0f);
}

void Read3(const void* array, bool doubles, uint32_t k, float out[3]) {
    if (doubles) {
        const double* d = static_cast<const double*>(array) + 3 * std::size_t(k);
        out[0] = float(d[0]), out[1] = float(d[1]), out[2] = float(d[2]);
    } else {
        const float* f = static_cast<const float*>(array) + 3 * std::size_t(k);
        out[0] = f[0], out[1] = f[1], out[2] = f[2];
    }
}

void Read4(const void* array, bool doubles, uint32_t k, float out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = doubles ? float(static_cast<const double*>(array)[4 * std::size_t(k) + i])
                         : static_cast<const float*>(array)[4 * std::size_t(k) + i];
}

} // namespace

// ---- Immediate mode -----------------------------------------------------------------------------------------

void Zorv_ZDepth::Color(float r, float g, float b, float a) {
    vertexColor = Zorv_Color(r, g, b, a);
    if (inPrimitive == kInBegin) ++colorCount;
}

void Zorv_ZDepth::Normal(float x, float y, float z) {
    vertexNormal = Zorv_Point(x, y, z);
    if (inPrimitive == kInBegin) ++normalCount;
}

void Zorv_ZDepth::TexCoord(float s, float t, float r) {
    vertexTexCoord = Zorv_Point(s, t, r);
    if (inPrimitive == kInBegin) ++texCoordCount;
}

void Zorv_ZDepth::Begin(int32_t primitive) {
    inPrimitive = kInBegin;
    primitiveType = primitive;
    colorCount = normalCount = texCoordCount = vertexCount = stripIndex = 0;
}

void Zorv_ZDepth::End() {
    // A line loop closes back to its first vertex.
    if (inPrimitive == kInBegin && frameState == kDrawing && primitiveType == 5 && stripIndex >= 3) {
        const GivenVertex* pair[2] = {&stripPrevious[0], &stripFirst};
        DrawGiven(pair, 2);
    }
    inPrimitive = kInNone;
    stripIndex = 0;
}

void Zorv_ZDepth::Vertex(float x, float y, float z) {
    GivenVertex v;
    v.position = Zorv_Point(x, y, z);
    v.normal = vertexNormal;
    v.texCoord = vertexTexCoord;
    v.color = vertexColor;
    const bool strip = primitiveType >= 5 && primitiveType <= 9;
    if (frameState == kDrawing && inPrimitive == kInBegin && strip) {
        v.ownColor = stripIndex < colorCount;
        v.ownNormal = stripIndex < normalCount;
        v.ownTexCoord = stripIndex < texCoordCount;
        FlushStripVertex(v);
        return;
    }
    if (vertexCount >= 4) vertexCount = 0;   // a fifth vertex starts the record again
    v.ownColor = vertexCount < colorCount;
    v.ownNormal = vertexCount < normalCount;
    v.ownTexCoord = vertexCount < texCoordCount;
    given[vertexCount++] = v;
    if (frameState != kDrawing || inPrimitive != kInBegin) return;
    if ((primitiveType >= 1 && primitiveType <= 4) && vertexCount == primitiveType) FlushPrimitive();
}

void Zorv_ZDepth::FlushPrimitive() {
    const GivenVertex* vertices[4] = {&given[0], &given[1], &given[2], &given[3]};
    DrawGiven(vertices, vertexCount);
    colorCount = normalCount = texCoordCount = vertexCount = 0;
}

void Zorv_ZDepth::FlushStripVertex(const GivenVertex& v) {
    const GivenVertex* p0 = &stripPrevious[0];
    const GivenVertex* p1 = &stripPrevious[1];
    const GivenVertex* p2 = &stripPrevious[2];
    const int n = stripIndex;
    switch (primitiveType) {
    case 5:
    case 6:
        if (n >= 1) {
            const GivenVertex* pair[2] = {p0, &v};
            DrawGiven(pair, 2);
        }
        break;
    case 7:
        if (n >= 2) {
            // Every other triangle is turned so that all keep the strip's facing.
            const GivenVertex* tri[3] = {(n % 2 == 0) ? p1 : p0, (n % 2 == 0) ? p0 : p1, &v};
            DrawGiven(tri, 3);
        }
        break;
    case 8:
        if (n >= 3 && n % 2 == 1) {
            const GivenVertex* quad[4] = {p2, p1, &v, p0};
            DrawGiven(quad, 4);
        }
        break;
    case 9:
        if (n >= 2) {
            const GivenVertex* tri[3] = {&stripFirst, p0, &v};
            DrawGiven(tri, 3);
        }
        break;
    default:
        break;
    }
    if (n == 0) stripFirst = v;
    stripPrevious[2] = stripPrevious[1];
    stripPrevious[1] = stripPrevious[0];
    stripPrevious[0] = v;
    ++stripIndex;
}

void Zorv_ZDepth::PrepareCore(bool perVertexNormals, bool perVertexColors) {
    ZB_SetVertexData(core, perVertexNormals ? 1 : 0, perVertexColors ? 1 : 0);
    if (shadeModeChanged) ApplyShadeMode();
    // Shade mode 0 draws without lighting: the core would still add its lights to the unlit colour,
    // so it gets none, and the lights go back with the next lit primitive.
    if (shadeMode == 0 && drawSpace != 1) {
        ZB_SetLights(core, 0, nullptr);
        lightsChanged = true;
        return;
    }
    UploadLights();
}

void Zorv_ZDepth::ApplyShadeMode() {
    switch (shadeMode) {
    case 0: ZB_SetShading(core, 0, 0, 1, 1); break;
    case 1: ZB_SetShading(core, 0, 0, 1, 0); break;
    case 2: ZB_SetShading(core, 0, 1, 0, 0); break;
    case 3: ZB_SetShading(core, 1, 0, 0, 0); break;
    default: break;
    }
    shadeModeChanged = false;
}

void Zorv_ZDepth::DrawGiven(const GivenVertex* const* vertices, int count) {
    if (count < 1 || count > 4) return;
    PrepareCore(shadeMode != 0 && normalCount > 1, colorMaterialOn && colorCount >= 1);
    ZBufferPrimitive primitive{};
    const Zorv_Color& flat = materialOn ? material.diffuse : vertexColor;
    primitive.color[0] = flat.red, primitive.color[1] = flat.green, primitive.color[2] = flat.blue;
    primitive.color[3] = flat.alpha;
    primitive.vertexCount = count;
    for (int i = 0; i < count; ++i) TransformVertex(*vertices[i], primitive.vertices[i]);
    DrawCorePrimitive(primitive);
}

void Zorv_ZDepth::DrawCorePrimitive(ZBufferPrimitive& primitive) {
    // The core's points and lines take the pixel a position falls in, as OpenGL's do: they go without
    // the half-pixel shift that aligns the polygon fill rules (see ApplyProjection).
    const bool thin = primitive.vertexCount <= 2 && core;
    if (thin) core->viewOffsetX += 0.5f, core->viewOffsetY += 0.5f;
    if (drawSpace != 1 && camera.perspective)
        ZB_DrawPrimitiveNearClipped(core, &primitive);
    else
        ZB_DrawPrimitive(core, &primitive);
    if (thin) core->viewOffsetX -= 0.5f, core->viewOffsetY -= 0.5f;
}

// ---- Vertex transform ---------------------------------------------------------------------------------------

void Zorv_ZDepth::EyeNormal(float nx, float ny, float nz, float out[3]) const {
    double n[3];
    for (int j = 0; j < 3; ++j) n[j] = nx * normalMatrix[0][j] + ny * normalMatrix[1][j] + nz * normalMatrix[2][j];
    if (normalMode == 1)
        for (double& c : n) c *= normalScale;
    else if (normalMode == 2) {
        const double lengthSquared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        if (lengthSquared > 0.0)
            for (double& c : n) c /= std::sqrt(lengthSquared);
    }
    for (int j = 0; j < 3; ++j) out[j] = float(n[j]);
}

void Zorv_ZDepth::SphereMap(const float eye[3], const float n[3], float out[3]) const {
    double u[3] = {eye[0], eye[1], eye[2]};
    const double lengthSquared = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    if (lengthSquared > 0.0)
        for (double& c : u) c /= std::sqrt(lengthSquared);
    const double nu = n[0] * u[0] + n[1] * u[1] + n[2] * u[2];
    const double r[3] = {u[0] - 2 * nu * n[0], u[1] - 2 * nu * n[1], u[2] - 2 * nu * n[2]};
    const double sum = r[0] * r[0] + r[1] * r[1] + (r[2] + 1) * (r[2] + 1);
    out[2] = 0.0f;
    if (!(sum > 0.0)) {
        out[0] = out[1] = 0.5f;
        return;
    }
    const double m = 2.0 * std::sqrt(sum);
    out[0] = float(r[0] / m + 0.5), out[1] = float(r[1] / m + 0.5);
}

void Zorv_ZDepth::TransformVertex(const GivenVertex& v, ZBufferVertex& out) {
    double x = v.position.x, y = v.position.y, z = v.position.z;
    M3D_TransformXYZ(modelview, &x, &y, &z);
    out.eyeX = float(x), out.eyeY = float(y), out.eyeZ = float(z);
    float normal[3] = {v.normal.x, v.normal.y, v.normal.z};
    if (v.ownNormal) EyeNormal(v.normal.x, v.normal.y, v.normal.z, normal);
    out.normalX = normal[0], out.normalY = normal[1], out.normalZ = normal[2];
    float tex[3] = {0.0f, 0.0f, 0.0f};
    if (textureGeneration == 1) {
        const float eye[3] = {out.eyeX, out.eyeY, out.eyeZ};
        SphereMap(eye, normal, tex);
    } else if (v.ownTexCoord) {
        tex[0] = v.texCoord.x, tex[1] = v.texCoord.y, tex[2] = v.texCoord.z;
    }
    out.texS = tex[0], out.texT = tex[1], out.texR = tex[2];
    const Zorv_Color& c = (shadeMode != 0 && v.ownColor) ? v.color : vertexColor;
    out.red = c.red, out.green = c.green, out.blue = c.blue, out.alpha = c.alpha;
}

// ---- Arrays -------------------------------------------------------------------------------------------------

void Zorv_ZDepth::ColorArray(int32_t, const double* rgba) { colorArray = rgba, colorDoubles = true; }
void Zorv_ZDepth::ColorArray(int32_t, const float* rgba) { colorArray = rgba, colorDoubles = false; }
void Zorv_ZDepth::NormalArray(int32_t, const double* xyz) { normalArray = xyz, normalDoubles = true; }
void Zorv_ZDepth::NormalArray(int32_t, const float* xyz) { normalArray = xyz, normalDoubles = false; }
void Zorv_ZDepth::TexCoordArray(int32_t, const double* str) { texCoordArray = str, texCoordDoubles = true; }
void Zorv_ZDepth::TexCoordArray(int32_t, const float* str) { texCoordArray = str, texCoordDoubles = false; }
void Zorv_ZDepth::VertexArray(int32_t, const double* xyz) { vertexArray = xyz, vertexDoubles = true; }
void Zorv_ZDepth::VertexArray(int32_t, const float* xyz) { vertexArray = xyz, vertexDoubles = false; }

void Zorv_ZDepth::InterleavedArray(int32_t format, int32_t, const void* data) {
    if (format < 0 || format > 7) {
        interleaved = nullptr;
        interleavedFormat = 0;
        return;
    }
    interleaved = static_cast<const float*>(data);
    interleavedFormat = format;
    const InterleavedLayout& layout = kLayouts[format];
    interleavedStep = layout.step, colorOffset = layout.color, normalOffset = layout.normal;
    texCoordOffset = layout.texture, vertexOffset = layout.vertex;
}

void Zorv_ZDepth::FetchArrayVertex(uint32_t k, ZBufferVertex& out) {
    GivenVertex v;
    v.normal = vertexNormal;
    if (interleaved && interleavedFormat > 0) {
        const float* record = interleaved + std::size_t(k) * interleavedStep;
        v.position = Zorv_Point(record[vertexOffset], record[vertexOffset + 1], record[vertexOffset + 2]);
        if (normalOffset >= 0) {
            v.normal = Zorv_Point(record[normalOffset], record[normalOffset + 1], record[normalOffset + 2]);
            v.ownNormal = true;
        }
        if (texCoordOffset >= 0) {
            v.texCoord = Zorv_Point(record[texCoordOffset], record[texCoordOffset + 1], 0.0f);
            v.ownTexCoord = true;
        }
        if (colorOffset >= 0) {
            v.color = Zorv_Color(record[colorOffset], record[colorOffset + 1], record[colorOffset + 2],
                                 record[colorOffset + 3]);
            v.ownColor = true;
        }
    } else {
        float f[4];
        if (vertexArray) {
            Read3(vertexArray, vertexDoubles, k, f);
            v.position = Zorv_Point(f[0], f[1], f[2]);
        }
        if (normalArray) {
            Read3(normalArray, normalDoubles, k, f);
            v.normal = Zorv_Point(f[0], f[1], f[2]);
            v.ownNormal = true;
        }
        if (texCoordArray) {
            Read3(texCoordArray, texCoordDoubles, k, f);
            v.texCoord = Zorv_Point(f[0], f[1], f[2]);
            v.ownTexCoord = true;
        }
        if (colorArray) {
            Read4(colorArray, colorDoubles, k, f);
            v.color = Zorv_Color(f[0], f[1], f[2], f[3]);
            v.ownColor = true;
        }
    }
    TransformVertex(v, out);
}

void Zorv_ZDepth::DrawArrays(int32_t type, int32_t count, const uint32_t* indices) {
    if (count <= 0 || type < 1 || type > 9) return;
    if (!(interleaved && interleavedFormat > 0) && !vertexArray) return;
    // Elements read for `count` primitives, as the OpenGL engine passes them.
    const int64_t n = count;
    const int64_t elementsByType[10] = {0, n, 2 * n, 3 * n, 4 * n, n + 1, n + 1, n + 1, 2 * n + 1, n + 1};
    const int64_t elements = elementsByType[type];
    auto index = [&](int64_t e) { return indices ? indices[e] : uint32_t(e); };   // null list: in order

    PrepareCore(shadeMode != 0 && normalArray != nullptr && !interleaved,
                colorMaterialOn && colorArray != nullptr && !interleaved);
    ZBufferPrimitive primitive{};
    const Zorv_Color& flat = materialOn ? material.diffuse : vertexColor;
    primitive.color[0] = flat.red, primitive.color[1] = flat.green, primitive.color[2] = flat.blue;
    primitive.color[3] = flat.alpha;
    auto draw = [&](std::initializer_list<int64_t> elementList) {
        int i = 0;
        for (int64_t e : elementList) FetchArrayVertex(index(e), primitive.vertices[i++]);
        primitive.vertexCount = i;
        ZBufferPrimitive copy = primitive;
        DrawCorePrimitive(copy);
    };
    switch (type) {
    case 1: for (int64_t e = 0; e < elements; ++e) draw({e}); break;
    case 2: for (int64_t e = 0; e + 1 < elements; e += 2) draw({e, e + 1}); break;
    case 3: for (int64_t e = 0; e + 2 < elements; e += 3) draw({e, e + 1, e + 2}); break;
    case 4: for (int64_t e = 0; e + 3 < elements; e += 4) draw({e, e + 1, e + 2, e + 3}); break;
    case 5:
    case 6:
        for (int64_t e = 0; e + 1 < elements; ++e) draw({e, e + 1});
        if (type == 5 && elements >= 3) draw({elements - 1, 0});
        break;
    case 7:
        for (int64_t e = 0; e + 2 < elements; ++e) {
            if (e % 2 == 0)
                draw({e, e + 1, e + 2});
            else
                draw({e + 1, e, e + 2});
        }
        break;
    case 8: for (int64_t e = 0; e + 3 < elements; e += 2) draw({e, e + 1, e + 3, e + 2}); break;
    case 9: for (int64_t e = 1; e + 1 < elements; ++e) draw({0, e, e + 1}); break;
    default: break;
    }
}

// ---- Lights -------------------------------------------------------------------------------------------------

void Zorv_ZDepth::UploadLights() {
    if (drawSpace == 1) {
        ZB_SetLights(core, 0, nullptr);
        return;
    }
    if (!lightsChanged) return;
    if (coreLights.size() < lights.size()) coreLights.resize(lights.size());
    int32_t used = 0;
    for (const LightEntry& entry : lights) {
        if (!entry.enabled || !entry.light) continue;
        const Zorv_Light& light = *entry.light;
        ZBufferLight& out = coreLights[used++];
        out = ZBufferLight{};
        out.colorBytes[1] = ColorByte(light.color.red);
        out.colorBytes[2] = ColorByte(light.color.green);
        out.colorBytes[3] = ColorByte(light.color.blue);
        out.intensity = light.intensity;
        out.falloffDistance = light.range;
        out.coneExponent = 1.0f;
        const int32_t ranged = light.range != 0.0f ? kLightAttenuated : 0;
        auto toEye = [&](double x, double y, double z, float p[3]) {
            M3D_TransformXYZ(viewMatrix, &x, &y, &z);
            p[0] = float(x), p[1] = float(y), p[2] = float(z);
        };
        const Zorv_Point& p = light.position;
        const Zorv_Point& d = light.direction;
        switch (light.type) {
        case kZorvCameraLight: out.flags = kLightCamera | ranged; break;
        case kZorvDirectionalLight:
            out.flags = kLightDirectional;
            toEye(p.x, p.y, p.z, out.position);
            toEye(double(p.x) + d.x, double(p.y) + d.y, double(p.z) + d.z, out.target);
            break;
        case kZorvPointLight:
            out.flags = ranged;
            toEye(p.x, p.y, p.z, out.position);
            break;
        case kZorvSpotLight:
            out.flags = kLightSpot | ranged;
            toEye(p.x, p.y, p.z, out.position);
            toEye(double(p.x) + d.x, double(p.y) + d.y, double(p.z) + d.z, out.target);
            out.innerCone = light.innerAngle * 2.0f;
            out.outerCone = light.spotCutoff * 2.0f;
            out.coneExponent = light.spotExponent;
            break;
        default: break;
        }
    }
    ZB_SetLights(core, used, used > 0 ? coreLights.data() : nullptr);
    lightsChanged = false;
}

} // namespace Engine3D
