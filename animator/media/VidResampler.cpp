// Weight tables and the row-by-row resampler.
#include "animator/media/VidResampler.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace VideoImage {

namespace {

float BSpline(float d) {
    if (d < 0.5f) return 0.75f - d * d;
    if (d < 1.5f) return 0.5f * (d - 1.5f) * (d - 1.5f);
    return 0.0f;
}

// Reflected at the borders, then clamped: a one-sample source enlarged reflects a tap to -1.
int32_t Reflect(int32_t k, int32_t length) {
    if (k < 0) k = -k;
    else if (k >= length) k = 2 * length - 1 - k;
    return std::clamp(k, 0, length - 1);
}

}  // namespace

std::unique_ptr<Vid_ResampleWeights> Vid_MakeResampleWeights(int32_t S, int32_t D, double radius) {
    auto table = std::make_unique<Vid_ResampleWeights>();
    if (S < 1 || D < 1) return table;
    const float scale = float(D) / float(S);
    if (S == D) {
        table->taps = 1;
        for (int32_t j = 0; j < D; ++j) table->entries.push_back({j, 256});
        return table;
    }
    const float r = float(radius);
    const bool enlarging = scale >= 1.0f;
    const float reach = enlarging ? r : r / scale;
    table->taps = int32_t(2.0f * reach + 1.0f);
    table->entries.reserve(size_t(D) * size_t(table->taps));
    for (int32_t j = 0; j < D; ++j) {
        const int32_t c = int32_t(float(j) / scale);
        const int32_t k0 = int32_t(float(c) - reach + 0.5f);   // truncated toward zero
        for (int32_t k = k0; k < k0 + table->taps; ++k) {
            const float d = float(c > k ? c - k : k - c);
            const int32_t weight = enlarging ? int32_t(BSpline(d) * 256.0f) : int32_t(BSpline(d * scale) * scale * 256.0f);
            table->entries.push_back({Reflect(k, S), weight});
        }
    }
    return table;
}

void Vid_ResampleRow(const Vid_ResampleWeights* w, const uint32_t* source, uint32_t* destination, int32_t count) {
    if (w == nullptr) return;
    const Vid_ResampleEntry* e = w->entries.data();
    for (int32_t i = 0; i < count; ++i) {
        uint32_t sums[4] = {0, 0, 0, 0};
        for (int32_t t = 0; t < w->taps; ++t, ++e) {
            const uint32_t p = source[e->index];
            const uint32_t weight = uint32_t(e->weight);
            for (int b = 0; b < 4; ++b) sums[b] += ((p >> (8 * b)) & 0xFF) * weight;
        }
        uint32_t out = 0;
        for (int b = 0; b < 4; ++b) out |= (sums[b] > 65535 ? 255u : sums[b] >> 8) << (8 * b);
        destination[i] = out;
    }
}

Vid_Resampler::Vid_Resampler(int32_t sourceWidth, int32_t sourceHeight, void* destination, int32_t destinationWidth,
                             int32_t destinationHeight, int32_t destinationRowBytes, bool flip)
    : flip(flip), sourceWidth(std::max(sourceWidth, 0)), sourceHeight(std::max(sourceHeight, 0)),
      destination(static_cast<uint8_t*>(destination)), rowBytes(destinationRowBytes),
      destinationWidth(std::max(destinationWidth, 0)), destinationHeight(std::max(destinationHeight, 0)) {
    try {
        column.resize(size_t(this->sourceHeight));
        result.resize(size_t(this->destinationHeight));
        vertical = Vid_MakeResampleWeights(this->sourceHeight, this->destinationHeight, 1.0);
        horizontal = Vid_MakeResampleWeights(this->sourceWidth, this->destinationWidth, 1.0);
        if (this->destinationHeight < this->sourceHeight) {
            overflowRows = this->sourceHeight - this->destinationHeight;
            overflow.resize(size_t(overflowRows) * size_t(this->destinationWidth));
        }
    } catch (const std::bad_alloc&) {
        throw Vid_ResamplerException(1);
    }
}

uint32_t* Vid_Resampler::DestinationRow(int32_t n) {
    if (overflowRows == 0 || n < destinationHeight) return reinterpret_cast<uint32_t*>(destination + size_t(n) * size_t(rowBytes));
    return overflow.data() + size_t(n - destinationHeight) * size_t(destinationWidth);
}

void Vid_Resampler::AddRow(const uint32_t* row) {
    if (received >= sourceHeight || destinationWidth == 0) return;
    Vid_ResampleRow(horizontal.get(), row, DestinationRow(received), destinationWidth);
    ++received;
}

bool Vid_Resampler::Finish() {
    if (!vertical || !horizontal || destination == nullptr) return false;
    if (sourceHeight == 0 || destinationHeight == 0) return true;
    for (int32_t x = 0; x < destinationWidth; ++x) {
        for (int32_t y = 0; y < sourceHeight; ++y) column[size_t(y)] = DestinationRow(y)[x];
        Vid_ResampleRow(vertical.get(), column.data(), result.data(), destinationHeight);
        for (int32_t y = 0; y < destinationHeight; ++y) {
            const int32_t row = flip ? destinationHeight - 1 - y : y;
            reinterpret_cast<uint32_t*>(destination + size_t(row) * size_t(rowBytes))[x] = result[size_t(y)];
        }
    }
    return true;
}

bool Image_ResampleBuffer(const void* source, int32_t sourceRowBytes, int32_t sourceWidth, int32_t sourceHeight,
                          void* destination, int32_t destinationRowBytes, int32_t destinationWidth,
                          int32_t destinationHeight, bool flip) {
    if (source == nullptr || destination == nullptr) return false;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (sourceWidth == destinationWidth && sourceHeight == destinationHeight) {
        for (int32_t y = 0; y < sourceHeight; ++y)
            std::memmove(out + size_t(flip ? sourceHeight - 1 - y : y) * size_t(destinationRowBytes),
                         in + size_t(y) * size_t(sourceRowBytes), size_t(destinationWidth) * 4);
        return true;
    }
    try {
        Vid_Resampler resampler(sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight,
                                destinationRowBytes, flip);
        std::vector<uint32_t> row(size_t(std::max(sourceWidth, 0)));
        for (int32_t y = 0; y < sourceHeight; ++y) {
            std::memcpy(row.data(), in + size_t(y) * size_t(sourceRowBytes), row.size() * 4);
            resampler.AddRow(row.data());
        }
        return resampler.Finish();
    } catch (const Vid_ResamplerException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace VideoImage
