// Whether an element's placement is animated.
#include "animator/scene/ElementAnimation.h"

#include "animator/scene/Channel.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/Hierarchy.h"

namespace {

constexpr int16_t kDeformerChannelCategory = 10;
constexpr int16_t kGroupKind = 5, kEffectorKind = 6;

bool IsTransformChannel(int32_t id) {
    return (id >= 1010 && id <= 1080) || (id >= 1100 && id <= 1150) || (id >= 1200 && id <= 1260);
}

}  // namespace

bool Elem_HasAnimatedTransform(const NodeHeader* element) {
    if (element == nullptr) return false;
    const int16_t kind = Node_GetKind(element);
    for (ChannelRecord* c = Elem_GetChannels(element); c != nullptr;
         c = reinterpret_cast<ChannelRecord*>(Node_GetNext(&c->header))) {
        const bool transform = IsTransformChannel(int32_t(Node_GetRecordWord(&c->header)));
        const bool deformer = (kind == kGroupKind || kind == kEffectorKind) && c->category == kDeformerChannelCategory;
        if ((transform || deformer) && Chan_IsAnimated(c)) return true;
    }
    if (Node_GetCategory(element) == kCategoryFull)
        return Node_GetAttachment(element, 1) != nullptr || Node_GetAttachment(element, 2) != nullptr;
    return false;
}
