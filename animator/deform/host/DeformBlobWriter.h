// Writing deformation blobs (big-endian, chunked; layout in animator/deform/DeformBlob.h) and the patch
// lists that carry a later frame's blob as the byte runs in which it differs from the first one.
#pragma once

#include <cstdint>

struct Deformation;

struct DeformBlobBuffer {
    int32_t count;            // bytes written so far
    int32_t freeBytes;
    int32_t capacity;
    uint8_t* data;
    int32_t openCount;
    int32_t open[100];        // positions of the open chunks' length fields
};

struct DeformPatchList {
    int32_t size;             // bytes; 0 for identical blobs
    uint8_t* data;            // null when empty
};

void Deform_ClearBlob(DeformBlobBuffer* set);   // zeroes the record, frees nothing
// 2048 bytes of room and the header (version 4, three zero words); false when the memory is not had.
bool Deform_OpenBlob(DeformBlobBuffer* set);
uint8_t* Deform_GetBlobBytes(const DeformBlobBuffer* set, int32_t* count);
void Deform_FreeBlobBytes(DeformBlobBuffer* set);

// Appending, big-endian.
void Deform_PutByte(DeformBlobBuffer* set, uint8_t v);
void Deform_PutInt16(DeformBlobBuffer* set, int16_t v);
void Deform_PutInt32(DeformBlobBuffer* set, int32_t v);
void Deform_PutDouble(DeformBlobBuffer* set, double v);
void Deform_PutZeros(DeformBlobBuffer* set, int32_t n);
void Deform_BeginChunk(DeformBlobBuffer* set, uint32_t tag);
void Deform_EndChunk(DeformBlobBuffer* set);

// One 'OBCT' for the deformation, with an 'OCLS' of the matrix and its inverse when a matrix is given;
// then the size so far into header word 2.
void Deform_WriteObject(DeformBlobBuffer* set, const Deformation* deformation, const double (*matrix)[4]);

// The patch list from the reference blob to the new one: every maximal run of differing bytes over the
// reference's length. Answers 1 with a list, 0 for identical blobs (empty list). When the new blob's
// length differs from the reference's (the deformation's structure changed), the list cannot carry it:
// answers -1 with an empty list, and the caller writes the new blob whole.
int32_t Deform_MakePatchList(DeformPatchList* list, const DeformBlobBuffer* reference, const DeformBlobBuffer* blob);
uint8_t* Deform_GetPatchList(const DeformPatchList* list, int32_t* size);
void Deform_FreePatchList(DeformPatchList* list);
