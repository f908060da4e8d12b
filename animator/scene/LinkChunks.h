// The stored forms of an element's link records: the 'hlnk' and 'hcns' chunk groups of project files
// (one sub-chunk per field under its four-character key, big-endian), and the two fixed records of the
// model files (the stored link record and the stored constraint), with the conversions between them
// and the in-memory records. The byte encoding of the two fixed records belongs to the file module.
#pragma once
#include <cstdint>

#include "animator/scene/TransformBlocks.h"
#include "framework/tarvik/Strm_Stream.h"

// The shared library's link record ('CLNK', 'GLNK'). Its default: type 0, every vector zero, the
// identity matrix, flags 0, pres (1, 1, 1).
struct StoredLinkRecord {
    int16_t type;          // the constraint type; a custom lock mask keeps its bit 15
    double pmin[3];
    double pmax[3];
    double rmin[3];
    double rmax[3];
    double loff[3];
    double poff[3];
    double prot[3];
    double lrot[3];
    double matrix[4][4];   // the rotation part of prer
    uint32_t flags;        // bits 0, 1, 2, 6, 7 of the link flags; bit 30 set: valid; bit 31 = NOT link bit 31
    double pres[3];
};

// The stored constraint ('CNST'); note the order differs from the in-memory record. Cleared: all zero.
struct StoredConstraint {
    int32_t type;
    uint32_t flags;        // only bits 1, 7, 15 and 16
    double rmin[3];
    double rmax[3];
    double pmin[3];
    double pmax[3];
    double rcnt[3];
    double stif[3];
    double vscs[3];
    double grvt[3];
};

void Link_InitStored(StoredLinkRecord* record);

// Writers open a 'FORM' group (nothing is written when it cannot be opened), write every field as a
// sub-chunk in the order of the format and close the group.
void Link_WriteParamsChunk(Strm_Stream& stream, const TransformParams& params);
void Cons_WriteChunk(Strm_Stream& stream, const LinkConstraint& constraint);
// Readers take the content of a group whose header (and type) has been read; groupSize is the size of
// that content. A known sub-chunk is read only at its own size; any other sub-chunk, and a known one of
// another size, is skipped by its declared size, so nothing is read past a sub-chunk or the group. A
// sub-chunk reaching past the group throws ChunkFormatX; stream errors pass through.
void Link_ReadParamsChunk(Strm_Stream& stream, uint64_t groupSize, TransformParams* out, int32_t* type);
void Cons_ReadChunk(Strm_Stream& stream, uint64_t groupSize, LinkConstraint* out, int32_t initialType);

void Link_ToStored(const TransformParams& params, const LinkConstraint& constraint, int32_t linkFlags,
                   StoredLinkRecord* out);
void Link_ConstraintToStored(const LinkConstraint& constraint, int32_t linkFlags, StoredLinkRecord* out);
void Link_FromStored(const StoredLinkRecord& stored, TransformParams* params, LinkConstraint* constraint,
                     int32_t defaultLinkFlags, int32_t* linkFlags);
// The link of an element given by two points; either output may be null. The stored transform is the
// library's four-vector record (three zero vectors and (1, 1, 1) when initialised).
void Link_MakeStoredFromPoints(bool locked, const double a[3], const double b[3], StoredLinkRecord* link,
                               double (*transform)[3]);
void Cons_ClearStored(StoredConstraint* stored);
void Cons_ToStored(const LinkConstraint& constraint, StoredConstraint* out);
void Cons_FromStored(const StoredConstraint& stored, LinkConstraint* out);
