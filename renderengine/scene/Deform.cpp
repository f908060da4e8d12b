// Deformation blobs as the engine receives them from the control file.
//
// The deformers themselves are not part of this build: a blob is checked (version, chunk tags) and brought
// into native order, and the points it is applied to stay where they are. A blob that cannot be read is
// reported by its result, so a scene with a damaged deformation never renders as if it had none.
#include "renderengine/scene/Deform.h"

#include <cstring>
#include <initializer_list>

#include "renderengine/services/Arena.h"
#include "renderengine/services/EngineCommon.h"

namespace {

constexpr uint32_t kBlobVersion = 4;
constexpr uint32_t kHeaderBytes = 16;

uint32_t WordAt(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void PutWord(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint32_t FromBigEndian(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool KnownTag(uint32_t tag) {
    for (uint32_t known : {FourCC("OBCT"), FourCC("OCLS"), FourCC("OPRC"), FourCC("HEAD"), FourCC("HCLS"),
                           FourCC("HPRC"), FourCC("REGN"), FourCC("RCLS"), FourCC("RPRC"), FourCC("DFRM"),
                           FourCC("DCLS"), FourCC("DPRC"), FourCC("WORK")})
        if (tag == known) return true;
    return false;
}

// Native-order header and chunk words; the swapped flag keeps a blob from being turned twice. Chunks that
// would reach past the blob end the walk.
void SwapOnce(uint8_t* blob, uint64_t size) {
    if (blob[4] == 1) return;
    PutWord(blob, FromBigEndian(blob));
    PutWord(blob + 8, FromBigEndian(blob + 8));
    blob[4] = 1;
    uint64_t end = WordAt(blob + 8) < size ? WordAt(blob + 8) : size;
    for (uint64_t at = kHeaderBytes; at + 8 <= end;) {
        PutWord(blob + at, FromBigEndian(blob + at));
        uint32_t length = FromBigEndian(blob + at + 4);
        PutWord(blob + at + 4, length);
        at += 8 + uint64_t(length);
    }
}

}  // namespace

int32_t Deform_ApplyToPoint(void* blob, double*, double*, double*) {
    auto* bytes = static_cast<uint8_t*>(blob);
    uint64_t size = Arena_BlockSize(blob);
    if (size < kHeaderBytes) return kDeformWrongVersion;
    SwapOnce(bytes, size);
    if (WordAt(bytes) != kBlobVersion) return kDeformWrongVersion;
    uint64_t end = WordAt(bytes + 8) < size ? WordAt(bytes + 8) : size;
    for (uint64_t at = kHeaderBytes; at + 8 <= end; at += 8 + uint64_t(WordAt(bytes + at + 4)))
        if (!KnownTag(WordAt(bytes + at))) return kDeformUnknownChunk;
    return kDeformDone;
}
