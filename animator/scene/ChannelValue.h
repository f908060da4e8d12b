// Channel values in and out in the value types that editors, dialogs, plug-ins and readers use, the
// cached value of a channel, key and frame-cache values set from a typed value, and the value and time
// ranges of a channel.
#pragma once
#include <cstdint>

#include "animator/scene/Channel.h"
#include "animator/scene/TimeBase.h"
#include "util/BitsColors.h"

// The form of a value handed in or out with a pointer.
enum ValueType : int16_t {
    kValueFloat = 1,
    kValueColourAlpha = 2,   // 4 bytes ARGB
    kValueColour = 3,        // 4 bytes ARGB, alpha unused
    kValueDouble = 4,
    kValueInt32 = 5,
    kValueInt16 = 6,
    kValueNone = 7,
    kValueFlag = 8,          // one byte: 1 when the value is at least 0.5
    kValueVector = 9,        // three doubles
};

// Value kinds (a curve's filter word): how readers present a channel's doubles.
enum ValueKind : int16_t {
    kKindColourComponent = 2,
    kKindSignedInt = 3,
    kKindUnsignedInt = 4,
    kKindReal = 5,
    kKindUnsignedReal = 6,
    kKindBoolean = 7,
};

// Input conversions. Type 1 is read as a float. A null value or an unknown type gives 0.0, the zero
// vector, or black opaque.
double Value_ToDouble(int16_t type, const void* value);
void Value_ToVector(int16_t type, const void* value, double out[3]);
void Value_ToColour(int16_t type, const void* value, ByteColor* out);

// Evaluates the channel for the request (no request: the cached value, nothing changes), building a
// due time table first, and writes the value in the type: the output is first cleared by type, and
// a kind that has no value of that type leaves it cleared. Returns the changed flag (0 for folders).
int32_t Chan_GetValue(ChannelRecord* channel, const EvalRequest* request, int16_t type, void* out);
int32_t Chan_GetCurrentValue(ChannelRecord* channel, int16_t type, void* out);
int32_t Chan_Update(ChannelRecord* channel, const EvalRequest* request);
// The cached current value; false for another kind.
bool Chan_GetScalarValue(ChannelRecord* channel, double* out);
bool Chan_GetVectorValue(ChannelRecord* channel, double out[3]);
bool Chan_GetColourValue(ChannelRecord* channel, ByteColor* out);

// Sets the cached current value only; without a value 0.0, the zero vector or all four bytes 0.
void Chan_SetStaticValue(ChannelRecord* channel, int16_t type, const void* value);
void Chan_MirrorPrevious(ChannelRecord* channel);   // previous := 2 x current - previous
void Chan_GetKeyTimeRange(const ChannelRecord* channel, double* first, double* last);
void Chan_GetValueRange(const ChannelRecord* channel, double* smallest, double* largest);
void Chan_GetVelocityRange(const ChannelRecord* channel, double* smallest, double* largest);

// Key selector: n >= 1 the n-th key, 0 the current key, n < 0 every key. Then re-derives the curves.
void Chan_SetKeyValue(ChannelRecord* channel, int32_t key, int16_t type, const void* value);
// The same, leaving the velocity curve and the time table.
void Chan_SetKeyValueOnly(ChannelRecord* channel, int32_t key, int16_t type, const void* value);
// Writes into the frame-cache entry of the frame (every entry for a negative frame); keys untouched.
void Chan_SetFrameCacheValue(ChannelRecord* channel, int32_t frame, int16_t type, const void* value);
