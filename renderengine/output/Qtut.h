// The movie toolbox of the engine, on the media layer: movies assembled from rendered frames, native frames
// read into pixel maps, sound tracks added to a finished movie, and image files, pictures and movie frames
// read as texture sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "renderengine/services/EngineCommon.h"
#include "renderengine/output/MovieAtoms.h"

struct EngineFile;
struct MovieSettings;
struct PixelSource;

// Progress of a piece of work: the callback gets start + done x span.
using QtutProgressFn = bool (*)(double fraction, void* reference);
struct QtutProgress {
    QtutProgressFn callback;   // may be null
    void* reference;
    float start;
    float span;
};

// Rows of 32-bit engine pixels (alpha, red, green, blue).
struct QtutPixelMap {
    uint8_t* pixels;
    int64_t rowBytes;
    int32_t width, height;
};

// "QTUT" report numbers used by the engine's own steps (the others follow the toolbox calls they stand for).
inline constexpr int32_t kQtutNativeWidth = 2, kQtutNativeHeight = 3, kQtutNativeDepth = 4, kQtutNativeAlpha = 5,
                         kQtutNativeColours = 6, kQtutNativeBackground = 7;

// True when the toolbox is usable (started on the first call of a job); false when the job has failed.
bool QTUT_StartQuickTime(int32_t* version);
void QTUT_StopQuickTime();

// The next stored pixel of a native image, as the warper reads it.
void QTUT_ReadNativePixel(EngineFile* file, PixelSource* source, uint32_t* destination);
// Reads the next image of a native file (its header, colour table and rows) into the pixel map, which must
// have the image's size; 32-bit pixels are laid over the background colour when composite is set.
bool QTUT_ReadNativeFrame(EngineFile* source, QtutPixelMap* map, bool composite, QtutProgress* progress);

// Appends every frame of source (a native image file, or a PICT file of one frame) to the movie, which is
// made anew when it is missing or not one of the engine's movies.
void QTUT_AppendFramesToMovie(const MovieSettings* settings, EngineFile* source, EngineFile* movie,
                              QtutProgressFn progress, void* reference);
void QTUT_CompressPictFile(const MovieSettings* settings, EngineFile* pict, QtutProgressFn progress, void* reference);
// Whether a picture file could be recompressed in place with the settings' codec: it opens for reading and
// writing and holds a picture's frame, and the codec has an encoder at that size. 0, or one of these with
// *code the error found (errno for the file).
inline constexpr int32_t kQtutPictCannotOpen = 1, kQtutPictNoCodec = 2, kQtutPictFailed = 3;
int32_t QTUT_CheckPictRecompression(const MovieSettings* settings, EngineFile* pict, int64_t* code);

// --- Texture sources -------------------------------------------------------------------------------------------
// Rectangles are top, left, bottom, right; sizes come back as 0, 0, height, width.
bool QTUT_GetImageFileSize(EngineFile* file, int16_t rect[4]);
void QTUT_GetPictFileSize(EngineFile* file, int16_t rect[4]);
void QTUT_GetMovieFileSize(EngineFile* file, int16_t rect[4]);
// The largest depth, width and height over the movie's video tracks; a nonzero code when it cannot be read.
int32_t QTUT_GetMovieFrameFormat(EngineFile* movie, int32_t* depth, int32_t* width, int32_t* height);
bool QTUT_LoadImageFile(EngineFile* file, const int16_t rect[4], uint8_t* buffer, int64_t rowBytes, int32_t* depth);
bool QTUT_LoadPictFile(EngineFile* file, const int16_t rect[4], uint8_t* buffer, int64_t rowBytes, int32_t* depth,
                       QtutProgressFn progress, void* reference);
bool QTUT_LoadMovieFrame(EngineFile* file, const int16_t rect[4], uint8_t* buffer, int64_t rowBytes, double seconds,
                         int32_t* depth);
// Whether any pixel of the rectangle's size (from the buffer's start) has a nonzero alpha byte.
bool QTUT_HasAlpha(const int16_t rect[4], const uint8_t* buffer, int64_t rowBytes, QtutProgress* progress);
// Gives each pixel the largest of its red, green and blue as alpha; answers the rectangle row reached.
int32_t QTUT_SetAlphaToMaxChannel(uint8_t* buffer, int64_t rowBytes, const int16_t rect[4], QtutProgressFn progress,
                                  void* reference);

// --- Pictures ------------------------------------------------------------------------------------------------
// A picture file held in memory: 512 bytes of file header, the picture's size word and frame, then the
// version 2 opcodes.
inline constexpr int32_t kQtutPictureDamaged = -2010;   // the media layer's answer for data it cannot decode
// Whether the file holds a version 2 picture (512 bytes of file header, size, frame, version opcode), whatever
// its name says. Reports nothing.
bool QTUT_IsPictFile(EngineFile* file);
// The picture's frame (top, left, bottom, right); false when the data is too short to hold it.
bool QTUT_PictureFrame(const uint8_t* data, size_t size, int16_t frame[4]);
// Draws the picture into width x height engine pixels, the frame's top left at the buffer's first pixel.
// Pixels of rasters without an alpha plane get opaqueAlpha. Answers 0, the opcode refused (a positive
// number: a picture version or an opcode this reader does not draw) or kQtutPictureDamaged. alphaPlane (may be
// null) tells whether a raster carried alpha.
int32_t QTUT_DrawPicture(const uint8_t* data, size_t size, uint8_t* buffer, int64_t rowBytes, int32_t width,
                         int32_t height, uint8_t opaqueAlpha, QtutProgress* progress, bool* alphaPlane);

// --- Movie atoms the engine writes itself ---------------------------------------------------------------------
namespace qtmovie {

struct Sample {
    uint64_t offset;          // in the file
    uint32_t size;
    uint32_t duration;
    uint32_t description;     // 1-based
    bool sync;
};

// The video track of an engine movie, and the movie atom's other tracks and user data kept as they are.
struct MovieModel {
    uint32_t movieScale = 600;
    uint32_t mediaScale = 0;
    int32_t width = 0, height = 0;
    uint32_t graphicsMode = 0x40;
    std::vector<movieatoms::Bytes> descriptions;   // whole sample description entries
    std::vector<Sample> samples;
    std::vector<movieatoms::Bytes> otherTracks;    // whole 'trak' atoms
    uint32_t nextTrackId = 2;
    uint32_t videoTrackId = 1;
    uint32_t trackFlags = 15;                      // enabled, in movie, in preview, in poster
    movieatoms::Bytes userData;                    // a whole 'udta' atom, or empty
};

// Reads a movie atom ('moov' first); false when it is not a movie with a video track the engine can extend.
bool ReadMovieAtom(const movieatoms::Bytes& atom, MovieModel* model);
movieatoms::Bytes BuildMovieAtom(const MovieModel& model, uint32_t stamp);
// A video sample description of the codec at the depth it declares.
movieatoms::Bytes VideoDescription(uint32_t codec, int32_t width, int32_t height, int32_t depth, uint32_t temporal,
                                   uint32_t spatial);
uint32_t MovieStamp();   // now, in seconds since 1904

}  // namespace qtmovie

// --- Names the map loader uses for the same services -------------------------------------------------------------
inline bool QTUT_ImporterBounds(EngineFile* file, int16_t rect[4]) { return QTUT_GetImageFileSize(file, rect); }
inline void QTUT_PictureBounds(EngineFile* file, int16_t rect[4]) { QTUT_GetPictFileSize(file, rect); }
inline void QTUT_MovieBounds(EngineFile* file, int16_t rect[4]) { QTUT_GetMovieFileSize(file, rect); }
