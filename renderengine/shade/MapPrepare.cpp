// Map preparation: one map of an object, as the control file places it, becomes a map entry in the object's list:
// whether it takes part in the frame, which image it names, what it changes on the surface, and the float
// matrices, offsets and scales of its projection. No pixels are read here.
#include <cmath>
#include <cstring>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/control/Rec.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/shade/Shade.h"

MapSwitches gMapSwitches = {true, true, true, true, true, true, true, true, false, 0, {-1, -1, -1}, 0, 0};

namespace {

// Placement flags.
constexpr uint32_t kPlaceOff = 0x1, kPlaceAlphaInverted = 0x2, kPlaceNewStyle = 0x4, kPlaceVTile = 0x8,
                   kPlaceUTile = 0x10, kPlaceNeighbours = 0x20, kPlaceColourInverted = 0x80, kPlaceOverrides = 0x100,
                   kPlaceVMirror = 0x200, kPlaceUMirror = 0x400, kPlaceBilinear = 0x800, kPlaceTwoSided = 0x2000,
                   kPlaceVRepeat = 0x4000, kPlaceURepeat = 0x8000;

constexpr uint32_t kOpacityBit = 0x400000, kGlowThresholdBit = 0x100000, kGlowColourBit = 0x80000;

bool Contains(const char* name, const char* token) { return std::strstr(name, token) != nullptr; }

// The first auxiliary buffer (1 to 3, in the given order) whose kind qualifies; 0 when none.
int32_t FindBuffer(const int32_t order[3], bool (*qualifies)(int32_t)) {
    for (int i = 0; i < 3; ++i)
        if (qualifies(gMapSwitches.bufferKinds[order[i] - 1])) return order[i];
    return 0;
}

float CleanScale(double* value) {
    if (!std::isfinite(*value) || *value == 0.0) *value = 1.0;
    return float(*value);
}

// 3 x 3 part of a 4 x 4 (rows of four) and the transpose of its inverse.
void NormalMatrix(const double m[16], double t[9]) {
    double r[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
    double inverse[9];
    Mat3_Invert(inverse, r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i * 3 + j] = inverse[j * 3 + i];
}

// a (4 x 4) times b (4 x 4), rows of four, into out.
void Product(const double a[16], const double b[16], double out[16]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a[i * 4 + k] * b[k * 4 + j];
            out[i * 4 + j] = sum;
        }
}

void From3x3(const double r[9], double out[16]) {
    std::memset(out, 0, 16 * sizeof(double));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i * 4 + j] = r[i * 3 + j];
    out[15] = 1.0;
}

void ReleaseFile(EngineFile** file) {
    if (*file != nullptr) ANIO_DisposeFile(*file);
    *file = nullptr;
}

}  // namespace

void TRTN_PrepareMap(RenderGroup* object, MapRecord* placement, MapModifiers* extras,
                     const AttributeRecord* attributes, MapListHeader* reuse) {
    const bool surface = attributes != nullptr;
    const auto placeFlags = uint32_t(uint16_t(placement->kindWord));
    if ((placeFlags & kPlaceOff) != 0) return;
    EngineFile* file = CTRL_OpenFileEntry(gCtrl.stream, uint32_t(placement->wordD));
    if (file == nullptr) return;
    char name[256];
    const unsigned char* leaf = ANIO_LeafName(file);
    int n = leaf != nullptr ? leaf[0] : 0;
    for (int i = 0; i < n; ++i) {
        char c = char(leaf[1 + i]);
        name[i] = c >= 'a' && c <= 'z' ? char(c - 32) : c;
    }
    name[n] = 0;
    if (surface && (std::strncmp(name, "~~", 2) == 0 || std::strncmp(name, "%%", 2) == 0)) {
        if (name[0] == '~') Hook_SpecialMapName(object, placement);
        ANIO_DisposeFile(file);
        return;
    }
    // Special sources: the map reads one of the frame's own images instead of a file.
    uint32_t source = 0;
    static const int32_t kOrders[3][3] = {{1, 2, 3}, {2, 1, 3}, {3, 1, 2}};
    struct Token {
        const char* text;
        int32_t order;          // -1: main alpha; 0..2 warp buffers; 3 program; 4 preview; 5 first aux
    };
    static const Token kTokens[] = {{"$MAINALPHA$", -1}, {"$WARP1$", 0}, {"$WARP2$", 1}, {"$WARP3$", 2},
                                    {"$PROGRAM$", 3},    {"$PREVIEW$", 4}, {"$AUX1$", 5}};
    for (const Token& token : kTokens) {
        if (!Contains(name, token.text)) continue;
        ReleaseFile(&file);
        if (!gMapSwitches.auxiliaryBuffers) return;
        int32_t buffer = 0;
        if (token.order < 0) {
            source = 1;
            continue;
        }
        if (token.order <= 2) {
            buffer = FindBuffer(kOrders[token.order], [](int32_t kind) { return kind >= 0; });
            if (buffer == 0) return;
        } else {
            static const int32_t kAll[3] = {1, 2, 3};
            int32_t wanted = token.order - 3;
            switch (wanted) {
            case 0: buffer = FindBuffer(kAll, [](int32_t kind) { return kind == 0; }); break;
            case 1: buffer = FindBuffer(kAll, [](int32_t kind) { return kind == 1; }); break;
            default: buffer = FindBuffer(kAll, [](int32_t kind) { return kind == 2; }); break;
            }
            if (buffer == 0) {
                Err_ReportInternal(kTrtnCode, kTrtnNoProgramBuffer + wanted, wanted, nullptr);
                return;
            }
        }
        source = uint32_t(buffer + 1);
    }
    uint32_t projection = uint32_t(uint16_t(placement->wordC));
    if (!surface && Contains(name, "$CUBIC$")) {
        projection = 4;
        double w = double(placement->rect[3] - placement->rect[1]);
        double h = double(placement->rect[2] - placement->rect[0]);
        placement->triple2[0] = w * 0.5;
        placement->triple2[1] = h * 0.5;
        placement->triple2[2] = 1.0;
        placement->triple1[0] = w * 0.5 - placement->rect[1];
        placement->triple1[1] = h * 0.5 - placement->rect[0];
        placement->triple1[2] = 0.0;
    }
    const bool familyOn = surface ? gFrame.textures && gMapSwitches.textureMaps
                                  : gFrame.reflections && gMapSwitches.reflectionMaps;
    if (!familyOn) {
        ReleaseFile(&file);
        return;
    }
    if (placement->rect[3] <= placement->rect[1] || placement->rect[2] <= placement->rect[0]) {
        ReleaseFile(&file);
        return;
    }
    auto* map = reinterpret_cast<MapListEntry*>(reuse);
    bool fresh = map == nullptr;
    if (fresh) {
        map = static_cast<MapListEntry*>(Arena_Allocate(kMapRecordBytes > sizeof(MapListEntry) ? kMapRecordBytes
                                                                                                : sizeof(MapListEntry)));
        if (map == nullptr) {
            Err_ReportOutOfMemory(kTrtnCode, kTrtnRecordMemory, kMapRecordBytes, nullptr);
            ReleaseFile(&file);
            return;
        }
        std::memset(map, 0, sizeof *map);
    } else {
        // Files a refilled record still holds from its last preparation are given back first.
        TRTN_CloseMapFiles(&map->image);
    }
    // Drops the map: a new record goes away, a refilled one stays in the list and does nothing.
    auto drop = [&]() {
        ReleaseFile(&file);
        if (fresh) {
            Arena_Free(map->overrideValues);
            Arena_Free(map);
        } else {
            map->flags = (map->flags | kMapDropped) & ~kMapApplies;
        }
    };
    // The scene input marks a map without an attribute record of its own with the first word 0x7FFF.
    const bool ownAttributes = surface && attributes->kindWord != 0x7FFF;
    if (ownAttributes && (placeFlags & kPlaceOverrides) != 0 && (attributes->kindWord != 0 || attributes->word2 != 0)) {
        if (map->overrideValues == nullptr)
            map->overrideValues = static_cast<float*>(Arena_Allocate(kSurfaceValueWords * sizeof(float)));
        if (map->overrideValues == nullptr)
            Err_ReportOutOfMemory(kTrtnCode, kTrtnOverrideMemory, kSurfaceValueWords * 4, nullptr);
        else
            GRPR_ConvertAttributes(*attributes, reinterpret_cast<AttributeBlock*>(map->overrideValues));
    }
    map->spare[0] = map->spare[1] = 0;
    map->source = source;
    const auto kindWord = uint32_t(uint16_t(placement->wordB));
    const bool newStyle = (placeFlags & kPlaceNewStyle) != 0;
    uint32_t newKind = 0;
    const double bumpHeight = placement->value;
    const MapSwitches& sw = gMapSwitches;
    const MapSwitches& frame = gMapSwitches;
    bool dropped = false;
    if (newStyle) {
        map->alphaCode = map->colourCode = 1;
        map->kindWord = kindWord;
        newKind = kindWord & 0x3F;
        bool transparencyKind = newKind == 3 || newKind == 4 || newKind == 15 || newKind == 22;
        if (transparencyKind && !sw.transparencyMaps) map->kindWord &= ~0x80u;
        if (newKind == 0 && (kindWord & 0x80) == 0) dropped = true;
        if (newKind == 1 && (!sw.bumpMaps || bumpHeight == 0.0)) dropped = true;
        if (newKind == 3 && !sw.transmissionMaps) dropped = true;
        if ((newKind == 11 || newKind == 12 || newKind == 18 || newKind == 19) && !sw.diffuseMaps) dropped = true;
        if (transparencyKind && !sw.transparencyMaps) dropped = true;
        if ((newKind == 13 || newKind == 20) && !sw.specularMaps) dropped = true;
        if ((newKind == 14 || newKind == 21) && !(gFrame.reflections && sw.reflectionMaps)) dropped = true;
        if ((newKind == 6 || newKind == 16 || newKind == 23) && !sw.luminosityMaps) dropped = true;
        if ((newKind == 17 || newKind == 24) && !sw.translucencyMaps) dropped = true;
    } else {
        uint32_t alpha = kindWord >> 8, colour = kindWord & 0xFF;
        if (alpha < 1 || alpha > 12) Err_ReportInternal(kTrtnCode, kTrtnAlphaCode, alpha, nullptr);
        if (colour < 1 || colour > 9) Err_ReportInternal(kTrtnCode, kTrtnColourCode, colour, nullptr);
        map->kindWord = kOldStyleKind;
        if (alpha == 4 && !sw.bumpMaps) alpha = 1;
        if (!sw.diffuseMaps) {
            if (alpha == 12) alpha = 1;
            if (colour == 9) colour = 1;
        }
        if (!sw.transparencyMaps) {
            if (alpha == 9 || alpha == 11) alpha = 1;
            if (colour == 6 || colour == 8) colour = 1;
        }
        if (!sw.specularMaps) {
            if (alpha == 7) alpha = 1;
            if (colour == 4) colour = 1;
        }
        if (!(gFrame.reflections && sw.reflectionMaps)) {
            if (alpha == 8) alpha = 1;
            if (colour == 5) colour = 1;
        }
        if (!sw.luminosityMaps) {
            if (alpha == 10) alpha = 1;
            if (colour == 7) colour = 1;
        }
        map->alphaCode = alpha;
        map->colourCode = colour;
        if (colour == 1 && (alpha == 1 || alpha == 2)) dropped = true;
    }
    if (dropped) {
        drop();
        return;
    }
    if (projection > 6) Err_ReportInternal(kTrtnCode, kTrtnProjection, projection, nullptr);
    map->projection = projection;
    const bool glowRender = frame.glowMapObject != 0;
    const auto displacement = float(extras->displacement);
    const bool keepsDisplacement = newKind == 1 && displacement != 0.0f;
    if (surface) {
        uint32_t bits = 0;
        if (newStyle) {
            Map_KindMask(map->kindWord, &bits);
        } else {
            Map_AlphaCodeMask(map->alphaCode, &bits);
            Map_ColorCodeMask(map->colourCode, &bits);
            if (map->overrideValues != nullptr && object != nullptr)
                Map_OverrideDifferenceMask(&object->attributes, reinterpret_cast<AttributeBlock*>(map->overrideValues),
                                           &bits);
        }
        if (glowRender) {
            bool glowObject = object != nullptr && object->layer == frame.glowMapObject;
            bits &= glowObject ? (kOpacityBit | kGlowThresholdBit | kGlowColourBit) : kOpacityBit;
            if (bits == 0 && !keepsDisplacement) dropped = true;
        } else if (bits == kGlowColourBit) {
            dropped = true;
        }
        if (frame.zBufferMode) {
            bits &= kOpacityBit;
            if (bits == 0 && !keepsDisplacement) dropped = true;
        }
        map->channelBits = bits;
    } else {
        map->channelBits = 0;
        if (glowRender || frame.zBufferMode) dropped = true;
    }
    if (dropped) {
        drop();
        return;
    }
    // The image and its optional alpha image.
    MapImage* image = &map->image;
    image->imageFile = file;
    image->imageStamp = file != nullptr ? ANIO_FileStamp(file) : 0;
    image->alphaFile = nullptr;
    image->alphaStamp = 0;
    if (file != nullptr && extras->alphaWord != 0) {
        image->alphaFile = CTRL_OpenFileEntry(gCtrl.stream, extras->alphaWord);
        if (image->alphaFile != nullptr) image->alphaStamp = ANIO_FileStamp(image->alphaFile);
    }
    image->effectCode = extras->effectWord;
    image->effectData = extras->effectData;
    // Matrices.
    double T[9];
    NormalMatrix(placement->matrix1, T);
    double P[16];
    if (surface) {
        std::memcpy(P, placement->matrix1, sizeof P);
    } else if (projection == 1) {
        double t4[16];
        From3x3(T, t4);
        Product(gCamera.viewInverse, t4, P);
    } else {
        double c[16];
        const double* v = gCamera.viewMatrix;
        double transposed[9] = {v[0], v[4], v[8], v[1], v[5], v[9], v[2], v[6], v[10]};
        From3x3(transposed, c);
        Product(c, placement->matrix1, P);
    }
    for (int i = 0; i < 16; ++i) map->placement[i] = float(P[i]);
    for (int i = 0; i < 9; ++i) map->normalMatrix[i] = float(T[i]);
    image->frameNumber = uint32_t(placement->wordE);
    map->bumpHeight = float(bumpHeight);
    map->bumpRange = 10.0f * std::fabs(map->bumpHeight);
    map->displacement = displacement;
    map->clipValue = extras->clip;
    if (frame.zBufferMode && map->clipValue <= 0.0f) map->clipValue = 0.0f;
    // Crop and image rectangles (top, left, bottom, right, width, height).
    int32_t top = placement->rect[0], left = placement->rect[1], bottom = placement->rect[2],
            right = placement->rect[3];
    const int32_t crop[6] = {top, left, bottom, right, right - left, bottom - top};
    std::memcpy(image->cropRect, crop, sizeof crop);
    image->cropWidth = float(crop[kRectWidth]);
    image->cropHeight = float(crop[kRectHeight]);
    if (source != 0) {
        const int32_t whole[6] = {0, 0, frame.bufferHeight, frame.bufferWidth, frame.bufferWidth, frame.bufferHeight};
        std::memcpy(image->imageRect, whole, sizeof whole);
    } else {
        std::memcpy(image->imageRect, crop, sizeof crop);
    }
    float us = CleanScale(&placement->triple2[0]);
    float vs = CleanScale(&placement->triple2[1]);
    float ws = CleanScale(&placement->triple2[2]);
    if (projection == 5) {
        float s = float(gFrame.grid == 0 ? 1 : gFrame.grid);
        map->uOffset = 0.5f;
        map->vOffset = 0.5f;
        map->wOffset = 0.0f;
        map->uScale = 1.0f / (float(gFrame.width) * s);
        map->vScale = -1.0f / (float(gFrame.height) * s);
        map->wScale = 1.0f;
    } else {
        map->uOffset = float(placement->triple1[0]) - float(left);
        map->vOffset = float(placement->triple1[1]) - float(top);
        map->wOffset = float(placement->triple1[2]);
        map->uScale = us;
        map->vScale = vs;
        map->wScale = ws;
        if (crop[kRectWidth] != 0 && crop[kRectHeight] != 0) {
            float cw = float(crop[kRectWidth]), ch = float(crop[kRectHeight]);
            map->uScale /= cw;
            map->uOffset /= cw;
            map->vScale /= ch;
            map->vOffset /= ch;
            if (projection == 1 || projection == 4) {
                map->wScale /= ch * 0.5f;
                map->wOffset /= ch;
            }
        }
    }
    std::memcpy(map->falloff, extras->falloff, sizeof map->falloff);
    map->opacity = extras->opacity;
    map->placementFactor = placement->floatG;
    // Flags.
    uint32_t flags = 0;
    if (surface) {
        if (map->overrideValues != nullptr) flags |= kMapOverrides;
        if (((!newStyle && map->alphaCode == 4) || (newStyle && newKind == 1)) && map->bumpHeight != 0.0f)
            flags |= kMapBump;
        if (newStyle && newKind == 1 && displacement != 0.0f) flags |= kMapDisplaces;
        if (projection == 4 || projection == 7 || projection == 8) flags |= kMapTwoSidedSlab;
        if (map->falloff[0] > 0.0f || map->falloff[1] > 0.0f || map->falloff[2] > 0.0f) flags |= kMapFalloff;
    }
    if ((placeFlags & kPlaceNeighbours) != 0) flags |= kMapNeighbours;
    if ((placeFlags & kPlaceTwoSided) != 0) flags |= kMapNoSlab;
    if (!surface) flags |= kMapReflection;
    if (projection == 1 || projection == 4) flags |= kMapLinear;
    map->flags = flags | kMapApplies;
    // Image switches and tiling.
    image->bilinear = (placeFlags & kPlaceBilinear) != 0 ? 1 : 0;
    image->ignoreAlpha = (!surface && newStyle && (kindWord & 0x4000) == 0) ? 1 : 0;
    image->alphaInverted = (placeFlags & kPlaceAlphaInverted) != 0 ? 1 : 0;
    image->colourInverted = (placeFlags & kPlaceColourInverted) != 0 ? 1 : 0;
    image->inverted = (image->alphaInverted != 0 || image->colourInverted != 0) ? 1 : 0;
    if ((placeFlags & kPlaceURepeat) != 0) image->uTiling = (placeFlags & kPlaceUMirror) != 0 ? 3 : 2;
    else image->uTiling = (placeFlags & kPlaceUTile) != 0 ? 1 : 0;
    if ((placeFlags & kPlaceVRepeat) != 0) image->vTiling = (placeFlags & kPlaceVMirror) != 0 ? 3 : 2;
    else image->vTiling = (placeFlags & kPlaceVTile) != 0 ? 1 : 0;
    if (!surface && projection == 4) {
        image->uTiling = image->vTiling = 0;
        image->faceCount = 6;
    } else {
        image->faceCount = 1;
    }
    // Working fields.
    std::memset(map->coords, 0, sizeof map->coords);
    std::memset(map->leftCoords, 0, sizeof map->leftCoords);
    std::memset(map->upCoords, 0, sizeof map->upCoords);
    map->footprint[0] = map->footprint[1] = map->placementFactor;
    map->minimumFootprint = map->placementFactor;
    const float tangents[6] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    std::memcpy(map->tangents, tangents, sizeof tangents);
    map->strength = map->opacity;
    map->cubeFace = 0;
    std::memset(image->pageTables, 0, sizeof image->pageTables);
    std::memset(image->palettes, 0, sizeof image->palettes);
    image->cacheEntry = nullptr;
    int32_t samples = int32_t(uint16_t(placement->wordH));
    image->sampleCount = samples == 0 ? 5 : samples;
    auto nf = float(image->sampleCount);
    image->sampleStep = 1.0f / nf;
    image->sampleWeight = 1.0f / (nf * nf);
    image->sampleSpread = nf * nf * 1.5f;
    image->pixelSize = 0;
    image->pagesAcross = 0;
    if (fresh) {
        map->header.next = nullptr;
        map->header.size = kMapRecordBytes;
        map->header.kind = surface ? 0 : 1;
        if (object != nullptr) {
            if (object->attachments == nullptr) object->attachments = &map->header;
            else object->attachmentsTail->next = &map->header;
            object->attachmentsTail = &map->header;
        }
    }
}
