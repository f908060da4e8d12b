// Scene records: big-endian primitives from three sources, the 96-bit extended real, the fixed-layout
// readers, the group, map, shader and morph records of object blocks with their defaults.
//
// Every record reader takes the record's stored length n (already cut by the caller to the most it wants)
// and reads its fields in their fixed order while the bytes left still hold the next field (or group of
// fields, read all or nothing); from the first field that does not fit nothing more is read, so that field
// and all later ones keep the values the record had (its defaults). The rest of the n bytes is passed over.
// The readers report nothing themselves: after an abort the buffered source hands out zeros.
#pragma once

#include <cstdint>

#include "renderengine/services/EngineCommon.h"

struct EngineFile;

inline constexpr uint32_t kGrprCode = FourCC("GRPR");
// "GRPR" numbers the record readers use for what they cannot hold.
enum GrprRecordError : int32_t {
    kGrprShaderParameterSize = 30,   // a shader record's parameter size below 0 (value: the size)
};

// --- Sources --------------------------------------------------------------------------------------------------
enum class RecSourceKind { Buffered, Plain, Memory };

struct RecSource {
    RecSourceKind kind;
    EngineFile* file;              // Buffered: the stream of the buffered layer; Plain: a positioned file
    const uint8_t** cursor;        // Memory: the caller's cursor, advanced past every byte taken
};

inline RecSource Rec_BufferedSource(EngineFile* file) { return {RecSourceKind::Buffered, file, nullptr}; }
inline RecSource Rec_PlainSource(EngineFile* file) { return {RecSourceKind::Plain, file, nullptr}; }
inline RecSource Rec_MemorySource(const uint8_t** cursor) { return {RecSourceKind::Memory, nullptr, cursor}; }

void Rec_ReadBytes(const RecSource& source, void* destination, int64_t n);
void Rec_ReadReversed(const RecSource& source, void* destination, int64_t n);   // an n-byte big-endian value
void Rec_Skip(const RecSource& source, int64_t n);

void Rec_MemReadBytes(const uint8_t** cursor, void* destination, int64_t n);
void Rec_MemReadReversed(const uint8_t** cursor, void* destination, int64_t n);

// --- Conversions ----------------------------------------------------------------------------------------------
// ext: 10 bytes in native order, mantissa in bytes 0-7, sign and 15-bit exponent in bytes 8-9.
// Zero stays (signed) zero; exponent 0x7FFF gives infinity of the sign's side; out-of-range values give 0 or
// infinity.
double Rec_ExtendedToDouble(const uint8_t ext[10]);
// bytes: the 12 bytes of the file reversed into native order (mantissa, 2 padding bytes, sign and exponent).
double Rec_Extended96ToDouble(const uint8_t bytes[12]);

// --- Fixed-layout readers ---------------------------------------------------------------------------------------
struct ImageFileHeader {
    int16_t version;
    int32_t imageCount;
};
struct ImageHeader {
    int32_t time;          // a float's bits
    int16_t rect[4];
    uint8_t depth, kind;
    int16_t secondRect[4];
    uint8_t compression, alphaBits;
    int32_t dataLength;
    int16_t colourCount, backgroundIndex;
};

void Rec_ReadRect16(const RecSource& source, int16_t rect[4]);
void Rec_ReadFileHeader(const RecSource& source, ImageFileHeader* header);
void Rec_ReadImageHeader(const RecSource& source, ImageHeader* header);
void Rec_ReadVector3f(const RecSource& source, float v[3]);
void Rec_ReadVector3d(const RecSource& source, double v[3]);
void Rec_ReadMatrix3f(const RecSource& source, float m[9]);
void Rec_ReadWords16(const RecSource& source, uint32_t words[16]);   // 16 four-byte values (a float matrix)
void Rec_ReadWords6(const RecSource& source, uint32_t words[6]);
void Rec_ReadMatrix3d(const RecSource& source, double m[9]);
void Rec_ReadMatrix4d(const RecSource& source, double m[16]);
void Rec_ReadMatrixExtended(const RecSource& source, double m[16]);  // 192 bytes in, 16 doubles out

void Rec_SetIdentity3f(float m[9]);
void Rec_SetIdentity4f(float m[16]);
void Rec_SetIdentity4d(double m[16]);
void Rec_CopyMatrix4d(const double source[16], double destination[16]);
inline void Rec_StoreMatrix4d(const double source[16], double destination[16]) { Rec_CopyMatrix4d(source, destination); }

// --- Scene records ----------------------------------------------------------------------------------------------
// Group information ('GINF', at most 858 bytes read).
struct GroupInfoRecord {
    int32_t firstWord, secondWord, thirdWord;
    float values[6];                // read as one group
    uint32_t renderFlags;           // default 0x40000000
    uint8_t name[32];               // counted string
    int32_t timeStamp;              // default: calendar seconds when the defaults were built
    int16_t shortWord;
    double matrix1[16], matrix2[16], matrix3[16], matrix4[16];   // 96-bit extended reals in the file
    int32_t trailingWord1, trailingWord2, trailingWord3;
};
inline constexpr uint32_t kGroupInfoMaxBytes = 858;

// Group information, compact form ('GIMN', at most 196 bytes), read into its own record.
struct GroupInfoCompact {
    double matrix[16];
    float values[6];
    uint32_t renderFlags;
    uint8_t name[32];
    int32_t word1, word2;
};
inline constexpr uint32_t kGroupInfoCompactMaxBytes = 196;

// Motion-blur record ('GBLR', at most 204 bytes) and its compact form ('GBMN', at most 140 bytes).
struct GroupBlurRecord {
    int32_t flagWord;
    float value;
    int32_t word;
    double matrix[16];
};
inline constexpr uint32_t kGroupBlurMaxBytes = 204;
struct GroupBlurCompact {
    int32_t words[3];
    double matrix[16];
};
inline constexpr uint32_t kGroupBlurCompactMaxBytes = 140;

// Outline record ('GOUT', at most 28 bytes); colours are a first byte then red, green, blue.
struct GroupOutlineRecord {
    int32_t flagWord;
    uint8_t colour1[4];
    float value1;
    uint8_t colour2[4];
    float value2;
    uint8_t colour3[4];
    float value3;
};
inline constexpr uint32_t kGroupOutlineMaxBytes = 28;

// Surface attributes ('GATR' of a group, 'TATR' of a texture block; 128 bytes, at most 120 read).
struct AttributeRecord {
    int16_t kindWord;               // default 0x2200
    uint8_t colour1[4], colour2[4], colour3[4];
    float factor1;                  // default 200.0
    uint8_t colour4[4];
    float factor2;
    uint8_t colour5[4];
    uint8_t bytes1[4];
    float factor3, factor4;
    uint8_t colour6[4], colour7[4];
    float values7[7];               // each read singly
    int16_t word2;
    uint8_t colour8[4];
    float factor5;
    uint8_t bytes2[4];
    float values9[9];               // each read singly; default 0 x 6, then 1, 1, 1
};
inline constexpr uint32_t kAttributeFileBytes = 128;
inline constexpr uint32_t kAttributeMaxBytes = 120;

// Texture or reflection map ('TMAP', 'RMAP'; 988 bytes).
struct MapRecord {
    int16_t kindWord, wordB;
    uint8_t name1[32];
    int16_t wordC;
    uint8_t name2[32];
    double matrix1[16];
    uint8_t name3[32];
    int16_t rect[4];                // one group
    double triple1[3], triple2[3];  // each one group
    int32_t wordD;
    uint8_t name4[32];
    double value;
    double matrix2[16];
    int32_t wordE;
    float floatF, floatG;
    int16_t wordH;
    double triples[10][3];          // triples 3 to 12, each one group; 0 0 0 and 1 1 1 alternately
};
inline constexpr uint32_t kMapMaxBytes = 988;

// Compact map ('TMMN', 'RMMN'; used only when the stored length is at least 256).
struct MapCompact {
    int16_t kindWord, wordB, wordC;
    double matrix1[16];
    int16_t rect[4];
    float triple1[3], triple2[3];
    int32_t wordD;
    float value;
    double matrix3x3[9];
    int32_t wordE;
    float floatG;
    int16_t wordH;
};
inline constexpr uint32_t kMapCompactBytes = 256;

// Shader record ('SHAD', no length limit).
struct ShaderRecord {
    float placement[16];            // one group
    float amount;
    float strength;
    int32_t mapKindWord;
    int32_t libraryIndex;           // file-table index; 0: no shader
    int32_t parameterSize;
    uint8_t* parameterData;         // job arena block of parameterSize bytes, or null
};
inline constexpr uint32_t kShaderFixedBytes = 84;

// Light exclusion bytes ('GLEX') and morph list ('MORF'), both without length limit.
struct ByteBlockRecord {
    uint32_t size;
    uint8_t* data;                  // job arena block, or null
};
struct MorphEntry {
    int32_t words[5];
};
struct MorphList {
    uint32_t count;
    MorphEntry* entries;            // job arena block of count entries, or null
};

// The templates every group's records start from, built once at engine start-up.
extern GroupInfoRecord gDefaultGroupInfo;
extern GroupBlurRecord gDefaultGroupBlur;
extern AttributeRecord gDefaultAttributes;
extern MapRecord gDefaultMap;

void Rec_DefaultGroupInfo(GroupInfoRecord* record);
void Rec_DefaultGroupBlur(GroupBlurRecord* record);
void Rec_DefaultAttributes(AttributeRecord* record);
void Rec_DefaultMap(MapRecord* record);
void Rec_DefaultOutline(GroupOutlineRecord* record);
void Rec_DefaultShader(ShaderRecord* record);   // identity, 1.0, 1.0, 0, 0, 0, no data
// Fills the four templates above.
void Rec_BuildDefaultRecords();

void Rec_ReadGroupInfo(const RecSource& source, uint32_t n, GroupInfoRecord* record);
void Rec_ReadGroupInfoCompact(const RecSource& source, uint32_t n, GroupInfoCompact* record);
void Rec_ReadGroupBlur(const RecSource& source, uint32_t n, GroupBlurRecord* record);
void Rec_ReadGroupBlurCompact(const RecSource& source, uint32_t n, GroupBlurCompact* record);
void Rec_ReadGroupOutline(const RecSource& source, uint32_t n, GroupOutlineRecord* record);
void Rec_ReadAttributes(const RecSource& source, uint32_t n, AttributeRecord* record);
void Rec_ReadMap(const RecSource& source, uint32_t n, MapRecord* record);
void Rec_ReadMapCompact(const RecSource& source, uint32_t n, MapCompact* record);
// A negative parameter size is "GRPR" internal error 30 and gives no block; a size past the bytes left gives
// a zeroed block of that size.
void Rec_ReadShader(const RecSource& source, uint32_t n, ShaderRecord* record);
void Rec_ReadByteBlock(const RecSource& source, uint32_t n, ByteBlockRecord* record);
void Rec_ReadMorphList(const RecSource& source, uint32_t n, MorphList* list);
void Rec_ReadLayerWord(const RecSource& source, uint32_t n, int32_t* word);

// The compact forms carried over into the full records (what the group reader does after reading them).
void Rec_StartGroupInfoCompact(const GroupInfoRecord& full, GroupInfoCompact* compact);
void Rec_ApplyGroupInfoCompact(const GroupInfoCompact& compact, GroupInfoRecord* full);
void Rec_ApplyGroupBlurCompact(const GroupBlurCompact& compact, uint32_t n, GroupBlurRecord* full);
void Rec_ApplyMapCompact(const MapCompact& compact, MapRecord* full);
