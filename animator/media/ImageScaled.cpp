// Scaled reading of image files and matte merging.
#include "animator/media/ImageFile.h"

#include "animator/media/VidResampler.h"
#include "framework/app/ImageBuffer.h"

#include <cstring>
#include <vector>

using namespace VideoImage;

void Image_ReadScaled(const FS_Path& path, int32_t frame, const FWRect& source, const FWRect& destination, void* pixels,
                      int32_t rowBytes) {
    ImageFile file(path);
    FWRect bounds;
    file.GetBounds(bounds);
    const int32_t width = bounds.Width(), height = bounds.Height();
    // The source rectangle must lie inside the image: rows are handed over from its left edge on.
    if (source.IsEmpty() || source.left < bounds.left || source.top < bounds.top || source.right > bounds.right ||
        source.bottom > bounds.bottom)
        throw Vid_ExceptionX("source rectangle outside the image");
    Vid_Resampler resampler(source.Width(), source.Height(), pixels, destination.Width(), destination.Height(), rowBytes,
                            false);
    std::vector<uint32_t> row(static_cast<size_t>(width));
    file.BeginRead(frame, width);
    const int32_t first = source.top - bounds.top, last = source.bottom - bounds.top;
    for (int32_t i = 0; i < height && i <= last; ++i) {
        file.ReadRows(row.data(), 1, width * 4);
        if (i >= first) resampler.AddRow(row.data() + (source.left - bounds.left));
    }
    file.EndRead();
    resampler.Finish();
}

bool Image_LoadScaled(const FS_Path& path, int32_t frame, const FWRect& source, const FWRect* fit, ImageBuffer** out) {
    try {
        FWRect destination = source;
        if (fit != nullptr) destination.FitAspect(*fit, 0);
        *out = new ImageBuffer(destination, 32, 0);
        Image_ReadScaled(path, frame, source, destination, (*out)->pixels, (*out)->rowBytes);
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// One source of the merge: two decoded rows and the 14-bit fixed-point positions that step through it.
class BilinearSource {
public:
    BilinearSource(ImageFile& file, int32_t outputWidth, int32_t outputHeight) : file(file) {
        FWRect bounds;
        file.GetBounds(bounds);
        width = bounds.Width();
        height = bounds.Height();
        // One-pixel outputs step by 0 (the step divides by the output size less one).
        stepX = outputWidth > 1 ? int32_t((int64_t(width - 1) * 16384) / (outputWidth - 1)) : 0;
        stepY = outputHeight > 1 ? int32_t((int64_t(height - 1) * 16384) / (outputHeight - 1)) : 0;
        previous.assign(size_t(width), 0);
        next.assign(size_t(width), 0);
        file.BeginRead(1, width);
        ReadRow(next);
    }
    ~BilinearSource() { file.EndRead(); }

    // The source row at output row y, as width words mixed vertically into row.
    void RowAt(int32_t y, std::vector<uint32_t>& out, int32_t outputWidth) {
        const int64_t position = int64_t(stepY) * y;
        if (position > nextPosition && rowsRead < height) {
            previous.swap(next);
            ReadRow(next);
            nextPosition += 16384;
        }
        const int64_t fraction = position - (nextPosition - 16384);
        out.resize(size_t(outputWidth));
        for (int32_t x = 0; x < outputWidth; ++x) {
            const uint32_t below = Horizontal(next, x, outputWidth);
            if (position >= nextPosition) {
                out[size_t(x)] = below;
                continue;
            }
            out[size_t(x)] = Mix(Horizontal(previous, x, outputWidth), below, uint32_t(fraction));
        }
    }

private:
    static uint32_t Mix(uint32_t a, uint32_t b, uint32_t f) {
        uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t v = (((a >> shift) & 0xFF) * (16384 - f) + ((b >> shift) & 0xFF) * f) >> 14;
            result |= v << shift;
        }
        return result;
    }
    uint32_t Horizontal(const std::vector<uint32_t>& row, int32_t x, int32_t outputWidth) const {
        if (width == outputWidth) return row[size_t(x)];
        const int64_t position = int64_t(stepX) * x;
        const size_t p = size_t(position >> 14);
        const uint32_t f = uint32_t(position & 16383);
        if (f == 0 || p + 1 >= row.size()) return row[std::min(p, row.size() - 1)];
        return Mix(row[p], row[p + 1], f);
    }
    void ReadRow(std::vector<uint32_t>& row) {
        file.ReadRows(row.data(), 1, width * 4);
        ++rowsRead;
    }

    ImageFile& file;
    int32_t width = 0, height = 0, stepX = 0, stepY = 0, rowsRead = 0;
    int64_t nextPosition = 0;
    std::vector<uint32_t> previous, next;
};

}  // namespace

void Image_MergeMatte(const FS_Path& colourPath, const FS_Path& mattePath, const FS_Path& outputPath) {
    ImageFile colour(colourPath);
    ImageFile matte(mattePath);
    const int32_t outputWidth = std::max(colour.GetWidth(), matte.GetWidth());
    const int32_t outputHeight = std::max(colour.GetHeight(), matte.GetHeight());
    const bool useMatte = matte.GetWidth() > 0 && matte.GetHeight() > 0;
    ImageFileWriter output(outputPath);
    BilinearSource a(colour, outputWidth, outputHeight);
    std::unique_ptr<BilinearSource> m;
    if (useMatte) m = std::make_unique<BilinearSource>(matte, outputWidth, outputHeight);
    std::vector<uint32_t> row, matteRow;
    output.BeginWrite(outputWidth, outputHeight, 32, 0.0f);
    for (int32_t y = 0; y < outputHeight; ++y) {
        a.RowAt(y, row, outputWidth);
        if (m) {
            m->RowAt(y, matteRow, outputWidth);
            for (int32_t x = 0; x < outputWidth; ++x) {
                const uint32_t p = matteRow[size_t(x)];
                const uint32_t luminance = (19595 * ((p >> 16) & 0xFF) + 38470 * ((p >> 8) & 0xFF) + 7471 * (p & 0xFF)) >> 16;
                row[size_t(x)] = (row[size_t(x)] & 0x00FFFFFFu) | luminance << 24;
            }
        }
        output.WriteRows(row.data(), 1, outputWidth * 4);
    }
    output.EndWrite();
    output.Close();
}
