// Typed geometry arrays: vector arrays (positions, normals, texture coordinates as float or double
// triples, inline or in a chain of blocks) and colour arrays (four 32-bit words with a type code).
//
// Sections: records; vector arrays; colour arrays; block chains.
//
// An array is one heap block from Mem_Alloc whose remembered length is its capacity; growing may move
// it, so operations that can grow take the address of the caller's pointer. A null array is valid
// everywhere: counts are 0 and operations do nothing. Allocation failures throw DLException.
#pragma once
#include <cstdint>

#include "animator/display/DLException.h"
#include "util/M3D.h"

// ---- Records ----------------------------------------------------------------------------------------
inline constexpr int32_t kDLFloatTriples = 0;
inline constexpr int32_t kDLDoubleTriples = 1;
inline constexpr int32_t kDLChainedFloats = 2;

inline constexpr int32_t kDLVectorsPerBlock = 85;
inline constexpr int32_t kDLColoursPerBlock = 64;
inline constexpr uint32_t kDLColourChained = 0x10000;
inline constexpr uint32_t kDLColourTypeRGBA = 1;        // red, green, blue, alpha as floats 0..1
inline constexpr uint32_t kDLColourTypeDirection = 2;   // x, y, z and a fourth word 0

// A chain block: the next pointer, then the slots. With 8-byte pointers a full vector block is
// 8 + 85 x 12 = 1028 bytes and a colour block 8 + 64 x 16 = 1032 bytes; the slot counts are fixed.
struct DLVectorBlock {
    DLVectorBlock* next;
    float slots[kDLVectorsPerBlock][3];
};
struct DLColourBlock {
    DLColourBlock* next;
    uint32_t slots[kDLColoursPerBlock][4];
};

struct DLVectorArray {
    int32_t storage;              // kDLFloatTriples, kDLDoubleTriples, kDLChainedFloats; others read as floats
    int32_t count;                // elements in use
    DLVectorBlock* lastBlock;     // cached last block (may be null: found by walking)
    float** pointerTable;         // chained storage: one address per element, built on demand
    DLVectorBlock* firstBlock;
    // Inline elements follow at an 8-byte-aligned address.
};

struct DLColourArray {
    uint32_t typeWord;            // low 16 bits the type code, high 16 bits the storage (1 chained)
    int32_t count;
    DLColourBlock* lastBlock;
    uint32_t** pointerTable;
    DLColourBlock* firstBlock;
};

inline constexpr int32_t kDLVectorHeaderBytes = int32_t(sizeof(DLVectorArray));
inline constexpr int32_t kDLColourHeaderBytes = int32_t(sizeof(DLColourArray));

// ---- Vector arrays ----------------------------------------------------------------------------------
// Inline storage: n elements in use (contents to be written by the caller); chained: empty.
DLVectorArray* DL_NewVectorArray(int32_t count, int32_t storage);
// An empty array in a block of byteSize bytes (at least the header).
DLVectorArray* DL_NewVectorArrayBytes(int32_t byteSize, int32_t storage);
void DL_FreeVectorArray(DLVectorArray** array);
int32_t DL_Count(const DLVectorArray* array);
int32_t DL_VectorByteSize(const DLVectorArray* array);   // count x 24 for doubles, else count x 12
void* DL_VectorData(DLVectorArray* array);               // inline elements; null for chained storage
bool DL_VectorIsDouble(const DLVectorArray* array);

// Element i (0-based) as doubles; false past the count.
bool DL_VectorGet(const DLVectorArray* array, int32_t i, double out[3]);
// Element i overwritten; false past the count.
bool DL_VectorSet(DLVectorArray* array, int32_t i, const double v[3]);

// Appends return the 1-based index of the first element added (0 for a null array).
int32_t DL_VectorAppend(DLVectorArray** array, double x, double y, double z);
int32_t DL_VectorAppendPoint(DLVectorArray** array, const float p[3]);
int32_t DL_VectorAppendRepeatedDoubles(DLVectorArray** array, int32_t n, const double v[3]);
int32_t DL_VectorAppendRepeatedFloats(DLVectorArray** array, int32_t n, const float v[3]);
int32_t DL_VectorAppendDoubleTriples(DLVectorArray** array, int32_t n, const double* triples, const M3D_Matrix matrix);
int32_t DL_VectorAppendFloatTriples(DLVectorArray** array, int32_t n, const float* triples, const M3D_Matrix matrix);
int32_t DL_VectorAppendArray(DLVectorArray** array, const DLVectorArray* source, const M3D_Matrix matrix);
void DL_VectorReserve(DLVectorArray** array, int32_t n);   // room for n more; count unchanged
void DL_VectorTrim(DLVectorArray** array);
void DL_VectorBuildIndex(DLVectorArray* array, int32_t n);   // table for the first n elements
void DL_VectorDropIndex(DLVectorArray* array);
// Copies when the destination can hold the source (same inline storage: block at least as large;
// otherwise count at least the source's), converting floats and doubles; otherwise nothing.
void DL_CopyVectors(const DLVectorArray* source, DLVectorArray* destination);
// Minimum and maximum over all elements, transformed as points first when a matrix is given.
// An empty array leaves the outputs untouched and answers false.
bool DL_VectorExtent(const DLVectorArray* array, const M3D_Matrix matrix, double min[3], double max[3]);
bool DL_VectorExtentFloats(const DLVectorArray* array, const M3D_Matrix matrix, float min[3], float max[3]);
void DL_VectorTransformInPlace(DLVectorArray* array, const M3D_Matrix matrix);
void DL_VectorTransformInto(const DLVectorArray* source, DLVectorArray* destination, const M3D_Matrix matrix);
void DL_VectorTransformArray(const DLVectorArray* source, DLVectorArray* destination, const M3D_Matrix matrix);
void DL_NormalTransformInto(const DLVectorArray* source, DLVectorArray* destination, const M3D_Matrix matrix);
void DL_NormalTransformArray(const DLVectorArray* source, DLVectorArray* destination, const M3D_Matrix matrix);
// Elements a .. a + n - 1, cut to the count, into the caller's buffer; returns how many were written.
int32_t DL_VectorTransformRange(const DLVectorArray* array, int32_t a, int32_t n, double* out, const M3D_Matrix matrix);
int32_t DL_VectorTransformRangeF(const DLVectorArray* array, int32_t a, int32_t n, float* out, const M3D_Matrix matrix);
int32_t DL_NormalTransformRange(const DLVectorArray* array, int32_t a, int32_t n, double* out, const M3D_Matrix matrix);
// True when the matrix maps each unit axis (as a point) to a squared length within 0.001 of 1.
bool M3D_KeepsUnitLength(const M3D_Matrix matrix);

// ---- Colour arrays ----------------------------------------------------------------------------------
// The byte scale: float32 bits 3B80807F, slightly below 1/255.
float DL_ColourByteScale();

DLColourArray* DL_NewColourArray(int32_t count, uint32_t storage, uint32_t typeCode);
void DL_FreeColourArray(DLColourArray** array);
int32_t DL_ColourCount(const DLColourArray* array);
int32_t DL_ColourByteSize(const DLColourArray* array);   // count x 16
void* DL_ColourData(DLColourArray* array);               // right after the header
uint32_t DL_ColourTypeCode(const DLColourArray* array);
uint32_t DL_ColourStorage(const DLColourArray* array);
bool DL_ColourIsChained(const DLColourArray* array);

bool DL_ColourGet(const DLColourArray* array, int32_t i, uint32_t out[4]);
bool DL_ColourGetFloats(const DLColourArray* array, int32_t i, float out[4]);

// Appends return the 0-based index of the first element added (0 for a null array).
int32_t DL_ColourAppend(DLColourArray** array, const uint32_t words[4]);
int32_t DL_ColourAppendWords(DLColourArray** array, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int32_t DL_ColourAppendFloats(DLColourArray** array, float a, float b, float c, float d);
int32_t DL_ColourAppendXYZ1(DLColourArray** array, float x, float y, float z);
int32_t DL_ColourAppendBytes(DLColourArray** array, uint8_t a, uint8_t b, uint8_t c, uint8_t d);
int32_t DL_ColourAppendRepeated(DLColourArray** array, int32_t n, const uint32_t words[4]);
int32_t DL_ColourAppendRepeatedXYZ1(DLColourArray** array, int32_t n, float x, float y, float z);
int32_t DL_ColourAppendRepeatedBytes(DLColourArray** array, int32_t n, uint8_t a, uint8_t b, uint8_t c, uint8_t d);
int32_t DL_ColourAppendArray(DLColourArray** array, const DLColourArray* source);
using DLColourConvert = void (*)(const void* source, uint32_t out[4]);
int32_t DL_ColourAppendConverted(DLColourArray** array, DLColourConvert convert, int32_t step, int32_t n, const void* source);
using DLColourVisit = void (*)(void* destination, const uint32_t element[4]);
int32_t DL_ColourForEach(const DLColourArray* array, int32_t a, DLColourVisit visit, int32_t step, int32_t n, void* destination);
void DL_ColourReserve(DLColourArray** array, int32_t n);
void DL_ColourTrim(DLColourArray** array);
void DL_ColourBuildIndex(DLColourArray* array, int32_t n);
void DL_ColourDropIndex(DLColourArray* array);
void DL_CopyColours(const DLColourArray* source, DLColourArray* destination);

// ---- Block chains -----------------------------------------------------------------------------------
DLVectorBlock* DL_LastBlock(DLVectorBlock* first);
void DL_LastTwoBlocks(DLVectorBlock* first, DLVectorBlock** last, DLVectorBlock** beforeLast);
DLColourBlock* DL_LastBlock(DLColourBlock* first);
void DL_LastTwoBlocks(DLColourBlock* first, DLColourBlock** last, DLColourBlock** beforeLast);
