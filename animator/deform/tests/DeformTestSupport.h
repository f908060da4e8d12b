// Helpers of the deformer tests: one-region deformations with one deformer, and their blobs.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "animator/deform/host/DeformBlobWriter.h"
#include "animator/deform/host/DeformRegistry.h"
#include "animator/deform/host/Deformation.h"

// A deformation without an element: one region with the box, identity matrices, and one deformer whose
// settings are set as given (after the kind's own 'DIND').
struct OneDeformer {
    Deformation* deformation = nullptr;
    DeformRegion* region = nullptr;
    DeformerEntry* entry = nullptr;

    OneDeformer(int16_t type, const double low[3], const double high[3]) {
        Deform_InitRegistry();
        deformation = Deform_New(nullptr);
        region = Deform_AppendRegion(deformation, low, high);
        entry = Deform_AppendEntry(deformation, region, type);
    }
    ~OneDeformer() { Deform_Delete(&deformation); }
    OneDeformer(const OneDeformer&) = delete;
    OneDeformer& operator=(const OneDeformer&) = delete;

    DeformerSettings& settings() { return entry->settings; }

    std::vector<uint8_t> Blob() const {
        DeformBlobBuffer buffer;
        Deform_ClearBlob(&buffer);
        Deform_OpenBlob(&buffer);
        Deform_WriteObject(&buffer, deformation, nullptr);
        int32_t count = 0;
        uint8_t* bytes = Deform_GetBlobBytes(&buffer, &count);
        std::vector<uint8_t> blob(bytes, bytes + count);
        Deform_FreeBlobBytes(&buffer);
        return blob;
    }
};

// An 8-aligned copy of blob bytes that the walk may convert in place.
struct AlignedBlob {
    std::vector<uint64_t> words;
    explicit AlignedBlob(const std::vector<uint8_t>& bytes) : words((bytes.size() + 7) / 8, 0) {
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    void* data() { return words.data(); }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
    uint64_t size() const { return words.size() * 8; }
};
