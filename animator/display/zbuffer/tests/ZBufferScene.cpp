// Test support: a text scene drawn through the z-buffer core, and its PNG and depth-text output.
#include "animator/display/zbuffer/tests/ZBufferScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

ZBufferScene::~ZBufferScene() { ZB_Destroy(zb); }

namespace {

bool MakeCanvas(ZBufferScene* s, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
    ZB_Destroy(s->zb);
    s->width = w;
    s->height = h;
    s->pixels.assign(size_t(w) * h * 4, 0);
    IntRect rect;
    PixelRect_Set(&rect, 0, 0, w, h);
    s->zb = ZB_Create(&rect, s->pixels.data(), w * 4);
    if (!s->zb) return false;
    ZB_SetShading(s->zb, 0, 0, 1, 1);
    ZB_ClearColorAndDepth(s->zb, std::numeric_limits<float>::infinity(), ZB_ColorWord(255, 0, 0, 0));
    return true;
}

uint8_t Byte(float c) { return uint8_t(c <= 0 ? 0 : c >= 1 ? 255 : int(c * 255.0f + 0.5f)); }

// The engine's shade modes as core switches.
void SetShadeMode(ZBufferContext* zb, int mode) {
    static const uint8_t kModes[4][4] = {{0, 0, 1, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}};
    const uint8_t* m = kModes[mode < 0 || mode > 3 ? 0 : mode];
    ZB_SetShading(zb, m[0], m[1], m[2], m[3]);
}

} // namespace

bool ZBScene_Draw(ZBufferScene* s, const std::string& text, std::string* error) {
    if (!s->zb && !MakeCanvas(s, s->width, s->height)) {
        *error = "cannot make the canvas";
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    float color[4] = {1, 1, 1, 1};
    float normal[3] = {0, 0, 0};
    bool normals = false, perspective = false;
    int shadeMode = 0;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    auto draw = [&](std::istringstream& in, int count) {
        ZBufferPrimitive p{};
        for (int k = 0; k < 4; ++k) p.color[k] = color[k];
        p.vertexCount = count;
        for (int i = 0; i < count; ++i) {
            ZBufferVertex& v = p.vertices[i];
            if (!(in >> v.eyeX >> v.eyeY >> v.eyeZ)) return false;
            v.normalX = normal[0];
            v.normalY = normal[1];
            v.normalZ = normal[2];
            v.red = color[0];
            v.green = color[1];
            v.blue = color[2];
            v.alpha = color[3];
        }
        ZB_SetVertexData(s->zb, normals && shadeMode != 0, 0);
        const bool drawn = perspective ? ZB_DrawPrimitiveNearClipped(s->zb, &p) : ZB_DrawPrimitive(s->zb, &p);
        s->drawn += drawn ? 1 : 0;
        return true;
    };
    while (std::getline(lines, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word)) continue;
        if (word == "size") {
            int32_t w = 0, h = 0;
            if (!(in >> w >> h) || !MakeCanvas(s, w, h)) return fail("bad size");
        } else if (word == "ortho") {
            perspective = false;
            ZB_SetProjection(s->zb, 0, 0, 1, 0, 0, 1, 1);
            ZB_SetOrigin(s->zb, 0, 0);
        } else if (word == "perspective") {
            float nearZ = 0, focal = 0;
            if (!(in >> nearZ >> focal) || focal <= 0) return fail("perspective needs near and a positive focal");
            perspective = true;
            ZB_SetProjection(s->zb, nearZ, focal, 1, 0, 0, 1, 1);
            ZB_SetOrigin(s->zb, s->width / 2, s->height / 2);
        } else if (word == "clear") {
            float r, g, b;
            if (!(in >> r >> g >> b)) return fail("clear needs a colour");
            ZB_ClearColorAndDepth(s->zb, std::numeric_limits<float>::infinity(),
                                  ZB_ColorWord(255, Byte(r), Byte(g), Byte(b)));
        } else if (word == "shade") {
            if (!(in >> shadeMode) || shadeMode < 0 || shadeMode > 3) return fail("shade mode 0 to 3");
            SetShadeMode(s->zb, shadeMode);
            ZB_SetLights(s->zb, int32_t(s->lights.size()), s->lights.data());
        } else if (word == "cull") {
            int mode;
            if (!(in >> mode) || mode < 0 || mode > 2) return fail("cull mode 0 to 2");
            ZB_SetCull(s->zb, mode != 0, mode == 1);
        } else if (word == "depth") {
            if (!(in >> s->zb->depthFunc)) return fail("depth function");
        } else if (word == "blend") {
            if (!(in >> s->zb->blendMode)) return fail("blend mode");
        } else if (word == "width") {
            float w;
            if (!(in >> w)) return fail("line width");
            s->zb->halfLineWidth = w >= 1 ? w / 2 : 0.5f;
        } else if (word == "ambient") {
            float r, g, b;
            if (!(in >> r >> g >> b)) return fail("ambient colour");
            ZB_SetAmbient(s->zb, ZB_ColorWord(255, Byte(r), Byte(g), Byte(b)));
        } else if (word == "light") {
            std::string kind;
            ZBufferLight l{};
            float r, g, b;
            in >> kind >> l.position[0] >> l.position[1] >> l.position[2];
            if (kind == "directional" || kind == "spot") in >> l.target[0] >> l.target[1] >> l.target[2];
            if (kind == "spot") in >> l.innerCone >> l.outerCone;
            if (!(in >> r >> g >> b >> l.intensity)) return fail("light needs kind, position, colour, intensity");
            l.flags = kind == "camera" ? kLightCamera : kind == "directional" ? kLightDirectional
                                                    : kind == "spot"          ? kLightSpot
                                                                              : 0;
            if (kind != "point" && kind != "camera" && kind != "directional" && kind != "spot")
                return fail("unknown light kind");
            if (in >> l.falloffDistance && l.falloffDistance != 0) l.flags |= kLightAttenuated;
            l.colorBytes[1] = Byte(r);
            l.colorBytes[2] = Byte(g);
            l.colorBytes[3] = Byte(b);
            l.coneExponent = 1.0f;
            s->lights.push_back(l);
            ZB_SetLights(s->zb, int32_t(s->lights.size()), s->lights.data());
        } else if (word == "color") {
            if (!(in >> color[0] >> color[1] >> color[2] >> color[3])) return fail("colour needs four values");
        } else if (word == "normal") {
            if (!(in >> normal[0] >> normal[1] >> normal[2])) return fail("normal needs three values");
            normals = true;
        } else if (word == "point" || word == "line" || word == "tri" || word == "quad") {
            const int count = word == "point" ? 1 : word == "line" ? 2 : word == "tri" ? 3 : 4;
            if (!draw(in, count)) return fail(word + " needs " + std::to_string(count * 3) + " numbers");
        } else {
            return fail("unknown statement '" + word + "'");
        }
    }
    return true;
}

namespace {

uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0xFFFFFFFFu) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void Chunk(std::vector<uint8_t>& file, const char* tag, const std::vector<uint8_t>& data) {
    PutU32(file, uint32_t(data.size()));
    std::vector<uint8_t> body(tag, tag + 4);
    body.insert(body.end(), data.begin(), data.end());
    file.insert(file.end(), body.begin(), body.end());
    PutU32(file, Crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

} // namespace

bool ZBScene_WritePngPixels(const uint8_t* bgra, int32_t width, int32_t height, int32_t rowBytes,
                            const std::string& path) {
    std::vector<uint8_t> raw;
    for (int32_t y = 0; y < height; ++y) {
        raw.push_back(0);   // filter: none
        const uint8_t* p = bgra + size_t(y) * rowBytes;
        for (int32_t x = 0; x < width; ++x, p += 4) {
            raw.push_back(p[2]);
            raw.push_back(p[1]);
            raw.push_back(p[0]);
            raw.push_back(255);   // shown opaque: the alpha byte is not a coverage to look at
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        if (raw.empty()) break;
    }
    PutU32(z, (b << 16) | a);
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    PutU32(header, uint32_t(width));
    PutU32(header, uint32_t(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});   // 8-bit RGBA, no interlace
    Chunk(file, "IHDR", header);
    Chunk(file, "IDAT", z);
    Chunk(file, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

bool ZBScene_WritePng(const ZBufferScene& s, const std::string& path) {
    return ZBScene_WritePngPixels(s.pixels.data(), s.width, s.height, s.width * 4, path);
}

bool ZBScene_WriteDepthText(const ZBufferScene& s, const std::string& path) {
    if (!s.zb) return false;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    for (int32_t y = 0; y < s.height; ++y) {
        const auto* row = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(s.zb->depthBuffer) +
                                                         size_t(y) * s.zb->depthRowBytes);
        for (int32_t x = 0; x < s.width; ++x) {
            if (std::isinf(row[x]))
                std::fprintf(f, "%sinf", x ? " " : "");
            else
                std::fprintf(f, "%s%.9g", x ? " " : "", double(row[x]));
        }
        std::fputc('\n', f);
    }
    return std::fclose(f) == 0;
}
