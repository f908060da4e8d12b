// Engine choice by type code, type detection and the file information query.
#include "animator/media/ImageFile.h"

#include "animator/media/VidEngineHDR.h"
#include "animator/media/VidEngineIFF.h"
#include "animator/media/VidEngineIMG.h"
#include "animator/media/VidEngineQTV.h"
#include "framework/app/ImageBuffer.h"

using namespace VideoImage;

namespace {

std::string NameOf(const FS_Path& path) {
    FWDynamicString text;
    FS_GetNativePath(path, text);
    return text.GetText();
}

}  // namespace

// --- Reading ---------------------------------------------------------------------------------------------------

ImageFile::ImageFile(const FS_Path& path) {
    const uint32_t type = path.GetFileType();
    if (type == kImageTypeUnknown) throw Vid_ExceptionX(NameOf(path) + ": unknown file type");
    if (type == kImageTypeNative) engine = std::make_unique<Vid_EngineIMG>(path, kVid_Read);
    else if (type == kImageTypeRadiance) engine = std::make_unique<Vid_EngineHDR>(path, kVid_Read);
    else if (type == kImageTypeIFF || type == kImageTypeILBM) engine = std::make_unique<Vid_EngineIFF>(path, kVid_Read);
    else if (type == kImageTypeText) {
        if (Vid_IsRadianceFile(path)) engine = std::make_unique<Vid_EngineHDR>(path, kVid_Read);
        else if (Vid_IsIFFFile(path)) engine = std::make_unique<Vid_EngineIFF>(path, kVid_Read);
        else throw Vid_ExceptionX(NameOf(path) + ": a text file that is no picture");
    } else {
        engine = std::make_unique<Vid_EngineQTV>(path, kVid_Read);
    }
}

ImageFile::~ImageFile() = default;

int32_t ImageFile::GetWidth() {
    FWRect bounds;
    engine->GetBounds(bounds);
    return bounds.Width();
}

int32_t ImageFile::GetHeight() {
    FWRect bounds;
    engine->GetBounds(bounds);
    return bounds.Height();
}

void ImageFile::ReadFrame(int32_t frame, ImageBuffer& buffer) {
    engine->BeginRead(frame, buffer.Width());
    engine->ReadRows(buffer.pixels, buffer.Height(), buffer.rowBytes);
    engine->EndRead();
}

// --- Writing ---------------------------------------------------------------------------------------------------

ImageFileWriter::ImageFileWriter(const FS_Path& path, bool writeAs24) : writeAs24(writeAs24) {
    const uint32_t type = path.GetFileType();
    if (type == kImageTypeNative) engine = std::make_unique<Vid_EngineIMG>(path, kVid_Write);
    else if (type == kImageTypeMovie) engine = std::make_unique<Vid_EngineQTV>(path, kVid_Write);
    else if (type == kImageTypeRadiance || type == kImageTypeIFF || type == kImageTypeILBM)
        throw Vid_ExceptionX(NameOf(path) + ": the format is read only");
    else throw Vid_ExceptionX(NameOf(path) + ": no writer for this file type");
}

ImageFileWriter::~ImageFileWriter() = default;

void ImageFileWriter::BeginWrite(int32_t width, int32_t height, int32_t depth, float frameTime) {
    engine->BeginWrite(width, height, writeAs24 && depth == 32 ? 24 : depth, frameTime);
}

void ImageFileWriter::WriteFrame(const ImageBuffer& buffer, float frameTime) {
    BeginWrite(buffer.Width(), buffer.Height(), buffer.depth, frameTime);
    engine->WriteRows(buffer.pixels, buffer.Height(), buffer.rowBytes);
    engine->EndWrite();
}

void ImageFileWriter::Close() {
    if (auto* movie = dynamic_cast<Vid_EngineQTV*>(engine.get())) movie->Finish();
}

// --- Detection and information ---------------------------------------------------------------------------------

bool Image_GetFileInfo(const FS_Path& path, FWRect* bounds, FWPoint* size, int16_t* depth, int16_t* alphaDepth,
                       int32_t* frameCount) {
    try {
        ImageFile file(path);
        FWRect r;
        file.GetBounds(r);
        if (bounds) *bounds = r;
        if (size) *size = FWPoint(r.Width(), r.Height());
        if (depth) *depth = int16_t(file.GetDepth());
        if (alphaDepth) *alphaDepth = int16_t(file.GetAlphaDepth());
        if (frameCount) *frameCount = file.GetFrameCount();
        return true;
    } catch (...) {
        return false;
    }
}

bool Image_IsImageFile(const FS_Path& path) {
    return Vid_IsNativeImageFile(path) || Vid_IsIFFFile(path) || Vid_IsRadianceFile(path) || Vid_QTCanOpen(path);
}

uint32_t Image_DetectType(const FS_Path& path) {
    try {
        if (const uint32_t type = FS_GetFileTypeOfName(path)) return type;
        if (Vid_IsNativeImageFile(path)) return kImageTypeNative;
        if (Vid_IsIFFFile(path)) return kImageTypeIFF;
        if (Vid_IsRadianceFile(path)) return kImageTypeRadiance;
        if (Vid_QTCanOpen(path)) return kImageTypeMovie;
    } catch (...) {
    }
    return kImageTypeUnknown;
}

void Image_SetMovieFrameRate(double framesPerSecond) {
    Vid_GetQTCompressor().SetFrameRate(framesPerSecond);
    Vid_GetCompressorIMG().SetFrameRate(framesPerSecond);
}
