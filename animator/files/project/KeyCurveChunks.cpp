// Packed and explicit key-curve bodies, their key and frame-cache columns, and the run-length coders.
//
// Sections: key fields by column; run-length coders; packed body; explicit body.
#include "animator/files/project/KeyCurveChunks.h"

#include <cmath>
#include <new>
#include <vector>

#include "animator/files/project/ProjectChunks.h"
#include "animator/scene/FrameCache.h"
#include "animator/scene/KeyInterpolation.h"
#include "animator/scene/NodeHeader.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"
#include "util/ResourceData.h"

namespace {

// ---- Key fields by column ----------------------------------------------------------------------------
enum class Field { Flags, Value, Time, Tension, Bias, Continuity, Handle1, Handle2, HandleFlags, Handle3, Handle4,
                   Velocity, Acceleration, Deviation };

double GetField(const KeyRecord* key, Field field) {
    const KeyParams& p = key->params;
    switch (field) {
    case Field::Flags: return double(int16_t(Node_GetRecordWord(&key->header) & 0xFFFF));
    case Field::Value: return key->value;
    case Field::Time: return key->time;
    case Field::Tension: return p.tension;
    case Field::Bias: return p.bias;
    case Field::Continuity: return p.continuity;
    case Field::Handle1: return p.outTangent;
    case Field::Handle2: return p.inTangent;
    case Field::HandleFlags: return double(uint32_t(p.handleFlags));
    case Field::Handle3: return p.outAngle;
    case Field::Handle4: return p.inAngle;
    case Field::Velocity: return p.velocity;
    case Field::Acceleration: return p.acceleration;
    case Field::Deviation: return p.tolerance;
    }
    return 0.0;
}

void SetField(KeyRecord* key, Field field, double v) {
    switch (field) {
    case Field::Flags: Node_SetRecordWord(&key->header, uint32_t(int32_t(int16_t(int32_t(v))))); break;
    case Field::Value: key->value = v; break;
    case Field::Time: key->time = v; break;
    // The TCB fields are set by meaning: the curve code numbers them tension, continuity, bias.
    case Field::Tension: key->params.tension = float(v); break;
    case Field::Bias: key->params.bias = float(v); break;
    case Field::Continuity: key->params.continuity = float(v); break;
    case Field::Handle1: Key_SetHandle(key, 1, v); break;
    case Field::Handle2: Key_SetHandle(key, 2, v); break;
    case Field::HandleFlags: key->params.handleFlags = int32_t(uint32_t(v)); break;
    case Field::Handle3: Key_SetHandle(key, 3, v); break;
    case Field::Handle4: Key_SetHandle(key, 4, v); break;
    case Field::Velocity: Key_SetVelocityParam(key, 1, v); break;
    case Field::Acceleration: Key_SetVelocityParam(key, 2, v); break;
    case Field::Deviation: key->params.tolerance = v; break;
    }
}

// How a column is stored. Packed: 'U16' and 'U32' columns are one plain value per key, the others
// run-length with float32 or float64 values. Plain (explicit body): U16, U32 or float64 per key.
enum class Store { U16, U32, Run32, Run64 };

struct Column {
    uint32_t tag;
    Field field;
    Store packed;
    bool inExplicit;   // the explicit body stores it (as float64 unless U16/U32)
    bool oldReals;     // packed float64 column held 80-bit reals before version 210
};

constexpr Column kCommonColumns[] = {
    {FourCC("@flg"), Field::Flags, Store::U16, true, false},
    {FourCC("@dat"), Field::Value, Store::Run64, true, true},
    {FourCC("@tme"), Field::Time, Store::Run64, true, true},
};
constexpr Column kTcbColumns[] = {
    {FourCC("@ten"), Field::Tension, Store::Run32, true, false},
    {FourCC("@bia"), Field::Bias, Store::Run32, true, false},
    {FourCC("@con"), Field::Continuity, Store::Run32, true, false},
};
constexpr Column kHermiteColumns[] = {
    {FourCC("@inv"), Field::Handle1, Store::Run64, true, true},
    {FourCC("@ouv"), Field::Handle2, Store::Run64, true, true},
};
constexpr Column kBezierColumns[] = {
    {FourCC("@cfl"), Field::HandleFlags, Store::U32, true, false},
    {FourCC("@ina"), Field::Handle3, Store::Run64, true, false},
    {FourCC("@oua"), Field::Handle4, Store::Run64, true, false},
};
constexpr Column kVelocityColumns[] = {
    {FourCC("@vel"), Field::Velocity, Store::Run32, false, false},
    {FourCC("@acc"), Field::Acceleration, Store::Run32, false, false},
    {FourCC("@dev"), Field::Deviation, Store::Run64, false, true},
};
// Older names of packed columns.
constexpr Column kOldColumns[] = {
    {FourCC("@tim"), Field::Time, Store::Run32, false, false},
    {FourCC("@v00"), Field::Velocity, Store::Run32, false, false},
    {FourCC("@v06"), Field::Deviation, Store::Run64, false, true},
};

template <class F>
void ForColumnsOfType(int16_t type, bool packed, F&& f) {
    for (const Column& c : kCommonColumns) f(c);
    if (type == kInterpTcb) for (const Column& c : kTcbColumns) f(c);
    if (type == kInterpHermite) for (const Column& c : kHermiteColumns) f(c);
    if (type == kInterpBezier) for (const Column& c : kBezierColumns) f(c);
    if (packed && type == kInterpVelocity) for (const Column& c : kVelocityColumns) f(c);
}

// The column of the curve's type with that tag (older names included for packed bodies), or null.
const Column* FindColumn(uint32_t tag, int16_t type, bool packed) {
    const Column* found = nullptr;
    ForColumnsOfType(type, packed, [&](const Column& c) {
        if (c.tag == tag) found = &c;
    });
    if (!found && packed) {
        for (const Column& c : kOldColumns) {
            const bool velocity = c.field != Field::Time;
            if (c.tag == tag && (!velocity || type == kInterpVelocity)) found = &c;
        }
    }
    return found;
}

std::vector<KeyRecord*> KeysOf(const KeyCurve* curve) {
    std::vector<KeyRecord*> keys;
    if (!curve || curve->keyCount < 2) return keys;
    for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) keys.push_back(k);
    return keys;
}

FrameCacheEntry* EntriesOf(const KeyCurve* curve) {
    return FrameCache_Entries(const_cast<void*>(curve->frameCache));
}

void WriteRunValue(Strm_Stream& s, int16_t type, double v) {
    if (type == kKeyColumnFloat32) Strm_WriteFloat32(s, float(v));
    else Strm_WriteFloat64(s, v);
}

// ---- Key creation from '#key' ------------------------------------------------------------------------
// Makes n keys of the curve's type after dropping any it held, so the columns that follow fill exactly
// the stored keys. A count below 2 makes none, with the warning; a key that cannot be had is left out
// with the error alert.
void MakeKeys(KeyCurve* curve, int32_t n) {
    Key_FreeKeys(curve);
    if (n < 2) {
        Prj_ShowAlert(1, 25102, 74);
        return;
    }
    if (n > kPrjMaxKeys) throw ChunkFormatX(FourCC("#key"), Prj_CurrentReadPlace().offset, "key count beyond a curve's");
    for (int32_t i = 0; i < n; ++i) {
        KeyRecord* key = nullptr;
        try {
            key = Key_New(0.0, 0.0, curve->interpolation);
        } catch (const std::bad_alloc&) {
            Prj_ShowAlert(3, 25102, 75);
            continue;
        }
        Key_AppendKey(curve, key);
    }
}

// '#frm': a cache of n cleared entries, or none for 0.
void MakeFrameCache(KeyCurve* curve, uint32_t n) {
    Key_FreeFrameCache(curve);
    if (n == 0) return;
    if (n > uint32_t(INT32_MAX)) throw ChunkFormatX(FourCC("#frm"), Prj_CurrentReadPlace().offset, "frame-cache count beyond 2^31 - 1");
    if (!Key_AllocFrameCache(curve, int32_t(n))) return;
    FrameCacheEntry* e = EntriesOf(curve);
    for (int32_t i = 0, count = Key_FrameCacheCount(curve); i < count; ++i) FrameCache_InitEntry(&e[i], 0, 0, 0.0);
}

}  // namespace

// ---- Run-length coders -------------------------------------------------------------------------------
KeyColumnWriter::KeyColumnWriter(Strm_Stream* stream, double first, int16_t type)
    : stream(stream), type(type), runValue(first) {}

void KeyColumnWriter::CloseRun() {
    if (stream) {
        Strm_WriteUInt16(*stream, uint16_t(runCount));
        WriteRunValue(*stream, type, runValue);
    }
    bytes += 2 + (type == kKeyColumnFloat32 ? 4 : 8);
}

void KeyColumnWriter::Add(double value) {
    if (value == runValue && runCount < 255) {
        ++runCount;
        return;
    }
    CloseRun();
    runValue = value;
    runCount = 1;
}

void KeyColumnWriter::Finish() { CloseRun(); }

namespace {
uint32_t FrameWidth(int16_t type) { return type == kFrameColumnFloat64 ? 8 : type == kFrameColumnInt16 ? 2 : 4; }

void WriteFrameValue(Strm_Stream& s, int16_t type, double v) {
    switch (type) {
    case kFrameColumnFloat64: Strm_WriteFloat64(s, v); break;
    case kFrameColumnInt16: Strm_WriteUInt16(s, uint16_t(int16_t(std::floor(v)))); break;
    default: Strm_WriteUInt32(s, uint32_t(int32_t(std::floor(v)))); break;
    }
}
}  // namespace

FrameColumnWriter::FrameColumnWriter(Strm_Stream* stream, double first, int16_t type)
    : stream(stream), type(type), runValue(first) {
    if (stream) Strm_WriteUInt16(*stream, uint16_t(type));
}

void FrameColumnWriter::CloseRun() {
    if (stream) {
        Strm_WriteUInt16(*stream, uint16_t(runCount));
        WriteFrameValue(*stream, type, runValue);
    }
    bytes += 2 + FrameWidth(type);
}

void FrameColumnWriter::Add(double value) {
    if (value == runValue && runCount < 32766) {
        ++runCount;
        return;
    }
    CloseRun();
    runValue = value;
    runCount = 1;
}

void FrameColumnWriter::Finish() { CloseRun(); }

void FrameColumnWriter::WritePlain(Strm_Stream& stream, int16_t type, const double* values, int32_t count) {
    Strm_WriteUInt16(stream, uint16_t(type));
    Strm_WriteUInt16(stream, 0xFFFF);
    for (int32_t i = 0; i < count; ++i) WriteFrameValue(stream, type, values[i]);
}

KeyColumnReader::KeyColumnReader(Strm_Stream& stream, int64_t size, int16_t version, int16_t type, bool oldReals)
    : stream(stream), budget(size), version(version), type(type), oldReals(oldReals) {}

double KeyColumnReader::Next() {
    if (remaining) {
        --remaining;
        return last;
    }
    const int64_t countBytes = version <= 999 ? 1 : 2;
    const int64_t valueBytes = type == kKeyColumnFloat32 ? 4 : oldReals && version < 210 ? 10 : 8;
    if (budget < countBytes + valueBytes) throw KeyIOException(3);
    budget -= countBytes + valueBytes;
    uint32_t count = countBytes == 1 ? Strm_ReadUInt8(stream) : Strm_ReadUInt16(stream);
    if (count == 0) count = 1;   // never written; a damaged run stands for one key
    if (type == kKeyColumnFloat32) last = Strm_ReadFloat32(stream);
    else last = Chunk_ReadReal(stream, valueBytes == 10);
    remaining = count - 1;
    return last;
}

FrameColumnReader::FrameColumnReader(Strm_Stream& stream, int64_t size) : stream(stream), budget(size) {
    if (budget < 2) throw KeyIOException(4);
    budget -= 2;
    type = int16_t(Strm_ReadUInt16(stream));
}

double FrameColumnReader::ReadValue() {
    if (type != kFrameColumnFloat64 && type != kFrameColumnInt16 && type != kFrameColumnInt32) return last;
    const int64_t width = FrameWidth(type);
    if (budget < width) throw KeyIOException(4);
    budget -= width;
    switch (type) {
    case kFrameColumnFloat64: last = Strm_ReadFloat64(stream); break;
    case kFrameColumnInt16: last = double(int16_t(Strm_ReadUInt16(stream))); break;
    default: last = double(int32_t(Strm_ReadUInt32(stream))); break;
    }
    return last;
}

double FrameColumnReader::Next() {
    if (plain) return ReadValue();
    if (remaining) {
        --remaining;
        return last;
    }
    if (type != kFrameColumnFloat64 && type != kFrameColumnInt16 && type != kFrameColumnInt32) return last;
    if (budget < 2) throw KeyIOException(4);
    budget -= 2;
    const uint16_t count = Strm_ReadUInt16(stream);
    if (count == 0xFFFF) {
        plain = true;
        return ReadValue();
    }
    remaining = count == 0 ? 0 : count - 1u;
    return ReadValue();
}

// ---- Packed body -------------------------------------------------------------------------------------
namespace {
void WritePackedKeyColumn(Strm_Stream& s, const Column& c, const std::vector<KeyRecord*>& keys) {
    if (c.packed == Store::U16 || c.packed == Store::U32) {
        const uint32_t width = c.packed == Store::U16 ? 2 : 4;
        Chunk_WriteHeader(s, c.tag, width * uint32_t(keys.size()));
        for (const KeyRecord* k : keys) {
            const double v = GetField(k, c.field);
            if (width == 2) Strm_WriteUInt16(s, uint16_t(int16_t(v)));
            else Strm_WriteUInt32(s, uint32_t(v));
        }
        return;
    }
    const int16_t type = c.packed == Store::Run32 ? kKeyColumnFloat32 : kKeyColumnFloat64;
    auto run = [&](Strm_Stream* out) {
        KeyColumnWriter w(out, GetField(keys[0], c.field), type);
        for (size_t i = 1; i < keys.size(); ++i) w.Add(GetField(keys[i], c.field));
        w.Finish();
        return w.Bytes();
    };
    Chunk_WriteHeader(s, c.tag, run(nullptr));
    run(&s);
}

void WritePackedFrameColumn(Strm_Stream& s, uint32_t tag, int16_t type, const std::vector<double>& values) {
    auto run = [&](Strm_Stream* out) {
        FrameColumnWriter w(out, values[0], type);
        for (size_t i = 1; i < values.size(); ++i) w.Add(values[i]);
        w.Finish();
        return w.Bytes();
    };
    const uint32_t measured = run(nullptr);
    const uint32_t plain = uint32_t(values.size()) * FrameWidth(type) + 4;
    if (measured < plain) {
        Chunk_WriteHeader(s, tag, measured);
        run(&s);
    } else {
        Chunk_WriteHeader(s, tag, plain);
        FrameColumnWriter::WritePlain(s, type, values.data(), int32_t(values.size()));
    }
}

std::vector<double> CacheColumn(const KeyCurve* curve, int which) {
    std::vector<double> values;
    const FrameCacheEntry* e = EntriesOf(curve);
    for (int32_t i = 0, n = Key_FrameCacheCount(curve); i < n; ++i)
        values.push_back(which == 0 ? double(e[i].flags) : which == 1 ? e[i].value : double(e[i].frame));
    return values;
}

void SetCacheField(FrameCacheEntry& e, int which, double v) {
    if (which == 0) e.flags = int32_t(std::floor(v));
    else if (which == 1) e.value = v;
    else e.frame = int32_t(std::floor(v));
}

int CacheFieldOfTag(uint32_t tag) {
    if (tag == FourCC("@flg")) return 0;
    if (tag == FourCC("@dat")) return 1;
    if (tag == FourCC("@idx")) return 2;
    return -1;
}
}  // namespace

void Prj_WriteKeyColumnsPacked(Strm_Stream& stream, const KeyCurve* curve) {
    const std::vector<KeyRecord*> keys = KeysOf(curve);
    if (keys.empty()) return;
    ForColumnsOfType(curve->interpolation, true, [&](const Column& c) { WritePackedKeyColumn(stream, c, keys); });
}

void Prj_ReadKeyColumnsPacked(Strm_Stream& stream, int64_t size, KeyCurve* curve) {
    if (!curve || !curve->firstKey) throw KeyIOException(1);
    const int16_t version = Prj_FileVersion;
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm) return;
        const Column* c = FindColumn(it.tag, curve->interpolation, true);
        if (!c) return;
        const std::vector<KeyRecord*> keys = KeysOf(curve);
        if (c->packed == Store::U16 || c->packed == Store::U32) {
            for (KeyRecord* k : keys) {
                double v = c->packed == Store::U16 ? double(int16_t(Strm_ReadUInt16(body))) : double(Strm_ReadUInt32(body));
                if (c->field == Field::Flags && version < 2805) v = double(int32_t(v) & ~(1 << 3));
                SetField(k, c->field, v);
            }
            return;
        }
        KeyColumnReader reader(body, it.size, version, c->packed == Store::Run32 ? kKeyColumnFloat32 : kKeyColumnFloat64,
                               c->oldReals);
        for (KeyRecord* k : keys) SetField(k, c->field, reader.Next());
    });
}

void Prj_WriteFrameColumnsPacked(Strm_Stream& stream, const KeyCurve* curve) {
    if (!Key_HasFrameCache(curve) || Key_FrameCacheCount(curve) == 0) return;
    WritePackedFrameColumn(stream, FourCC("@flg"), kFrameColumnInt16, CacheColumn(curve, 0));
    WritePackedFrameColumn(stream, FourCC("@dat"), kFrameColumnFloat64, CacheColumn(curve, 1));
    WritePackedFrameColumn(stream, FourCC("@idx"), kFrameColumnInt32, CacheColumn(curve, 2));
}

void Prj_ReadFrameColumnsPacked(Strm_Stream& stream, int64_t size, KeyCurve* curve) {
    if (!curve || !Key_HasFrameCache(curve)) return;   // the caller's body skips what is left
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        const int which = it.tag == kChunkForm ? -1 : CacheFieldOfTag(it.tag);
        if (which < 0) return;
        FrameColumnReader reader(body, it.size);
        FrameCacheEntry* e = EntriesOf(curve);
        for (int32_t i = 0, n = Key_FrameCacheCount(curve); i < n; ++i) SetCacheField(e[i], which, reader.Next());
    });
}

void Prj_WriteKeyCurveBody(Strm_Stream& s, const KeyCurve* curve) {
    if (!curve) return;
    Chunk_WriteHeader(s, FourCC("tkey"), 2);
    Strm_WriteUInt16(s, uint16_t(curve->interpolation));
    Chunk_WriteHeader(s, FourCC("flag"), 2);
    Strm_WriteUInt16(s, uint16_t(curve->flags & (1 << kCurveSelected)));
    Chunk_WriteHeader(s, FourCC("xtlf"), 4);
    Strm_WriteUInt32(s, uint32_t(curve->beforeRange));
    Chunk_WriteHeader(s, FourCC("xtrt"), 4);
    Strm_WriteUInt32(s, uint32_t(curve->afterRange));
    if (curve->keyCount > 1) {
        Chunk_WriteHeader(s, FourCC("#key"), 4);
        Strm_WriteUInt16(s, uint16_t(curve->keyCount));
        Strm_WriteUInt16(s, uint16_t(Key_GetIndex(curve->currentKey)));
        Prj_WriteMeasuredForm(s, FourCC("key!"), [&](Strm_Stream& out) { Prj_WriteKeyColumnsPacked(out, curve); });
    } else {
        Chunk_WriteHeader(s, FourCC("ckyd"), 8);
        Strm_WriteFloat64(s, curve->constant);
        Chunk_WriteHeader(s, FourCC("ckyt"), 8);
        Strm_WriteFloat64(s, curve->firstKeyTime);
    }
    if (Key_HasFrameCache(curve)) {
        Chunk_WriteHeader(s, FourCC("#frm"), 4);
        Strm_WriteUInt32(s, uint32_t(Key_FrameCacheCount(curve)));
        Prj_WriteMeasuredForm(s, FourCC("frm!"), [&](Strm_Stream& out) { Prj_WriteFrameColumnsPacked(out, curve); });
    }
}

void Prj_WriteKeyCurveForm(Strm_Stream& stream, uint32_t formType, const KeyCurve* curve) {
    if (!curve) return;
    Prj_WriteMeasuredForm(stream, formType, [&](Strm_Stream& out) { Prj_WriteKeyCurveBody(out, curve); });
}

void Prj_ReadKeyCurveBody(Strm_Stream& stream, int64_t size, KeyCurve* curve) {
    if (!curve) return;
    const int16_t version = Prj_FileVersion;
    bool keysRead = false;
    int32_t currentIndex = 0;
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        switch (it.tag) {
        case FourCC("tkey"): {
            const int16_t type = int16_t(Strm_ReadUInt16(body));
            if (curve->interpolation != kInterpVelocity) curve->interpolation = type;
            break;
        }
        case FourCC("flag"): curve->flags = int16_t(Strm_ReadUInt16(body)); break;
        case FourCC("xtlf"): curve->beforeRange = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("xtrt"): curve->afterRange = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("ckyd"):
            curve->constant = version >= 1000 ? Strm_ReadFloat64(body) : Chunk_ReadReal(body, version < 210);
            break;
        case FourCC("ckyt"):
            curve->firstKeyTime = curve->lastKeyTime = it.size == 4 ? double(Strm_ReadFloat32(body)) : Strm_ReadFloat64(body);
            break;
        case FourCC("#key"): {
            const int32_t n = Strm_ReadUInt16(body);
            currentIndex = Strm_ReadUInt16(body);
            keysRead = true;
            MakeKeys(curve, n);
            break;
        }
        case FourCC("#frm"): MakeFrameCache(curve, Strm_ReadUInt32(body)); break;
        case kChunkForm:
            if (it.type == FourCC("key!")) Prj_ReadKeyColumnsPacked(body, it.size, curve);
            else if (it.type == FourCC("frm!")) Prj_ReadFrameColumnsPacked(body, it.size, curve);
            break;
        default: break;
        }
    });
    if (keysRead) Key_SelectKey(curve, currentIndex);
    if (curve->interpolation == kInterpVelocity) {
        Key_UpdateCurveTangents(curve);
        if (version <= 100 && curve->keyCount > 1 && curve->firstKey) {
            KeyRecord* last = curve->firstKey;
            while (Key_GetNext(last)) last = Key_GetNext(last);
            Key_SetFlag(curve->firstKey, kKeyVelocitySet, true);
            Key_SetFlag(last, kKeyVelocitySet, true);
        }
    }
}

// ---- Explicit body -----------------------------------------------------------------------------------
void Prj_WriteKeyColumns(Strm_Stream& s, const KeyCurve* curve) {
    const std::vector<KeyRecord*> keys = KeysOf(curve);
    if (keys.empty()) return;
    ForColumnsOfType(curve->interpolation, false, [&](const Column& c) {
        const uint32_t width = c.packed == Store::U16 ? 2 : c.packed == Store::U32 ? 4 : 8;
        Chunk_WriteHeader(s, c.tag, width * uint32_t(keys.size()));
        for (const KeyRecord* k : keys) {
            const double v = GetField(k, c.field);
            if (width == 2) Strm_WriteUInt16(s, uint16_t(int16_t(v)));
            else if (width == 4) Strm_WriteUInt32(s, uint32_t(v));
            else Strm_WriteFloat64(s, v);
        }
    });
}

void Prj_ReadKeyColumns(Strm_Stream& stream, int64_t size, KeyCurve* curve) {
    if (!curve || !curve->firstKey) throw KeyIOException(1);
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm) return;
        const Column* c = FindColumn(it.tag, curve->interpolation, false);
        if (!c) return;
        for (KeyRecord* k : KeysOf(curve)) {
            const double v = c->packed == Store::U16   ? double(int16_t(Strm_ReadUInt16(body)))
                             : c->packed == Store::U32 ? double(Strm_ReadUInt32(body))
                                                       : Strm_ReadFloat64(body);
            SetField(k, c->field, v);
        }
    });
}

void Prj_WriteFrameColumns(Strm_Stream& s, const KeyCurve* curve) {
    const int32_t n = Key_FrameCacheCount(curve);
    if (n == 0) return;
    const FrameCacheEntry* e = EntriesOf(curve);
    Chunk_WriteHeader(s, FourCC("@flg"), uint32_t(n) * 2);
    for (int32_t i = 0; i < n; ++i) Strm_WriteUInt16(s, uint16_t(e[i].flags));
    Chunk_WriteHeader(s, FourCC("@dat"), uint32_t(n) * 8);
    for (int32_t i = 0; i < n; ++i) Strm_WriteFloat64(s, e[i].value);
    Chunk_WriteHeader(s, FourCC("@idx"), uint32_t(n) * 4);
    for (int32_t i = 0; i < n; ++i) Strm_WriteUInt32(s, uint32_t(e[i].frame));
}

void Prj_ReadFrameColumns(Strm_Stream& stream, int64_t size, KeyCurve* curve) {
    if (!curve || !Key_HasFrameCache(curve)) return;
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        const int which = it.tag == kChunkForm ? -1 : CacheFieldOfTag(it.tag);
        if (which < 0) return;
        FrameCacheEntry* e = EntriesOf(curve);
        for (int32_t i = 0, n = Key_FrameCacheCount(curve); i < n; ++i) {
            if (which == 0) e[i].flags = int16_t(Strm_ReadUInt16(body));
            else if (which == 1) e[i].value = Strm_ReadFloat64(body);
            else e[i].frame = int32_t(Strm_ReadUInt32(body));
        }
    });
}

void Prj_WriteCurveChunk(Strm_Stream& s, uint32_t formType, const KeyCurve* curve) {
    if (!curve) return;
    ChunkWriter form;
    form.OpenForm(s, formType);
    Chunk_WriteHeader(s, FourCC("flag"), 2);
    Strm_WriteUInt16(s, uint16_t(curve->flags & (1 << kCurveSelected)));
    Chunk_WriteHeader(s, FourCC("type"), 4);
    Strm_WriteUInt32(s, uint32_t(int32_t(curve->interpolation)));
    Chunk_WriteHeader(s, FourCC("fltr"), 4);
    Strm_WriteUInt32(s, uint32_t(int32_t(curve->filter)));
    Chunk_WriteHeader(s, FourCC("xtlf"), 4);
    Strm_WriteUInt32(s, uint32_t(curve->beforeRange));
    Chunk_WriteHeader(s, FourCC("xtrt"), 4);
    Strm_WriteUInt32(s, uint32_t(curve->afterRange));
    if (curve->keyCount > 1) {
        Chunk_WriteHeader(s, FourCC("#key"), 4);
        Strm_WriteUInt32(s, uint32_t(curve->keyCount));
        ChunkWriter keys;
        keys.OpenForm(s, FourCC("key!"));
        Prj_WriteKeyColumns(s, curve);
        keys.Close();
    } else {
        Chunk_WriteHeader(s, FourCC("ckyd"), 8);
        Strm_WriteFloat64(s, curve->constant);
        Chunk_WriteHeader(s, FourCC("ckyt"), 8);
        Strm_WriteFloat64(s, curve->firstKeyTime);
    }
    if (Key_HasFrameCache(curve)) {
        Chunk_WriteHeader(s, FourCC("#frm"), 4);
        Strm_WriteUInt32(s, uint32_t(Key_FrameCacheCount(curve)));
        ChunkWriter frames;
        frames.OpenForm(s, FourCC("frm!"));
        Prj_WriteFrameColumns(s, curve);
        frames.Close();
    }
    form.Close();
}

void Prj_ReadCurveChunk(Strm_Stream& stream, int64_t size, KeyCurve* curve) {
    if (!curve) return;
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        switch (it.tag) {
        case FourCC("type"): curve->interpolation = int16_t(Strm_ReadUInt32(body)); break;
        case FourCC("fltr"): curve->filter = int16_t(Strm_ReadUInt32(body)); break;
        case FourCC("flag"): curve->flags = int16_t(Strm_ReadUInt16(body)); break;
        case FourCC("xtlf"): curve->beforeRange = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("xtrt"): curve->afterRange = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("ckyd"): curve->constant = Strm_ReadFloat64(body); break;
        case FourCC("ckyt"): curve->firstKeyTime = curve->lastKeyTime = Strm_ReadFloat64(body); break;
        case FourCC("#key"): {
            const uint32_t n = Strm_ReadUInt32(body);
            MakeKeys(curve, n > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(n));
            break;
        }
        case FourCC("#frm"): MakeFrameCache(curve, Strm_ReadUInt32(body)); break;
        case kChunkForm:
            if (it.type == FourCC("key!")) Prj_ReadKeyColumns(body, it.size, curve);
            else if (it.type == FourCC("frm!")) Prj_ReadFrameColumns(body, it.size, curve);
            break;
        default: break;
        }
    });
    Key_UpdateTimeRange(curve);
    Key_UpdateCurveTangents(curve);
}
