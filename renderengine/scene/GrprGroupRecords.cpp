// A fresh group's tagged records: the loop over the tags up to the closing zero word, the map and shader
// entries with their sub-records, and the light mask, layer, morph targets and deformation blobs.
#include <algorithm>
#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "animator/deform/DeformNames.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/control/Scal.h"

namespace {

EngineFile* In() { return gCtrl.stream; }

// Reads a counted record through read(source, bytes), taking at most capacity bytes of its payload and passing
// over the rest. Answers the payload length (0 when nothing could be read).
template <typename Read>
uint32_t ReadCounted(uint32_t capacity, Read read) {
    CountedRecord c;
    if (!GRPR_BeginCountedRecord(&c)) return 0;
    uint32_t n = std::min(c.length, capacity);
    read(c.source, n);
    if (c.length > n) Rec_Skip(c.source, c.length - n);
    GRPR_EndCountedRecord(&c);
    return c.length;
}

// A single f32 of a sub-record; infinity and values that are not a number read as 0.0.
float ReadSingle() {
    uint32_t bits = BFIO_ReadInt32(In());
    if ((bits & 0x7F800000u) == 0x7F800000u) return 0.0f;
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// The next word when it is one of the tags; otherwise 0 and the word stays unread.
uint32_t NextSubTag(std::initializer_list<uint32_t> tags) {
    int64_t at = BFIO_Position(In());
    uint32_t word = BFIO_ReadInt32(In());
    if (Err_Aborted()) return 0;
    for (uint32_t tag : tags)
        if (word == tag) return word;
    BFIO_Seek(In(), at);
    return 0;
}

void ReadObjectInfo(GroupInfoRecord* r, int form) {
    *r = gDefaultGroupInfo;
    if (form == 0) {
        ReadCounted(kGroupInfoMaxBytes, [&](const RecSource& s, uint32_t n) { Rec_ReadGroupInfo(s, n, r); });
    } else {
        GroupInfoCompact compact;
        Rec_StartGroupInfoCompact(*r, &compact);
        ReadCounted(kGroupInfoCompactMaxBytes,
                    [&](const RecSource& s, uint32_t n) { Rec_ReadGroupInfoCompact(s, n, &compact); });
        Rec_ApplyGroupInfoCompact(compact, r);
    }
    if (Err_Aborted()) return;
    Rec_CopyMatrix4d(r->matrix1, r->matrix2);
    Rec_CopyMatrix4d(r->matrix1, r->matrix3);
    Rec_CopyMatrix4d(r->matrix1, r->matrix4);
}

void ReadBlur(GroupBlurRecord* r, int form) {
    *r = gDefaultGroupBlur;
    if (form == 0) {
        ReadCounted(kGroupBlurMaxBytes, [&](const RecSource& s, uint32_t n) { Rec_ReadGroupBlur(s, n, r); });
        return;
    }
    GroupBlurCompact compact{};
    uint32_t taken = 0;
    ReadCounted(kGroupBlurCompactMaxBytes, [&](const RecSource& s, uint32_t n) {
        Rec_ReadGroupBlurCompact(s, n, &compact);
        taken = n;
    });
    Rec_ApplyGroupBlurCompact(compact, taken, r);
}

void ReadAttributes(AttributeRecord* r) {
    *r = gDefaultAttributes;
    ReadCounted(kAttributeMaxBytes, [&](const RecSource& s, uint32_t n) { Rec_ReadAttributes(s, n, r); });
}

void ReadMap(MapRecord* r, int form) {
    *r = gDefaultMap;
    if (form == 0) {
        ReadCounted(kMapMaxBytes, [&](const RecSource& s, uint32_t n) { Rec_ReadMap(s, n, r); });
    } else {
        MapCompact compact{};
        uint32_t length =
            ReadCounted(kMapCompactBytes, [&](const RecSource& s, uint32_t n) { Rec_ReadMapCompact(s, n, &compact); });
        if (length >= kMapCompactBytes) Rec_ApplyMapCompact(compact, r);
    }
    if (Err_Aborted()) return;
    // The image is always found through the file index, never through names the record carries.
    std::memset(r->name3, 0, sizeof r->name3);
    std::memset(r->name4, 0, sizeof r->name4);
    if (r->wordB == 0) {
        r->kindWord |= 1;   // not enabled: the map is off
    } else if (r->rect[3] <= r->rect[1] || r->rect[2] <= r->rect[0]) {
        std::memset(r->rect, 0, sizeof r->rect);
    }
    r->wordE = gCamera.frameNumber;
}

void ReadTextureMap(RenderGroup* g, int form, int number) {
    MapRecord map;
    ReadMap(&map, form);
    MapModifiers modifiers;
    GRPR_DefaultModifiers(&modifiers);
    AttributeRecord attributes = gDefaultAttributes;
    attributes.kindWord = 0x7FFF;   // no attribute record given
    while (!Err_Aborted()) {
        uint32_t tag = NextSubTag({FourCC("TATR"), FourCC("TFRM"), FourCC("TFAL"), FourCC("TOPA"), FourCC("TCLP"),
                                   FourCC("TDIS"), FourCC("TALP"), FourCC("TPFX")});
        if (tag == 0) break;
        if (tag == FourCC("TATR")) {
            ReadAttributes(&attributes);
        } else if (tag == FourCC("TFRM")) {
            map.wordE = int32_t(BFIO_ReadInt32(In()));
        } else if (tag == FourCC("TFAL")) {
            for (float& v : modifiers.falloff) {
                uint32_t bits = BFIO_ReadInt32(In());
                std::memcpy(&v, &bits, 4);
            }
        } else if (tag == FourCC("TOPA")) {
            modifiers.opacity = ReadSingle();
        } else if (tag == FourCC("TCLP")) {
            modifiers.clip = ReadSingle();
        } else if (tag == FourCC("TDIS")) {
            modifiers.displacement = ReadSingle();
        } else if (tag == FourCC("TALP")) {
            modifiers.alphaWord = BFIO_ReadInt32(In());
        } else {
            modifiers.effectWord = BFIO_ReadInt32(In());
            uint32_t n = BFIO_ReadInt32(In());
            if (n != 0 && !Err_Aborted()) {
                Arena_Free(modifiers.effectData);
                modifiers.effectData = Arena_Allocate(n);
                if (modifiers.effectData == nullptr) {
                    Err_ReportOutOfMemory(kGrprCode, kGrprEffectDataMemory, n, In());
                    break;
                }
                BFIO_ReadBytes(In(), modifiers.effectData, n);
            }
        }
    }
    if (!Err_Aborted()) TRTN_PrepareMap(g, &map, &modifiers, &attributes, nullptr);
    if (!Err_Aborted() && g->extension != nullptr && (number == 1 || number == 2)) {
        g->extension->textureMaps[number - 1] = map;
        g->extension->textureAttributes[number - 1] = attributes;
        g->extension->textureModifiers[number - 1] = modifiers;
    }
}

void ReadReflectionMap(RenderGroup* g, int form, int number) {
    MapRecord map;
    ReadMap(&map, form);
    MapModifiers modifiers;
    GRPR_DefaultModifiers(&modifiers);
    while (!Err_Aborted()) {
        uint32_t tag = NextSubTag({FourCC("RFRM"), FourCC("ROPA")});
        if (tag == 0) break;
        if (tag == FourCC("RFRM")) map.wordE = int32_t(BFIO_ReadInt32(In()));
        else modifiers.opacity = ReadSingle();
    }
    if (map.floatG < 0.0f) {
        g->shadeFlags &= ~(1u << 25);
        map.floatG = -map.floatG;
    }
    if (!Err_Aborted() && g->shadingLevel >= 1) TRTN_PrepareMap(g, &map, &modifiers, nullptr, nullptr);
    if (!Err_Aborted() && g->extension != nullptr && number == 1) {
        g->extension->reflectionMap = map;
        g->extension->reflectionModifiers = modifiers;
    }
}

void ReadShader(RenderGroup* g) {
    ShaderRecord record;
    Rec_DefaultShader(&record);
    ReadCounted(UINT32_MAX, [&](const RecSource& s, uint32_t n) { Rec_ReadShader(s, n, &record); });
    if (Err_Aborted()) {
        Arena_Free(record.parameterData);
        return;
    }
    if (record.parameterSize > 0 && record.parameterData == nullptr) {
        Err_ReportOutOfMemory(kGrprCode, kGrprShaderMemory, 0, In());
        return;
    }
    float falloff[3] = {0.0f, 0.0f, 0.0f};
    while (!Err_Aborted() && NextSubTag({FourCC("SFAL")}) != 0)
        for (float& v : falloff) {
            uint32_t bits = BFIO_ReadInt32(In());
            std::memcpy(&v, &bits, 4);
        }
    if (Err_Aborted()) {
        Arena_Free(record.parameterData);
        return;
    }
    ShaderOwner owner{g->attachments, g->transform, nullptr, 0, 0};
    SCAL_CreateInstance(In(), &owner, &record, falloff);
    g->attachments = owner.mapList;
    g->attachmentsTail = nullptr;
    for (MapListHeader* e = g->attachments; e != nullptr; e = e->next) g->attachmentsTail = e;
}

void ReadLightMask(RenderGroup* g) {
    void* block = nullptr;
    int64_t length = GRPR_ReadCountedBlob(&block);
    if (Err_Aborted()) {
        Arena_Free(block);
        return;
    }
    uint32_t maskBytes = (gLights.count + 31) / 32 * 4;
    if (g->lightMask == nullptr && maskBytes > 0) {
        g->lightMask = static_cast<uint32_t*>(Arena_Allocate(maskBytes));
        if (g->lightMask == nullptr) Err_ReportOutOfMemory(kGrprCode, kGrprLightMaskMemory, maskBytes, In());
    }
    if (g->lightMask != nullptr) {
        std::memset(g->lightMask, 0, maskBytes);
        if (block != nullptr) std::memcpy(g->lightMask, block, size_t(std::min<int64_t>(maskBytes, length)));
    }
    Arena_Free(block);
}

void ReadMorphTargets(RenderGroup* g) {
    MorphList list{};
    uint32_t length = ReadCounted(UINT32_MAX, [&](const RecSource& s, uint32_t n) { Rec_ReadMorphList(s, n, &list); });
    if (Err_Aborted()) {
        Arena_Free(list.entries);
        return;
    }
    if (list.entries == nullptr && length >= 20) {
        Err_ReportOutOfMemory(kGrprCode, kGrprMorphMemory, 0, In());
        return;
    }
    // A record too short for one entry gives an empty table, not a failed allocation.
    Arena_Free(g->morphTargets);
    g->morphCount = list.count;
    g->morphTargets = list.entries;
}

void FreeBlob(void** blob, const void* other) {
    if (*blob != other) Arena_Free(*blob);
    *blob = nullptr;
}

void ReadDeformation(RenderGroup* g) {
    FreeBlob(&g->deformBlob, g->deformBlob2);
    int64_t length = GRPR_ReadCountedBlob(&g->deformBlob);
    if (Err_Aborted()) return;
    if (g->deformBlob == nullptr && length != 0) {
        Err_ReportOutOfMemory(kGrprCode, kGrprBlobMemoryRead, length, In());
        return;
    }
    if (length == 0) return;
    FreeBlob(&g->deformBlob2, g->deformBlob);
    g->deformBlob2 = Arena_Allocate(uint64_t(length));
    if (g->deformBlob2 == nullptr) {
        Err_ReportOutOfMemory(kGrprCode, kGrprBlobCopyMemory, length, In());
        return;
    }
    std::memcpy(g->deformBlob2, g->deformBlob, size_t(length));
}

void ReadSecondDeformation(RenderGroup* g) {
    FreeBlob(&g->deformBlob2, g->deformBlob);
    int64_t length = GRPR_ReadCountedBlob(&g->deformBlob2);
    if (!Err_Aborted() && g->deformBlob2 == nullptr && length != 0)
        Err_ReportOutOfMemory(kGrprCode, kGrprBlob2MemoryRead, length, In());
}

void PatchDeformation(void* blob, int32_t memoryNumber, int32_t fitNumber) {
    void* patches = nullptr;
    int64_t length = GRPR_ReadCountedBlob(&patches);
    if (Err_Aborted()) {
        Arena_Free(patches);
        return;
    }
    if (patches == nullptr) {
        Err_ReportOutOfMemory(kGrprCode, memoryNumber, length, In());
        return;
    }
    int32_t result = DEFM_ApplyPatchList(blob, Arena_BlockSize(blob), patches, uint64_t(length));
    if (result != 0) Err_ReportInternal(kGrprCode, fitNumber, result, In());
    Arena_Free(patches);
}

}  // namespace

void GRPR_DefaultModifiers(MapModifiers* m) {
    m->falloff[0] = m->falloff[1] = m->falloff[2] = 0.0f;
    m->opacity = 1.0f;
    m->displacement = 0.0f;
    m->clip = 0.5f;
    m->alphaWord = 0;
    m->effectWord = 0;
    m->effectData = nullptr;
}

void GRPR_ReadGroupRecords(RenderGroup* g) {
    if (GroupExtension* x = g->extension; x != nullptr) {
        x->info = gDefaultGroupInfo;
        x->blur = gDefaultGroupBlur;
        x->attributes = gDefaultAttributes;
        for (int i = 0; i < 2; ++i) {
            x->textureAttributes[i] = gDefaultAttributes;
            x->textureAttributes[i].kindWord = 0x7FFF;
            x->textureMaps[i] = gDefaultMap;
            GRPR_DefaultModifiers(&x->textureModifiers[i]);
        }
        x->reflectionMap = gDefaultMap;
        GRPR_DefaultModifiers(&x->reflectionModifiers);
    }
    int textureMaps = 0, reflectionMaps = 0;
    while (!Err_Aborted()) {
        uint32_t tag = BFIO_ReadInt32(In());
        if (tag == 0 || Err_Aborted()) break;
        switch (tag) {
            case FourCC("GINF"):
            case FourCC("GIMN"): {
                GroupInfoRecord info;
                ReadObjectInfo(&info, tag == FourCC("GINF") ? 0 : 1);
                GRPR_ApplyObjectFlags(g, info);
                GRPR_ApplyObjectInfo(g, info);
                if (!Err_Aborted() && g->extension != nullptr) g->extension->info = info;
                break;
            }
            case FourCC("GATR"): {
                AttributeRecord attributes;
                ReadAttributes(&attributes);
                GRPR_ApplyAttributes(g, attributes);
                if (g->extension != nullptr) g->extension->attributes = attributes;
                break;
            }
            case FourCC("GBLR"):
            case FourCC("GBMN"): {
                GroupBlurRecord blur;
                ReadBlur(&blur, tag == FourCC("GBLR") ? 0 : 1);
                GRPR_ApplyBlurFlags(g, blur);
                GRPR_ApplyBlurMatrix(g, blur);
                if (g->extension != nullptr) g->extension->blur = blur;
                break;
            }
            case FourCC("GOUT"): {
                GroupOutlineRecord outline;
                outline.flagWord = int32_t(g->outline.flags);
                uint8_t* colours[3] = {outline.colour1, outline.colour2, outline.colour3};
                float* widths[3] = {&outline.value1, &outline.value2, &outline.value3};
                for (int i = 0; i < 3; ++i) {
                    std::memcpy(colours[i], g->outline.colour[i], 4);
                    *widths[i] = g->outline.width[i];
                }
                ReadCounted(kGroupOutlineMaxBytes,
                            [&](const RecSource& s, uint32_t n) { Rec_ReadGroupOutline(s, n, &outline); });
                g->outline.flags = uint32_t(outline.flagWord);
                bool any = (g->outline.flags & 0xE0000000u) != 0;
                if (gFrame.outlines && any) g->renderFlags |= kGroupOutlines;
                else g->renderFlags &= ~kGroupOutlines;
                for (int i = 0; i < 3; ++i) {
                    std::memcpy(g->outline.colour[i], colours[i], 4);
                    float w = *widths[i];
                    g->outline.width[i] = w == 0.0f ? g->lineWidth : float(gFrame.grid) * 0.5f * w;
                }
                break;
            }
            case FourCC("GLEX"):
                ReadLightMask(g);
                break;
            case FourCC("GLYR"):
                ReadCounted(4, [&](const RecSource& s, uint32_t n) { Rec_ReadLayerWord(s, n, &g->layer); });
                break;
            case FourCC("MORF"):
                ReadMorphTargets(g);
                break;
            case FourCC("TMAP"):
            case FourCC("TMMN"):
                ReadTextureMap(g, tag == FourCC("TMAP") ? 0 : 1, ++textureMaps);
                break;
            case FourCC("RMAP"):
            case FourCC("RMMN"):
                ReadReflectionMap(g, tag == FourCC("RMAP") ? 0 : 1, ++reflectionMaps);
                break;
            case FourCC("SHAD"):
                ReadShader(g);
                break;
            case FourCC("DEFM"):
                ReadDeformation(g);
                break;
            case FourCC("DDEF"):
                PatchDeformation(g->deformBlob, kGrprPatchMemory, kGrprPatchFit);
                break;
            case FourCC("DEFB"):
                ReadSecondDeformation(g);
                break;
            case FourCC("DDFB"):
                PatchDeformation(g->deformBlob2, kGrprPatch2Memory, kGrprPatch2Fit);
                break;
            default:
                Err_ReportInternal(kGrprCode, kGrprUnknownTag, tag, In());
                break;
        }
    }
}
