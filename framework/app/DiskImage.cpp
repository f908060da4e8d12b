// DiskImage storage, loading by resource type or native image frame, and the reference-counted cache.
#include "framework/app/DiskImage.h"

#include "framework/tarvik/Rsrc_Resources.h"
#include "framework/util/FWFileStream.h"
#include "framework/util/FWMemoryStream.h"

#include "framework/app/internal/DecoderStream.h"

#include <map>
#include <utility>

using namespace diskimage_internal;

DiskImage::DiskImage() = default;

DiskImage::DiskImage(const FWString& name) : fileName(name), matte(1) {}

DiskImage::DiskImage(int32_t id, uint32_t type) : resourceId(id), resourceType(type), matte(1) {
    if (!Load(0, 0)) throw DiskImageAllocateFailureX();
}

DiskImage::~DiskImage() = default;

void DiskImage::SetFileName(const FWString& name) {
    fileName = name;
    matte = 1;
}

void DiskImage::SetResourceId(int32_t id) {
    resourceId = id;
    flags = 0;
}

void DiskImage::AllocateStorage(const FWRect& newBounds) {
    const int64_t width = int64_t(newBounds.right) - newBounds.left, height = int64_t(newBounds.bottom) - newBounds.top;
    if (width > 32767 || height > 32767 || (width > 0 && height > 0 && width * height > kDiskImageMaxPixels))
        throw DiskImageDamagedX("picture too large to decode");
    delete mask;
    mask = nullptr;
    FreePixels();
    bounds = newBounds;
    depth = 32;
    if (!newBounds.IsEmpty()) AllocatePixels();
}

void DiskImage::DecodeResource(FWStream& stream) {
    const uint32_t type = resourceType;
    if (type == FW_FourCC("PICT") || type == FW_FourCC("OVPV")) {
        ReadPicture(stream);
    } else if (type == FW_FourCC("ICN#")) {
        ReadIconBits(stream, 32);
    } else if (type == FW_FourCC("ics#")) {
        ReadIconBits(stream, 16);
    } else if (type == FW_FourCC("icm#")) {
        ReadIconBits(stream, 12);
    } else if (type == FW_FourCC("icl8")) {
        ReadIcon8(stream, 32);
    } else if (type == FW_FourCC("ics8")) {
        ReadIcon8(stream, 16);
    } else if (type == FW_FourCC("icm8")) {
        ReadIcon8(stream, 12);
    } else if (type == FW_FourCC("icl4")) {
        ReadIcon4(stream, 32);
    } else if (type == FW_FourCC("ics4")) {
        ReadIcon4(stream, 16);
    } else if (type == FW_FourCC("icm4")) {
        ReadIcon4(stream, 12);
    } else if (type == FW_FourCC("cicn")) {
        ReadColorIcon(stream);
    } else if (type == FW_FourCC("ppat")) {
        ReadPattern(stream);
    } else if (type == FW_FourCC("argb")) {
        ReadArgb(stream);
    }
}

bool DiskImage::Load(int32_t frameIndex, int32_t fileOffset) {
    if (resourceId != 0 || resourceType == FW_FourCC("OVPV")) {
        Rsrc_Handle handle = Rsrc_GetResource(resourceType, resourceId);
        if (!handle && resourceType == FW_FourCC("OVPV")) handle = Rsrc_GetIndResource(resourceType, 1);
        if (!handle) return false;
        Rsrc_LockHandle(handle);
        const int32_t size = Rsrc_GetHandleSize(handle);
        FWMemoryStream stream(kFWReadOnly, kFWBigEndian, handle->data, uint32_t(std::max(size, 0)));
        Rsrc_UnlockHandle(handle);
        Rsrc_ReleaseResource(handle);
        DecodeResource(stream);
        BuildMaskFromAlpha();
        // A picture this reader does not take (not PICT version 2) has no pixels: report it, so that
        // callers show their placeholder instead of an empty picture.
        if ((resourceType == FW_FourCC("PICT") || resourceType == FW_FourCC("OVPV")) && !HasStorage()) return false;
        return true;
    }
    FWFileStream stream(kFWReadOnly, kFWBigEndian, fileName);
    Skip(stream, 2);   // version
    const int32_t frameCount = stream.ReadSInt32();
    if (fileOffset > 0) {
        Seek(stream, fileOffset);
    } else if (frameCount > 0 && frameIndex > 0) {
        for (int32_t i = 0; i < frameIndex; ++i) SkipFrame(stream);
    }
    ReadFrame(stream, true);
    return HasStorage();
}

// ---- the cache ----

namespace {

struct DiskImageCacheEntry {
    DiskImage* image = nullptr;
    int32_t referenceCount = 0;
};

// Keyed by (id, type) with signed comparisons; deleting the map at exit deletes what is still in it.
class DiskImageCache {
public:
    ~DiskImageCache() {
        for (auto& [key, entry] : entries) delete entry.image;
    }
    std::map<std::pair<int32_t, int32_t>, DiskImageCacheEntry> entries;
};

DiskImageCache& Cache() {
    static DiskImageCache cache;
    return cache;
}

std::pair<int32_t, int32_t> KeyOf(int32_t id, uint32_t type) { return {id, int32_t(type)}; }

}  // namespace

DiskImage* DiskImage::Acquire(int32_t id, uint32_t type) {
    if (id == 0 && type != FW_FourCC("OVPV")) return nullptr;
    auto& entries = Cache().entries;
    const auto key = KeyOf(id, type);
    if (auto found = entries.find(key); found != entries.end()) {
        ++found->second.referenceCount;
        return found->second.image;
    }
    DiskImage* image = nullptr;
    try {
        image = new DiskImage(id, type);
    } catch (...) {
        return nullptr;
    }
    entries[key] = DiskImageCacheEntry{image, 1};
    return image;
}

void DiskImage::Release(DiskImage* image) {
    if (!image) return;
    auto& entries = Cache().entries;
    const auto found = entries.find(KeyOf(image->resourceId, image->resourceType));
    if (found == entries.end() || found->second.image != image) return;
    if (--found->second.referenceCount > 0) return;
    delete image;
    entries.erase(found);
}

int32_t DiskImage::CacheSize() { return int32_t(Cache().entries.size()); }
