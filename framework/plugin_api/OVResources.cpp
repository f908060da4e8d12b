// Resource files, single resources, pictures as shared disk images, and plain 32-bit image buffers of the
// plug-in interface.
#include "framework/plugin_api/ApiFileRef.h"
#include "framework/plugin_api/ApiSupport.h"
#include "framework/plugin_api/OVInterface.h"

#include "framework/app/DiskImage.h"
#include "framework/app/ImageBuffer.h"
#include "framework/tarvik/Rsrc_Resources.h"

#include <memory>

namespace {

// The resource file handle: a heap word holding the emulation's file number.
struct ResourceFileWord {
    int32_t reference;
};
// The disk image handle: a heap word holding a shared image.
struct DiskImageWord {
    DiskImage* image;
};

ResourceFileWord* ResourceFile(OV_ResourceFile file) { return reinterpret_cast<ResourceFileWord*>(file); }
ImageBuffer* Buffer(OV_ImageBuffer buffer) { return reinterpret_cast<ImageBuffer*>(buffer); }

// Makes a file current for the scope's life and puts the one current before back on every way out.
class CurrentResourceFile {
public:
    explicit CurrentResourceFile(int32_t reference) : previous(Rsrc_CurResFile()) { Rsrc_UseResFile(reference); }
    ~CurrentResourceFile() { Rsrc_UseResFile(previous); }
    CurrentResourceFile(const CurrentResourceFile&) = delete;
    CurrentResourceFile& operator=(const CurrentResourceFile&) = delete;

private:
    int32_t previous;
};

void DeleteImageBuffer(void* object) { delete static_cast<ImageBuffer*>(object); }

OV_Rect ToRect(const FWRect& rect) { return OV_Rect{rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace

extern "C" {

OV_ResourceFile OV_OpenResourceFile(OV_FileRef file) {
    if (file == nullptr) return nullptr;
    try {
        const auto& record = *reinterpret_cast<OV_FileRefRecord*>(file);
        Api_ExtensionRegistration registration(record);
        FS_Path path;
        Api_FileRefToPath(record, path);
        int32_t reference = Rsrc_OpenResFileOfPath(path, 1);
        if (reference <= 0) return nullptr;
        return reinterpret_cast<OV_ResourceFile>(new ResourceFileWord{reference});
    } catch (...) {
        return nullptr;
    }
}

void OV_CloseResourceFile(OV_ResourceFile file) {
    if (file == nullptr) return;
    Rsrc_CloseResFile(ResourceFile(file)->reference);
    delete ResourceFile(file);
}

// Looks in the given file only, never in the other open files.
void* OV_GetResource(OV_ResourceFile file, uint32_t type, int id, int* size) {
    if (file == nullptr) return nullptr;
    Rsrc_Handle handle;
    {
        CurrentResourceFile current(ResourceFile(file)->reference);
        handle = Rsrc_Get1Resource(type, int16_t(id));
    }
    if (handle == nullptr) {
        if (size != nullptr) *size = 0;
        return nullptr;
    }
    Rsrc_LockHandle(handle);
    if (size != nullptr) *size = Rsrc_GetHandleSize(handle);
    return handle->data;
}

void OV_ReleaseResource(void* data) {
    if (data == nullptr) return;
    Rsrc_Handle handle = Rsrc_RecoverHandle(data);
    if (handle != nullptr) Rsrc_ReleaseResource(handle);
}

OV_DiskImage OV_MakeDiskImage(OV_ResourceFile file, uint32_t type, int id) {
    if (file == nullptr) return nullptr;
    try {
        CurrentResourceFile current(ResourceFile(file)->reference);
        DiskImage* image = DiskImage::Acquire(id, type);
        if (image == nullptr) return nullptr;
        try {
            return reinterpret_cast<OV_DiskImage>(new DiskImageWord{image});
        } catch (...) {
            DiskImage::Release(image);
            return nullptr;
        }
    } catch (...) {
        return nullptr;
    }
}

void OV_DestroyDiskImage(OV_DiskImage image) {
    if (image == nullptr) return;
    auto* word = reinterpret_cast<DiskImageWord*>(image);
    DiskImage::Release(word->image);
    delete word;
}

OV_ImageBuffer OV_GetDiskImageBuffer(OV_DiskImage image) {
    if (image == nullptr) return nullptr;
    return reinterpret_cast<OV_ImageBuffer>(static_cast<ImageBuffer*>(reinterpret_cast<DiskImageWord*>(image)->image));
}

OV_ImageBuffer OV_MakeImageBuffer(const OV_Rect* bounds) {
    if (bounds == nullptr) return nullptr;
    try {
        FWRect rect(int16_t(bounds->left), int16_t(bounds->top), int16_t(bounds->right), int16_t(bounds->bottom));
        auto buffer = std::make_unique<ImageBuffer>(rect, 32, 0);
        if (buffer->pixels == nullptr) return nullptr;
        Api_RememberObject(buffer.get(), DeleteImageBuffer);
        return reinterpret_cast<OV_ImageBuffer>(buffer.release());
    } catch (...) {
        return nullptr;
    }
}

int OV_GetBufferRowBytes(OV_ImageBuffer buffer) { return buffer != nullptr ? Buffer(buffer)->rowBytes : 0; }

// The whole address: a pointer does not fit the 32-bit value the interface once answered with.
void* OV_GetBufferBaseAddress(OV_ImageBuffer buffer) {
    return buffer != nullptr ? static_cast<void*>(Buffer(buffer)->pixels) : nullptr;
}

void OV_GetBufferBounds(OV_ImageBuffer buffer, OV_Rect* bounds) {
    if (buffer != nullptr && bounds != nullptr) *bounds = ToRect(Buffer(buffer)->bounds);
}

// There is no movie toolbox on this platform to wrap the buffer for.
int OV_ImageBufferToGWorld(OV_ImageBuffer buffer, void** graphicsWorld) {
    if (buffer == nullptr || graphicsWorld == nullptr) return -1;
    return -2;
}

}  // extern "C"
