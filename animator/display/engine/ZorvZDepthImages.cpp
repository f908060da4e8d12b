// The software engine's textures (the process-wide cache and the core texture record), background and
// overlay images, and DrawImage.
#include "animator/display/engine/ZorvZDepth.h"

#include "animator/display/engine/internal/ZDepthCache.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/ImageBuffer.h"
#include "framework/app/ImageOps.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace Engine3D {

// ---- Texture cache ------------------------------------------------------------------------------------------

namespace {

std::vector<ZDepthCacheEntry>& Cache() {
    static std::vector<ZDepthCacheEntry> entries;
    return entries;
}

// The largest texture side of the software engine, whatever SetMaxTextureSize says.
constexpr int kZDepthTextureLimit = 1024;

} // namespace

ZDepthCacheEntry* ZDepthCache_Find(const Zorv_TextureSource* source) {
    for (ZDepthCacheEntry& e : Cache())
        if (e.source == source) return &e;
    return nullptr;
}

void ZDepthCache_Add(Zorv_TextureSource* source) {
    if (!ZDepthCache_Find(source)) Cache().push_back({source, 0, 0, 0});
}

void ZDepthCache_Remove(const Zorv_TextureSource* source) {
    auto& entries = Cache();
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.source == source; });
    if (it == entries.end()) return;
    ZB_ReleaseTexelImage(it->handle);
    entries.erase(it);
}

void ZDepthCache_Clear() { Cache().clear(); }

int ZDepthCache_Size() { return int(Cache().size()); }

// ---- Textures -----------------------------------------------------------------------------------------------

void Zorv_ZDepth::AddTexture(Zorv_TextureSource* source) {
    if (source) ZDepthCache_Add(source);
}

void Zorv_ZDepth::RemoveTexture(Zorv_TextureSource* source) { ZDepthCache_Remove(source); }

void Zorv_ZDepth::SetTexturing(bool on) {
    if (on == texturingOn) return;
    texturingOn = on;
    if (!on) ZB_SetTexture(core, nullptr, 0);
}

void Zorv_ZDepth::BindTexture(Zorv_TextureSource* source) {
    if (!texturingOn || !source) return;
    ZDepthCacheEntry* entry = ZDepthCache_Find(source);
    if (!entry) return;
    if (entry->handle == 0) {
        int width = 1, height = 1;
        Zorv_FitTextureSize(source->region, kZDepthTextureLimit, width, height);
        // The core's texture row 0 is the last row in memory; turned over, t = 0 is the image's top
        // row as in the OpenGL engine.
        const auto block = source->MakePixelBlock(0, width, height, true);
        if (block) {
            entry->width = block->width, entry->height = block->height;
            entry->handle = ZB_CacheTexelImage(block->pixels.get(), block->rowBytes, block->width, block->height);
        }
    }
    if (entry->handle == 0) return;
    textureGeneration = source->textureGeneration;
    for (int i = 0; i < 16; ++i) textureRecord.matrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
    for (float& o : textureRecord.offset) o = 0.0f;
    textureRecord.scale[0] = float(entry->width);
    textureRecord.scale[1] = float(entry->height);
    textureRecord.scale[2] = 1.0f;
    textureRecord.opacity = source->alphaScale;
    uint32_t wrap = 0;
    if (source->wrapS == 1) wrap |= kWrapClampU;
    if (source->wrapS == 3) wrap |= kWrapMirrorU;
    if (source->wrapS == 2 || source->wrapS == 3) wrap |= kWrapRepeatU;
    if (source->wrapT == 1) wrap |= kWrapClampV;
    if (source->wrapT == 3) wrap |= kWrapMirrorV;
    if (source->wrapT == 2 || source->wrapT == 3) wrap |= kWrapRepeatV;
    textureRecord.wrapFlags = wrap | kWrapFiltered;   // bilinear, as OpenGL's GL_LINEAR textures
    textureRecord.sampleFlags = kSampleTables;
    textureRecord.mapping = 1;
    if (!ZB_TextureFromCache(&textureRecord, entry->handle)) return;
    if (source->environment == kZorvTextureDecal)
        ZB_SetTexture(core, &textureRecord, 1);
    else if (source->environment == kZorvTextureModulate)
        ZB_SetTexture(core, &textureRecord, 0);
}

// ---- Images -------------------------------------------------------------------------------------------------

namespace {

// A 32-bit image of the record's source size holding its pixels as 0xAARRGGBB; null when it cannot be had.
bool FillConverted(const Zorv_ImageRecord& record, ImageBuffer& target) {
    const auto block = record.ReadPixels(1, target.Width(), target.Height(), false);
    if (!block || !target.pixels) return false;
    for (int32_t row = 0; row < block->height; ++row)
        for (int32_t column = 0; column < block->width; ++column) {
            const uint8_t* p = block->Pixel(row, column);   // alpha, red, green, blue
            const uint32_t argb = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
            std::memcpy(target.PixelAt(row, column), &argb, 4);
        }
    return true;
}

FWRect SizeOf(const FWRect& rect) { return FWRect(0, 0, rect.Width(), rect.Height()); }

} // namespace

bool Zorv_ZDepth::RefreshConverted(ImageSlot& slot) {
    const FWRect size = SizeOf(slot.record.sourceRect);
    bool fill = slot.changed;
    if (!slot.converted || !(slot.converted->bounds == size)) {
        slot.converted.reset(new (std::nothrow) ImageBuffer(size, 32, 0));
        fill = true;
    }
    slot.changed = false;
    if (!slot.converted || !slot.converted->pixels || (fill && !FillConverted(slot.record, *slot.converted))) {
        slot.converted.reset();
        return false;
    }
    return true;
}

// Puts a converted copy into the colour image: copy mode through a drawing context from the source size
// to the destination rectangle, add and alpha modes by the image compositing over the same rectangle.
void Zorv_ZDepth::Composite(ImageBuffer& converted, const Zorv_ImageRecord& record, bool backgroundCopy) {
    const int32_t mode = backgroundCopy ? kZorvImageCopy : record.mode;
    if (mode == kZorvImageCopy) {
        FWDrawContext context(colorImage.get());
        context.DrawImage(&converted, converted.bounds, record.destinationRect, 0);
        return;
    }
    if (mode != kZorvImageAdd && mode != kZorvImageAlpha) return;
    // Compositing works on images of one size: the part of the colour image under the destination.
    FWRect area;
    if (!record.destinationRect.Intersect(colorImage->bounds, &area)) return;
    ImageBuffer under(SizeOf(area), 32, 0);
    ImageBuffer over(SizeOf(area), 32, 0);
    if (!under.pixels || !over.pixels) return;
    {
        FWDrawContext context(&over);
        const FWRect source = converted.bounds;
        FWRect target = record.destinationRect;
        target.Offset(int16_t(-area.left), int16_t(-area.top));
        context.DrawImage(&converted, source, target, 0);
    }
    for (int32_t row = 0; row < area.Height(); ++row)
        std::memcpy(under.PixelAt(row, 0), colorImage->PixelAt(area.top + row, area.left), std::size_t(area.Width()) * 4);
    if (mode == kZorvImageAdd)
        IB_Add(over, under);
    else
        IB_BlendOver(over, under);
    for (int32_t row = 0; row < area.Height(); ++row)
        std::memcpy(colorImage->PixelAt(area.top + row, area.left), under.PixelAt(row, 0), std::size_t(area.Width()) * 4);
}

void Zorv_ZDepth::ShowBackgroundImage(bool on) {
    if (on != backgroundImage.shown) backgroundImage.changed = true;
    backgroundImage.shown = on;
}

void Zorv_ZDepth::SetBackgroundImage(const Zorv_ImageRecord& record) {
    backgroundImage.record = record;
    backgroundImage.changed = true;
}

void Zorv_ZDepth::ShowOverlayImage(bool on) {
    if (on != overlayImage.shown) overlayImage.changed = true;
    overlayImage.shown = on;
}

void Zorv_ZDepth::SetOverlayImage(const Zorv_ImageRecord& record) {
    overlayImage.record = record;
    overlayImage.changed = true;
}

void Zorv_ZDepth::DrawBackgroundImage() {
    if (!backgroundImage.shown || !backgroundImage.record.image) return;
    if (RefreshConverted(backgroundImage)) Composite(*backgroundImage.converted, backgroundImage.record, true);
}

void Zorv_ZDepth::DrawOverlayImage() {
    if (!overlayImage.shown || !overlayImage.record.image) return;
    if (RefreshConverted(overlayImage)) Composite(*overlayImage.converted, overlayImage.record, false);
}

void Zorv_ZDepth::DrawImage(const Zorv_ImageRecord& record) {
    if (!record.image) return;
    const FWRect size = SizeOf(record.sourceRect);
    if (!scratchImage || !(scratchImage->bounds == size)) scratchImage.reset(new (std::nothrow) ImageBuffer(size, 32, 0));
    if (!scratchImage || !scratchImage->pixels || !FillConverted(record, *scratchImage)) {
        scratchImage.reset();
        return;
    }
    Composite(*scratchImage, record, false);
}

} // namespace Engine3D
