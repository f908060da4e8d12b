// Attribute blocks of cameras, lights and smoke volumes, the constraint block, the smaller blocks of
// project records, the blocks of the render control file, and the readers of legacy transform blocks.
// Filling them from an element and applying them to one is the business of the element kinds; these
// serializers only move the fields.
#pragma once
#include <cstdint>
#include <vector>

#include "animator/files/AttributeBlocks.h"
#include "animator/scene/LinkChunks.h"

// ---- Camera information ('CINF', 134 bytes) -----------------------------------------------------------
inline constexpr int32_t kCameraInfoBytes = 134;
struct CameraInfoRecord {
    uint32_t flags1;           // bit 31: inactive
    uint32_t flags2;
    uint8_t name[32];          // default: string 3 of list 30004
    uint32_t word3;
    uint16_t word4;
    float channel2000;         // 1.0
    float channel1110;
    double position[3];
    double reference[3];
    uint32_t childCount;
    uint32_t descendantCount;
};
void Prj_InitCameraInfo(CameraInfoRecord& record);
void Prj_SerializeCameraInfo(Strm_Stream& stream, CameraInfoRecord& record, int32_t size, int32_t direction);

// ---- Camera attributes ('CATR', 148 bytes; read only by the animation program) ---------------------------
inline constexpr int32_t kCameraAttributesBytes = 148;
struct CameraAttributesRecord {
    uint8_t outputName[32];
    uint32_t width, height;    // 640, 480
    float pixelAspect;         // 1.0
    uint32_t flags0;
    uint16_t alse;
    uint32_t outputKind;       // 8
    uint32_t rshd, rprj, word8, word9;
    double value2, value3;
    uint8_t colours[12];       // three packed colours (255, 0, 0, 0)
    uint16_t lens;
    float lnth, blth;
    float shut;                // 0.5
    float shus;
    uint16_t blns;             // 4
    uint32_t blfr;             // 1
    uint32_t flagsB;
    uint16_t admi;
    uint16_t admx;             // 255
    float gamma;
    uint16_t lvaa, lvsp;
    uint16_t rfor;             // 1
};
void Prj_InitCameraAttributes(CameraAttributesRecord& record);
void Prj_SerializeCameraAttributes(Strm_Stream& stream, CameraAttributesRecord& record, int32_t size, int32_t direction);

// ---- Light information ('LINF', 132 bytes) --------------------------------------------------------------
inline constexpr int32_t kLightInfoBytes = 132;
struct LightInfoRecord {
    uint32_t flags1;           // bits 0-15 option booleans; bit 31 inactive
    uint32_t flags2;
    uint8_t name[32];          // default: string 4 of list 30004
    uint32_t word3;
    uint16_t word4;
    uint16_t kind;
    double position[3];
    double reference[3];
    uint32_t childCount;
    uint32_t descendantCount;
    double channel1110;        // stored as a float
};
void Prj_InitLightInfo(LightInfoRecord& record);
void Prj_SerializeLightInfo(Strm_Stream& stream, LightInfoRecord& record, int32_t size, int32_t direction);

// ---- Light attributes ('LATR', 76 bytes) ------------------------------------------------------------------
inline constexpr int32_t kLightAttributesBytes = 76;
struct LightAttributesRecord {
    uint8_t colour[4];         // channel 2050
    double values[6];          // channels 2030, 2020, 2040, 2000, 2010, 2170
};
void Prj_SerializeLightAttributes(Strm_Stream& stream, LightAttributesRecord& record, int32_t size, int32_t direction);

// ---- Light glow and fog ('LGLW', 'LFOG', 56 bytes) ----------------------------------------------------------
inline constexpr int32_t kLightGlowBytes = 56;
struct LightGlowRecord {
    uint8_t colour1[4];
    uint8_t colour2[4];
    double parameter[4];       // 0, 0, 0, 1.0
};
// The colours start as the light kind's default packed colour.
void Prj_InitLightGlow(LightGlowRecord& record, const uint8_t (&defaultColour)[4]);
void Prj_SerializeLightGlow(Strm_Stream& stream, LightGlowRecord& record, int32_t size, int32_t direction);
inline void Prj_SerializeLightFog(Strm_Stream& stream, LightGlowRecord& record, int32_t size, int32_t direction) {
    Prj_SerializeLightGlow(stream, record, size, direction);
}

// ---- Light shadow ('LSHD', 48 bytes) ------------------------------------------------------------------------
inline constexpr int32_t kLightShadowBytes = 48;
struct LightShadowRecord {
    uint16_t kind;
    uint32_t word1, word2;
    uint16_t channel4010, channel4020;
    float value1;              // 1.0
    float values[4];           // channels 4040 to 4070
    uint16_t word5;
    uint16_t channel4080;
    float channel4000;         // 1.0
    uint8_t colour[4];         // channel 4030
};
void Prj_InitLightShadow(LightShadowRecord& record, const uint8_t (&defaultColour)[4]);
void Prj_SerializeLightShadow(Strm_Stream& stream, LightShadowRecord& record, int32_t size, int32_t direction);

// ---- Smoke ('SINF' 128, 'SATR' 56, 'SSTT' 16 bytes) ---------------------------------------------------------
inline constexpr int32_t kSmokeInfoBytes = 128;
struct SmokeInfoRecord {
    uint32_t word1;
    uint32_t flags2;           // bit 0 the smoke flag, bit 1 the element's option flag 1
    uint8_t name[32];          // default: string 9 of list 30004
    uint32_t word3;
    uint16_t word4;
    double size[3];            // 1.0 each: the box runs from -size/2 to +size/2
    double vector2[3];
    double vector3[3];         // 1.0 each
    uint32_t childCount;
    uint32_t descendantCount;
};
void Prj_InitSmokeInfo(SmokeInfoRecord& record);
void Prj_SerializeSmokeInfo(Strm_Stream& stream, SmokeInfoRecord& record, int32_t size, int32_t direction);
struct SmokeAttributesRecord { double values[7]; };
void Prj_SerializeSmokeAttributes(Strm_Stream& stream, SmokeAttributesRecord& record, int32_t size, int32_t direction);
struct SmokeStateRecord { uint32_t words[4]; };
void Prj_SerializeSmokeState(Strm_Stream& stream, SmokeStateRecord& record, int32_t size, int32_t direction);

// ---- Constraints ('CNST', 200 bytes) --------------------------------------------------------------------------
inline constexpr int32_t kConstraintsBytes = 200;
// The record is the scene's stored constraint: type, flags, then rmin, rmax, pmin, pmax, rcnt, stif, vscs
// and grvt as big-endian doubles.
void Prj_SerializeConstraints(Strm_Stream& stream, StoredConstraint& record, int32_t size, int32_t direction);

// ---- Small project blocks ----------------------------------------------------------------------------------------
inline constexpr int32_t kDisplayFileInfoBytes = 52;
struct DisplayFileInfoRecord {
    uint32_t word;
    uint32_t triples[4][3];    // a triple is read only whole
};
void Prj_SerializeDisplayFileInfo(Strm_Stream& stream, DisplayFileInfoRecord& record, int32_t size, int32_t direction);
void Prj_SerializeWord(Strm_Stream& stream, uint32_t& word, int32_t size, int32_t direction);   // 'AGIB'
void Prj_SerializeLinkMatrix(Strm_Stream& stream, M3D_Matrix& matrix, int32_t size, int32_t direction);   // 'mdng'
void Prj_SerializeRotationMatrix(Strm_Stream& stream, M3D_Matrix& matrix, int32_t direction);   // 'rota', always 128

// ---- Render control file blocks ------------------------------------------------------------------------------------
inline constexpr int32_t kGroupInstanceBytes = 196;
struct GroupInstanceRecord {
    M3D_Matrix matrix;
    float bounds[6];
    uint32_t word1;
    uint8_t name[32];
    uint32_t word2, word3;
};
// Writing also takes only the leading fields that the size covers.
void Prj_SerializeGroupInstance(Strm_Stream& stream, GroupInstanceRecord& record, int32_t size, int32_t direction);

inline constexpr int32_t kTexturePlacementBytes = 256;
struct TexturePlacementRecord {
    uint16_t word1, word2, word3;
    M3D_Matrix matrix;
    int16_t rect[4];
    float vector1[3], vector2[3];
    uint32_t word4;
    float value1;
    double matrix3[9];
    uint32_t word5;
    float value2;
    uint16_t word6;
};
void Prj_SerializeTexturePlacement(Strm_Stream& stream, TexturePlacementRecord& record, int32_t size, int32_t direction);

inline constexpr int32_t kShaderFixedBytes = 84;
struct ShaderRecord {
    float matrix[16];
    float value1, value2;
    uint32_t word1, word2;
    std::vector<uint8_t> data;   // the shader's parameters, written as they stand; not read back
};
void Prj_SerializeShader(Strm_Stream& stream, ShaderRecord& record, int32_t size, int32_t direction);

// ---- Legacy reading ----------------------------------------------------------------------------------------------
void Prj_ReadVectorExt(Strm_Stream& stream, double (&vector)[3]);
void Prj_ReadMatrixExt(Strm_Stream& stream, M3D_Matrix& matrix);
struct LegacyTransformRecord {
    M3D_Matrix matrix;
    double vectors[5][3];
};
// Files of version 116 and older hold one more extended matrix, which is dropped.
void Prj_ReadLegacyTransformBlock(Strm_Stream& stream, LegacyTransformRecord& record, int16_t fileVersion);
