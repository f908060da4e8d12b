// Import contexts and byte buffers.
#include "animator/textures/MapImport.h"

#include "animator/textures/TexMapRecord.h"

#include <cmath>
#include <cstring>

ByteBuffer* ByteBuffer_Make(const void* bytes, int32_t length) {
    auto* buffer = new ByteBuffer;
    buffer->length = length > 0 ? length : 0;
    buffer->bytes = new uint8_t[std::size_t(buffer->length) + 1]();
    if (bytes && buffer->length) std::memcpy(buffer->bytes, bytes, std::size_t(buffer->length));
    return buffer;
}

void ByteBuffer_Free(ByteBuffer** buffer) {
    if (!buffer || !*buffer) return;
    delete[] (*buffer)->bytes;
    delete *buffer;
    *buffer = nullptr;
}

bool ByteBuffer_Equals(const ByteBuffer* a, const ByteBuffer* b) {
    if (!a || !b || !a->bytes || !b->bytes || a->length != b->length) return false;
    return std::memcmp(a->bytes, b->bytes, std::size_t(a->length)) == 0;
}

int32_t ByteBuffer_CopyOut(const ByteBuffer* buffer, void* out) {
    if (!buffer || !buffer->bytes || !out) return 0;
    std::memcpy(out, buffer->bytes, std::size_t(buffer->length));
    return buffer->length;
}

MapImportLightWave::~MapImportLightWave() {
    delete[] settings;
    delete[] secondBlock;
    delete[] shortBlock;
    ByteBuffer_Free(&imageName);
    ByteBuffer_Free(&alphaName);
}

void MapImport_SetCropFractions(MapImportImageSize& context, double left, double right, double top, double bottom) {
    context.left = static_cast<float>(left);
    context.right = static_cast<float>(right);
    context.top = static_cast<float>(top);
    context.bottom = static_cast<float>(bottom);
}

namespace {

// A fraction of an image edge, kept inside the image (the fractions come from a file).
int16_t Scaled(float fraction, int32_t extent) {
    const double v = std::isfinite(fraction) ? double(extent) * double(fraction) : 0.0;
    if (v <= 0.0) return 0;
    if (v >= double(extent)) return static_cast<int16_t>(extent);
    return static_cast<int16_t>(v);
}

}  // namespace

bool MapImport_ResolveImageSize(TexMapRecord* map, int32_t width, int32_t height) {
    if (!map || width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
    auto* context = dynamic_cast<MapImportImageSize*>(map->importContext);
    if (!context || context->kind != MapImportKind::ImageSize) return false;
    map->imageBounds = FWRect(0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height));
    map->cropRect = FWRect(Scaled(context->left, width), Scaled(context->top, height), Scaled(context->right, width),
                           Scaled(context->bottom, height));
    MapImport_Discard(map);
    return true;
}

void MapImport_Discard(TexMapRecord* map) {
    if (!map) return;
    delete map->importContext;
    map->importContext = nullptr;
}
