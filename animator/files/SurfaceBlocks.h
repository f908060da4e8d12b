// Attribute blocks of groups, links and maps: surface, group output, group blur, link, transform
// values, texture map and texture map extra. Each has an initialiser that sets the defaults a reader
// relies on for fields an older, shorter block does not hold, and one serializer for both directions.
#pragma once
#include <cstdint>
#include <vector>

#include "animator/files/AttributeBlocks.h"
#include "animator/scene/LinkChunks.h"

// Packed colours: a weight or alpha byte, then three component bytes.
inline constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
inline constexpr uint8_t kBlack[4] = {255, 0, 0, 0};

// ---- Surface ('GATR', 'TATR', 'BATR', 120 bytes) ------------------------------------------------------
inline constexpr int32_t kSurfaceBytes = 120;
struct SurfaceRecord {
    uint16_t flags;            // 0x2200; maps 0x7FFF
    uint8_t colour[10][4];     // colours 1 to 10
    float factor[18];          // specular exponent is stored apart; factors 1 to 18
    float specularExponent;
    uint16_t flags2;
    float unstored[2];         // kept with the record, never in the block (1.0 each)
};
void Prj_InitSurface(SurfaceRecord& record, bool textureMap = false);
void Prj_SerializeSurface(Strm_Stream& stream, SurfaceRecord& record, int32_t size, int32_t direction);

// ---- Group output ('GOUT', 28 bytes) ----------------------------------------------------------------------
inline constexpr int32_t kGroupOutputBytes = 28;
struct GroupOutputRecord {
    uint32_t flags;
    uint8_t colour[3][4];   // 'olp', 'ole', 'ols'
    float value[3];
};
void Prj_InitGroupOutput(GroupOutputRecord& record);
void Prj_SerializeGroupOutput(Strm_Stream& stream, GroupOutputRecord& record, int32_t size, int32_t direction);

// ---- Group blur ('GBLR', 204 bytes) -----------------------------------------------------------------------
inline constexpr int32_t kGroupBlurBytes = 204;
struct GroupBlurRecord {
    uint32_t word1;
    float value;
    uint32_t word2;
    M3D_Matrix matrix;
};
void Prj_InitGroupBlur(GroupBlurRecord& record);
void Prj_SerializeGroupBlur(Strm_Stream& stream, GroupBlurRecord& record, int32_t size, int32_t direction);

// ---- Link ('GLNK', 'CLNK', 'LLNK', 522 bytes) -------------------------------------------------------------
inline constexpr int32_t kLinkBytes = 522;
// The record is the scene's stored link record: type, the four limits, loff, poff, prot, lrot, the
// rotation matrix, the flag word and pres, each number in the 12-byte extended form.
void Prj_InitLink(StoredLinkRecord& record);
void Prj_SerializeLink(Strm_Stream& stream, StoredLinkRecord& record, int32_t size, int32_t direction);

// ---- Transform values ('GSTR', 'CSTR', 'LSTR', 144 bytes) -------------------------------------------------
inline constexpr int32_t kTransformValuesBytes = 144;
struct TransformValuesRecord {
    double position[3];
    double vector[3];
    double rotation[3];
    double scale[3];
};
void Prj_InitTransformValues(TransformValuesRecord& record);
void Prj_SerializeTransformValues(Strm_Stream& stream, TransformValuesRecord& record, int32_t size, int32_t direction);

// ---- Texture map ('TMAP', 'RMAP', 'BMAP', 988 bytes) ------------------------------------------------------
inline constexpr int32_t kTextureMapBytes = 988;
struct TextureMapRecord {
    uint16_t flags;
    int16_t state;
    uint8_t name1[32];
    int16_t projection;
    uint8_t name2[32];
    M3D_Matrix matrix1;
    uint8_t imageName[32];
    int16_t rect[4];
    double vector1[3];
    double vector2[3];
    uint32_t word1;
    uint8_t name3[32];
    double value;
    M3D_Matrix matrix2;
    uint32_t word2;
    float value2;
    float value3;
    uint16_t word3;
    double pairs[10][3];   // five pairs: (0, 0, 0) and (1, 1, 1) by default
};
void Prj_InitTextureAttributes(TextureMapRecord& record);
void Prj_SerializeTextureAttributes(Strm_Stream& stream, TextureMapRecord& record, int32_t size, int32_t direction);

// ---- Texture map extra ('TMEI', 'RMEI', 'BMEI', 174 bytes) ------------------------------------------------
inline constexpr int32_t kTextureExtraBytes = 174;
struct TextureExtraRecord {
    uint32_t flags;
    int16_t rect[4];
    double placement[3][3];
    uint16_t extraWord;
    uint32_t extraFlags;
    double parameter[4];
};
// The projection parameters' defaults depend on the projection type; above 5 only the leading
// fields are cleared.
void Prj_InitTextureExtra(TextureExtraRecord& record, int32_t projectionType);
void Prj_SerializeTextureExtra(Strm_Stream& stream, TextureExtraRecord& record, int32_t size, int32_t direction);
