// An element's channel value by channel id.
#include "animator/scene/ElementChannelValue.h"

#include "animator/scene/Channel.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"

bool Elem_GetChannelValue(const NodeHeader* element, int32_t channelId, const EvalRequest* request, int16_t type,
                          void* out) {
    if (element == nullptr || out == nullptr) return false;
    ChannelRecord* channel = Chan_Find(Elem_GetChannels(element), channelId);
    if (channel == nullptr) return false;
    Chan_GetValue(channel, request, type, out);
    return true;
}
