// Group blocks of the object block and their records.
//
// Sections: taking part and flags; payloads; maps; morphs and deformation; group and object block.
#include "animator/render/GroupRecords.h"

#include <cassert>
#include <cstring>

#include "animator/files/AttributeBlocks.h"
#include "animator/render/LightRecords.h"
#include "framework/tarvik/Strm_MemoryStream.h"
#include "util/CountedStrings.h"
#include "util/StringLists.h"

namespace {

using ctl::FourCC;

bool Bit(uint32_t word, int bit) { return (word & (1u << bit)) != 0; }

void Put(uint32_t& word, int bit, bool on) {
    if (on) word |= 1u << bit;
    else word &= ~(1u << bit);
}

// A record's payload as its serializer writes it.
template <class Record>
std::vector<uint8_t> Payload(void (*serialize)(Strm_Stream&, Record&, int32_t, int32_t), Record record,
                             int32_t size) {
    Strm_MemoryStream stream;
    serialize(stream, record, size, kBlockWrite);
    return std::vector<uint8_t>(stream.GetBlock(), stream.GetBlock() + stream.GetSize());
}

}  // namespace

// --- Taking part and flags -------------------------------------------------------------------------------------------

bool CtlRec_GroupTakesPart(const GroupPassInputs& g, PassKind kind) {
    if (!g.live || !g.hasGeometry) return false;
    if (g.plugInGroup && g.plugInId == 0) return false;
    switch (kind) {
        case kPassMain:
        case kPassMirror:
        case kPassEnvironment: return !Bit(g.renderOptions, 4);
        case kPassLightView: return g.passLightAdmits;
        case kPassGlowLayer: return true;
    }
    return true;
}

uint32_t CtlRec_GimnFlags(const GimnFlagInputs& in, PassKind kind) {
    uint32_t f = in.renderFlags;
    int32_t level = in.exportLevel;
    const int32_t m = in.levelCount;
    if (level < 0 || (m > 0 && level >= m - 1)) level = (level < 0 && m == 0) ? 7 : m - 1;
    f = (f & ~7u) | (uint32_t(level) & 7u);
    Put(f, 31, false);
    Put(f, 30, true);
    Put(f, 19, Bit(in.renderOptions, 2));
    Put(f, 23, in.deformed);
    Put(f, 6, in.deformed && in.deformByte1);
    Put(f, 5, in.deformed && in.deformByte2);
    Put(f, 21, in.firstArray);
    Put(f, 22, in.secondArray);
    f &= ~(0xFu << 8);
    Put(f, 10, Bit(in.renderOptions, 0));
    if (in.ownerIsGroupOrMaterial) {
        Put(f, 14, true);
        Put(f, 13, Bit(in.ownerAttributeWord, 3));
        Put(f, 12, Bit(in.ownerWordBefore, 26));
        Put(f, 7, Bit(in.ownerAttributeWord, 4));
    }
    const uint32_t o = in.renderOptions;
    const bool mainOrGlow = kind == kPassMain || kind == kPassGlowLayer;
    const bool reflection = kind == kPassMirror || kind == kPassEnvironment;
    if ((Bit(o, 1) && (mainOrGlow || reflection)) || (Bit(o, 3) && mainOrGlow) || (Bit(o, 0) && reflection) ||
        (Bit(o, 5) && (mainOrGlow || reflection)))
        f |= 1u << 11;
    return f;
}

bool CtlRec_WritesBlur(uint32_t exportBlurMode, int16_t ownerBlurMode) {
    return (exportBlurMode & 3u) != 0 && ownerBlurMode > 0;
}

GroupBlurRecord CtlRec_BlurBlock(uint32_t exportBlurMode, int16_t ownerBlurMode, float amount, double blurLimit,
                                 uint32_t secondWord, const M3D_Matrix matrixAtSample) {
    GroupBlurRecord r;
    r.word1 = 0;
    if (ownerBlurMode == 1 && Bit(exportBlurMode, 0)) r.word1 |= 1u << 31;
    if (ownerBlurMode == 2 && Bit(exportBlurMode, 1)) r.word1 |= (1u << 31) | (1u << 28);
    if (amount != 0.0f) r.word1 |= 1u << 30;
    r.value = blurLimit > 0.0 && blurLimit < amount ? float(blurLimit) : amount;
    r.word2 = secondWord;
    std::memcpy(r.matrix, matrixAtSample, sizeof(M3D_Matrix));
    return r;
}

uint16_t CtlRec_AttributeWord(uint16_t resolvedWord, bool ownerLinkedToMaterial, uint16_t ownerWord,
                              uint16_t materialWord) {
    if (!ownerLinkedToMaterial) return resolvedWord;
    return uint16_t((ownerWord & ~0x80u) | (materialWord & 0x80u));
}

void CtlRec_PrepareAttributes(SurfaceRecord& resolved, const SurfaceRecord& owner, uint16_t attributeWord) {
    resolved.flags = attributeWord;
    resolved.factor[3] = owner.factor[3];   // the first value after the seventh colour
}

void CtlRec_RenderedMapName(int16_t mapType, bool staticMap, int32_t mapNumber, FWString& name) {
    constexpr int16_t kRenderFiles = 30000;
    name.SetLength(0);
    int32_t item = 0;
    if (mapType == kMapTypeEnvironment) item = staticMap ? 15 : 16;
    else if (mapType == kMapTypeMirror) item = 17;
    if (item == 0) return;
    MacRes_GetString(name, kRenderFiles, item);
    FWStr<15> number;
    number.SetInteger(mapNumber);
    Str_ReplaceParam(name, number, 0);
}

// --- Maps ------------------------------------------------------------------------------------------------------------

namespace {

void WriteSubTag(ctl::CtlStream& out, const char (&tag)[5]) { CtlWrite_FourCC(out, FourCC(tag)); }

// The map's cache word for this frame: -1 when its payload changes; a map owned by another element keeps
// no cache here.
int32_t MapCache(const MapRecordValues& m) {
    if (m.cache == nullptr || !m.ownedByOwner) return m.sharedPayload ? 0 : -1;
    if (*m.cache == 0 && !m.sharedPayload) return -1;
    return *m.cache;
}

void StoreCache(MapRecordValues& m, int32_t cache) {
    if (m.cache != nullptr && m.ownedByOwner) *m.cache = cache;
}

void WriteTextureMap(CtlRecWriter& w, MapRecordValues& m) {
    int32_t cache = MapCache(m);
    TexturePlacementRecord placement = m.placement;
    CtlRec_WriteShared(w, FourCC("TMMN"), cache, kTexturePlacementBytes, [&] {
        placement.word4 = w.table.Add(m.imageFile, kFileRefPlain);
        return Payload(Prj_SerializeTexturePlacement, placement, kTexturePlacementBytes);
    });
    StoreCache(m, cache);
    if (!m.alphaFile.empty()) {
        WriteSubTag(w.out, "TALP");
        CtlWrite_FileRef(w.out, w.table, m.alphaFile, kFileRefPlain);
    }
    WriteSubTag(w.out, "TFRM");
    w.out.PutU32(m.sequenceImage);
    if (m.opacity != 1.0f) {
        WriteSubTag(w.out, "TOPA");
        w.out.PutF32(m.opacity);
    }
    if (m.falloff[0] != 0.0f || m.falloff[1] != 0.0f || m.falloff[2] != 0.0f) {
        WriteSubTag(w.out, "TFAL");
        for (float v : m.falloff) w.out.PutF32(v);
    }
    if (m.modeWord == 1 && m.displacement != 0.0f) {
        WriteSubTag(w.out, "TDIS");
        w.out.PutF32(m.displacement);
    } else if (m.modeWord == 2) {
        WriteSubTag(w.out, "TCLP");
        w.out.PutF32(m.clip);
    }
}

void WriteReflectionMap(CtlRecWriter& w, MapRecordValues& m) {
    // A map without an image file starts from a fresh cache each time, so its payload is stored again.
    int32_t cache = m.imageFile.empty() ? 0 : MapCache(m);
    TexturePlacementRecord placement = m.placement;
    CtlRec_WriteShared(w, FourCC("RMMN"), cache, kTexturePlacementBytes, [&] {
        placement.word4 = w.table.Add(m.imageFile, m.temporaryImage ? kFileRefTemporary : kFileRefPlain);
        return Payload(Prj_SerializeTexturePlacement, placement, kTexturePlacementBytes);
    });
    StoreCache(m, cache);
    WriteSubTag(w.out, "RFRM");
    w.out.PutU32(m.sequenceImage);
    if (m.opacity != 1.0f) {
        WriteSubTag(w.out, "ROPA");
        w.out.PutF32(m.opacity);
    }
}

void WriteShaderMap(CtlRecWriter& w, MapRecordValues& m) {
    int32_t cache = MapCache(m);
    ShaderRecord shader = m.shader;
    const int32_t size = kShaderFixedBytes + int32_t(shader.data.size());
    CtlRec_WriteShared(w, FourCC("SHAD"), cache, size, [&] {
        shader.word2 = w.table.Add(m.shaderFile, kFileRefShader);
        return Payload(Prj_SerializeShader, shader, size);
    });
    StoreCache(m, cache);
    if (m.falloff[0] != 0.0f || m.falloff[1] != 0.0f || m.falloff[2] != 0.0f) {
        WriteSubTag(w.out, "SFAL");
        for (float v : m.falloff) w.out.PutF32(v);
    }
}

}  // namespace

void CtlRec_WriteMaps(CtlRecWriter& w, std::vector<MapRecordValues>& maps, uint32_t optionWordD) {
    for (MapRecordValues& m : maps) {
        if (m.disabled) continue;
        switch (m.kind) {
            case MapRecordKind::kTexture:
                if (optionWordD & kWordDTextures) WriteTextureMap(w, m);
                break;
            case MapRecordKind::kReflection:
                if (optionWordD & kWordDReflections) WriteReflectionMap(w, m);
                break;
            case MapRecordKind::kShader:
                if (optionWordD & kWordDShaders) WriteShaderMap(w, m);
                break;
        }
    }
}

// --- Morphs and deformation ------------------------------------------------------------------------------------------

void CtlRec_WriteMORF(CtlRecWriter& w, const std::vector<MorphTargetValues>& targets) {
    if (targets.empty()) return;
    CtlWrite_FourCC(w.out, FourCC("MORF"));
    w.out.PutU32(uint32_t(kMorphEntryBytes * targets.size()));
    for (const MorphTargetValues& t : targets) {
        w.out.PutF32(t.weight);
        w.out.PutF32(t.steppedForward ? 2.0f * t.weight - t.neighbourWeight : t.neighbourWeight);
        CtlWrite_FileRef(w.out, w.table, t.file, kFileRefPlain);
        // Offsets of the chunk headers: the data offsets less the tag and length.
        w.out.PutU32(t.coordinateOffset - 8);
        w.out.PutU32(t.normalOffset < 1 ? 0 : t.normalOffset - 8);
    }
}

std::vector<uint8_t> CtlRec_BuildPatchList(const std::vector<uint8_t>& stored, const std::vector<uint8_t>& current) {
    std::vector<uint8_t> list;
    const std::size_t n = std::min(stored.size(), current.size());
    auto putWord = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) list.push_back(uint8_t(v >> s));
    };
    for (std::size_t i = 0; i < n;) {
        if (stored[i] == current[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && stored[end] != current[end]) ++end;
        const uint32_t k = uint32_t(end - i);
        putWord(uint32_t(i));
        putWord(k);
        list.insert(list.end(), current.begin() + std::ptrdiff_t(i), current.begin() + std::ptrdiff_t(end));
        // The data is padded to the next multiple of 8, always by at least one byte.
        list.resize(list.size() + (8 * (k / 8 + 1) - k), 0);
        i = end;
    }
    return list;
}

void CtlRec_WriteDeformation(CtlRecWriter& w, DeformationValues& d, int32_t& cache) {
    if (!d.deformed || d.storedBlob == nullptr) return;
    const bool firstTime = d.storedBlob->empty();
    // A patch list only carries blobs of the stored blob's length: when the deformation's structure changed,
    // the frame's blob is stored whole and later frames are patched against it.
    if (!firstTime && cache != 0 && d.frameBlob.size() != d.storedBlob->size()) cache = 0;
    if (firstTime || cache == 0) *d.storedBlob = d.frameBlob;
    if (cache != 0) {
        CtlWrite_FourCC(w.out, FourCC("DEFM"));
        w.out.PutI32(-cache);
        const std::vector<uint8_t> patches = CtlRec_BuildPatchList(*d.storedBlob, d.frameBlob);
        if (!patches.empty()) {
            CtlWrite_FourCC(w.out, FourCC("DDEF"));
            w.out.PutU32(uint32_t(patches.size()));
            w.out.PutBytes(patches.data(), patches.size());
        }
    } else {
        cache = w.section.AddBytes(int32_t(d.storedBlob->size()), d.storedBlob->data());
        CtlWrite_FourCC(w.out, FourCC("DEFM"));
        w.out.PutI32(-cache);
    }
    if (!d.blur) return;
    const std::vector<uint8_t> patches = CtlRec_BuildPatchList(*d.storedBlob, d.neighbourBlob);
    if (patches.empty()) return;
    CtlWrite_FourCC(w.out, FourCC("DDFB"));
    w.out.PutU32(uint32_t(patches.size()));
    w.out.PutBytes(patches.data(), patches.size());
}

// --- Group and object block ------------------------------------------------------------------------------------------

void CtlRec_WriteGroupBlock(CtlRecWriter& w, GroupBlockValues& g, int32_t lightSlotCount, uint32_t optionWordD) {
    assert(g.caches != nullptr && "a group block needs its cache words");
    GroupRecordCaches& caches = *g.caches;
    ctl::CtlStream& out = w.out;
    out.PutU32(0);
    switch (g.source) {
        case ModelSourceKind::kPlugIn:
            out.PutU32(g.modelWord);
            CtlWrite_FileRef(out, w.table, g.modelFile, g.residentPlugIn ? kFileRefPlugInResident : kFileRefPlugIn);
            // Plug-in id 0 would read as a model-file entry; the element never carries it.
            assert(g.plugInId != 0 && "a model plug-in id is never 0");
            out.PutI32(g.plugInId);
            out.PutU32(uint32_t(g.plugInSettings.size()));
            out.PutBytes(g.plugInSettings.data(), g.plugInSettings.size());
            caches.plugIn = -1;
            break;
        case ModelSourceKind::kModelFile:
            out.PutU32(g.modelWord);
            CtlWrite_FileRef(out, w.table, g.modelFile, kFileRefPlain);
            out.PutU32(0);
            break;
        case ModelSourceKind::kNone:
            out.PutU32(0);
            out.PutU32(0);
            out.PutU32(0);
            break;
    }
    int32_t gimn = g.writeEveryFrame ? -1 : caches.gimn;
    CtlRec_WriteShared(w, FourCC("GIMN"), gimn, kGroupInstanceBytes,
                       [&] { return Payload(Prj_SerializeGroupInstance, g.instance, kGroupInstanceBytes); });
    caches.gimn = gimn;
    if (g.hasBlur) {
        int32_t blur = g.writeEveryFrame ? -1 : caches.gblr;
        CtlRec_WriteShared(w, FourCC("GBLR"), blur, kGroupBlurBytes,
                           [&] { return Payload(Prj_SerializeGroupBlur, g.blur, kGroupBlurBytes); });
        caches.gblr = blur;
    }
    int32_t gatr = caches.gatr == 0 && g.attributesAnimated ? -1 : caches.gatr;
    CtlRec_WriteShared(w, FourCC("GATR"), gatr, kSurfaceBytes,
                       [&] { return Payload(Prj_SerializeSurface, g.attributes, kSurfaceBytes); });
    caches.gatr = gatr;
    CtlRec_WriteGLEX(out, g.excludedSlots, lightSlotCount);
    CtlRec_WriteMORF(w, g.morphs);
    if (g.glowLayerWord >= 0) {
        CtlWrite_FourCC(out, FourCC("GLYR"));
        out.PutU32(4);
        out.PutU32(uint32_t(g.glowLayerWord));
    }
    if (g.hasOutline) {
        int32_t gout = caches.gout == 0 && g.outlineAnimated ? -1 : caches.gout;
        CtlRec_WriteShared(w, FourCC("GOUT"), gout, kGroupOutputBytes,
                           [&] { return Payload(Prj_SerializeGroupOutput, g.outline, kGroupOutputBytes); });
        caches.gout = gout;
    }
    CtlRec_WriteMaps(w, g.maps, optionWordD);
    CtlRec_WriteDeformation(w, g.deformation, caches.deformation);
    out.PutU32(0);
}

void CtlRec_WriteObjectBlock(CtlRecWriter& w, std::vector<GroupBlockValues>& groups, int32_t lightSlotCount,
                             uint32_t optionWordD) {
    w.out.PutU32(uint32_t(groups.size()));
    for (GroupBlockValues& g : groups) CtlRec_WriteGroupBlock(w, g, lightSlotCount, optionWordD);
}
