// Attribute blocks: fixed binary records that are the whole body of one chunk, each read and written
// by one serializer. A reader takes only the leading fields that the stored size covers; fields past
// it keep what the caller put in the record (its defaults), and bytes past the last known field are
// skipped. A writer always writes the whole current layout.
//
// Sections: the field serializer; group information ('GINF'); file information ('FINF').
#pragma once
#include <cstdint>

#include "framework/tarvik/Strm_Stream.h"
#include "util/M3D.h"

inline constexpr int32_t kBlockRead = 0;
inline constexpr int32_t kBlockWrite = 1;

// ---- The field serializer ---------------------------------------------------------------------------
// One pass over a block in either direction. Reading stops at the first field that the remaining size
// does not cover: later fields, even narrower ones, would come from the wrong offset, so they keep
// their defaults too. Finish skips whatever the stored size holds beyond the fields taken.
class BlockSerializer {
public:
    BlockSerializer(Strm_Stream& stream, int32_t size, int32_t direction);
    // A writer that also stops at the first field the given size does not cover (the blocks of the
    // render control file that are written shortened).
    static BlockSerializer LimitedWriter(Strm_Stream& stream, int32_t size);
    bool IsActive() const { return direction == kBlockRead || direction == kBlockWrite; }

    void U8(uint8_t& v);
    void U16(uint16_t& v);
    void I16(int16_t& v);
    void U32(uint32_t& v);
    void I32(int32_t& v);
    void F32(float& v);
    void F64(double& v);
    void Ext(double& v);                 // 12 bytes: exponent word, two zero bytes, 64-bit mantissa
    void Colour4(uint8_t (&v)[4]);       // four bytes as the record holds them
    void PStr32(uint8_t (&v)[32]);       // counted string field; the length is clamped to 31 on reading
    void Rect16(int16_t (&v)[4]);        // top, left, bottom, right
    void Pad16();
    void Reserved32();
    void Vec3(double (&v)[3]);
    void Vec3e(double (&v)[3]);
    void Vec3f(float (&v)[3]);
    void Words3(uint32_t (&v)[3]);     // three u32 taken together
    void Mat4(M3D_Matrix& m);
    void Mat4e(M3D_Matrix& m);
    void Mat4f(float (&m)[16]);
    void Mat3(double (&m)[9]);
    // Six f32, minimum then maximum; a stored positive infinity gives the box +-0.5 for all six values
    // and the rest of the field is skipped.
    void Bounds(float (&b)[6]);
    void Finish();

private:
    bool Take(int32_t width);
    Strm_Stream& stream;
    int32_t remaining;
    int32_t direction;
    bool stopped = false;
    bool limitWrites = false;
};

// ---- Group information block ('GINF', 858 bytes) -----------------------------------------------------
inline constexpr int32_t kGroupInfoBytes = 858;

struct GroupInfoRecord {
    uint32_t vertexCount;
    uint32_t polygonCount;
    float bounds[6];          // extent of the group's geometry
    uint32_t renderFlags;     // default 0x40000000
    uint8_t name[32];         // counted string
    uint32_t kindWord;        // default: seconds since 1970 when the record was initialised
    uint16_t kindWord2;
    M3D_Matrix matrices[4];   // default identity
    uint32_t childCount;      // direct children written after the object
    uint32_t descendantCount;
    uint32_t trailingWord;
};

void Prj_InitGroupInfo(GroupInfoRecord& record);
void Prj_SerializeGroupInfo(Strm_Stream& stream, GroupInfoRecord& record, int32_t size, int32_t direction);

// ---- File information block ('FINF', 52 bytes) -------------------------------------------------------
inline constexpr int32_t kFileInfoBytes = 52;

struct FileInfoRecord {
    uint32_t pointTotal;      // file word 1
    uint32_t polygonTotal;    // file word 2
    uint32_t objectCount;     // file word 3: groups, effectors and smoke volumes
    float box[6];             // file values 1 to 6: minimum x, y, z, maximum x, y, z
    uint32_t fileWord4;
    float values[3];          // file values 7 to 9
};

void Prj_InitFileInfo(FileInfoRecord& record);   // all zero
void Prj_SerializeFileInfo(Strm_Stream& stream, FileInfoRecord& record, int32_t size, int32_t direction);
