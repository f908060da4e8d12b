// Movies written by hand: the Animation-codec line encoders and the movie file with its movie atom,
// rewritten after every frame so that the file is a complete movie whenever a frame is finished.
#pragma once

#include <cstdint>

#include "renderengine/services/EngineCommon.h"

struct EngineFile;

inline constexpr uint32_t kQtioCode = FourCC("QTIO");

// "QTIO" report numbers (internal errors with the value and the file, except the memory ones).
enum QtioError : int32_t {
    kQtioTableMemory = 2, kQtioTakeOver16 = 3, kQtioCheck16Short = 4, kQtioField16 = 5, kQtioTakeOver32 = 6,
    kQtioCheck32Short = 7, kQtioField32 = 8, kQtioNameShort = 11, kQtioNameLength = 12, kQtioNameChar = 13,
    kQtioChildTooLong = 14, kQtioDepthPair = 15, kQtioNotMdat = 16, kQtioMdatSize = 17, kQtioMoovSize = 18,
    kQtioAtomMemoryAllocator = 19, kQtioNotMoovAllocator = 20, kQtioAtomMemory = 21, kQtioNotMoov = 22,
    kQtioFileShort = 23,
};

struct FrameTableEntry {
    int32_t offset;
    int32_t size;
};

using MovieAllocator = void* (*)(uint64_t size);

struct MovieRecord {
    uint32_t timeStamp;
    int32_t currentFrame;
    int32_t frameCount;
    int32_t timeScale;
    int32_t frameDuration;
    int32_t width, height;
    int32_t depthCode;            // 1, 8 (grey), 16, 24, 32, -8 (colour table); 0 = take from the file
    uint32_t codecType;           // 'raw ' or 'rle '; 0 = take from the file
    int32_t reserved[2];
    uint8_t* palette;             // 256 entries of (unused, red, green, blue) for depth code -8
    FrameTableEntry* frameTable;
    int32_t frameTableSize;       // bytes the table may hold
    MovieAllocator tableAllocator;  // null: the arena
    MovieAllocator atomAllocator;   // null: the arena, freed after reading
};

inline constexpr uint32_t kCodecRaw = FourCC("raw ");
inline constexpr uint32_t kCodecAnimation = FourCC("rle ");

void QTIO_WriteMediaDataHeader(EngineFile* file);
// The offset where the next frame goes (8 for a movie without frames), after checking the file against
// the record and taking over its unknown fields and its frame table; 0 after an error.
int64_t QTIO_ReadExistingMovie(EngineFile* file, MovieRecord* movie);
void QTIO_WriteMovieAtom(EngineFile* file, MovieRecord* movie);
void QTIO_ReserveFrameTable(MovieRecord* movie, int32_t n);

// --- Animation-codec line encoders: count > 0 appends count copies, count 0 ends the line ----------------
// With uncompressed set the bare unit bytes are written and count 0 writes nothing.
// A 32-bit unit is its four file bytes as a big-endian number; a 24-bit one is a PixelWord.
void QTUT_WriteAnimationUnit32(EngineFile* file, uint32_t unit, uint32_t count, bool uncompressed);
void QTUT_WriteAnimationPixel24(EngineFile* file, uint32_t pixel, uint32_t count, bool uncompressed);
void QTUT_WriteAnimationPixel16(EngineFile* file, uint32_t word, uint32_t count, bool uncompressed);
void QTUT_WriteAnimationWord1(EngineFile* file, uint32_t word, uint32_t count, bool uncompressed);
void QTUT_WriteAnimationBytes8(EngineFile* file, uint32_t pixel, uint32_t count, bool uncompressed);
void QTUT_WriteAnimationBytes1(EngineFile* file, uint32_t byte, uint32_t count, bool uncompressed);
// Forgets any line in progress (start of a job).
void QTUT_ResetAnimationEncoders();

// --- Images and movies of the media layer as texture sources --------------------------------------------------
struct EngineRect;
// Sizes: the rectangle becomes 0, 0, width, height. The image importer answers false without a report.
bool QTUT_GetImageFileSize(EngineFile* file, EngineRect* rect);
void QTUT_GetPictFileSize(EngineFile* file, EngineRect* rect);
void QTUT_GetMovieFileSize(EngineFile* file, EngineRect* rect);
// Drawing into the caller's buffer of 32-bit pixels; depth answers 32 (with alpha) or 24.
bool QTUT_LoadImageFile(EngineFile* file, const EngineRect* rect, uint8_t* buffer, int32_t rowBytes, int32_t* depth);
bool QTUT_LoadPictFile(EngineFile* file, const EngineRect* rect, uint8_t* buffer, int32_t rowBytes, int32_t* depth,
                       bool (*progress)(double, struct MapProgressContext*), struct MapProgressContext* context);
bool QTUT_LoadMovieFrame(EngineFile* file, const EngineRect* rect, uint8_t* buffer, int32_t rowBytes, int32_t* depth,
                         double seconds);
