// Map files and rectangles, the file tests, the display name and the shader-library test.
#include "animator/textures/TexMapFiles.h"

#include "animator/textures/ElfSymbols.h"
#include "animator/textures/TexMapLists.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "util/CountedStrings.h"
#include "util/StringLists.h"

#include <algorithm>
#include <string>

FS_Path* TexMap_GetImageFile(const TexMapRecord* map, FS_Path* path) {
    if (!map || !path) return nullptr;
    *path = map->imageFile;
    return path;
}

void TexMap_GetFiles(const TexMapRecord* map, FS_Path* imagePath, FS_Path* alphaPath) {
    if (!map) return;
    if (imagePath) *imagePath = map->imageFile;
    if (alphaPath) *alphaPath = map->alphaFile;
}

void TexMap_SetImageFile(TexMapRecord* map, const FS_Path* path) {
    if (map && path) map->imageFile = *path;
}

void TexMap_SetFiles(TexMapRecord* map, const FS_Path* imagePath, const FS_Path* alphaPath, const FWRect* rect) {
    if (!map) return;
    if (imagePath) map->imageFile = *imagePath;
    if (alphaPath) map->alphaFile = *alphaPath;
    if (rect) map->imageBounds = map->cropRect = *rect;
}

void TexMap_SetFilesKeepCrop(TexMapRecord* map, const FS_Path* imagePath, const FS_Path* alphaPath,
                             const FWRect* bounds) {
    if (!map) return;
    if (imagePath) map->imageFile = *imagePath;
    if (alphaPath) map->alphaFile = *alphaPath;
    if (!bounds) return;
    if (map->cropRect == map->imageBounds) {
        map->imageBounds = map->cropRect = *bounds;
        return;
    }
    map->imageBounds = *bounds;
    FWRect& crop = map->cropRect;
    crop.left = std::max(crop.left, bounds->left);
    crop.top = std::max(crop.top, bounds->top);
    crop.right = std::min(crop.right, bounds->right);
    crop.bottom = std::min(crop.bottom, bounds->bottom);
    // A crop wholly outside the new image would be inverted; the map then uses the whole image.
    if (crop.right <= crop.left || crop.bottom <= crop.top) crop = *bounds;
}

void TexMap_ClearFiles(TexMapRecord* map) {
    if (!map) return;
    map->imageFile.Clear();
    map->alphaFile.Clear();
}

bool TexMap_UsesImageFile(const TexMapRecord* map) {
    if (!map) return false;
    switch (map->mapClass) {
    case kMapClassReflection: return map->projection != kProjectionCubic && map->projection != kProjectionFlat2;
    case kMapClassThird: return false;
    default: return true;
    }
}

bool TexMap_UsesAlphaFile(const TexMapRecord* map) {
    if (!map) return false;
    switch (map->mapClass) {
    case kMapClassTexture: return map->projection != kProjectionShader;
    case kMapClassReflection:
    case kMapClassThird: return false;
    default: return true;
    }
}

bool TexMap_HasImageFile(const TexMapRecord* map) {
    return TexMap_UsesImageFile(map) && map->imageFile.GetNumNames() > 0;
}

bool TexMap_HasSecondFile(const TexMapRecord* map) {
    return TexMap_UsesAlphaFile(map) && map->alphaFile.GetNumNames() > 0;
}

bool TexMap_ImageFileExists(const TexMapRecord* map) {
    if (!TexMap_UsesImageFile(map) || map->imageFile.GetNumNames() == 0) return false;
    try {
        return FS_FileExists(map->imageFile);
    } catch (...) {
        return false;
    }
}

bool TexMap_IsRenderedMap(const TexMapRecord* map) {
    return map && !(map->flags & kTexMapFlagOff) && map->projection == kProjectionCameraRendered &&
           map->parameters.camera.renderEnabled != 0;
}

bool TexMap_HasSequenceDirectory(const TexMapRecord* map) {
    return TexMap_IsRenderedMap(map) && map->parameters.camera.renderDirectory &&
           map->parameters.camera.renderDirectory->GetNumNames() > 0;
}

int16_t TexMap_ImageKind(const TexMapRecord* map) {
    if (!TexMap_HasImageFile(map)) return 0;
    return map->projection == kProjectionShader ? 2 : 1;
}

void TexMap_DisplayName(FWString& text, const TexMapRecord* map) {
    if (!map) return;
    FWDynamicString kind;
    TexMap_KindName(kind, map);
    const bool withFile = TexMap_HasImageFile(map);
    MacRes_GetString(text, kTexMapKindNameList, withFile ? 2 : 1);
    Str_ReplaceParam(text, kind, 0);
    if (withFile) Str_ReplaceParam(text, map->imageFile.LastName(), 1);
}

namespace {

bool ExportsShaderEntries(const std::vector<std::string>& names) {
    for (const char* required : {"OVShaderInformation", "OVShaderInitialize", "OVShaderFinish", "OVShaderShade"})
        if (std::find(names.begin(), names.end(), required) == names.end()) return false;
    return true;
}

constexpr uint64_t kMaxLibraryBytes = uint64_t(512) << 20;

}  // namespace

bool Shader_IsShaderLibraryFile(const char* nativePath) {
    std::vector<std::string> names;
    return Elf_ReadDynamicSymbolsOfFile(nativePath, names) && ExportsShaderEntries(names);
}

bool Shader_IsShaderLibrary(const FS_Path& path) {
    try {
        if (!FS_FileExists(path)) return false;
        Strm_FileStream stream(path, 0);
        const uint64_t size = stream.GetSize();
        if (size > kMaxLibraryBytes) return false;
        std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
        if (size) stream.Read(bytes.data(), size);
        std::vector<std::string> names;
        return Elf_ReadDynamicSymbols(bytes.data(), bytes.size(), names) && ExportsShaderEntries(names);
    } catch (...) {
        return false;
    }
}
