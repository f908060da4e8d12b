// A map's image and alpha files, its two rectangles, the tests of which maps use which file, its
// display name, and the test that tells a procedural shader library from an image file.
//
// Every operation given a null map returns null, false or 0 and changes nothing.
#pragma once

#include "animator/textures/TexMapRecord.h"
#include "framework/util/FWString.h"

FS_Path* TexMap_GetImageFile(const TexMapRecord* map, FS_Path* path);   // null when path is null
void TexMap_GetFiles(const TexMapRecord* map, FS_Path* imagePath, FS_Path* alphaPath);
void TexMap_SetImageFile(TexMapRecord* map, const FS_Path* path);
// Each given file is set; a given rect becomes both the bounds and the crop.
void TexMap_SetFiles(TexMapRecord* map, const FS_Path* imagePath, const FS_Path* alphaPath, const FWRect* rect);
// Each given file is set; given bounds: a map that used the whole image follows them, a cropped map keeps
// its crop clamped inside them. A crop that no longer overlaps the image becomes the whole image.
void TexMap_SetFilesKeepCrop(TexMapRecord* map, const FS_Path* imagePath, const FS_Path* alphaPath,
                             const FWRect* bounds);
void TexMap_ClearFiles(TexMapRecord* map);

bool TexMap_UsesImageFile(const TexMapRecord* map);
bool TexMap_UsesAlphaFile(const TexMapRecord* map);
bool TexMap_HasImageFile(const TexMapRecord* map);
bool TexMap_HasSecondFile(const TexMapRecord* map);
bool TexMap_ImageFileExists(const TexMapRecord* map);
bool TexMap_IsRenderedMap(const TexMapRecord* map);
bool TexMap_HasSequenceDirectory(const TexMapRecord* map);
// 0 no image file, 2 shader map, 1 otherwise.
int16_t TexMap_ImageKind(const TexMapRecord* map);

// The kind name in "^0" of template 2 of list 25510 with the image's last name in "^1", or of template 1
// when the map has no image file.
void TexMap_DisplayName(FWString& text, const TexMapRecord* map);

// True when the file is an ELF shared object that exports OVShaderInformation, OVShaderInitialize,
// OVShaderFinish and OVShaderShade. The file is only read, never loaded: no code of it runs.
bool Shader_IsShaderLibrary(const FS_Path& path);
bool Shader_IsShaderLibraryFile(const char* nativePath);
