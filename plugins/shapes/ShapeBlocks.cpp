// Defaults, byte-order conversion, count validation and the shared block check of the shape plug-in.
#include "plugins/shapes/ShapeBlocks.h"

#include "plugins/shapes/ShapeHost.h"
#include "plugins/shapes/ShapeMath.h"

#include <algorithm>

namespace shape {

namespace {

void Put32(uint8_t* b, size_t o, int32_t v) { SetField<int32_t>(b, o, v); }
void PutF(uint8_t* b, size_t o, double v) { SetField<double>(b, o, v); }
void PutColour(uint8_t* b, size_t o, uint8_t a, uint8_t r, uint8_t g, uint8_t bl) {
    b[o] = a;
    b[o + 1] = r;
    b[o + 2] = g;
    b[o + 3] = bl;
}

}  // namespace

void DefaultParameters(uint8_t* b) {
    using namespace param;
    std::memset(b, 0, kParameterBytes);
    SetField<uint32_t>(b, param::kSignature, shape::kSignature);
    Put32(b, param::kVersion, shape::kVersion);
    PutF(b, 8, 40.0);
    Put32(b, kVertexCapacity, 16);
    Put32(b, kGridRowLength, 4);
    b[kNameGroup] = 1;
    b[kGroupAttribute] = 1;
    b[kFaces] = 1;
    Put32(b, kStickLatitude, 1);
    Put32(b, kStickLongitude, 9);
    Put32(b, kStickLatitude + 8, 1);
    Put32(b, kStickLongitude + 8, 9);
    PutF(b, kStickRadius, 2.5);
    Put32(b, kBallLatitude, 9);
    Put32(b, kBallLongitude, 9);
    Put32(b, kBallLatitude + 8, 9);
    Put32(b, kBallLongitude + 8, 9);
    PutF(b, kBallRadius, 5.0);
    PutColour(b, kStickColour, 255, 255, 0, 0);
    PutColour(b, kBallColour, 255, 0, 255, 0);
    PutColour(b, kFaceColour, 255, 0, 0, 255);
    PutF(b, kPlaneWidth, 200.0);
    PutF(b, kPlaneHeight, 200.0);
    Put32(b, kPlaneDivisions, 4);
    Put32(b, kPlaneDivisions + 4, 20);
    b[kPlaneOrientation] = 1;
    PutF(b, kCubeX, 200.0);
    PutF(b, kCubeY, 200.0);
    PutF(b, kCubeZ, 200.0);
    Put32(b, kCubeDivisions, 1);
    Put32(b, kCubeDivisions + 4, 10);
    PutF(b, kCylinderHeight, 200.0);
    PutF(b, kCylinderRadius, 100.0);
    Put32(b, kCylinderLatitude, 3);
    Put32(b, kCylinderLongitude, 18);
    Put32(b, kCylinderLatitude + 8, 9);
    Put32(b, kCylinderLongitude + 8, 36);
    b[kCylinderAxis] = 1;
    b[kCylinderEnds] = 2;
    PutF(b, kConeHeight, 200.0);
    PutF(b, kConeRadius, 100.0);
    Put32(b, kConeLatitude, 3);
    Put32(b, kConeLongitude, 18);
    Put32(b, kConeLatitude + 8, 9);
    Put32(b, kConeLongitude + 8, 36);
    b[kConeDirection] = 1;
    b[kConeBase] = 1;
    PutF(b, kSphereRadius, 100.0);
    Put32(b, kSphereLatitude, 18);
    Put32(b, kSphereLongitude, 18);
    Put32(b, kSphereLatitude + 8, 36);
    Put32(b, kSphereLongitude + 8, 36);
    b[kSpherePole] = 1;
    PutF(b, kTorusRing, 100.0);
    PutF(b, kTorusSection, 25.0);
    Put32(b, kTorusRingDivisions, 18);
    Put32(b, kTorusSectionDivisions, 9);
    Put32(b, kTorusRingDivisions + 8, 36);
    Put32(b, kTorusSectionDivisions + 8, 18);
    b[kTorusAxis] = 1;
    PutF(b, kTubeHeight, 200.0);
    PutF(b, kTubeInner, 100.0);
    PutF(b, kTubeOuter, 115.0);
    Put32(b, kTubeLatitude, 3);
    Put32(b, kTubeLongitude, 18);
    Put32(b, kTubeLatitude + 8, 9);
    Put32(b, kTubeLongitude + 8, 36);
    b[kTubeAxis] = 1;
    PutF(b, kRockRadius, 100.0);
    PutF(b, kRockSmoothness, 1.0);
    Put32(b, kRockSeed, 1234567);
    Put32(b, kRockDetail, 3);
    PutF(b, kGeodesicRadius, 100.0);
    PutF(b, kGeodesicEccentricity, 1.0);
    Put32(b, kGeodesicFrequency, 6);
    b[kGeodesicClass] = 1;
    b[kGeodesicSolid] = 1;
    b[kGeodesicWhole] = 1;
    PutF(b, kPolyhedronScale, 100.0);
    PutF(b, kCapsuleLength, 200.0);
    PutF(b, kCapsuleRadius, 50.0);
    Put32(b, kCapsuleLatitude, 9);
    Put32(b, kCapsuleLongitude, 18);
    Put32(b, kCapsuleLatitude + 8, 18);
    Put32(b, kCapsuleLongitude + 8, 36);
    b[kCapsuleAxis] = 1;
    b[kCapsuleCaps] = 2;
    PutF(b, kTeapotScale, 25.0);
    Put32(b, kTeapotDetail, 7);
    Put32(b, kTeapotDetail + 4, 10);
    PutF(b, kHemisphereAngle, 90.0);
}

void DefaultWork(uint8_t* b) {
    std::memset(b, 0, kWorkHeaderBytes);
    double identity[16];
    MatrixIdentity(identity);
    for (int slot = 0; slot < 6; ++slot) std::memcpy(b + slot * 128, identity, sizeof identity);
}

namespace {

// The int32 and float64 fields between 8 and 495, as (offset, width) runs; everything else is bytes.
struct Run {
    size_t offset;
    size_t width;
    size_t count;
};
constexpr Run kSwapRuns[] = {
    {8, 8, 1},    {16, 4, 4},   {40, 4, 4},   {56, 8, 1},   {64, 4, 4},   {80, 8, 1},   {104, 8, 2},
    {120, 4, 2},  {136, 8, 3},  {160, 4, 2},  {168, 8, 2},  {184, 4, 4},  {208, 8, 2},  {224, 4, 4},
    {248, 8, 1},  {256, 4, 4},  {280, 8, 2},  {296, 4, 4},  {320, 8, 3},  {344, 4, 4},  {368, 8, 2},
    {384, 4, 2},  {392, 8, 2},  {408, 4, 1},  {416, 8, 1},  {432, 8, 2},  {448, 4, 4},  {472, 8, 1},
    {480, 4, 2},  {488, 8, 1},
};

}  // namespace

void SwapParameterBlock(uint8_t* b) {
    for (const Run& run : kSwapRuns)
        for (size_t i = 0; i < run.count; ++i) std::reverse(b + run.offset + i * run.width, b + run.offset + (i + 1) * run.width);
    SetField<uint32_t>(b, param::kSignature, kSignature);
    SetField<int32_t>(b, param::kVersion, kVersion);
}

namespace {

int32_t I(const uint8_t* b, size_t o) { return Field<int32_t>(b, o); }

// Both members of a detail pair within [low, high].
bool PairIn(const uint8_t* b, size_t preview, size_t step, int32_t low, int32_t high = kMaxDivisions) {
    for (size_t o : {preview, preview + step})
        if (I(b, o) < low || I(b, o) > high) return false;
    return true;
}

int64_t Plus1(const uint8_t* b, size_t o) { return int64_t(I(b, o)) + 1; }

}  // namespace

bool CountsValid(const uint8_t* b) {
    using namespace param;
    bool kindOk = true;
    switch (b[kKind]) {
        case kPlane: kindOk = PairIn(b, kPlaneDivisions, 4, 1); break;
        case kCube: kindOk = PairIn(b, kCubeDivisions, 4, 1); break;
        case kCylinder: kindOk = PairIn(b, kCylinderLatitude, 8, 1) && PairIn(b, kCylinderLongitude, 8, 3); break;
        case kCone: kindOk = PairIn(b, kConeLatitude, 8, 1) && PairIn(b, kConeLongitude, 8, 3); break;
        case kSphere: kindOk = PairIn(b, kSphereLatitude, 8, 2) && PairIn(b, kSphereLongitude, 8, 3); break;
        case kTorus:
            kindOk = PairIn(b, kTorusRingDivisions, 8, 3) && PairIn(b, kTorusSectionDivisions, 8, 3);
            break;
        case kTube: kindOk = PairIn(b, kTubeLatitude, 8, 1) && PairIn(b, kTubeLongitude, 8, 3); break;
        case kCapsule: kindOk = PairIn(b, kCapsuleLatitude, 8, 1) && PairIn(b, kCapsuleLongitude, 8, 3); break;
        case kTeapot: kindOk = PairIn(b, kTeapotDetail, 4, 2, kMaxTeapotDetail); break;
        case kRock: kindOk = I(b, kRockDetail) >= 1 && I(b, kRockDetail) <= kMaxRockDetail; break;
        case kGeodesic:
            kindOk = I(b, kGeodesicFrequency) >= 1 && I(b, kGeodesicFrequency) <= kMaxGeodesicFrequency;
            break;
        default: break;
    }
    return kindOk && PairIn(b, kStickLatitude, 8, 1) && PairIn(b, kStickLongitude, 8, 3) &&
           PairIn(b, kBallLatitude, 8, 2) && PairIn(b, kBallLongitude, 8, 3);
}

int64_t VertexCapacity(const uint8_t* b) {
    using namespace param;
    auto square = [&](size_t o) { return std::max(Plus1(b, o) * Plus1(b, o), Plus1(b, o + 4) * Plus1(b, o + 4)); };
    auto pairs = [&](size_t first, size_t second, size_t step) {
        return std::max(Plus1(b, first) * Plus1(b, second), Plus1(b, first + step) * Plus1(b, second + step));
    };
    auto rings = [&](size_t first, size_t second, size_t step) {
        return std::max(Plus1(b, first), Plus1(b, first + step)) * std::max(Plus1(b, second), Plus1(b, second + step));
    };
    int64_t n = 0;
    switch (b[kKind]) {
        case kPlane: n = square(kPlaneDivisions); break;
        case kCube: n = square(kCubeDivisions); break;
        case kCylinder: n = pairs(kCylinderLatitude, kCylinderLongitude, 8); break;
        case kCone: n = pairs(kConeLatitude, kConeLongitude, 8); break;
        case kTube: n = pairs(kTubeLatitude, kTubeLongitude, 8); break;
        case kSphere: n = rings(kSphereLatitude, kSphereLongitude, 8); break;
        case kTorus: n = rings(kTorusRingDivisions, kTorusSectionDivisions, 8); break;
        case kCapsule: n = rings(kCapsuleLatitude, kCapsuleLongitude, 8); break;
        default: break;
    }
    n = std::max(n, pairs(kStickLatitude, kStickLongitude, 8));
    n = std::max(n, rings(kBallLatitude, kBallLongitude, 8));
    return n + (n & 1);
}

int32_t CheckBlocks(PluginInfoRec* h, bool resetWork) {
    uint8_t params[kParameterBytes];
    bool rewriteParams = false;
    auto* block = static_cast<uint8_t*>(h->controlData);
    bool sized = block != nullptr && h->theControlDataSize == kParameterBytes;
    if (sized && Field<uint32_t>(block, 0) == kSignature && Field<int32_t>(block, 4) == kVersion) {
        std::memcpy(params, block, kParameterBytes);
    } else if (sized && Field<uint32_t>(block, 0) == __builtin_bswap32(kSignature) &&
               Field<uint32_t>(block, 4) == __builtin_bswap32(uint32_t(kVersion))) {
        SwapParameterBlock(block);
        std::memcpy(params, block, kParameterBytes);
    } else {
        DefaultParameters(params);
        rewriteParams = true;
    }
    if (!CountsValid(params)) return kPlugBadParameters;
    int64_t capacity = VertexCapacity(params);
    if (capacity > kMaxVertexCapacity) return kPlugBadParameters;
    SetField<int32_t>(params, param::kVertexCapacity, int32_t(capacity));

    uint8_t workHeader[kWorkHeaderBytes];
    bool rewriteWork = false;
    if (!resetWork && h->pluginData != nullptr && h->thePluginDataSize >= kWorkHeaderBytes) {
        std::memcpy(workHeader, h->pluginData, kWorkHeaderBytes);
    } else {
        DefaultWork(workHeader);
        rewriteWork = true;
    }

    const int32_t workBytes = int32_t(kWorkHeaderBytes + 4 * capacity);   // a multiple of 8: capacity is even
    if (h->thePluginDataSize != workBytes || h->theControlDataSize != kParameterBytes) {
        if (h->theControlDataSize != kParameterBytes) rewriteParams = true;
        if (h->thePluginDataSize != workBytes) rewriteWork = true;
        HostDataBlocksRecord aloc{h->instance, h->controlData, kParameterBytes, h->pluginData, workBytes};
        gShape.instance = h->instance;
        gShape.callback = h->callback;
        int32_t answer = Request(PlugCode("ALOC"), int32_t(sizeof aloc), &aloc);
        gShape.lastHostResult = answer;
        if (answer != 0) return answer;
        h->controlData = aloc.blockA;
        h->theControlDataSize = aloc.sizeA;
        h->pluginData = aloc.blockB;
        h->thePluginDataSize = aloc.sizeB;
        if (h->controlData == nullptr || h->theControlDataSize < kParameterBytes || h->pluginData == nullptr ||
            h->thePluginDataSize < workBytes)
            return kPlugOutOfMemory;
    }
    if (rewriteParams) std::memcpy(h->controlData, params, kParameterBytes);
    if (rewriteWork) std::memcpy(h->pluginData, workHeader, kWorkHeaderBytes);
    return kPlugNoError;
}

}  // namespace shape
