// Time settings chunks of the project file.
#include "animator/files/project/TimeSettingsChunks.h"

#include <cmath>

#include "animator/files/project/ProjectChunks.h"
#include "animator/scene/TimeBase.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"
#include "util/ResourceData.h"

namespace {
void PutI32(Strm_Stream& s, uint32_t tag, int32_t v) {
    Chunk_WriteHeader(s, tag, 4);
    Strm_WriteUInt32(s, uint32_t(v));
}
void PutI16(Strm_Stream& s, uint32_t tag, int16_t v) {
    Chunk_WriteHeader(s, tag, 2);
    Strm_WriteUInt16(s, uint16_t(v));
}
void PutF64(Strm_Stream& s, uint32_t tag, double v) {
    Chunk_WriteHeader(s, tag, 8);
    Strm_WriteFloat64(s, v);
}
void PutFlag(Strm_Stream& s, uint32_t tag, uint8_t v) {
    Chunk_WriteHeader(s, tag, 1);
    Strm_WriteUInt8(s, v ? 1 : 0);
}
double ReadReal(Strm_Stream& s) { return Chunk_ReadReal(s, Prj_FileVersion < 210); }
}  // namespace

void Prj_WriteTimeSettings(Strm_Stream& s) {
    const TimeSettings& t = Time_Settings();
    PutI32(s, FourCC("gfrm"), t.currentFrame);
    PutI32(s, FourCC("tfrm"), t.totalFrames);
    PutI32(s, FourCC("sfrm"), t.rangeStart);
    PutI32(s, FourCC("efrm"), t.rangeEnd);
    PutI32(s, FourCC("gkey"), t.keyPosition);
    PutI32(s, FourCC("skip"), t.frameStep);
    PutF64(s, FourCC("stme"), t.startTime);
    PutF64(s, FourCC("etme"), t.endTime);
    PutI16(s, FourCC("unis"), t.ratePreset);
    PutI16(s, FourCC("rrsl"), t.selectionMode);
    PutI16(s, FourCC("nfsl"), t.stepMode);
    PutF64(s, FourCC("unit"), t.frameRate);
    PutF64(s, FourCC("cunt"), t.playbackRate);
    PutFlag(s, FourCC("rvrs"), t.reverse);
    PutFlag(s, FourCC("intl"), t.fields);
    PutFlag(s, FourCC("cntl"), t.secondField);
    PutF64(s, FourCC("gtme"), t.currentTime);
    PutF64(s, FourCC("gttl"), t.snapWindow);
}

void Prj_ReadTimeSettings(Strm_Stream& stream, int64_t size) {
    TimeSettings& t = Time_Settings();
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        switch (it.tag) {
        case FourCC("gfrm"): t.currentFrame = int32_t(Strm_ReadUInt32(b)); break;
        case FourCC("tfrm"): t.totalFrames = int32_t(Strm_ReadUInt32(b)); break;
        case FourCC("sfrm"): t.rangeStart = int32_t(Strm_ReadUInt32(b)); break;
        case FourCC("efrm"): t.rangeEnd = int32_t(Strm_ReadUInt32(b)); break;
        case FourCC("gkey"): t.keyPosition = int32_t(Strm_ReadUInt32(b)); break;
        case FourCC("skip"): t.frameStep = int32_t(Strm_ReadUInt32(b)); break;
        case FourCC("stme"): t.startTime = ReadReal(b); break;
        case FourCC("etme"): t.endTime = ReadReal(b); break;
        case FourCC("unis"): t.ratePreset = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("rrsl"): t.selectionMode = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("nfsl"): t.stepMode = int16_t(Strm_ReadUInt16(b)); break;
        case FourCC("unit"): t.frameRate = ReadReal(b); break;
        case FourCC("cunt"): t.playbackRate = ReadReal(b); break;
        case FourCC("rvrs"): t.reverse = Chunk_ReadFlag(b, it.size) ? 1 : 0; break;
        case FourCC("intl"): t.fields = Chunk_ReadFlag(b, it.size) ? 1 : 0; break;
        case FourCC("cntl"): t.secondField = Chunk_ReadFlag(b, it.size) ? 1 : 0; break;
        case FourCC("gtme"): t.currentTime = ReadReal(b); break;
        case FourCC("gttl"): t.snapWindow = ReadReal(b); break;
        default: break;
        }
    });
    const int16_t version = Prj_FileVersion;
    if (t.startTime > t.endTime) {
        const double start = t.endTime;
        t.endTime = t.startTime;
        t.startTime = start;
        t.reverse = 1;
    }
    if (version > 112) {
        if (t.currentFrame > t.totalFrames) t.currentFrame = t.totalFrames;
    } else {
        t.frameRate = t.endTime == t.startTime ? 30.0 : (t.totalFrames - 1) / (t.endTime - t.startTime);
        t.playbackRate = t.frameRate;
        t.ratePreset = 0;
    }
    if (version <= 114) t.playbackRate = t.frameRate;
    if (version <= 115) {
        if (t.selectionMode == 3) {
            t.selectionMode = t.rangeEnd - t.rangeStart + 1 == t.totalFrames ? 1 : 2;
            t.stepMode = 1;
        } else if (t.selectionMode == 4) {
            t.selectionMode = 3;
        }
    }
    if (t.snapWindow == 0.0) t.snapWindow = t.frameRate == 0.0 ? 0.1 : 1.0 / (2.0 * t.frameRate);
    Time_InvalidateProjectFrameTimes();
}

void Prj_ReadTimeSettingsForMerge(Strm_Stream& stream, int64_t size) {
    Prj_WalkBody(stream, size, [](const ChunkIterator&, Prj_ChunkBody&) {});
}

bool Prj_ReadOldTimeChunk(Strm_Stream& stream, uint32_t tag) {
    if (Prj_FileVersion > 111) return false;
    TimeSettings& t = Time_Settings();
    switch (tag) {
    case FourCC("sfrm"): t.rangeStart = int16_t(Strm_ReadUInt16(stream)); break;
    case FourCC("efrm"): t.rangeEnd = int16_t(Strm_ReadUInt16(stream)); break;
    case FourCC("tfrm"): t.totalFrames = int16_t(Strm_ReadUInt16(stream)); break;
    case FourCC("stme"): t.startTime = ReadReal(stream); break;
    case FourCC("etme"): t.endTime = ReadReal(stream); break;
    default: return false;
    }
    Time_InvalidateProjectFrameTimes();
    return true;
}
