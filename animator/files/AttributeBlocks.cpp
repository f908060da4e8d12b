#include "animator/files/AttributeBlocks.h"

#include <bit>
#include <cstring>
#include <ctime>

#include "util/ChunkFields.h"
#include "util/ChunkFile.h"

BlockSerializer::BlockSerializer(Strm_Stream& stream, int32_t size, int32_t direction)
    : stream(stream), remaining(size), direction(direction) {}

BlockSerializer BlockSerializer::LimitedWriter(Strm_Stream& stream, int32_t size) {
    BlockSerializer writer(stream, size, kBlockWrite);
    writer.limitWrites = true;
    return writer;
}

bool BlockSerializer::Take(int32_t width) {
    if (direction == kBlockWrite && !limitWrites) return true;
    if ((direction != kBlockRead && direction != kBlockWrite) || stopped) return false;
    if (remaining < width) {
        stopped = true;
        return false;
    }
    remaining -= width;
    return true;
}

void BlockSerializer::U8(uint8_t& v) {
    if (!Take(1)) return;
    if (direction == kBlockRead) v = Strm_ReadUInt8(stream);
    else Strm_WriteUInt8(stream, v);
}

void BlockSerializer::U16(uint16_t& v) {
    if (!Take(2)) return;
    if (direction == kBlockRead) v = Strm_ReadUInt16(stream);
    else Strm_WriteUInt16(stream, v);
}

void BlockSerializer::I16(int16_t& v) {
    uint16_t u = uint16_t(v);
    U16(u);
    v = int16_t(u);
}

void BlockSerializer::U32(uint32_t& v) {
    if (!Take(4)) return;
    if (direction == kBlockRead) v = Strm_ReadUInt32(stream);
    else Strm_WriteUInt32(stream, v);
}

void BlockSerializer::I32(int32_t& v) {
    uint32_t u = uint32_t(v);
    U32(u);
    v = int32_t(u);
}

void BlockSerializer::F32(float& v) {
    uint32_t u = std::bit_cast<uint32_t>(v);
    U32(u);
    v = std::bit_cast<float>(u);
}

void BlockSerializer::F64(double& v) {
    if (!Take(8)) return;
    if (direction == kBlockRead) v = Strm_ReadFloat64(stream);
    else Strm_WriteFloat64(stream, v);
}

void BlockSerializer::Ext(double& v) {
    if (!Take(12)) return;
    if (direction == kBlockRead) v = Chunk_ReadExtended96(stream);
    else Chunk_WriteExtended96(stream, v);
}

void BlockSerializer::Colour4(uint8_t (&v)[4]) {
    if (!Take(4)) return;
    if (direction == kBlockRead) stream.Read(v, 4);
    else stream.Write(v, 4);
}

void BlockSerializer::PStr32(uint8_t (&v)[32]) {
    if (!Take(32)) return;
    if (direction == kBlockWrite) {
        stream.Write(v, 32);
        return;
    }
    uint8_t field[32];
    stream.Read(field, 32);
    uint8_t length = field[0] > 31 ? 31 : field[0];
    std::memset(v, 0, 32);
    v[0] = length;
    std::memcpy(v + 1, field + 1, length);
}

void BlockSerializer::Rect16(int16_t (&v)[4]) {
    if (!Take(8)) return;
    for (int16_t& x : v) {
        if (direction == kBlockRead) x = int16_t(Strm_ReadUInt16(stream));
        else Strm_WriteUInt16(stream, uint16_t(x));
    }
}

void BlockSerializer::Pad16() {
    if (!Take(2)) return;
    if (direction == kBlockRead) Strm_Skip(stream, 2);
    else Strm_WriteUInt16(stream, 0);
}

void BlockSerializer::Reserved32() {
    if (!Take(4)) return;
    if (direction == kBlockRead) Strm_Skip(stream, 4);
    else Strm_WriteUInt32(stream, 0);
}

// The compound fields are taken whole or not at all.
void BlockSerializer::Vec3(double (&v)[3]) {
    if (!Take(24)) return;
    BlockSerializer whole(stream, 24, direction);
    for (double& x : v) whole.F64(x);
}

void BlockSerializer::Vec3e(double (&v)[3]) {
    if (!Take(36)) return;
    BlockSerializer whole(stream, 36, direction);
    for (double& x : v) whole.Ext(x);
}

void BlockSerializer::Vec3f(float (&v)[3]) {
    if (!Take(12)) return;
    BlockSerializer whole(stream, 12, direction);
    for (float& x : v) whole.F32(x);
}

void BlockSerializer::Words3(uint32_t (&v)[3]) {
    if (!Take(12)) return;
    BlockSerializer whole(stream, 12, direction);
    for (uint32_t& x : v) whole.U32(x);
}

void BlockSerializer::Mat4(M3D_Matrix& m) {
    if (!Take(128)) return;
    BlockSerializer whole(stream, 128, direction);
    for (auto& row : m)
        for (double& x : row) whole.F64(x);
}

void BlockSerializer::Mat4e(M3D_Matrix& m) {
    if (!Take(192)) return;
    BlockSerializer whole(stream, 192, direction);
    for (auto& row : m)
        for (double& x : row) whole.Ext(x);
}

void BlockSerializer::Mat4f(float (&m)[16]) {
    if (!Take(64)) return;
    BlockSerializer whole(stream, 64, direction);
    for (float& x : m) whole.F32(x);
}

void BlockSerializer::Mat3(double (&m)[9]) {
    if (!Take(72)) return;
    BlockSerializer whole(stream, 72, direction);
    for (double& x : m) whole.F64(x);
}

void BlockSerializer::Bounds(float (&b)[6]) {
    if (!Take(24)) return;
    if (direction == kBlockWrite) {
        for (float x : b) Strm_WriteFloat32(stream, x);
        return;
    }
    for (int k = 0; k < 6; ++k) {
        uint32_t bits = Strm_ReadUInt32(stream);
        if (bits == 0x7F800000u) {
            const float box[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
            std::memcpy(b, box, sizeof box);
            Strm_Skip(stream, uint64_t(4 * (5 - k)));
            return;
        }
        b[k] = std::bit_cast<float>(bits);
    }
}

void BlockSerializer::Finish() {
    if (direction == kBlockRead && remaining > 0) Chunk_Skip(stream, remaining);
    remaining = 0;
}

// ---- Group information --------------------------------------------------------------------------------
void Prj_InitGroupInfo(GroupInfoRecord& record) {
    std::memset(&record, 0, sizeof record);
    record.renderFlags = 0x40000000u;
    record.kindWord = uint32_t(std::time(nullptr));
    for (auto& m : record.matrices)
        for (int i = 0; i < 4; ++i) m[i][i] = 1.0;
}

void Prj_SerializeGroupInfo(Strm_Stream& stream, GroupInfoRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.U32(r.vertexCount);
    s.U32(r.polygonCount);
    s.Reserved32();
    s.Bounds(r.bounds);
    s.U32(r.renderFlags);
    s.PStr32(r.name);
    s.U32(r.kindWord);
    s.U16(r.kindWord2);
    for (auto& m : r.matrices) s.Mat4e(m);
    s.U32(r.childCount);
    s.U32(r.descendantCount);
    s.U32(r.trailingWord);
    s.Finish();
}

// ---- File information ---------------------------------------------------------------------------------
void Prj_InitFileInfo(FileInfoRecord& record) { std::memset(&record, 0, sizeof record); }

void Prj_SerializeFileInfo(Strm_Stream& stream, FileInfoRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.U32(r.pointTotal);
    s.U32(r.polygonTotal);
    s.U32(r.objectCount);
    for (float& v : r.box) s.F32(v);
    s.U32(r.fileWord4);
    for (float& v : r.values) s.F32(v);
    s.Finish();
}
