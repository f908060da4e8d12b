// The geometry recorder: collects the pieces of a generated mesh (colours, points, normals, texture
// coordinates, facets) in five scratch files while a model plug-in produces them, then builds each
// array once at its exact size.
//
// One recorder serves the program; it is opened at start-up and closed at exit. The five files are
// made with fresh names, private to the user, and deleted on closing. They hold elements in the host's
// byte order: colours four float32, vectors three float32, facets packed polygon records.
//
// While no recording runs, every adding operation does nothing and returns 0 (Rec_AddFacetVertex
// returns true). Adding operations return the 1-based number of the first element written.
#pragma once
#include <cstdint>

#include "animator/display/DLArrays.h"
#include "animator/display/DLPolygons.h"
#include "framework/tarvik/FS_Path.h"

enum class RecVectorKind { Points, Normals, TexCoords };

// Makes and opens the five files in the folder; false (and everything closed again) on any failure.
bool Rec_Open(const FS_Path& folder);
void Rec_Close();
bool Rec_IsOpen();

// Starts a recording from empty files; nothing when the recorder is not open.
void Rec_Begin();
bool Rec_IsRecording();
// Builds each array whose pointer is given and whose count is positive (others are left untouched).
// False when not recording, or when reading back or building failed (arrays made so far stay in their
// pointers and the recording stays open). Facets naming a vertex beyond the recorded points also
// give false: such a mesh would be drawn from outside its points.
bool Rec_Finish(DLPolygonArray** polygons, DLVectorArray** points, DLVectorArray** normals,
                DLVectorArray** texCoords, DLColourArray** colours);

// ---- Colours (red, green, blue, fourth as floats) ----------------------------------------------------
int32_t Rec_AddColourBytes(uint8_t fourth, uint8_t red, uint8_t green, uint8_t blue);
int32_t Rec_AddColourArray(const DLColourArray* colours);
using RecColourConvert = void (*)(const void* source, int32_t index, float out[4]);
int32_t Rec_AddConvertedColours(int32_t n, RecColourConvert convert, const void* source);
int32_t Rec_AddWhite(int32_t n);
using RecColourMake = void (*)(const void* data, float out[4]);
int32_t Rec_AddRepeatedColour(int32_t n, RecColourMake make, const void* data);

// ---- Vectors: one family each for points, normals and texture coordinates ------------------------------
int32_t Rec_AddVector(RecVectorKind kind, double x, double y, double z);
int32_t Rec_AddVectorArray(RecVectorKind kind, const DLVectorArray* array, const M3D_Matrix matrix);
int32_t Rec_AddVectorDoubles(RecVectorKind kind, int32_t n, const double* triples, const M3D_Matrix matrix);
int32_t Rec_AddVectorFloats(RecVectorKind kind, int32_t n, const float* triples, const M3D_Matrix matrix);
int32_t Rec_AddVectorZeros(RecVectorKind kind, int32_t n);
int32_t Rec_AddVectorWords(RecVectorKind kind, int32_t n, const uint32_t words[3]);   // bit patterns as given
int32_t Rec_AddVectorRepeated(RecVectorKind kind, int32_t n, double x, double y, double z);

inline int32_t Rec_AddPoint(double x, double y, double z) { return Rec_AddVector(RecVectorKind::Points, x, y, z); }
inline int32_t Rec_AddNormal(double x, double y, double z) { return Rec_AddVector(RecVectorKind::Normals, x, y, z); }
inline int32_t Rec_AddTexCoord(double x, double y, double z) { return Rec_AddVector(RecVectorKind::TexCoords, x, y, z); }

// The same seven operations under each family's own name.
#define REC_VECTOR_FAMILY(Name, Kind)                                                                               \
    inline int32_t Rec_Add##Name##Array(const DLVectorArray* array, const M3D_Matrix matrix) {                      \
        return Rec_AddVectorArray(Kind, array, matrix);                                                              \
    }                                                                                                               \
    inline int32_t Rec_Add##Name##Doubles(int32_t n, const double* triples, const M3D_Matrix matrix) {              \
        return Rec_AddVectorDoubles(Kind, n, triples, matrix);                                                       \
    }                                                                                                               \
    inline int32_t Rec_Add##Name##Floats(int32_t n, const float* triples, const M3D_Matrix matrix) {                \
        return Rec_AddVectorFloats(Kind, n, triples, matrix);                                                        \
    }                                                                                                               \
    inline int32_t Rec_Add##Name##Zeros(int32_t n) { return Rec_AddVectorZeros(Kind, n); }                          \
    inline int32_t Rec_Add##Name##Words(int32_t n, const uint32_t words[3]) { return Rec_AddVectorWords(Kind, n, words); } \
    inline int32_t Rec_Add##Name##Repeated(int32_t n, double x, double y, double z) {                               \
        return Rec_AddVectorRepeated(Kind, n, x, y, z);                                                              \
    }
REC_VECTOR_FAMILY(Point, RecVectorKind::Points)
REC_VECTOR_FAMILY(Normal, RecVectorKind::Normals)
REC_VECTOR_FAMILY(TexCoord, RecVectorKind::TexCoords)
#undef REC_VECTOR_FAMILY

// ---- Facets (0-based vertex indices) ------------------------------------------------------------------
void Rec_BeginFacet(uint8_t fourth, uint8_t red, uint8_t green, uint8_t blue);
bool Rec_AddFacetVertex(int32_t vertex);   // false when memory runs out; the list is then unchanged
int32_t Rec_EndFacet();                    // the facet's number; 0 for an empty vertex list
// Every polygon of the list as a facet, each vertex index plus offset; a polygon without vertices has
// nothing to draw and is left out.
int32_t Rec_AddPolygons(const DLPolygonArray* polygons, int32_t offset);
