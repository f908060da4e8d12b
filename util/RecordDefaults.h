// Default contents of the group, surface and map records of the model and project files. The file
// code reads these records field by field over the defaults, so a field missing from an older,
// shorter chunk keeps its default. The surface and map records are also handed whole to plug-ins,
// so their layout is fixed to the byte (checked below).
#pragma once

#include "framework/util/FWRect.h"
#include "util/SurfaceAttributes.h"
#include "util/Mat.h"

#include <cstddef>
#include <cstdint>

using RecordText = char[32];     // zero-terminated; the initialisers set only the first byte

// Payload of "FINF" as words: counts and, from the writer, the model's bounding box as six floats (the
// model files' field-by-field record of it is the file layer's FileInfoRecord).
struct FileInfoWords { uint32_t words[13]; };

// The group-information record in memory and to plug-ins (608 bytes, native byte order); the model
// file's form of "GINF" is the file layer's.
struct GroupInfo {
    uint32_t words[2];
    uint8_t block[28];
    uint32_t word4;               // 0x40000000
    RecordText name;
    uint32_t timeStamp;           // seconds since 1970-01-01
    uint16_t word7;
    Mat44d matrices[4];
    uint32_t words12[3];
};

static_assert(sizeof(GroupInfo) == 608, "the group-information record is 608 bytes");

// Payload of "GLNK".
struct GroupLinkRecord {
    uint16_t word;
    double triples[8][3];
    Mat44d matrix;
    uint32_t word11;
    double scale[3];              // (1, 1, 1)
};

struct GroupGSTRRecord { double triples[4][3]; };   // the last is (1, 1, 1)

struct GroupGBLRRecord {
    uint32_t word1;
    float factor;
    uint32_t word3;
    Mat44d matrix;
};
static_assert(sizeof(GroupGBLRRecord) == 144, "the blur record is 144 bytes");
static_assert(sizeof(GroupGSTRRecord) == 96, "the transform-values record is 96 bytes");

struct GroupGOUTRecord {
    uint32_t word;
    struct { ByteColour colour; float factor; } pairs[3];
};

// Payload of "TMAP", "RMAP" and "BMAP".
struct MapRecord {
    uint16_t words[2];
    RecordText name1;
    uint16_t word4;
    RecordText name2;
    uint8_t pad6[2];
    Mat44d matrix7;
    RecordText name3;
    FWRect rect;
    double triple10[3];
    double triple11[3];
    uint32_t word12;
    RecordText name4;
    uint8_t pad14[4];
    double factor15;
    Mat44d matrix16;
    uint32_t count17;
    float factor18;
    float factor19;
    uint16_t word20;
    uint8_t pad21[2];
    struct { double first[3]; double second[3]; } triplePairs[5];
};
inline constexpr std::size_t kMapRecordBytes = 720;
static_assert(sizeof(FWRect) == 8);
static_assert(sizeof(MapRecord) == kMapRecordBytes);
static_assert(offsetof(MapRecord, name1) == 4);
static_assert(offsetof(MapRecord, name2) == 38);
static_assert(offsetof(MapRecord, matrix7) == 72);
static_assert(offsetof(MapRecord, name3) == 200);
static_assert(offsetof(MapRecord, rect) == 232);
static_assert(offsetof(MapRecord, triple11) == 264);
static_assert(offsetof(MapRecord, name4) == 292);
static_assert(offsetof(MapRecord, factor15) == 328);
static_assert(offsetof(MapRecord, matrix16) == 336);
static_assert(offsetof(MapRecord, count17) == 464);
static_assert(offsetof(MapRecord, word20) == 476);
static_assert(offsetof(MapRecord, triplePairs) == 480);

// Payload of "TMEI", "RMEI" and "BMEI".
struct MapExtraRecord {
    uint32_t word1;
    FWRect rect;
    double triples[3][3];
    uint16_t word6;
    uint32_t word7;
    double params[4];             // set by projection kind; see Lib_InitTMEI
};

void Lib_InitSurface(SurfaceAttributes* record);
void Lib_InitFINF(FileInfoWords* record);
void Lib_InitGINF(GroupInfo* record);   // takes the current time as its time stamp
void Lib_InitGLNK(GroupLinkRecord* record);
void Lib_InitGSTR(GroupGSTRRecord* record);
void Lib_InitGBLR(GroupGBLRRecord* record);
void Lib_InitGOUT(GroupGOUTRecord* record);
void Lib_InitTMAP(MapRecord* record);
void Lib_InitTATR(SurfaceAttributes* record);
// Kinds 0, 1, 4, 5: parameters (1, 1, 1, unchanged); 2: (1, 360, unchanged, 1); 3: (1, 360, 180, 0);
// other kinds leave the four parameters as they were. The chunk readers pass kind 1.
void Lib_InitTMEI(MapExtraRecord* record, uint32_t projectionKind);

// The same initialisers under the names of the reflection and bump map variants.
inline void Lib_InitRMAP(MapRecord* record) { Lib_InitTMAP(record); }
inline void Lib_InitBMAP(MapRecord* record) { Lib_InitTMAP(record); }
inline void Lib_InitBATR(SurfaceAttributes* record) { Lib_InitTATR(record); }
inline void Lib_InitRMEI(MapExtraRecord* record, uint32_t kind) { Lib_InitTMEI(record, kind); }
inline void Lib_InitBMEI(MapExtraRecord* record, uint32_t kind) { Lib_InitTMEI(record, kind); }
