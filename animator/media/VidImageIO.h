// Image files read and written image by image, with the information a copy carries from one to the
// other: what the farm's stitcher needs of the image engines.
#pragma once

#include <cstdint>

#include "animator/media/ImageFile.h"

// What an image file says about its images beyond their pixels: the background they were made on.
struct Vid_ImageInfo {
    uint8_t backgroundPixel[4] = {0, 0, 0, 0};   // memory order: blue, green, red, alpha
};

// The engine that the path's file type selects, opened for reading. Images are numbered from 0.
class Vid_ImageReader {
public:
    explicit Vid_ImageReader(const FS_Path& path) : file_(path) {}
    void GetBounds(FWRect& bounds) { file_.GetBounds(bounds); }
    int32_t GetImageCount() { return file_.GetFrameCount(); }
    void BeginImage(int32_t index, int32_t width) { file_.BeginRead(index + 1, width); }
    void ReadRows(void* buffer, int32_t rows, int32_t rowBytes) { file_.ReadRows(buffer, rows, rowBytes); }
    void EndImage() { file_.EndRead(); }
    void GetInfo(Vid_ImageInfo& info) { file_.Engine().GetBackgroundPixel(info.backgroundPixel); }

private:
    ImageFile file_;
};

// The engine that the path's file type selects, opened for writing; the file is complete once the writer
// is closed (or destroyed).
class Vid_ImageWriter {
public:
    explicit Vid_ImageWriter(const FS_Path& path) : file_(path) {}
    void SetInfo(const Vid_ImageInfo& info) { file_.Engine().SetBackgroundPixel(info.backgroundPixel); }
    void BeginImage(int32_t width, int32_t height, int32_t depth, float time) { file_.BeginWrite(width, height, depth, time); }
    void WriteRows(const void* buffer, int32_t rows, int32_t rowBytes) { file_.WriteRows(buffer, rows, rowBytes); }
    void EndImage() { file_.EndWrite(); }
    void Close() { file_.Close(); }

private:
    ImageFileWriter file_;
};
