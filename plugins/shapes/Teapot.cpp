// Teapot generator of the shape plug-in: the classic teapot's 32 bicubic patches tessellated into quads whose
// corner normals are averaged over coincident corners, each distinct position sent to the host once.
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeDriver.h"
#include "plugins/shapes/ShapeHost.h"

#include <cmath>
#include <cstring>

namespace shape {

namespace {

// The control points of the classic teapot data set, 1-based in the patch table (its index 0 is this table's
// first entry), as published: x, y, z with z up.
constexpr float kTeapotPoints[306][3] = {
    {1.4f, 0.0f, 2.4f}, {1.4f, -0.784f, 2.4f}, {0.784f, -1.4f, 2.4f}, {0.0f, -1.4f, 2.4f},
    {1.3375f, 0.0f, 2.53125f}, {1.3375f, -0.749f, 2.53125f}, {0.749f, -1.3375f, 2.53125f}, {0.0f, -1.3375f, 2.53125f},
    {1.4375f, 0.0f, 2.53125f}, {1.4375f, -0.805f, 2.53125f}, {0.805f, -1.4375f, 2.53125f}, {0.0f, -1.4375f, 2.53125f},
    {1.5f, 0.0f, 2.4f}, {1.5f, -0.84f, 2.4f}, {0.84f, -1.5f, 2.4f}, {0.0f, -1.5f, 2.4f},
    {-0.784f, -1.4f, 2.4f}, {-1.4f, -0.784f, 2.4f}, {-1.4f, 0.0f, 2.4f}, {-0.749f, -1.3375f, 2.53125f},
    {-1.3375f, -0.749f, 2.53125f}, {-1.3375f, 0.0f, 2.53125f}, {-0.805f, -1.4375f, 2.53125f}, {-1.4375f, -0.805f, 2.53125f},
    {-1.4375f, 0.0f, 2.53125f}, {-0.84f, -1.5f, 2.4f}, {-1.5f, -0.84f, 2.4f}, {-1.5f, 0.0f, 2.4f},
    {-1.4f, 0.784f, 2.4f}, {-0.784f, 1.4f, 2.4f}, {0.0f, 1.4f, 2.4f}, {-1.3375f, 0.749f, 2.53125f},
    {-0.749f, 1.3375f, 2.53125f}, {0.0f, 1.3375f, 2.53125f}, {-1.4375f, 0.805f, 2.53125f}, {-0.805f, 1.4375f, 2.53125f},
    {0.0f, 1.4375f, 2.53125f}, {-1.5f, 0.84f, 2.4f}, {-0.84f, 1.5f, 2.4f}, {0.0f, 1.5f, 2.4f},
    {0.784f, 1.4f, 2.4f}, {1.4f, 0.784f, 2.4f}, {0.749f, 1.3375f, 2.53125f}, {1.3375f, 0.749f, 2.53125f},
    {0.805f, 1.4375f, 2.53125f}, {1.4375f, 0.805f, 2.53125f}, {0.84f, 1.5f, 2.4f}, {1.5f, 0.84f, 2.4f},
    {1.75f, 0.0f, 1.875f}, {1.75f, -0.98f, 1.875f}, {0.98f, -1.75f, 1.875f}, {0.0f, -1.75f, 1.875f},
    {2.0f, 0.0f, 1.35f}, {2.0f, -1.12f, 1.35f}, {1.12f, -2.0f, 1.35f}, {0.0f, -2.0f, 1.35f},
    {2.0f, 0.0f, 0.9f}, {2.0f, -1.12f, 0.9f}, {1.12f, -2.0f, 0.9f}, {0.0f, -2.0f, 0.9f},
    {-0.98f, -1.75f, 1.875f}, {-1.75f, -0.98f, 1.875f}, {-1.75f, 0.0f, 1.875f}, {-1.12f, -2.0f, 1.35f},
    {-2.0f, -1.12f, 1.35f}, {-2.0f, 0.0f, 1.35f}, {-1.12f, -2.0f, 0.9f}, {-2.0f, -1.12f, 0.9f},
    {-2.0f, 0.0f, 0.9f}, {-1.75f, 0.98f, 1.875f}, {-0.98f, 1.75f, 1.875f}, {0.0f, 1.75f, 1.875f},
    {-2.0f, 1.12f, 1.35f}, {-1.12f, 2.0f, 1.35f}, {0.0f, 2.0f, 1.35f}, {-2.0f, 1.12f, 0.9f},
    {-1.12f, 2.0f, 0.9f}, {0.0f, 2.0f, 0.9f}, {0.98f, 1.75f, 1.875f}, {1.75f, 0.98f, 1.875f},
    {1.12f, 2.0f, 1.35f}, {2.0f, 1.12f, 1.35f}, {1.12f, 2.0f, 0.9f}, {2.0f, 1.12f, 0.9f},
    {2.0f, 0.0f, 0.45f}, {2.0f, -1.12f, 0.45f}, {1.12f, -2.0f, 0.45f}, {0.0f, -2.0f, 0.45f},
    {1.5f, 0.0f, 0.225f}, {1.5f, -0.84f, 0.225f}, {0.84f, -1.5f, 0.225f}, {0.0f, -1.5f, 0.225f},
    {1.5f, 0.0f, 0.15f}, {1.5f, -0.84f, 0.15f}, {0.84f, -1.5f, 0.15f}, {0.0f, -1.5f, 0.15f},
    {-1.12f, -2.0f, 0.45f}, {-2.0f, -1.12f, 0.45f}, {-2.0f, 0.0f, 0.45f}, {-0.84f, -1.5f, 0.225f},
    {-1.5f, -0.84f, 0.225f}, {-1.5f, 0.0f, 0.225f}, {-0.84f, -1.5f, 0.15f}, {-1.5f, -0.84f, 0.15f},
    {-1.5f, 0.0f, 0.15f}, {-2.0f, 1.12f, 0.45f}, {-1.12f, 2.0f, 0.45f}, {0.0f, 2.0f, 0.45f},
    {-1.5f, 0.84f, 0.225f}, {-0.84f, 1.5f, 0.225f}, {0.0f, 1.5f, 0.225f}, {-1.5f, 0.84f, 0.15f},
    {-0.84f, 1.5f, 0.15f}, {0.0f, 1.5f, 0.15f}, {1.12f, 2.0f, 0.45f}, {2.0f, 1.12f, 0.45f},
    {0.84f, 1.5f, 0.225f}, {1.5f, 0.84f, 0.225f}, {0.84f, 1.5f, 0.15f}, {1.5f, 0.84f, 0.15f},
    {-1.6f, 0.0f, 2.025f}, {-1.6f, -0.3f, 2.025f}, {-1.5f, -0.3f, 2.25f}, {-1.5f, 0.0f, 2.25f},
    {-2.3f, 0.0f, 2.025f}, {-2.3f, -0.3f, 2.025f}, {-2.5f, -0.3f, 2.25f}, {-2.5f, 0.0f, 2.25f},
    {-2.7f, 0.0f, 2.025f}, {-2.7f, -0.3f, 2.025f}, {-3.0f, -0.3f, 2.25f}, {-3.0f, 0.0f, 2.25f},
    {-2.7f, 0.0f, 1.8f}, {-2.7f, -0.3f, 1.8f}, {-3.0f, -0.3f, 1.8f}, {-3.0f, 0.0f, 1.8f},
    {-1.5f, 0.3f, 2.25f}, {-1.6f, 0.3f, 2.025f}, {-2.5f, 0.3f, 2.25f}, {-2.3f, 0.3f, 2.025f},
    {-3.0f, 0.3f, 2.25f}, {-2.7f, 0.3f, 2.025f}, {-3.0f, 0.3f, 1.8f}, {-2.7f, 0.3f, 1.8f},
    {-2.7f, 0.0f, 1.575f}, {-2.7f, -0.3f, 1.575f}, {-3.0f, -0.3f, 1.35f}, {-3.0f, 0.0f, 1.35f},
    {-2.5f, 0.0f, 1.125f}, {-2.5f, -0.3f, 1.125f}, {-2.65f, -0.3f, 0.9375f}, {-2.65f, 0.0f, 0.9375f},
    {-2.0f, -0.3f, 0.9f}, {-1.9f, -0.3f, 0.6f}, {-1.9f, 0.0f, 0.6f}, {-3.0f, 0.3f, 1.35f},
    {-2.7f, 0.3f, 1.575f}, {-2.65f, 0.3f, 0.9375f}, {-2.5f, 0.3f, 1.125f}, {-1.9f, 0.3f, 0.6f},
    {-2.0f, 0.3f, 0.9f}, {1.7f, 0.0f, 1.425f}, {1.7f, -0.66f, 1.425f}, {1.7f, -0.66f, 0.6f},
    {1.7f, 0.0f, 0.6f}, {2.6f, 0.0f, 1.425f}, {2.6f, -0.66f, 1.425f}, {3.1f, -0.66f, 0.825f},
    {3.1f, 0.0f, 0.825f}, {2.3f, 0.0f, 2.1f}, {2.3f, -0.25f, 2.1f}, {2.4f, -0.25f, 2.025f},
    {2.4f, 0.0f, 2.025f}, {2.7f, 0.0f, 2.4f}, {2.7f, -0.25f, 2.4f}, {3.3f, -0.25f, 2.4f},
    {3.3f, 0.0f, 2.4f}, {1.7f, 0.66f, 0.6f}, {1.7f, 0.66f, 1.425f}, {3.1f, 0.66f, 0.825f},
    {2.6f, 0.66f, 1.425f}, {2.4f, 0.25f, 2.025f}, {2.3f, 0.25f, 2.1f}, {3.3f, 0.25f, 2.4f},
    {2.7f, 0.25f, 2.4f}, {2.8f, 0.0f, 2.475f}, {2.8f, -0.25f, 2.475f}, {3.525f, -0.25f, 2.49375f},
    {3.525f, 0.0f, 2.49375f}, {2.9f, 0.0f, 2.475f}, {2.9f, -0.15f, 2.475f}, {3.45f, -0.15f, 2.5125f},
    {3.45f, 0.0f, 2.5125f}, {2.8f, 0.0f, 2.4f}, {2.8f, -0.15f, 2.4f}, {3.2f, -0.15f, 2.4f},
    {3.2f, 0.0f, 2.4f}, {3.525f, 0.25f, 2.49375f}, {2.8f, 0.25f, 2.475f}, {3.45f, 0.15f, 2.5125f},
    {2.9f, 0.15f, 2.475f}, {3.2f, 0.15f, 2.4f}, {2.8f, 0.15f, 2.4f}, {0.0f, 0.0f, 3.15f},
    {0.0f, -0.002f, 3.15f}, {0.002f, 0.0f, 3.15f}, {0.8f, 0.0f, 3.15f}, {0.8f, -0.45f, 3.15f},
    {0.45f, -0.8f, 3.15f}, {0.0f, -0.8f, 3.15f}, {0.0f, 0.0f, 2.85f}, {0.2f, 0.0f, 2.7f},
    {0.2f, -0.112f, 2.7f}, {0.112f, -0.2f, 2.7f}, {0.0f, -0.2f, 2.7f}, {-0.002f, 0.0f, 3.15f},
    {-0.45f, -0.8f, 3.15f}, {-0.8f, -0.45f, 3.15f}, {-0.8f, 0.0f, 3.15f}, {-0.112f, -0.2f, 2.7f},
    {-0.2f, -0.112f, 2.7f}, {-0.2f, 0.0f, 2.7f}, {0.0f, 0.002f, 3.15f}, {-0.8f, 0.45f, 3.15f},
    {-0.45f, 0.8f, 3.15f}, {0.0f, 0.8f, 3.15f}, {-0.2f, 0.112f, 2.7f}, {-0.112f, 0.2f, 2.7f},
    {0.0f, 0.2f, 2.7f}, {0.45f, 0.8f, 3.15f}, {0.8f, 0.45f, 3.15f}, {0.112f, 0.2f, 2.7f},
    {0.2f, 0.112f, 2.7f}, {0.4f, 0.0f, 2.55f}, {0.4f, -0.224f, 2.55f}, {0.224f, -0.4f, 2.55f},
    {0.0f, -0.4f, 2.55f}, {1.3f, 0.0f, 2.55f}, {1.3f, -0.728f, 2.55f}, {0.728f, -1.3f, 2.55f},
    {0.0f, -1.3f, 2.55f}, {1.3f, 0.0f, 2.4f}, {1.3f, -0.728f, 2.4f}, {0.728f, -1.3f, 2.4f},
    {0.0f, -1.3f, 2.4f}, {-0.224f, -0.4f, 2.55f}, {-0.4f, -0.224f, 2.55f}, {-0.4f, 0.0f, 2.55f},
    {-0.728f, -1.3f, 2.55f}, {-1.3f, -0.728f, 2.55f}, {-1.3f, 0.0f, 2.55f}, {-0.728f, -1.3f, 2.4f},
    {-1.3f, -0.728f, 2.4f}, {-1.3f, 0.0f, 2.4f}, {-0.4f, 0.224f, 2.55f}, {-0.224f, 0.4f, 2.55f},
    {0.0f, 0.4f, 2.55f}, {-1.3f, 0.728f, 2.55f}, {-0.728f, 1.3f, 2.55f}, {0.0f, 1.3f, 2.55f},
    {-1.3f, 0.728f, 2.4f}, {-0.728f, 1.3f, 2.4f}, {0.0f, 1.3f, 2.4f}, {0.224f, 0.4f, 2.55f},
    {0.4f, 0.224f, 2.55f}, {0.728f, 1.3f, 2.55f}, {1.3f, 0.728f, 2.55f}, {0.728f, 1.3f, 2.4f},
    {1.3f, 0.728f, 2.4f}, {0.0f, 0.0f, 0.0f}, {1.5f, 0.0f, 0.15f}, {1.5f, 0.84f, 0.15f},
    {0.84f, 1.5f, 0.15f}, {0.0f, 1.5f, 0.15f}, {1.5f, 0.0f, 0.075f}, {1.5f, 0.84f, 0.075f},
    {0.84f, 1.5f, 0.075f}, {0.0f, 1.5f, 0.075f}, {1.425f, 0.0f, 0.0f}, {1.425f, 0.798f, 0.0f},
    {0.798f, 1.425f, 0.0f}, {0.0f, 1.425f, 0.0f}, {-0.84f, 1.5f, 0.15f}, {-1.5f, 0.84f, 0.15f},
    {-1.5f, 0.0f, 0.15f}, {-0.84f, 1.5f, 0.075f}, {-1.5f, 0.84f, 0.075f}, {-1.5f, 0.0f, 0.075f},
    {-0.798f, 1.425f, 0.0f}, {-1.425f, 0.798f, 0.0f}, {-1.425f, 0.0f, 0.0f}, {-1.5f, -0.84f, 0.15f},
    {-0.84f, -1.5f, 0.15f}, {0.0f, -1.5f, 0.15f}, {-1.5f, -0.84f, 0.075f}, {-0.84f, -1.5f, 0.075f},
    {0.0f, -1.5f, 0.075f}, {-1.425f, -0.798f, 0.0f}, {-0.798f, -1.425f, 0.0f}, {0.0f, -1.425f, 0.0f},
    {0.84f, -1.5f, 0.15f}, {1.5f, -0.84f, 0.15f}, {0.84f, -1.5f, 0.075f}, {1.5f, -0.84f, 0.075f},
    {0.798f, -1.425f, 0.0f}, {1.425f, -0.798f, 0.0f},
};

// The 32 bicubic patches, 16 point numbers each (from 1), row by row.
constexpr uint16_t kTeapotPatches[32][16] = {
    {  1,   2,   3,   4,   5,   6,   7,   8,   9,  10,  11,  12,  13,  14,  15,  16},
    {  4,  17,  18,  19,   8,  20,  21,  22,  12,  23,  24,  25,  16,  26,  27,  28},
    { 19,  29,  30,  31,  22,  32,  33,  34,  25,  35,  36,  37,  28,  38,  39,  40},
    { 31,  41,  42,   1,  34,  43,  44,   5,  37,  45,  46,   9,  40,  47,  48,  13},
    { 13,  14,  15,  16,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60},
    { 16,  26,  27,  28,  52,  61,  62,  63,  56,  64,  65,  66,  60,  67,  68,  69},
    { 28,  38,  39,  40,  63,  70,  71,  72,  66,  73,  74,  75,  69,  76,  77,  78},
    { 40,  47,  48,  13,  72,  79,  80,  49,  75,  81,  82,  53,  78,  83,  84,  57},
    { 57,  58,  59,  60,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96},
    { 60,  67,  68,  69,  88,  97,  98,  99,  92, 100, 101, 102,  96, 103, 104, 105},
    { 69,  76,  77,  78,  99, 106, 107, 108, 102, 109, 110, 111, 105, 112, 113, 114},
    { 78,  83,  84,  57, 108, 115, 116,  85, 111, 117, 118,  89, 114, 119, 120,  93},
    {121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136},
    {124, 137, 138, 121, 128, 139, 140, 125, 132, 141, 142, 129, 136, 143, 144, 133},
    {133, 134, 135, 136, 145, 146, 147, 148, 149, 150, 151, 152,  69, 153, 154, 155},
    {136, 143, 144, 133, 148, 156, 157, 145, 152, 158, 159, 149, 155, 160, 161,  69},
    {162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177},
    {165, 178, 179, 162, 169, 180, 181, 166, 173, 182, 183, 170, 177, 184, 185, 174},
    {174, 175, 176, 177, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197},
    {177, 184, 185, 174, 189, 198, 199, 186, 193, 200, 201, 190, 197, 202, 203, 194},
    {204, 204, 204, 204, 207, 208, 209, 210, 211, 211, 211, 211, 212, 213, 214, 215},
    {204, 204, 204, 204, 210, 217, 218, 219, 211, 211, 211, 211, 215, 220, 221, 222},
    {204, 204, 204, 204, 219, 224, 225, 226, 211, 211, 211, 211, 222, 227, 228, 229},
    {204, 204, 204, 204, 226, 230, 231, 207, 211, 211, 211, 211, 229, 232, 233, 212},
    {212, 213, 214, 215, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245},
    {215, 220, 221, 222, 237, 246, 247, 248, 241, 249, 250, 251, 245, 252, 253, 254},
    {222, 227, 228, 229, 248, 255, 256, 257, 251, 258, 259, 260, 254, 261, 262, 263},
    {229, 232, 233, 212, 257, 264, 265, 234, 260, 266, 267, 238, 263, 268, 269, 242},
    {270, 270, 270, 270, 279, 280, 281, 282, 275, 276, 277, 278, 271, 272, 273, 274},
    {270, 270, 270, 270, 282, 289, 290, 291, 278, 286, 287, 288, 274, 283, 284, 285},
    {270, 270, 270, 270, 291, 298, 299, 300, 288, 295, 296, 297, 285, 292, 293, 294},
    {270, 270, 270, 270, 300, 305, 306, 279, 297, 303, 304, 275, 294, 301, 302, 271},
};

constexpr int32_t kBuckets = 10000;

struct Point3 {
    double x, y, z;
};

// A quad of the smoothing mesh: its corners as point numbers of the evaluation pass, whose positions and texture
// entries it shares, its face normal and the smoothed normal of each corner.
struct Quad {
    int32_t corner[4];
    Point3 face;
    Point3 normal[4];
};

// One corner of a quad in the hash bucket of its position.
struct BucketEntry {
    int32_t quad;
    int8_t corner;
    int8_t state;     // 0 new, 1 in the group being averaged, 2 done
    int32_t next;     // the next entry of the bucket, -1 at its end
};

// A vertex sent to the host, chained in the exact-position table of the emit step.
struct Emitted {
    Point3 position;
    int32_t vertex;
    int32_t next;
};

// Blocks taken from the host for one call and given back, whatever happened, when the call ends.
class HostBlocks {
public:
    ~HostBlocks() {
        for (int i = count_ - 1; i >= 0; --i) HostFree(blocks_[i]);
    }
    // Null when the size does not fit the host's request or the host refused it.
    void* Take(int64_t bytes) {
        if (bytes <= 0 || bytes > INT32_MAX || count_ == kMax) return nullptr;
        void* block = HostAllocate(int32_t(bytes));
        if (block != nullptr) blocks_[count_++] = block;
        return block;
    }

private:
    static constexpr int kMax = 8;
    void* blocks_[kMax] = {};
    int count_ = 0;
};

double Truncated4(double a) { return std::trunc(10000.0 * a) * 0.0001; }

// The bucket of a position; the sum is taken in 64 bits, so large scales cannot overflow it.
int32_t BucketOf(const Point3& p) {
    const double sum = Truncated4(std::fabs(p.y)) * 5.0 + Truncated4(std::fabs(p.x)) * 3.0 + Truncated4(std::fabs(p.z)) * 7.0;
    const double h = std::trunc(10000.0 * sum);
    if (!(h < 9.2e18)) return 0;   // not a finite position: every such corner shares one bucket
    return int32_t(int64_t(h) % kBuckets);
}

bool Matches(const Point3& a, const Point3& b, float tolerance) {
    auto near = [tolerance](double s, double t) {
        return std::fabs(float(Truncated4(s)) - float(Truncated4(t))) < tolerance;
    };
    return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z);
}

Point3 Normalised(Point3 n) {
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length == 0.0) return n;
    return {n.x / length, n.y / length, n.z / length};
}

// Newell's sums over the edges from each corner to the next, in this exact form.
Point3 FaceNormal(const Point3* const corner[4]) {
    Point3 n{0.0, 0.0, 0.0};
    for (int k = 0; k < 4; ++k) {
        const Point3& a = *corner[k];
        const Point3& b = *corner[(k + 1) % 4];
        n.x += (b.y - a.y) * (b.z + a.z);
        n.y += (b.z - a.z) * (b.x + a.x);
        n.z += (b.x - a.x) * (b.y + a.y);
    }
    return Normalised(n);
}

// The point of a bicubic patch at (u, v): each row of control points as a cubic in u, then the rows as a cubic
// in v, in single precision.
void EvaluatePatch(const float (&control)[16][3], float u, float v, float out[3]) {
    const float bu[4] = {(1.0f - u) * (1.0f - u) * (1.0f - u), 3.0f * u * (1.0f - u) * (1.0f - u),
                         3.0f * u * u * (1.0f - u), u * u * u};
    const float bv[4] = {(1.0f - v) * (1.0f - v) * (1.0f - v), 3.0f * v * (1.0f - v) * (1.0f - v),
                         3.0f * v * v * (1.0f - v), v * v * v};
    for (int axis = 0; axis < 3; ++axis) {
        float rows[4];
        for (int r = 0; r < 4; ++r) {
            rows[r] = 0.0f;
            for (int c = 0; c < 4; ++c) rows[r] += bu[c] * control[4 * r + c][axis];
        }
        out[axis] = 0.0f;
        for (int r = 0; r < 4; ++r) out[axis] += bv[r] * rows[r];
    }
}

void SetCounted(uint8_t* text, const char* value) {
    const size_t n = std::strlen(value);
    text[0] = uint8_t(n);
    std::memcpy(text + 1, value, n);
}

}  // namespace

void TeapotFaces(double scale, int32_t detail) {
    if (detail < 2) return;
    const int64_t d = detail;
    const int64_t points = 32 * d * d;
    const int64_t quads = 32 * (d - 1) * (d - 1);
    HostBlocks blocks;
    auto* position = static_cast<Point3*>(blocks.Take(points * int64_t(sizeof(Point3))));
    auto* texture = position != nullptr ? static_cast<Point3*>(blocks.Take(points * int64_t(sizeof(Point3)))) : nullptr;
    auto* emitted = texture != nullptr ? static_cast<Emitted*>(blocks.Take(points * int64_t(sizeof(Emitted)))) : nullptr;
    if (emitted == nullptr) return;

    HostStatusRec& status = StatusRecord();
    SetCounted(status.text1, "Point");
    SetCounted(status.text2, "Building Teapot");
    status.firstValue = 0;
    status.lastValue = int32_t(points);
    status.currentValue = 0;
    status.started = 0;
    ReportProgress(0.0f, 0);

    // The data's up axis (z) becomes +Y; the scale is applied in single precision.
    float control[306][3];
    const float s = float(scale);
    for (int i = 0; i < 306; ++i) {
        control[i][0] = kTeapotPoints[i][0] * s;
        control[i][1] = kTeapotPoints[i][2] * s;
        control[i][2] = kTeapotPoints[i][1] * s;
    }

    const bool textured = ParamByte(param::kTextured) != 0;
    const float step = 1.0f / float(d - 1);
    int64_t g = 0;
    for (int patch = 0; patch < 32 && gShape.lastHostResult == 0; ++patch) {
        float patchControl[16][3];
        for (int k = 0; k < 16; ++k) std::memcpy(patchControl[k], control[kTeapotPatches[patch][k] - 1], sizeof patchControl[k]);
        float v = 0.0f;
        for (int64_t r = 1; r <= d && gShape.lastHostResult == 0; ++r, v += step) {
            if (r == d) v = 1.0f;
            float u = 0.0f;
            for (int64_t c = 1; c <= d && gShape.lastHostResult == 0; ++c, u += step) {
                if (c == d) u = 1.0f;
                float p[3];
                EvaluatePatch(patchControl, u, v, p);
                position[g] = {p[0], p[1], p[2]};
                texture[g] = textured ? Point3{u, 1.0f - v, 0.0} : position[g];
                ++g;
                if (ProgressDue()) ReportProgress(float(g) / float(points), int32_t(g));
            }
        }
    }
    ReportProgress(1.0f, int32_t(points));
    if (gShape.lastHostResult != 0) return;   // a refusal or a cancel: nothing more is asked of the host

    auto* quad = static_cast<Quad*>(blocks.Take(quads * int64_t(sizeof(Quad))));
    auto* entry = quad != nullptr ? static_cast<BucketEntry*>(blocks.Take(4 * quads * int64_t(sizeof(BucketEntry)))) : nullptr;
    auto* bucket = entry != nullptr ? static_cast<int32_t*>(blocks.Take(kBuckets * int64_t(sizeof(int32_t)))) : nullptr;
    if (bucket == nullptr) return;
    for (int32_t b = 0; b < kBuckets; ++b) bucket[b] = -1;

    // Quad pass: every point past the first row and column closes a quad with its three earlier neighbours.
    int64_t q = 0;
    g = 0;
    for (int patch = 0; patch < 32 && gShape.lastHostResult == 0; ++patch) {
        for (int64_t r = 1; r <= d && gShape.lastHostResult == 0; ++r) {
            for (int64_t c = 1; c <= d && gShape.lastHostResult == 0; ++c, ++g) {
                if (r > 1 && c > 1) {
                    Quad& a = quad[q];
                    const int64_t corner[4] = {g - d - 1, g - d, g, g - 1};
                    const Point3* at[4];
                    for (int k = 0; k < 4; ++k) {
                        a.corner[k] = int32_t(corner[k]);
                        at[k] = &position[corner[k]];
                        a.normal[k] = {0.0, 0.0, 0.0};
                        BucketEntry& e = entry[4 * q + k];
                        const int32_t home = BucketOf(*at[k]);
                        e = {int32_t(q), int8_t(k), 0, bucket[home]};
                        bucket[home] = int32_t(4 * q + k);
                    }
                    a.face = FaceNormal(at);
                    ++q;
                }
                if (ProgressDue()) ReportProgress(float(g + 1) / float(points), int32_t(g + 1));
            }
        }
    }
    ReportProgress(1.0f, int32_t(points));
    if (gShape.lastHostResult != 0) return;

    // Smoothing: the corners of a bucket that match its first undone corner share their quads' summed normal.
    double low = 0.0, high = 0.0;
    for (int64_t i = 0; i < q; ++i) {
        for (int k = 0; k < 4; ++k) {
            const double z = position[quad[i].corner[k]].z;
            if ((i == 0 && k == 0) || z < low) low = z;
            if ((i == 0 && k == 0) || z > high) high = z;
        }
    }
    const float tolerance = float(0.001 * (high - low));
    auto pointOf = [&](const BucketEntry& e) -> const Point3& { return position[quad[e.quad].corner[int(e.corner)]]; };
    for (int32_t b = 0; b < kBuckets; ++b) {
        for (;;) {
            int32_t first = bucket[b];
            while (first >= 0 && entry[first].state == 2) first = entry[first].next;
            if (first < 0) break;
            BucketEntry& e = entry[first];
            e.state = 1;
            Point3 sum = quad[e.quad].face;
            for (int32_t f = e.next; f >= 0; f = entry[f].next) {
                if (!Matches(pointOf(entry[f]), pointOf(e), tolerance)) continue;
                const Point3& n = quad[entry[f].quad].face;
                sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
                entry[f].state = 1;
            }
            const Point3 smooth = Normalised(sum);
            for (int32_t f = first; f >= 0; f = entry[f].next) {
                if (entry[f].state != 1) continue;
                quad[entry[f].quad].normal[int(entry[f].corner)] = smooth;
                entry[f].state = 2;
            }
        }
    }

    // Emit: each distinct position once (found by exact equality through the buckets), then the quad with its
    // corners in reverse order.
    const Colour colour = ParamColour(param::kFaceColour);
    for (int32_t b = 0; b < kBuckets; ++b) bucket[b] = -1;
    int32_t sent = 0;
    for (int64_t i = 0; i < q && gShape.lastHostResult == 0; ++i) {
        int32_t number[4] = {};
        for (int k = 0; k < 4; ++k) {
            const Point3& p = position[quad[i].corner[k]];
            const int32_t home = BucketOf(p);
            int32_t found = -1;
            for (int32_t t = bucket[home]; t >= 0 && found < 0; t = emitted[t].next)
                if (emitted[t].position.x == p.x && emitted[t].position.y == p.y && emitted[t].position.z == p.z) found = t;
            if (found >= 0) {
                number[k] = emitted[found].vertex;
                continue;
            }
            const Point3& n = quad[i].normal[k];
            const Point3& uv = texture[quad[i].corner[k]];
            number[k] = AddVertexNormalUV(colour, p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y);
            emitted[sent] = {p, number[k], bucket[home]};
            bucket[home] = sent++;
        }
        AddFacet(colour, 4, number[3], number[2], number[1], number[0]);
    }
}

void GenerateTeapot() {
    TeapotFaces(ParamDouble(param::kTeapotScale), ParamDetail(param::kTeapotDetail, 4));
}

}  // namespace shape
