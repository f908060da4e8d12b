// Writing deformation blobs and their patch lists.
#include "animator/deform/host/DeformBlobWriter.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

#include "animator/deform/DeformBlob.h"
#include "animator/deform/DeformRecords.h"
#include "animator/deform/host/Deformation.h"
#include "util/M3D.h"

namespace {

constexpr int32_t kRoom = 2048;

uint8_t* Reserve(DeformBlobBuffer* set, int32_t n) {
    if (n > set->freeBytes) {
        int32_t capacity = set->count + n + kRoom;
        auto* grown = static_cast<uint8_t*>(std::realloc(set->data, std::size_t(capacity)));
        if (grown == nullptr) throw std::bad_alloc();
        set->data = grown;
        set->capacity = capacity;
        set->freeBytes = kRoom;
    } else {
        set->freeBytes -= n;
    }
    uint8_t* at = set->data + set->count;
    set->count += n;
    return at;
}

void PutBig(uint8_t* at, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, v >>= 8) at[i] = uint8_t(v);
}

void PutPoint(DeformBlobBuffer* set, const double* p, int n) {
    for (int i = 0; i < n; ++i) Deform_PutDouble(set, p[i]);
}

void WriteSettings(DeformBlobBuffer* set, const DeformerSettings& s) {
    using namespace deform_param;
    Deform_PutInt32(set, s.entryId);
    Deform_PutInt32(set, s.nameId);
    Deform_PutInt16(set, s.type);
    Deform_PutZeros(set, 6);
    Deform_PutDouble(set, s.amount);
    Deform_PutByte(set, uint8_t(s.axis));
    for (uint8_t e : s.enable) Deform_PutByte(set, e);
    Deform_PutInt32(set, s.flags);
    int32_t written = 0;   // bytes of the parameter area
    auto real = [&](std::size_t at) { Deform_PutDouble(set, Deform_ParamDouble(s, at)), written += 8; };
    auto byte = [&](std::size_t at) { Deform_PutByte(set, Deform_ParamByte(s, at)), written += 1; };
    switch (s.type) {
        case kDeformTaper: byte(kTaperEaseIn), byte(kTaperEaseOut); break;
        case kDeformBend: byte(kBendMode); break;
        case kDeformBulge: byte(kBulgeMode); break;
        case kDeformWaveLinear:
            real(kWaveLinearWaves), real(kWaveLinearPhase);
            Deform_PutInt16(set, Deform_ParamInt16(s, kWaveLinearMode)), written += 2;
            break;
        case kDeformWaveCircular: Deform_PutInt16(set, Deform_ParamInt16(s, kWaveCircularWaves)), written += 2; break;
        case kDeformStretch:
            for (int i = 0; i < 39; ++i) real(kStretchSourceLow + 8 * std::size_t(i));
            byte(kStretchCaptured);
            break;
        default: break;
    }
    Deform_PutZeros(set, int32_t(kDeformParameterBytes) - written);
    Deform_PutZeros(set, 4);   // the reader's work offset
}

}  // namespace

void Deform_ClearBlob(DeformBlobBuffer* set) { std::memset(set, 0, sizeof *set); }

bool Deform_OpenBlob(DeformBlobBuffer* set) {
    set->data = static_cast<uint8_t*>(std::malloc(kRoom));
    if (set->data == nullptr) return false;
    set->capacity = set->freeBytes = kRoom;
    set->count = 0;
    set->openCount = 0;
    Deform_PutInt32(set, kDeformFormatVersion);
    Deform_PutZeros(set, 12);
    return true;
}

uint8_t* Deform_GetBlobBytes(const DeformBlobBuffer* set, int32_t* count) {
    if (count != nullptr) *count = set->count;
    return set->data;
}

void Deform_FreeBlobBytes(DeformBlobBuffer* set) {
    std::free(set->data);
    set->data = nullptr;
}

void Deform_PutByte(DeformBlobBuffer* set, uint8_t v) { *Reserve(set, 1) = v; }
void Deform_PutInt16(DeformBlobBuffer* set, int16_t v) { PutBig(Reserve(set, 2), uint16_t(v), 2); }
void Deform_PutInt32(DeformBlobBuffer* set, int32_t v) { PutBig(Reserve(set, 4), uint32_t(v), 4); }
void Deform_PutDouble(DeformBlobBuffer* set, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutBig(Reserve(set, 8), bits, 8);
}
void Deform_PutZeros(DeformBlobBuffer* set, int32_t n) {
    if (n > 0) std::memset(Reserve(set, n), 0, std::size_t(n));
}

void Deform_BeginChunk(DeformBlobBuffer* set, uint32_t tag) {
    assert(set->openCount < 100 && "deformation blob chunks nested too deep");
    Deform_PutInt32(set, int32_t(tag));
    set->open[set->openCount++] = set->count;
    Deform_PutInt32(set, 0);
}

void Deform_EndChunk(DeformBlobBuffer* set) {
    assert(set->openCount > 0 && "deformation blob chunk ended with none open");
    int32_t at = set->open[--set->openCount];
    PutBig(set->data + at, uint32_t(set->count - at - 4), 4);
}

void Deform_WriteObject(DeformBlobBuffer* set, const Deformation* d, const double (*matrix)[4]) {
    Deform_BeginChunk(set, Deform_Code("OBCT"));
    if (matrix != nullptr) {
        double inverse[4][4];
        M3D_MatInvert(matrix, inverse);
        Deform_BeginChunk(set, Deform_Code("OCLS"));
        PutPoint(set, &matrix[0][0], 16);
        PutPoint(set, &inverse[0][0], 16);
        Deform_EndChunk(set);
    }
    Deform_BeginChunk(set, Deform_Code("HEAD"));
    Deform_BeginChunk(set, Deform_Code("HCLS"));
    Deform_PutInt32(set, d->format);
    Deform_PutInt32(set, d->flags);
    PutPoint(set, d->centre, 3);
    Deform_EndChunk(set);
    for (const DeformRegion* r = d->firstRegion; r != nullptr; r = r->next) {
        Deform_BeginChunk(set, Deform_Code("REGN"));
        Deform_BeginChunk(set, Deform_Code("RCLS"));
        Deform_PutInt32(set, r->data.regionId);
        Deform_PutZeros(set, 36);
        PutPoint(set, r->data.position, 3);
        PutPoint(set, r->data.angles, 3);
        PutPoint(set, r->data.low, 3);
        PutPoint(set, r->data.high, 3);
        PutPoint(set, r->data.matrix, 16);
        PutPoint(set, r->data.inverse, 16);
        Deform_EndChunk(set);
        for (const DeformerEntry* e = r->firstDeformer; e != nullptr; e = e->next) {
            Deform_BeginChunk(set, Deform_Code("DFRM"));
            Deform_BeginChunk(set, Deform_Code("DCLS"));
            WriteSettings(set, e->settings);
            Deform_EndChunk(set);
            // Only the spline and bone kinds have work data, and they are not built here yet.
            Deform_BeginChunk(set, Deform_Code("DPRC"));
            Deform_EndChunk(set);
            Deform_EndChunk(set);
        }
        Deform_BeginChunk(set, Deform_Code("RPRC"));
        Deform_EndChunk(set);
        Deform_EndChunk(set);
    }
    Deform_BeginChunk(set, Deform_Code("HPRC"));
    Deform_EndChunk(set);
    Deform_EndChunk(set);
    Deform_BeginChunk(set, Deform_Code("OPRC"));
    Deform_EndChunk(set);
    Deform_EndChunk(set);
    PutBig(set->data + 8, uint32_t(set->count), 4);
}

int32_t Deform_MakePatchList(DeformPatchList* list, const DeformBlobBuffer* reference, const DeformBlobBuffer* blob) {
    list->size = 0;
    list->data = nullptr;
    if (blob->count != reference->count) return -1;
    const uint8_t* a = reference->data;
    const uint8_t* b = blob->data;
    const int32_t n = reference->count;
    // First pass: the size of the list.
    int64_t total = 0;
    for (int32_t i = 0; i < n;) {
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        int32_t end = i;
        while (end < n && a[end] != b[end]) ++end;
        int32_t k = end - i;
        total += k - k % 8 + 16;
        i = end;
    }
    if (total == 0) return 0;
    list->data = static_cast<uint8_t*>(std::calloc(1, std::size_t(total)));
    if (list->data == nullptr) throw std::bad_alloc();
    list->size = int32_t(total);
    uint8_t* out = list->data;
    for (int32_t i = 0; i < n;) {
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        int32_t end = i;
        while (end < n && a[end] != b[end]) ++end;
        int32_t k = end - i;
        PutBig(out, uint32_t(i), 4);
        PutBig(out + 4, uint32_t(k), 4);
        std::memcpy(out + 8, b + i, std::size_t(k));
        out += k - k % 8 + 16;
        i = end;
    }
    return 1;
}

uint8_t* Deform_GetPatchList(const DeformPatchList* list, int32_t* size) {
    if (size != nullptr) *size = list->size;
    return list->data;
}

void Deform_FreePatchList(DeformPatchList* list) {
    std::free(list->data);
    list->data = nullptr;
    list->size = 0;
}
