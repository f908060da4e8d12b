// Render settings, legacy world values, network values and movie options of the project file.
#include "animator/files/project/RenderSettingsChunks.h"

#include <cmath>

#include "animator/files/project/FileRefChunk.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/TimeSettingsChunks.h"
#include "animator/scene/TimeBase.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"
#include "util/ResourceData.h"

namespace {
constexpr uint32_t kFieldBytes = 256;   // counted-string fields of 'name' and 'netn'

void PutU32(Strm_Stream& s, uint32_t tag, uint32_t v) {
    Chunk_WriteHeader(s, tag, 4);
    Strm_WriteUInt32(s, v);
}
void PutU16(Strm_Stream& s, uint32_t tag, int32_t v) {
    Chunk_WriteHeader(s, tag, 2);
    Strm_WriteUInt16(s, uint16_t(v));
}
void PutF32(Strm_Stream& s, uint32_t tag, double v) {
    Chunk_WriteHeader(s, tag, 4);
    Strm_WriteFloat32(s, float(v));
}
void PutF64(Strm_Stream& s, uint32_t tag, double v) {
    Chunk_WriteHeader(s, tag, 8);
    Strm_WriteFloat64(s, v);
}
void PutString(Strm_Stream& s, uint32_t tag, const FWString& text) {
    Chunk_WriteHeader(s, tag, kFieldBytes);
    Chunk_WriteFixedString(s, text, int32_t(kFieldBytes));
}

uint32_t Bit(int n) { return 1u << n; }

double ReadReal(Strm_Stream& s) { return Chunk_ReadReal(s, Prj_FileVersion < 210); }

// The time range of files of version 111 or older, kept with the render settings.
void ConvertOldTimeRange() {
    TimeSettings& t = Time_Settings();
    if (t.endTime == t.startTime) {
        t.frameRate = 30.0;
        t.totalFrames = 300;
        t.endTime = Time_FromFrame(300);
    } else if (t.totalFrames == 1) {
        t.frameRate = 30.0;
        t.totalFrames = int32_t(std::lround((t.endTime - t.startTime) * t.frameRate + 1.0));
    } else {
        t.frameRate = (t.totalFrames - 1) / (t.endTime - t.startTime);
    }
    t.playbackRate = t.frameRate;
    t.ratePreset = 0;
}

int16_t RenumberOutputKind(int16_t kind) {
    switch (kind) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 6: return 4;
    case 7: return 5;
    case 8: return 6;
    case 9: return 7;
    default: return 8;
    }
}

void ConvertOldVersion(RenderSettings& s) {
    const int16_t v = Prj_FileVersion;
    uint32_t& f = s.options;
    uint32_t& b = s.blurOptions;
    if (v <= 3 && (f & Bit(12))) s.antialiasMode = 3;
    if (v <= 111) ConvertOldTimeRange();
    if (v <= 114) {
        TimeSettings& t = Time_Settings();
        const bool fields = (f & Bit(9)) != 0;
        t.fields = t.secondField = fields ? 1 : 0;
        if (fields) {
            t.frameRate /= 2.0;
            t.playbackRate = t.frameRate;
            t.totalFrames *= 2;
        }
    }
    if (v <= 111 || v <= 114) Time_InvalidateProjectFrameTimes();
    if (v <= 201 && (f & Bit(20))) b |= Bit(0);
    if (v <= 203 && s.blurFrames > 1) b |= Bit(2);
    if (v <= 2803) s.outputDepth = RenumberOutputKind(s.outputDepth);
    if (v < 280) f |= Bit(24);
    if (v <= 2800) f = (f & ~Bit(22)) | (s.vrKind ? Bit(22) : 0u);
    if (v < 2804) f &= ~Bit(4);
    if (v <= 2810) f |= Bit(3);
    f &= ~(Bit(13) | Bit(20));
    if (s.antialiasLevel < 2) s.antialiasLevel = 2;
    if (v < 2810) f |= Bit(15) | Bit(8) | Bit(17) | Bit(16) | Bit(18) | Bit(21) | Bit(22);
    if (v <= 2750) Prj_LegacyWorld().flags = f;
    if (v < 3004) f |= Bit(9) | Bit(10) | Bit(11);
}
}  // namespace

LegacyWorldRecord& Prj_LegacyWorld() {
    static LegacyWorldRecord record;
    return record;
}

ProjectNetworkValues& Prj_ProjectNetwork() {
    static ProjectNetworkValues values;
    return values;
}

void Prj_ResetProjectNetwork() {
    ProjectNetworkValues& n = Prj_ProjectNetwork();
    n.fromFile = false;
    n.on = false;
    n.name.SetLength(0);
}

void Vid_ResetQuickTimeOptions(QuickTimeOptions& o) {
    o = {FourCC("rle "), 24, 1024, 0, 0x001E0000, 0, 0, 33, 256, 256};
}

QuickTimeOptions& Prj_QuickTimeOptions() {
    static QuickTimeOptions options = [] {
        QuickTimeOptions o;
        Vid_ResetQuickTimeOptions(o);
        return o;
    }();
    return options;
}

void Prj_WriteRenderSettingsChunk(Strm_Stream& s, const RenderSettings& r, uint32_t formType) {
    ChunkWriter form;
    form.OpenForm(s, formType);
    PutString(s, FourCC("name"), r.outputName);
    Chunk_WriteHeader(s, FourCC("isze"), 8);
    Strm_WriteUInt32(s, uint32_t(r.imageWidth));
    Strm_WriteUInt32(s, uint32_t(r.imageHeight));
    Chunk_WriteHeader(s, FourCC("ioff"), 8);
    Strm_WriteUInt32(s, uint32_t(r.imageOffsetH));
    Strm_WriteUInt32(s, uint32_t(r.imageOffsetV));
    Chunk_WriteHeader(s, FourCC("mate"), 32);
    Strm_WriteFloat64(s, r.regionLeft);
    Strm_WriteFloat64(s, r.regionRight);
    Strm_WriteFloat64(s, r.regionTop);
    Strm_WriteFloat64(s, r.regionBottom);
    PutF32(s, FourCC("pxat"), r.pixelAspect);
    PutF32(s, FourCC("gama"), r.gamma);
    PutU32(s, FourCC("flg0"), r.options);
    PutU32(s, FourCC("flgb"), r.blurOptions);
    PutU32(s, FourCC("flvr"), uint32_t(r.vrKind));
    PutU32(s, FourCC("volo"), uint32_t(r.objectColumns));
    PutF64(s, FourCC("vooi"), r.objectPanStart);
    PutF64(s, FourCC("voox"), r.objectPanEnd);
    PutU32(s, FourCC("vola"), uint32_t(r.objectRows));
    PutF64(s, FourCC("voai"), r.objectTiltStart);
    PutF64(s, FourCC("voax"), r.objectTiltEnd);
    PutU16(s, FourCC("alse"), r.antialiasMode);
    PutU16(s, FourCC("lvaa"), r.antialiasLevel);
    PutU16(s, FourCC("lvsp"), r.subdivisionLevel);
    PutU16(s, FourCC("admi"), r.adaptiveLow);
    PutU16(s, FourCC("admx"), r.adaptiveHigh);
    PutF64(s, FourCC("lnth"), r.lineThickness);
    PutU32(s, FourCC("rtrl"), uint32_t(r.rayDepth));
    PutF64(s, FourCC("blth"), r.blurThreshold);
    PutF32(s, FourCC("shut"), r.shutterFraction);
    PutF32(s, FourCC("shus"), r.shutterOffset);
    PutU16(s, FourCC("blns"), r.blurSamples);
    PutU32(s, FourCC("blfr"), uint32_t(r.blurFrames));
    PutU16(s, FourCC("engn"), r.engineCode);
    PutU16(s, FourCC("rout"), r.outputDepth);
    PutU16(s, FourCC("rfor"), r.outputFormat);
    PutU16(s, FourCC("rshd"), r.shadingMode);
    PutU16(s, FourCC("rprj"), r.renderProjection);
    PutU16(s, FourCC("lens"), r.filmPreset);
    Chunk_WriteHeader(s, FourCC("flms"), 8);
    Strm_WriteFloat32(s, float(r.filmWidth));
    Strm_WriteFloat32(s, float(r.filmHeight));
    PutU32(s, FourCC("flmu"), uint32_t(int32_t(r.filmUnits)));
    PutU16(s, FourCC("lsel"), r.resolutionPreset);
    const ProjectNetworkValues& net = Prj_ProjectNetwork();
    PutU32(s, FourCC("nete"), (net.fromFile ? net.on : Render_FarmSwitch()) ? 1u : 0u);
    PutString(s, FourCC("netn"), net.fromFile ? static_cast<const FWString&>(net.name) : Render_FarmJobName());
    form.Close();
}

void Prj_ReadBackgroundImageChunk(Strm_Stream& stream, FS_Path& path, int64_t size) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm && it.type == FourCC("file")) Prj_ReadFileRefChunk(body, it.size, path);
    });
}

void Prj_ReadRenderSettingsChunk(Strm_Stream& stream, RenderSettings& r, FS_Path* backgroundPath, int64_t size) {
    LegacyWorldRecord& world = Prj_LegacyWorld();
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        switch (it.tag) {
        case FourCC("name"): Chunk_ReadFixedString(b, r.outputName, int32_t(kFieldBytes), it.size); break;
        case FourCC("isze"):
            r.imageWidth = int32_t(Strm_ReadUInt32(b));
            r.imageHeight = int32_t(Strm_ReadUInt32(b));
            break;
        case FourCC("ioff"):
            r.imageOffsetH = int32_t(Strm_ReadUInt32(b));
            r.imageOffsetV = int32_t(Strm_ReadUInt32(b));
            break;
        case FourCC("mate"):
            r.regionLeft = Strm_ReadFloat64(b);
            r.regionRight = Strm_ReadFloat64(b);
            r.regionTop = Strm_ReadFloat64(b);
            r.regionBottom = Strm_ReadFloat64(b);
            break;
        case FourCC("pxat"): r.pixelAspect = Strm_ReadFloat32(b); break;
        case FourCC("gama"): r.gamma = Strm_ReadFloat32(b); break;
        case FourCC("flg0"): r.options = Strm_ReadUInt32(b); break;
        case FourCC("flgb"): r.blurOptions = Strm_ReadUInt32(b); break;
        case FourCC("flvr"): r.vrKind = int32_t(Strm_ReadUInt32(b)); break;
        case FourCC("volo"): r.objectColumns = int32_t(Strm_ReadUInt32(b)); break;
        case FourCC("vooi"): r.objectPanStart = Strm_ReadFloat64(b); break;
        case FourCC("voox"): r.objectPanEnd = Strm_ReadFloat64(b); break;
        case FourCC("vola"): r.objectRows = int32_t(Strm_ReadUInt32(b)); break;
        case FourCC("voai"): r.objectTiltStart = Strm_ReadFloat64(b); break;
        case FourCC("voax"): r.objectTiltEnd = Strm_ReadFloat64(b); break;
        case FourCC("alse"): r.antialiasMode = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("lvaa"): r.antialiasLevel = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("lvsp"): r.subdivisionLevel = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("admi"): r.adaptiveLow = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("admx"): r.adaptiveHigh = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("lnth"): r.lineThickness = ReadReal(b); break;
        case FourCC("rtrl"): r.rayDepth = int32_t(Strm_ReadUInt32(b)); break;
        case FourCC("blth"): r.blurThreshold = ReadReal(b); break;
        case FourCC("shut"): r.shutterFraction = Strm_ReadFloat32(b); break;
        case FourCC("shus"): r.shutterOffset = Strm_ReadFloat32(b); break;
        case FourCC("blns"): r.blurSamples = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("blfr"): r.blurFrames = int32_t(Strm_ReadUInt32(b)); break;
        case FourCC("engn"): r.engineCode = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("rout"): r.outputDepth = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("rfor"): r.outputFormat = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("rshd"): r.shadingMode = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("rprj"): r.renderProjection = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("lens"): r.filmPreset = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("flms"):
            r.filmWidth = Strm_ReadFloat32(b);
            r.filmHeight = Strm_ReadFloat32(b);
            break;
        case FourCC("flmu"): r.filmUnits = int16_t(Strm_ReadUInt32(b)); break;
        case FourCC("lsel"): r.resolutionPreset = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("nete"): {
            ProjectNetworkValues& net = Prj_ProjectNetwork();
            if (!net.fromFile) net.name = Render_FarmJobName();
            net.fromFile = true;
            net.on = Strm_ReadUInt32(b) == 1;
            break;
        }
        case FourCC("netn"): {
            ProjectNetworkValues& net = Prj_ProjectNetwork();
            if (!net.fromFile) net.on = Render_FarmSwitch();
            net.fromFile = true;
            Chunk_ReadFixedString(b, net.name, int32_t(kFieldBytes), it.size);
            break;
        }
        // Tags of older versions.
        case FourCC("blmd"): {
            const uint16_t mode = Strm_ReadUInt16(b);
            r.blurOptions = mode == 0 ? 0u : mode == 1 ? 1u : 2u;
            break;
        }
        case FourCC("lnet"): r.lineThickness = double(int16_t(Strm_ReadUInt16(b))); break;
        case FourCC("rfog"): world.word1 = Strm_ReadUInt16(b); break;
        case FourCC("rfgm"): world.word2 = Strm_ReadUInt16(b); break;
        case FourCC("fogc"): world.channel2140 = Strm_ReadUInt32(b); break;
        case FourCC("fogd"): world.channel2100 = ReadReal(b); break;
        case FourCC("fogm"): world.channel2110 = ReadReal(b); break;
        case FourCC("ambc"): world.channel2400 = Strm_ReadUInt32(b); break;
        case FourCC("colr"): world.channel2410 = Strm_ReadUInt32(b); break;
        case kChunkForm:
            if (it.type == FourCC("bimg") && backgroundPath) Prj_ReadBackgroundImageChunk(b, *backgroundPath, it.size);
            break;
        default: Prj_ReadOldTimeChunk(b, it.tag); break;
        }
    });
    ConvertOldVersion(r);
}

void Prj_WriteQuickTimeChunk(Strm_Stream& s, const QuickTimeOptions& o) {
    ChunkWriter form;
    form.OpenForm(s, FourCC("qtop"));
    PutU32(s, FourCC("vers"), kQuickTimeOptionsVersion);
    Chunk_WriteHeader(s, FourCC("optn"), 40);
    for (uint32_t v : {o.codecType, o.pixelDepth, o.spatialQuality, o.temporalQuality, o.frameRate, o.keyFrameRate,
                       o.dataRate, o.frameDuration, o.minSpatialQuality, o.minTemporalQuality})
        Strm_WriteUInt32(s, v);
    form.Close();
}

void Prj_ReadQuickTimeChunk(Strm_Stream& stream, QuickTimeOptions& o, int64_t size) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == FourCC("vers")) {
            Strm_ReadUInt32(b);
        } else if (it.tag == FourCC("optn")) {
            QuickTimeOptions read;
            for (uint32_t* v : {&read.codecType, &read.pixelDepth, &read.spatialQuality, &read.temporalQuality,
                                &read.frameRate, &read.keyFrameRate, &read.dataRate, &read.frameDuration,
                                &read.minSpatialQuality, &read.minTemporalQuality})
                *v = Strm_ReadUInt32(b);
            o = read;
        }
    });
}
