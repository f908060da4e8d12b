// Volume lights and glows: the lit air around a light and the halo around it, seen along a line of sight; the
// noise, shadow-map and projected-map sampling they use; and the engine's fractal noise.
#pragma once

#include <cstdint>

struct LightRecord;

// One glow or one volume light of a light. The scene input fills it from the light's settings; shading reads it.
struct VolumeRecord {
    double noiseSpace[16];          // camera space into the noise's space (row vector times matrix)
    float noiseGain;                // amplitude factor from one octave to the next
    float noiseThreshold;           // noise at or below it gives no density
    float noiseScale;               // 1 / (1 - threshold)
    float noiseExponent;            // shaping exponent of the density curve (positive)
    float minimumDensity;           // 0..1, blended in under kNoiseMinimumDensity
    float marbleAmplitude;
    float noiseAmplitude;           // plain noise: first-octave amplitude; marble: band frequency
    float phase;                    // radians, added to y before the marble noise
    uint32_t noiseFlags;            // kNoise* bits
    int32_t noiseSteps;             // noise samples per unit of length (1: one per line of sight)
    int32_t maximumNoiseSteps;
    int32_t firstOctaves;           // octaves from the smooth basis
    int32_t octaves;                // all octaves
    float inverseSaturationLength;
    float saturationLengthSquared;
    float outerRadius;
    float innerRadius;
    float gradientExponent;
    float density;
    float shadowExponent;
    float outerAlpha;               // not read by shading
    float innerColour[3];
    float outerColour[3];
    float innerHSV[3];              // hue 0..6 (or moved by 6 so the hue blends the short way), saturation, value
    float outerHSV[3];
    int32_t samples;                // samples per segment for volume shadows and projected maps
    uint32_t flags;                 // kVolume* bits
};

// VolumeRecord flags.
inline constexpr uint32_t kVolumeSaturation = 0x100000;
inline constexpr uint32_t kVolumeShadowExponent = 0x200000;
inline constexpr uint32_t kVolumeNoise = 0x400000;
inline constexpr uint32_t kVolumeShadowed = 0x800000;
inline constexpr uint32_t kVolumeEndsAtSurface = 0x1000000;
inline constexpr uint32_t kVolumeSurfaceGlow = 0x2000000;
inline constexpr uint32_t kVolumeSurfaceRing = 0x4000000;
inline constexpr uint32_t kVolumeShapedGradient = 0x8000000;
inline constexpr uint32_t kVolumePowerGradient = 0x10000000;
inline constexpr uint32_t kVolumeRGBGradient = 0x20000000;
inline constexpr uint32_t kVolumeGlowsAdd = 0x80000000;

// Noise flags.
inline constexpr uint32_t kNoiseStepsMinusOne = 0x2000000;
inline constexpr uint32_t kNoisePowerCurve = 0x4000000;
inline constexpr uint32_t kNoiseShapedCurve = 0x8000000;
inline constexpr uint32_t kNoiseMinimumDensity = 0x10000000;
inline constexpr uint32_t kNoiseAlongSegment = 0x20000000;
inline constexpr uint32_t kNoiseMarble = 0x80000000;

// --- Evaluation along a line of sight ------------------------------------------------------------------------
// Whether the record (the light's glow or volume) is seen along P0..P1 (camera space), with its coverage and
// colour. rayTraced is 1 for a ray tracer's segment, 0 for a pixel's line of sight.
bool Vol_EvaluateLight(const LightRecord* light, const VolumeRecord* record, int32_t rayTraced, float* coverage,
                       float* red, float* green, float* blue, const double p0[3], const double p1[3]);
bool Vol_SurfaceRing(const LightRecord* light, const VolumeRecord* record, int32_t rayTraced, float* coverage,
                     float* red, float* green, float* blue, const double p0[3], const double p1[3]);
bool Vol_SurfaceGlow(const LightRecord* light, const VolumeRecord* record, int32_t rayTraced, float* coverage,
                     float* red, float* green, float* blue, const double p0[3], const double p1[3]);
bool Vol_LineVolume(const LightRecord* light, const VolumeRecord* record, int32_t rayTraced, float* coverage,
                    float* red, float* green, float* blue, const double p0[3], const double p1[3]);
bool Vol_PointVolume(const LightRecord* light, const VolumeRecord* record, int32_t rayTraced, float* coverage,
                     float* red, float* green, float* blue, const double p0[3], const double p1[3]);
bool Vol_SpotVolume(const LightRecord* light, const VolumeRecord* record, int32_t rayTraced, float* coverage,
                    float* red, float* green, float* blue, const double p0[3], const double p1[3]);

// --- Geometry (A = line start relative to the light, D = line direction) ---------------------------------------
bool Vol_ClipToSphere(double radius, const double a[3], const double d[3], double* t0, double* t1);
bool Vol_ConeRoots(const LightRecord* light, const double a[3], const double d[3], double* r0, double* r1);
bool Vol_ClipToCone(const LightRecord* light, const double a[3], const double d[3], double t0, double t1, double* lo,
                    double* hi);
void Vol_DistanceToSegment(const double q0[3], const double q1[3], double* distance);
bool Vol_MaxConeCosine(const LightRecord* light, const double a[3], const double b[3], double* cosine);

// --- Noise, shadows and projected colour ----------------------------------------------------------------------
void Vol_PrepareNoise(VolumeRecord* record);
float Vol_NoiseAt(const VolumeRecord* record, double x, double y, double z);
float Vol_NoiseDensityAt(const VolumeRecord* record, double x, double y, double z);
float Vol_NoiseAlong(const VolumeRecord* record, const double q0[3], const double q1[3]);
// rect: left, top, right edge, bottom edge (inclusive). 0 outside, 1 wholly inside, 2 clipped.
int32_t Vol_ClipToRaster(const float rect[4], double* x0, double* y0, double* z0, double* x1, double* y1, double* z1);
// ends: x0, y0, depth0, x1, y1, depth1 in raster space, clipped in place.
bool Vol_ClipToShadowMap(const LightRecord* light, float* fraction, double ends[6]);
bool Vol_ShadowMapPreTest(const LightRecord* light, float* value, double x, double y, double depth);
float Vol_ShadowAt(const LightRecord* light, double x, double y, double z);
float Vol_ShadowAlongClipped(const LightRecord* light, int32_t samples, const double q0[3], const double q1[3]);
float Vol_ShadowAlong(const LightRecord* light, int32_t samples, const double q0[3], const double q1[3]);
float Vol_NoiseShadowAt(const LightRecord* light, const VolumeRecord* record, double x, double y, double z);
float Vol_NoiseShadowAlongClipped(const LightRecord* light, const VolumeRecord* record, int32_t samples,
                                  const double q0[3], const double q1[3]);
float Vol_NoiseShadowAlong(const LightRecord* light, const VolumeRecord* record, int32_t samples, const double q0[3],
                           const double q1[3]);
void Vol_GelColorAt(const LightRecord* light, double x, double y, double z, float* red, float* green, float* blue);
void Vol_GelColorAlongClipped(const LightRecord* light, int32_t samples, const double q0[3], const double q1[3],
                              float* red, float* green, float* blue);
void Vol_GelColorAlong(const LightRecord* light, int32_t samples, const double q0[3], const double q1[3], float* red,
                       float* green, float* blue);

// Whether the light's volume records may read its shadow map (one was loaded for the frame).
bool Vol_HasShadowMap(const LightRecord* light);

// --- The engine's fractal noise over the noise lattice ------------------------------------------------------------
float Noise_Value3(float x, float y, float z);    // smooth (quadratic B-spline) basis, [0, 1)
float Noise_Linear3(float x, float y, float z);   // trilinear basis
// Sum from 0.5 adding (basis - 0.5) x amplitude per octave; the first octaves smooth, the rest linear.
float Noise_Fractal(float x, float y, float z, float gain, float amplitude, int32_t firstOctaves, int32_t octaves);
// |sin(frequency x sum)|, the sum starting at start - 6 x amplitude and adding basis x amplitude per octave.
float Noise_Marble(float x, float y, float z, float gain, float start, float amplitude, float frequency,
                   int32_t firstOctaves, int32_t octaves);

// --- Names other engine parts use for the same operations ---------------------------------------------------
inline void Shade_SettleVolumeShape(VolumeRecord* record) { Vol_PrepareNoise(record); }

// The frame's volume elements, one per light with a glow or a volume, in light-list order (job memory).
struct VolumeElement;
void Vol_BuildFrameElements();
