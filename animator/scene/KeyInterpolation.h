// Tangent derivation for every interpolation type, the segment formulas between two keys, hold-key
// marking, handle angles and the handles of an inserted key. Tangents are per segment: the formulas
// use a parameter s from 0 at the segment's first key to 1 at its second, without the duration.
#pragma once
#include <cstdint>

#include "animator/scene/KeyCurve.h"

// Re-derives every key's tangents by the curve's type; curves under two keys are left. Clears the
// segment memory. Returns the curve.
KeyCurve* Key_UpdateCurveTangents(KeyCurve* curve);

// Value of one segment at s by the curve's type; step gives k0's value. A constant curve or an unknown
// type gives k0's value (0 without k0).
double Key_EvalSegment(const KeyCurve* curve, const KeyRecord* k0, const KeyRecord* k1, double s);
double Key_EvalLinearSegment(const KeyRecord* k0, const KeyRecord* k1, double s);
double Key_EvalNaturalSegment(const KeyRecord* k0, const KeyRecord* k1, double s);
double Key_EvalTcbSegment(const KeyRecord* k0, const KeyRecord* k1, double s);
double Key_EvalHermiteSegment(const KeyRecord* k0, const KeyRecord* k1, double s);   // types 4 and 5
double Key_EvalRationalSegment(const KeyRecord* k0, const KeyRecord* k1, double s);
double Key_EvalVelocitySegment(const KeyRecord* k0, const KeyRecord* k1, double s);
void Key_HermiteBasis(double s, double* h00, double* h01, double* h10, double* h11);
double Key_KeyValueOrZero(const KeyRecord* key);

// Derivative of the segment with respect to s (orders up to 2 for the cubic types, 1 for linear).
double Key_SegmentDerivative(const KeyCurve* curve, const KeyRecord* k0, const KeyRecord* k1, int16_t order, double s);

// Used when a curve becomes type 5 or 6: handle angles from the tangents, angles fixed, broken when
// they differ by more than 0.01 degree; type 6 weights become 1.
void Key_AnglesFromTangents(KeyCurve* curve);
// Used by Key_InsertKey: the neighbours' and the new key's handles for a key inserted between prev and next.
void Key_AdjustInsertedHandles(int16_t type, int16_t countBefore, KeyRecord* prev, KeyRecord* key, KeyRecord* next);

// Hold marks: a key within the tolerance of the last non-hold value is a hold key.
void Key_MarkHoldKeys(KeyCurve* curve, double tolerance);
void Key_MarkHoldKeys3(KeyCurve* x, KeyCurve* y, KeyCurve* z, double tolerance);

// The single-precision conversion factors the stored curves were made with.
inline constexpr float kDegreesPerRadian = 57.29578f;
inline constexpr float kRadiansPerDegree = 0.017453292f;
