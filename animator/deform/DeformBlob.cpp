// Deformation blobs: the checking and converting first walk, the point walk and the patch lists.
//
// Sections: byte helpers; the check of the chunk tree; conversion into native order; the point walk;
// patch lists.
#include "animator/deform/DeformBlob.h"

#include <cmath>
#include <cstring>

#include "animator/deform/DeformKernels.h"
#include "animator/deform/DeformMath.h"

namespace {

bool gDisabled = false;

// ---- Byte helpers ----

uint32_t BigWord(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t NativeWord(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void PutNative(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

void Swap32(uint8_t* p) { PutNative(p, BigWord(p)); }
void Swap16(uint8_t* p) {
    uint16_t v = uint16_t((uint16_t(p[0]) << 8) | p[1]);
    std::memcpy(p, &v, 2);
}
void Swap64(uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    std::memcpy(p, &v, 8);
}
void Swap64s(uint8_t* p, int count) {
    for (int i = 0; i < count; ++i) Swap64(p + 8 * i);
}

constexpr uint32_t kOBCT = Deform_Code("OBCT"), kOCLS = Deform_Code("OCLS"), kOPRC = Deform_Code("OPRC"),
                   kHEAD = Deform_Code("HEAD"), kHCLS = Deform_Code("HCLS"), kHPRC = Deform_Code("HPRC"),
                   kREGN = Deform_Code("REGN"), kRCLS = Deform_Code("RCLS"), kRPRC = Deform_Code("RPRC"),
                   kDFRM = Deform_Code("DFRM"), kDCLS = Deform_Code("DCLS"), kWORK = Deform_Code("WORK"),
                   kDPRC = Deform_Code("DPRC");

// ---- The check of the chunk tree (file order) ----
//
// A blob from the control file is outside input: before anything is converted, every chunk must lie inside
// its parent, hold the children its kind allows in the order the writer makes them, and every class record
// must have its size; deformer types, axes and the work data that goes with a type are checked too.

struct Reader {
    const uint8_t* bytes;
    uint32_t at;
    uint32_t end;   // of the parent's content
};

// Reads the chunk header at r.at: false when it does not fit. On success r.at is past the header.
bool NextChunk(Reader& r, uint32_t* tag, uint32_t* length) {
    if (r.end - r.at < 8) return false;
    *tag = BigWord(r.bytes + r.at);
    *length = BigWord(r.bytes + r.at + 4);
    r.at += 8;
    return *length <= r.end - r.at;
}

bool Peek(const Reader& r, uint32_t* tag) {
    if (r.end - r.at < 8) return false;
    *tag = BigWord(r.bytes + r.at);
    return true;
}

bool Leaf(Reader& r, uint32_t wanted, uint32_t size) {
    uint32_t tag, length;
    if (!NextChunk(r, &tag, &length) || tag != wanted || length != size) return false;
    r.at += length;
    return true;
}

bool CheckDeformer(Reader& r) {
    if (!Leaf(r, kDCLS, kDeformSettingsBytes)) return false;
    const uint8_t* dcls = r.bytes + r.at - kDeformSettingsBytes;
    int16_t type = int16_t((uint16_t(dcls[8]) << 8) | dcls[9]);
    int8_t axis = int8_t(dcls[24]);
    if (type < 0 || type >= kDeformTypeCount) return false;
    if (axis < -1 || axis > 2) return false;
    uint32_t workBytes = 0;
    if (type == kDeformBezier) workBytes = kDeformBezierWorkBytes;
    if (type == kDeformBezierII) {
        workBytes = kDeformBezierIIWorkBytes;
        uint8_t segments = dcls[deform_param::kBezierIISegments];
        if (segments < 1 || segments > 4) return false;
    }
    if (type == kDeformKnochen) {
        int32_t bones = int32_t(BigWord(dcls + deform_param::kKnochenBoneCount));
        if (bones < 0 || uint64_t(bones) * kDeformKnochenBoneBytes > UINT32_MAX) return false;
        workBytes = uint32_t(bones) * kDeformKnochenBoneBytes;
    }
    uint32_t tag;
    if (Peek(r, &tag) && tag == kWORK) {
        if (workBytes == 0 && type != kDeformKnochen) return false;   // a type without work data
        if (!Leaf(r, kWORK, workBytes)) return false;
    }
    return Leaf(r, kDPRC, 0);
}

bool CheckContainer(Reader& r, uint32_t wanted, bool (*content)(Reader&)) {
    uint32_t tag, length;
    if (!NextChunk(r, &tag, &length) || tag != wanted) return false;
    Reader inner{r.bytes, r.at, r.at + length};
    if (!content(inner) || inner.at != inner.end) return false;
    r.at = inner.end;
    return true;
}

bool CheckRegion(Reader& r) {
    if (!Leaf(r, kRCLS, kDeformRegionBytes)) return false;
    uint32_t tag;
    while (Peek(r, &tag) && tag == kDFRM)
        if (!CheckContainer(r, kDFRM, CheckDeformer)) return false;
    return Leaf(r, kRPRC, 0);
}

bool CheckHead(Reader& r) {
    if (!Leaf(r, kHCLS, kDeformHeadClassBytes)) return false;
    uint32_t tag;
    while (Peek(r, &tag) && tag == kREGN)
        if (!CheckContainer(r, kREGN, CheckRegion)) return false;
    return Leaf(r, kHPRC, 0);
}

bool CheckObject(Reader& r) {
    uint32_t tag;
    if (Peek(r, &tag) && tag == kOCLS && !Leaf(r, kOCLS, kDeformObjectClassBytes)) return false;
    if (!CheckContainer(r, kHEAD, CheckHead)) return false;
    return Leaf(r, kOPRC, 0);
}

// ---- Conversion into native order (after the check) ----

void ConvertDeformerClass(uint8_t* d) {
    using namespace deform_param;
    Swap32(d + 0), Swap32(d + 4), Swap16(d + 8), Swap64(d + 16), Swap32(d + 28);
    int16_t type;
    std::memcpy(&type, d + 8, 2);
    switch (type) {
        case kDeformWaveLinear: Swap64s(d + 32, 2), Swap16(d + 48); break;
        case kDeformWaveCircular: Swap16(d + 32); break;
        case kDeformStretch: Swap64s(d + 32, 6 + 16 + 16 + 1); break;
        case kDeformBezier: Swap64s(d + 32, 18 + 1); break;
        case kDeformBezierII: Swap64s(d + 32, 60 + 2); break;
        case kDeformKnochen: Swap64s(d + 32, 32), Swap32(d + 288), Swap32(d + 292), Swap32(d + 296), Swap32(d + 300); break;
        default: break;
    }
    PutNative(d + 540, 0);
}

void ConvertWork(uint8_t* w, uint32_t length, int16_t type) {
    if (type == kDeformBezier) Swap64s(w, 72);
    if (type == kDeformBezierII) Swap64s(w, 60), Swap64s(w + 560, 162);
    if (type == kDeformKnochen) {
        for (uint32_t at = 0; at + kDeformKnochenBoneBytes <= length; at += kDeformKnochenBoneBytes) {
            uint8_t* b = w + at;
            Swap64s(b, 3 + 3 + 16 + 16);   // point, three doubles, two matrices: 0 to 303
            Swap32(b + 304), Swap32(b + 308);
            Swap64s(b + 312, 4);
            Swap64s(b + 352, 7);
            Swap32(b + 408);
        }
    }
}

// Converts every chunk header and class record between at and end (the tree is known to be sound).
void Convert(uint8_t* bytes, uint32_t at, uint32_t end) {
    int16_t deformerType = -1;
    while (at < end) {
        uint32_t tag = BigWord(bytes + at), length = BigWord(bytes + at + 4);
        PutNative(bytes + at, tag), PutNative(bytes + at + 4, length);
        uint8_t* content = bytes + at + 8;
        at += 8;
        if (tag == kOBCT || tag == kHEAD || tag == kREGN || tag == kDFRM) continue;   // walk on inside
        if (tag == kOCLS) Swap64s(content, 32);
        if (tag == kHCLS) Swap32(content), Swap32(content + 4), Swap64s(content + 8, 3);
        if (tag == kRCLS) Swap32(content), Swap64s(content + 40, 3 * 4 + 32);
        if (tag == kDCLS) {
            ConvertDeformerClass(content);
            std::memcpy(&deformerType, content + 8, 2);
        }
        if (tag == kWORK) ConvertWork(content, length, deformerType);
        at += length;
    }
}

// ---- The point walk (native order) ----

void RowsThrough(double* jacobian, const double m[16]) {
    if (jacobian != nullptr) Deform_RowsTimesMatrix(jacobian, m);
}

void VectorThrough(double* v, const double m[16]) {
    if (v != nullptr) Deform_TransformVector(m, v);
}

int32_t Walk(uint8_t* bytes, uint32_t end, double* point, double* normal, double* jacobian) {
    const double* object = nullptr;   // the object class: matrix A, then its inverse
    const uint8_t* head = nullptr;
    const DeformRegionData* region = nullptr;
    DeformerSettings* deformer = nullptr;
    bool stepKnown = false;
    double step = 0.0, regionLocal[3] = {0, 0, 0};
    for (uint32_t at = kDeformBlobHeaderBytes; at < end;) {
        // Every chunk is bounds-checked here as well: a converted blob stays safe to walk whatever its bytes.
        if (end - at < 8) return kDeformBadChunk;
        uint32_t tag = NativeWord(bytes + at), length = NativeWord(bytes + at + 4);
        uint8_t* content = bytes + at + 8;
        at += 8;
        bool leaf = !(tag == kOBCT || tag == kHEAD || tag == kREGN || tag == kDFRM);
        if (leaf && length > end - at) return kDeformBadChunk;
        switch (tag) {
            case kOBCT:
                object = nullptr, head = nullptr, region = nullptr, deformer = nullptr, stepKnown = false;
                break;
            case kOCLS:
                if (length != kDeformObjectClassBytes) return kDeformBadChunk;
                object = reinterpret_cast<const double*>(content);
                if (point != nullptr) Deform_TransformPoint(object, point);
                VectorThrough(normal, object);
                RowsThrough(jacobian, object);
                break;
            case kOPRC:
                if (object != nullptr) {
                    if (point != nullptr) Deform_TransformPoint(object + 16, point);
                    VectorThrough(normal, object + 16);
                    RowsThrough(jacobian, object + 16);
                }
                break;
            case kHEAD:
                head = nullptr, region = nullptr, deformer = nullptr;
                break;
            case kHCLS:
                if (length != kDeformHeadClassBytes) return kDeformBadChunk;
                head = content;
                break;
            case kHPRC:
                if (jacobian != nullptr && stepKnown && step > 0.0)
                    for (int r = 0; r < 3; ++r) Deform_ScaleVector(jacobian + 3 * r, 1.0 / step);
                break;
            case kREGN:
                region = nullptr, deformer = nullptr;
                break;
            case kRCLS:
                if (length != kDeformRegionBytes) return kDeformBadChunk;
                region = reinterpret_cast<const DeformRegionData*>(content);
                if ((normal != nullptr || jacobian != nullptr) && !stepKnown) {
                    step = Deform_RegionStep(*region);
                    if (jacobian != nullptr)
                        for (int r = 0; r < 3; ++r) Deform_SetVectorLength(jacobian + 3 * r, step);
                    stepKnown = true;
                }
                if (point != nullptr) {
                    Deform_TransformPoint(region->inverse, point);
                    std::memcpy(regionLocal, point, sizeof regionLocal);
                }
                VectorThrough(normal, region->inverse);
                RowsThrough(jacobian, region->inverse);
                break;
            case kRPRC:
                if (head != nullptr && region != nullptr) {
                    if (point != nullptr) Deform_TransformPoint(region->matrix, point);
                    VectorThrough(normal, region->matrix);
                    RowsThrough(jacobian, region->matrix);
                }
                break;
            case kDFRM:
                deformer = nullptr;
                break;
            case kDCLS:
                if (length != kDeformSettingsBytes) return kDeformBadChunk;
                deformer = reinterpret_cast<DeformerSettings*>(content);
                deformer->workOffset = 0;
                break;
            case kWORK:
                if (deformer != nullptr) deformer->workOffset = uint32_t(content - bytes);
                break;
            case kDPRC: {
                if (head == nullptr || region == nullptr || deformer == nullptr || point == nullptr) break;
                if (!Deform_BoxTest(regionLocal, deformer->flags, region->low, region->high)) break;
                double before[3] = {point[0], point[1], point[2]};
                DeformPointRecord record{{nullptr, nullptr, kDeformProtocolVersion}, deformer, region, point,
                                         deformer->workOffset != 0 ? bytes + deformer->workOffset : nullptr};
                if (Deform_DispatchPoint(deformer->type, record) != 0) break;
                if (normal != nullptr) Deform_DeformNormal(record, before, normal, step);
                if (jacobian != nullptr) {
                    for (int r = 0; r < 3; ++r) {
                        double q[3] = {before[0] + jacobian[3 * r], before[1] + jacobian[3 * r + 1],
                                       before[2] + jacobian[3 * r + 2]};
                        record.point = q;
                        Deform_DispatchPoint(deformer->type, record);
                        for (int i = 0; i < 3; ++i) jacobian[3 * r + i] = q[i] - point[i];
                    }
                    record.point = point;
                }
                break;
            }
            default:
                return kDeformBadChunk;
        }
        if (leaf) at += length;
    }
    return kDeformOk;
}

int32_t Apply(void* blob, uint64_t bufferBytes, double* point, double* normal, double* jacobian) {
    if (blob == nullptr || bufferBytes < kDeformBlobHeaderBytes) return kDeformBadVersion;
    // Class records are read in place as doubles: the blob must be 8-aligned (copies from files are).
    if (reinterpret_cast<uintptr_t>(blob) % 8 != 0) return kDeformBadChunk;
    auto* bytes = static_cast<uint8_t*>(blob);
    uint64_t limit = bufferBytes > UINT32_MAX ? UINT32_MAX : bufferBytes;
    if (bytes[4] == 0) {
        if (BigWord(bytes) != uint32_t(kDeformFormatVersion)) return kDeformBadVersion;
        uint32_t total = BigWord(bytes + 8);
        if (total < kDeformBlobHeaderBytes || total > limit) return kDeformBadChunk;
        Reader r{bytes, kDeformBlobHeaderBytes, total};
        while (r.at < r.end)
            if (!CheckContainer(r, kOBCT, CheckObject)) return kDeformBadChunk;
        PutNative(bytes, BigWord(bytes));
        PutNative(bytes + 8, total);
        bytes[4] = 1;
        Convert(bytes, kDeformBlobHeaderBytes, total);
    }
    if (NativeWord(bytes) != uint32_t(kDeformFormatVersion)) return kDeformBadVersion;
    uint32_t total = NativeWord(bytes + 8);
    if (total < kDeformBlobHeaderBytes || total > limit) return kDeformBadChunk;
    if (jacobian != nullptr) {
        static const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(jacobian, kIdentity, sizeof kIdentity);
    }
    return Walk(bytes, total, point, normal, jacobian);
}

}  // namespace

int32_t Deform_ApplyToPointBounded(void* blob, uint64_t bufferBytes, double* point, double* normal,
                                   double* jacobian) {
    return Apply(blob, bufferBytes, point, normal, jacobian);
}

int32_t Deform_ApplyToPoint(void* blob, double* point, double* normal, double* jacobian) {
    if (blob == nullptr) return kDeformBadVersion;
    const auto* bytes = static_cast<const uint8_t*>(blob);
    uint32_t total = bytes[4] == 0 ? BigWord(bytes + 8) : NativeWord(bytes + 8);
    return Apply(blob, total, point, normal, jacobian);
}

int32_t Deform_ApplyBlob(void* blob, double* point, double* normal, double* jacobian) {
    if (gDisabled || blob == nullptr) return kDeformOk;
    return Deform_ApplyToPoint(blob, point, normal, jacobian);
}

void Deform_DeformNormal(DeformPointRecord& record, const double before[3], double normal[3], double step) {
    double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (length == 0.0) return;
    double* deformed = record.point;
    double t1[3], t2[3];
    Deform_Perpendicular(normal, step, t1);
    Deform_Cross(normal, t1, t2);
    Deform_SetVectorLength(t2, step);
    double a[3] = {before[0] + t1[0], before[1] + t1[1], before[2] + t1[2]};
    double b[3] = {before[0] + t2[0], before[1] + t2[1], before[2] + t2[2]};
    record.point = a;
    Deform_DispatchPoint(record.settings->type, record);
    record.point = b;
    Deform_DispatchPoint(record.settings->type, record);
    record.point = deformed;
    for (int i = 0; i < 3; ++i) a[i] -= deformed[i], b[i] -= deformed[i];
    Deform_Cross(a, b, normal);
    Deform_SetVectorLength(normal, length);
}

int32_t Deform_PatchBlob(void* blob, uint64_t blobBytes, const void* list, uint64_t listBytes) {
    auto* target = static_cast<uint8_t*>(blob);
    const auto* records = static_cast<const uint8_t*>(list);
    for (uint64_t at = 0; at < listBytes;) {
        if (listBytes - at < 8) return kDeformBadChunk;
        uint64_t offset = BigWord(records + at), length = BigWord(records + at + 4);
        uint64_t recordBytes = length - length % 8 + 16;
        if (length == 0 || offset > blobBytes || length > blobBytes - offset || recordBytes > listBytes - at)
            return kDeformBadChunk;
        std::memcpy(target + offset, records + at + 8, size_t(length));
        at += recordBytes;
    }
    return kDeformOk;
}

void Deform_SetDisabled(bool disabled) { gDisabled = disabled; }
bool Deform_IsDisabled() { return gDisabled; }
