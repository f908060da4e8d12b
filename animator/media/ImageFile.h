// Image files: the holder that opens the right engine for reading by the file's type code, the holder that
// opens one for writing, type detection, and the scaled reading, matte merging and movie sound built on them.
#pragma once

#include "animator/media/VidEngine.h"
#include "framework/tarvik/FS_Path.h"

#include <memory>

class ImageBuffer;

// Type codes the holders choose engines by.
inline constexpr uint32_t kImageTypeNative = VideoImage::FourCC("OVDI");
inline constexpr uint32_t kImageTypeRadiance = VideoImage::FourCC("HDR ");
inline constexpr uint32_t kImageTypeIFF = VideoImage::FourCC("IFF ");
inline constexpr uint32_t kImageTypeILBM = VideoImage::FourCC("ILBM");
inline constexpr uint32_t kImageTypeText = VideoImage::FourCC("TEXT");
inline constexpr uint32_t kImageTypeMovie = VideoImage::FourCC("MooV");
inline constexpr uint32_t kImageTypeUnknown = VideoImage::FourCC("????");

// One engine opened for reading. A type code of '????', or a 'TEXT' file that is neither a Radiance nor an
// IFF picture, throws Vid_ExceptionX from the constructor, so a holder always has an engine.
class ImageFile {
public:
    explicit ImageFile(const FS_Path& path);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    double GetFrameTime() { return engine->GetFrameTime(); }
    int32_t GetDepth() { return engine->GetDepth(); }
    int32_t GetAlphaDepth() { return engine->GetAlphaDepth(); }
    int32_t GetFrameCount() { return engine->GetFrameCount(); }
    void GetBounds(FWRect& bounds) { engine->GetBounds(bounds); }
    int32_t GetWidth();
    int32_t GetHeight();
    void GetFormatName(FWString& name) { engine->GetFormatName(name); }
    void GetBackgroundColor(float colour[4]) { engine->GetBackgroundColor(colour); }
    void BeginRead(int32_t frame, int32_t pixelsPerRow) { engine->BeginRead(frame, pixelsPerRow); }
    void ReadRows(void* destination, int32_t rows, int32_t rowBytes) { engine->ReadRows(destination, rows, rowBytes); }
    void EndRead() { engine->EndRead(); }
    // BeginRead(frame, buffer width), ReadRows(buffer pixels, buffer height, row bytes), EndRead.
    void ReadFrame(int32_t frame, ImageBuffer& buffer);
    VideoImage::Vid_Engine& Engine() { return *engine; }

private:
    std::unique_ptr<VideoImage::Vid_Engine> engine;
};

// One engine opened for writing: 'OVDI' the native engine, 'MooV' the movie engine. Radiance and IFF are
// read-only formats and any other type would get a movie under its name: both throw Vid_ExceptionX before
// the file is touched. With writeAs24 a depth of 32 is written as 24.
class ImageFileWriter {
public:
    explicit ImageFileWriter(const FS_Path& path, bool writeAs24 = false);
    ~ImageFileWriter();
    ImageFileWriter(const ImageFileWriter&) = delete;
    ImageFileWriter& operator=(const ImageFileWriter&) = delete;

    void WriteFrame(const ImageBuffer& buffer, float frameTime);
    void BeginWrite(int32_t width, int32_t height, int32_t depth, float frameTime);
    void WriteRows(const void* source, int32_t rows, int32_t rowBytes) { engine->WriteRows(source, rows, rowBytes); }
    void EndWrite() { engine->EndWrite(); }
    // Finishes a movie and reports whether it could be (the destructor finishes it silently).
    void Close();
    VideoImage::Vid_Engine& Engine() { return *engine; }

private:
    std::unique_ptr<VideoImage::Vid_Engine> engine;
    bool writeAs24;
};

// Opens the file and fills each out-parameter given (size: h width, v height); false when anything throws.
bool Image_GetFileInfo(const FS_Path& path, FWRect* bounds = nullptr, FWPoint* size = nullptr,
                       int16_t* depth = nullptr, int16_t* alphaDepth = nullptr, int32_t* frameCount = nullptr);
// The native, IFF, Radiance or movie test accepts the file (tried in that order).
bool Image_IsImageFile(const FS_Path& path);
// The type registered for the name's extension, else by content: 'OVDI', 'IFF ', 'HDR ', 'MooV' or '????'.
uint32_t Image_DetectType(const FS_Path& path);
// The frame rate of movies written from now on (program-wide movie settings and the native compressor).
void Image_SetMovieFrameRate(double framesPerSecond);

// Reads one frame and scales the source rectangle (in image coordinates) into the destination pixels.
void Image_ReadScaled(const FS_Path& path, int32_t frame, const FWRect& source, const FWRect& destination,
                      void* pixels, int32_t rowBytes);
// A new 32-bit buffer of the source rectangle, fitted (FitAspect mode 0) into fit when given, filled by
// Image_ReadScaled; false when anything throws (a buffer already stored is the caller's to free).
bool Image_LoadScaled(const FS_Path& path, int32_t frame, const FWRect& source, const FWRect* fit, ImageBuffer** out);
// Writes a 32-bit image with the colour of the first file and, as alpha, the luminance of the matte, both
// scaled bilinearly to the larger width and height. A matte without pixels keeps the colour's alpha.
void Image_MergeMatte(const FS_Path& colour, const FS_Path& matte, const FS_Path& output);
