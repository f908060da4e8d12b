// The separable resampler of 32-bit pixels: rows horizontally as they arrive, then columns vertically, with
// integer weights of a quadratic B-spline and reflected borders. Each byte of a pixel is resampled alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace VideoImage {

// Memory ran out (code 1).
class Vid_ResamplerException {
public:
    explicit Vid_ResamplerException(int32_t code) : code(code) {}
    int32_t code;
};

struct Vid_ResampleEntry {
    int32_t index;    // source sample, reflected into the source
    int32_t weight;   // scaled by 256
};
// The taps of output i are entries i x taps to i x taps + taps - 1.
struct Vid_ResampleWeights {
    std::vector<Vid_ResampleEntry> entries;
    int32_t taps = 0;
};

// Source length to destination length with the given radius (callers pass 1.0). Lengths must be >= 1.
std::unique_ptr<Vid_ResampleWeights> Vid_MakeResampleWeights(int32_t sourceLength, int32_t destinationLength,
                                                              double radius);
// count outputs from the source run; a null table does nothing. Sums above 65535 give 255.
void Vid_ResampleRow(const Vid_ResampleWeights* weights, const uint32_t* source, uint32_t* destination, int32_t count);

class Vid_Resampler {
public:
    // Throws Vid_ResamplerException(1) when memory runs out. flip writes the rows bottom to top.
    Vid_Resampler(int32_t sourceWidth, int32_t sourceHeight, void* destination, int32_t destinationWidth,
                  int32_t destinationHeight, int32_t destinationRowBytes, bool flip);
    // The next source row of source-width pixels; rows beyond the source height are ignored.
    void AddRow(const uint32_t* row);
    // Resamples the columns into the destination; false when a table or buffer is missing.
    bool Finish();

private:
    uint32_t* DestinationRow(int32_t n);

    bool flip;
    int32_t sourceWidth, sourceHeight, received = 0;
    uint8_t* destination;
    int32_t rowBytes, destinationWidth, destinationHeight;
    std::vector<uint32_t> column, result;
    std::unique_ptr<Vid_ResampleWeights> vertical, horizontal;
    std::vector<uint32_t> overflow;   // rows that do not fit in a lower destination
    int32_t overflowRows = 0;
};

// A whole image in memory; false for null pixels or when memory runs out.
bool Image_ResampleBuffer(const void* source, int32_t sourceRowBytes, int32_t sourceWidth, int32_t sourceHeight,
                          void* destination, int32_t destinationRowBytes, int32_t destinationWidth,
                          int32_t destinationHeight, bool flip);

}  // namespace VideoImage
