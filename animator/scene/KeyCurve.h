// Key curves and their keys: the records, key flags, walking and indexing the key list, reading and
// writing key parameters, insertion, deletion and sorting, and the curve's access to its frame cache.
// Tangents and segment formulas are in KeyInterpolation.h, evaluation in KeyEvaluation.h, whole-curve
// edits in KeyEditing.h.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"

struct FrameCacheEntry;

enum InterpolationType : int16_t {
    kInterpLinear = 0,
    kInterpNatural = 1,
    kInterpTcb = 2,
    kInterpStep = 3,
    kInterpHermite = 4,
    kInterpBezier = 5,
    kInterpRational = 6,
    kInterpVelocity = 1000,
};

// Key flag word (the header's per-record word).
enum KeyFlagBit : int16_t {
    kKeyVelocitySet = 0,   // velocity curves: set by the user, not re-derived
    kKeyHold = 2,          // repeats the previous non-hold value; the segment ending here stays flat
    kKeyStep = 3,          // the segment starting here keeps this key's value
    kKeySelected = 4,
    kKeySelected2 = 5,     // second selection mark, copied with bit 4
    kKeyMarked = 15,
};

// Handle flag word (types 5 and 6; type 2 uses bit 0 only, meaning the segment ending here is linear).
enum HandleFlagBit : int16_t {
    kHandleBroken = 0,
    kHandleAnglesFixed = 1,
    kHandleOutLinear = 2,
    kHandleInLinear = 3,
};

// Curve flag word.
enum CurveFlagBit : int16_t {
    kCurveAutoEndTangents = 2,   // type 4
    kCurveSelected = 4,          // a curve without keys counts as selected
    kCurveSelected2 = 5,
};

// Key selectors of the edit operations; n > 0 is the n-th key.
enum KeySelector : int32_t {
    kSelectCurrentKey = 0,
    kSelectAllKeys = -1,
    kSelectMarkedKeys = -2,
    kSelectSelectedKeys = -3,
};

// Parameters of every interpolation type. The fields do not overlap: a change of type carries the
// tangents and TCB values over, and what the new type alone reads starts cleared (Key_SetType).
struct KeyParams {
    float tension, continuity, bias;   // TCB parameters 1-3
    double outTangent, inTangent;      // value change over the whole segment
    float valueDifference;             // natural spline: next value - value
    float splineFactor;                // natural spline working values
    float splineRhs;
    double outAngle, inAngle;          // degrees of slope per second (types 5, 6)
    double outWeight, inWeight;        // type 6, 1.0 at creation
    int32_t handleFlags;               // types 2, 5, 6
    // Velocity curves.
    float velocity, acceleration;
    double tolerance;                  // arc-length tolerance of the segment starting here
    float coefficients[5];             // c5, c4, c3, c2, c1 of the distance polynomial
    int32_t valueKeyIndex;             // 1-based position of the value key
};

struct KeyRecord {
    NodeHeader header;   // kind 0; the per-record word is the key flag word
    double time;         // seconds
    double value;        // velocity curves: the path length of the segment starting here
    KeyParams params;
};

struct KeyCurve {
    int16_t interpolation;   // InterpolationType
    int16_t filter;          // value kind of the owning channel, not read here
    int16_t flags;           // CurveFlagBit
    int16_t keyCount;        // 1: constant, no key records; n >= 2: n keys
    double constant;
    KeyRecord* firstKey;
    KeyRecord* currentKey;     // addressed by key index 0
    KeyRecord* segmentMemory;  // first key of the last evaluated segment; a pure speed-up
    void* frameCache;          // FrameCache block or null
    double firstKeyTime;       // seconds; for a constant curve the time of its first key-to-be
    double lastKeyTime;
    int32_t beforeRange;       // low 16 bits mode (0 cycle, 1 oscillate, 2 hold), high 16 bits offset flag
    int32_t afterRange;
};

enum RangeSide : int16_t { kRangeBefore = 1, kRangeAfter = 2 };

// ---- Keys ------------------------------------------------------------------------------------------
// Getters give 0 for a null key (1.0 for weights); setters ignore a null key.
KeyRecord* Key_New(double value, double time, int16_t type);   // fresh serial id; throws std::bad_alloc
void Key_InitParams(KeyRecord* key, int16_t type);
void Key_Free(KeyRecord** key);
void Key_CopyParams(const KeyRecord* source, KeyRecord* destination, int16_t type);
KeyRecord* Key_GetNext(const KeyRecord* key);
KeyRecord* Key_GetPrev(const KeyRecord* key);
KeyRecord* Key_GetFirst(KeyRecord* key);
KeyRecord* Key_GetNth(KeyRecord* key, int32_t n);   // 1-based from the head of the key's list
int32_t Key_GetIndex(const KeyRecord* key);
int32_t Key_CountFrom(const KeyRecord* key);
uint32_t Key_GetFlags(const KeyRecord* key);
bool Key_GetFlag(const KeyRecord* key, int16_t bit);
void Key_SetFlag(KeyRecord* key, int16_t bit, bool on);
double Key_GetTcb(const KeyRecord* key, int16_t n);
void Key_SetTcb(KeyRecord* key, int16_t n, double value);
double Key_GetHandle(const KeyRecord* key, int16_t type, int16_t n);
void Key_SetHandle(KeyRecord* key, int16_t n, double value);
double Key_GetVelocityParam(const KeyRecord* key, int16_t n);
void Key_SetVelocityParam(KeyRecord* key, int16_t n, double value);
double Key_GetWeight(const KeyRecord* key, int16_t n);
void Key_SetWeight(KeyRecord* key, int16_t n, double value);
void Key_SkipHoldForward(KeyRecord** key);
void Key_SkipHoldBackward(KeyRecord** key);
// atan(g / span) in degrees with the single-precision factor; g itself when span is 0.
double Key_TangentAngle(double tangent, double span);

// ---- Curves ----------------------------------------------------------------------------------------
void Key_InitCurve(KeyCurve* curve, double constant = 0.0, int16_t type = 0, int16_t filter = 0);
// Copies everything. On allocation failure the destination is left as it was and std::bad_alloc
// (or AllocException from the frame cache) reaches the caller.
void Key_CopyCurve(const KeyCurve* source, KeyCurve* destination);
void Key_FreeKeys(KeyCurve* curve);
void Key_ClearCurve(KeyCurve* curve);
bool Key_HasKeys(const KeyCurve* curve);
KeyRecord* Key_GetCurrentKey(const KeyCurve* curve);
void Key_SelectKey(KeyCurve* curve, int32_t n);
// Index <= 0: the current key; above the count: the last key.
KeyRecord* Key_IndexedKey(const KeyCurve* curve, int32_t index);
double Key_GetKeyValue(const KeyCurve* curve, int32_t index);
double Key_GetKeyTime(const KeyCurve* curve, int32_t index);
uint32_t Key_GetKeyFlags(const KeyCurve* curve, int32_t index);
int32_t Key_GetKeyHandleFlags(const KeyCurve* curve, int32_t index);
double Key_GetKeyTcb(const KeyCurve* curve, int16_t n, int32_t index);
double Key_GetKeyHandle(const KeyCurve* curve, int16_t n, int32_t index);
double Key_GetKeyVelocityParam(const KeyCurve* curve, int16_t n, int32_t index);
double Key_GetKeyWeight(const KeyCurve* curve, int16_t n, int32_t index);
// Setters: index < 0 every key (values only), 0 the current key, n the n-th key (nothing past the count).
void Key_SetKeyValue(KeyCurve* curve, int32_t index, double value);
void Key_SetKeyTime(KeyCurve* curve, int32_t index, double time);
void Key_SetKeyTimeNoSort(KeyCurve* curve, int32_t index, double time);
void Key_SetKeyFlags(KeyCurve* curve, int32_t index, uint32_t word);
void Key_SetKeyHandleFlags(KeyCurve* curve, int32_t index, int32_t word);
void Key_SetKeyTcb(KeyCurve* curve, int16_t n, int32_t index, double value);
void Key_SetKeyHandle(KeyCurve* curve, int16_t n, int32_t index, double value);
void Key_SetKeyVelocityParam(KeyCurve* curve, int16_t n, int32_t index, double value);
void Key_SetKeyWeight(KeyCurve* curve, int16_t n, int32_t index, double value);
int16_t Key_GetRangeMode(const KeyCurve* curve, int16_t side);     // 2 for another side
void Key_SetRangeMode(KeyCurve* curve, int16_t side, int16_t mode);
int16_t Key_GetRangeOffset(const KeyCurve* curve, int16_t side);   // 0 for another side
void Key_SetRangeOffset(KeyCurve* curve, int16_t side, int16_t flag);
bool Key_GetCurveFlag(const KeyCurve* curve, int16_t bit);
void Key_SetCurveFlag(KeyCurve* curve, int16_t bit, bool on);
void Key_SetType(KeyCurve* curve, int16_t type);
void Key_CopyKeyTimes(KeyCurve* destination, const KeyCurve* source);
void Key_CopySelection(const KeyCurve* source, KeyCurve* destination);
double Key_ValueMax(const KeyCurve* curve);
double Key_ValueMin(const KeyCurve* curve);
double Key_VelocityMax(const KeyCurve* curve);
double Key_VelocityMin(const KeyCurve* curve);

// Key lists.
void Key_AppendKey(KeyCurve* curve, KeyRecord* key);   // unordered; becomes the current key
void Key_InsertKey(KeyCurve* curve, KeyRecord* key);   // in time order, after keys of equal time
void Key_DeleteKeys(KeyCurve* curve, int32_t selector, double time, double value);
void Key_SortKeys(KeyCurve* curve);
void Key_UpdateTimeRange(KeyCurve* curve);

// Frame-cache access (see FrameCache.h).
bool Key_HasFrameCache(const KeyCurve* curve);
int32_t Key_FrameCacheCount(const KeyCurve* curve);
int32_t Key_FindFrameEntry(const KeyCurve* curve, int32_t frame);
bool Key_GetFrameValue(const KeyCurve* curve, int32_t frame, double* value);
void Key_SetFrameValue(KeyCurve* curve, int32_t frame, double value);   // frame < 0: every entry
int32_t Key_GetFrameWord(const KeyCurve* curve, int32_t frame);
void Key_SetFrameWord(KeyCurve* curve, int32_t frame, int32_t word);
void Key_PutFrameEntry(KeyCurve* curve, const FrameCacheEntry& entry);
void Key_RemoveFrameEntries(KeyCurve* curve, int32_t first, int32_t last);
void Key_FillFrameRange(KeyCurve* curve, int32_t first, int32_t last);
bool Key_AllocFrameCache(KeyCurve* curve, int32_t count);
void Key_FreeFrameCache(KeyCurve* curve);
int32_t Key_FirstCachedFrame(const KeyCurve* curve);
int32_t Key_LastCachedFrame(const KeyCurve* curve);
