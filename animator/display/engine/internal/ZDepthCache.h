// The process-wide texture cache of the software engines: one entry per texture source (the key, by
// address), with the core texture made at its first bind. User-interface thread only.
#pragma once

#include <cstdint>

namespace Engine3D {

class Zorv_TextureSource;

struct ZDepthCacheEntry {
    Zorv_TextureSource* source;   // not owned
    int32_t handle;               // core texture; 0 until the first bind
    int32_t width, height;
};

ZDepthCacheEntry* ZDepthCache_Find(const Zorv_TextureSource* source);   // null when absent
void ZDepthCache_Add(Zorv_TextureSource* source);                       // no second entry for a source
void ZDepthCache_Remove(const Zorv_TextureSource* source);              // releases its core texture
void ZDepthCache_Clear();
int ZDepthCache_Size();

} // namespace Engine3D
