// Readers of the outside image formats the engine decodes itself for maps and frames: IFF bit-plane pictures and
// TGA pictures. Which reader serves a file is decided by its name. A false answer is not an error: the caller
// tries its other image kinds or reports its own error.
#pragma once

#include <cstdint>

struct EngineFile;
struct EngineRect;

struct IlbmHeader {
    uint16_t width, height;
    int16_t xOrigin, yOrigin;
    uint8_t planes, masking, compression, pad;
    uint16_t transparent;
    uint8_t xAspect, yAspect;
    int16_t pageWidth, pageHeight;
};

struct TgaHeader {
    uint8_t idLength, colourMapType, imageType;
    uint16_t colourMapOrigin, colourMapLength;
    uint8_t colourMapDepth;
    uint16_t xOrigin, yOrigin, width, height;
    uint8_t pixelDepth, descriptor;
};

// Size and depth (32 with alpha, else 24) of an IFF or TGA file; false for any other name or an unreadable file.
bool MapFile_ReadInfo(EngineFile* file, EngineRect* rect, int32_t* depth, int32_t* imageCount);
// Decodes the pixels (alpha, red, green, blue bytes) into rows rowStep bytes apart. The rectangle comes in as the
// room of the buffer (only its width and height are used) and goes out as the image's own rectangle.
bool MapFile_ReadPixels(EngineFile* file, EngineRect* rect, int32_t* depth, int32_t* imageCount, uint8_t* buffer,
                        int32_t rowStep);

bool Ilbm_ReadInfo(EngineFile* file, EngineRect* rect, int32_t* depth, int32_t* imageCount);
bool Ilbm_ReadPixels(EngineFile* file, EngineRect* rect, int32_t* depth, int32_t* imageCount, uint8_t* buffer,
                     int32_t rowStep);
bool Ilbm_FindBody(EngineFile* file, IlbmHeader* header, uint32_t palette[256]);
int64_t Ilbm_ReadBitmapHeader(EngineFile* file, IlbmHeader* header);
int64_t Ilbm_ReadColorMap(EngineFile* file, uint32_t palette[256]);
void Ilbm_DecodeIndexedPlanes(EngineFile* file, uint8_t* buffer, int32_t rowStep, const IlbmHeader* header,
                              const uint32_t palette[256], int32_t roomWidth, int32_t roomHeight);
void Ilbm_DecodeDeepPlanes(EngineFile* file, uint8_t* buffer, int32_t rowStep, const IlbmHeader* header,
                           int32_t roomWidth, int32_t roomHeight);

bool Tga_ReadInfo(EngineFile* file, EngineRect* rect, int32_t* depth, int32_t* imageCount);
bool Tga_ReadPixels(EngineFile* file, EngineRect* rect, int32_t* depth, int32_t* imageCount, uint8_t* buffer,
                    int32_t rowStep);
bool Tga_ReadColorMap(EngineFile* file, const TgaHeader* header, uint32_t palette[256]);
bool Tga_DecodeRows(EngineFile* file, const EngineRect* rect, uint8_t* buffer, int32_t rowStep,
                    const TgaHeader* header, const uint32_t palette[256], bool raw);
