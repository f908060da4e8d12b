// Counted records of the control file: inline payloads and references into the record section.
#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"

bool GRPR_BeginCountedRecord(CountedRecord* r) {
    std::memset(r, 0, sizeof *r);
    if (Err_Aborted()) return false;
    int32_t n = int32_t(BFIO_ReadInt32(gCtrl.stream));
    if (Err_Aborted()) return false;
    if (n >= 0) {
        r->source = Rec_BufferedSource(gCtrl.stream);
        r->length = uint32_t(n);
        return true;
    }
    uint32_t k = uint32_t(-int64_t(n));
    if (k >= gCtrl.sectionSize) {
        Err_ReportInternal(kGrprCode, kGrprReferenceBeyondSection, k, gCtrl.stream);
        return false;
    }
    if (gCtrl.sectionData != nullptr) {
        if (uint64_t(k) + 4 > gCtrl.sectionSize) {
            Err_ReportInternal(kGrprCode, kGrprSectionLength, k, gCtrl.stream);
            return false;
        }
        const uint8_t* at = gCtrl.sectionData + k;
        uint32_t length = (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | at[3];
        if (int32_t(length) < 0 || uint64_t(k) + length + 4 > gCtrl.sectionSize) {
            Err_ReportInternal(kGrprCode, kGrprSectionLength, int32_t(length), gCtrl.stream);
            return false;
        }
        r->cursor = at + 4;
        r->source = Rec_MemorySource(&r->cursor);
        r->length = length;
        return true;
    }
    r->fromFile = true;
    r->resumeAt = BFIO_Position(gCtrl.stream);
    BFIO_Seek(gCtrl.stream, int64_t(gCtrl.sectionOffset) + k);
    uint32_t length = BFIO_ReadInt32(gCtrl.stream);
    if (int32_t(length) < 0 || uint64_t(k) + length + 4 > gCtrl.sectionSize) {
        Err_ReportInternal(kGrprCode, kGrprSectionLengthOnFile, int32_t(length), gCtrl.stream);
        BFIO_Seek(gCtrl.stream, r->resumeAt);
        return false;
    }
    r->source = Rec_BufferedSource(gCtrl.stream);
    r->length = length;
    return true;
}

void GRPR_EndCountedRecord(CountedRecord* r) {
    if (r->fromFile) BFIO_Seek(gCtrl.stream, r->resumeAt);
    // A memory source's cursor (in r) needs nothing; the caller's record copy is done.
    r->source.cursor = nullptr;
}

int64_t GRPR_ReadCountedBlob(void** block) {
    *block = nullptr;
    CountedRecord r;
    if (!GRPR_BeginCountedRecord(&r)) return 0;
    if (r.length != 0) {
        *block = Arena_Allocate(r.length);
        if (*block != nullptr) Rec_ReadBytes(r.source, *block, r.length);
        else Rec_Skip(r.source, r.length);
    }
    GRPR_EndCountedRecord(&r);
    return r.length;
}
