// How a channel answers an evaluation request: the source of the value (a key, the frame cache, the
// curve at a time, the time table, the cached value), values between two frames, and the cached
// current and previous values with the changed flag. Also the frame mapping through a repeated range.
#pragma once
#include <cstdint>

#include "animator/scene/Channel.h"
#include "animator/scene/TimeBase.h"

// Outputs may be null. Without a request the result is the cached current value and nothing changes.
void Chan_EvalScalar(ScalarPart* part, const EvalRequest* request, double* out);
void Chan_EvalVector(VectorPart* part, const EvalRequest* request, double out[3]);
void Chan_EvalColour(ColourPart* part, const EvalRequest* request, ByteColor* out);
void Chan_UpdateScalar(ScalarPart* part, const EvalRequest* request);
void Chan_UpdateVector(VectorPart* part, const EvalRequest* request);
void Chan_UpdateColour(ColourPart* part, const EvalRequest* request);

// Derivative of each component of a 3-vector channel at the request's time; the cache is untouched.
void Chan_EvalVectorDerivative(ChannelRecord* channel, int16_t order, const EvalRequest* request, double out[3]);
// Builds a request (modes above 1 with the project's frame duration), builds a due time table and
// updates the channel's cache.
void Chan_Evaluate(ChannelRecord* channel, int32_t mode, int32_t frame, double time);

// Frame caches of every value curve of a channel.
void Chan_RemoveFrameCacheRange(ChannelRecord* channel, int32_t first, int32_t last);

// Direction (selector 1) or normal (selector 2) of a 3-vector channel's path at the request's time,
// with the earlier time it was measured from; the zero vector when there is no path.
void Chan_GetPathDirection(ChannelRecord* channel, int16_t selector, const EvalRequest* request, double* earlierTime,
                           double out[3]);

// Frame x mapped through the range s..e repeated `passes` times (2147483647: without end).
// Mode bit 31: repeat on; bit 0: ping-pong instead of cycle; bit 1: the end frame is not repeated.
int32_t Frame_MapRepeat(int32_t frame, uint32_t mode, int32_t start, int32_t end, int32_t passes);
