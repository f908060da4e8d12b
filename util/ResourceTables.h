// Integer-table and 64 x 64 grid resources, the material preview's background and tables, a finder
// for the first free number of a sequence, and random sample-point tables.
#pragma once
#include <cstdint>
#include <vector>

#include "util/BitsColors.h"

// 'TABL' resource: big-endian int32 default, count, then the values (numbered from 1).
// The default for an index outside 1..count; the index itself when the resource cannot be loaded.
int32_t MacRes_GetTableEntry(int32_t index, int16_t resourceId);
// Position from 1 of the first entry equal to value; the value itself when none matches.
int32_t MacRes_FindTableEntry(int32_t value, int16_t resourceId);
// New 64 x 64 grids (free with std::free); null when the resource is missing or too short.
uint8_t* MacRes_LoadByteGrid64(uint32_t type, int16_t id);
uint16_t* MacRes_LoadWordGrid64(uint32_t type, int16_t id);   // values converted to native order

// The material preview's five tables: 'ALPH', 'MRRR' (bytes), 'NORM', 'HILI' (16-bit), id 0, and one
// it computes. Each is a block from std::malloc or null. Process-wide, not thread-safe.
enum MatPreviewTable { kPreviewAlpha, kPreviewMirror, kPreviewNormal, kPreviewHighlight, kPreviewComputed, kPreviewTableCount };
void* MatPreview_GetTable(MatPreviewTable which);
void MatPreview_SetTable(MatPreviewTable which, void* table);   // frees the one it replaces
void MatPreview_FreeTables();

// Background of the preview: mode 1 black/white, 2 dark/light grey, 3 black, 4 white, 5 custom,
// checkered in 9 x 9 cells. Other modes leave out unchanged.
struct PreviewBackground {
    int16_t mode;
    ByteColor custom;
};
void MatPreview_CheckerColor(const PreviewBackground* preview, int32_t x, int32_t y, ByteColor* out);

// First number of start, start + step, ... that is not among the numbers added.
class IdGapFinder {
public:
    IdGapFinder(int32_t start, int32_t step) : start(start), step(step) {}
    void Add(int32_t number) { numbers.push_back(number); }
    // Requires at least one number: after a gap-free run, the last number plus step.
    int32_t FirstFree();

private:
    int32_t start;
    int32_t step;
    std::vector<int32_t> numbers;
};

// Random sample tables (random values from Math_RandomSigned). Entry 0 is (0, 0). Each further entry
// must lie farther than the spacing rule from all earlier ones; after a bounded number of draws the
// candidate that came closest to the rule is kept, so large counts cannot hang. Free with delete[];
// null for count < 1 or when memory runs out.
struct SamplePoint {
    double first;    // disc: angle in radians; square: x
    double second;   // disc: distance; square: y
};
SamplePoint* Sample_DiscTable(int32_t count, double radius);
SamplePoint* Sample_SquareTable(int32_t count, double size);
inline constexpr int32_t kSampleMaxDraws = 5000;   // draws per entry before the best candidate is kept
