// Channel records, channel lists, walks and curve access.
#include "animator/scene/Channel.h"

#include "animator/scene/ChannelVelocity.h"

namespace {
ChannelRecord* AsChannel(NodeHeader* node) { return reinterpret_cast<ChannelRecord*>(node); }
NodeHeader* AsNode(ChannelRecord* channel) { return channel ? &channel->header : nullptr; }

// The global walk: a filter value and mode (0 none, 1 category, 2 group, 3 started after a channel).
int16_t g_walkFilter = 0;
int16_t g_walkMode = 0;

bool FilterMatches(int16_t filter, int16_t word) {
    if (filter > 0) return word == filter;
    if (filter < 0) return word <= -filter;
    return false;
}

bool WalkMatches(const ChannelRecord* channel) {
    switch (g_walkMode) {
    case 1: return g_walkFilter == 0 || FilterMatches(g_walkFilter, channel->category);
    case 2: return g_walkFilter == 0 || FilterMatches(g_walkFilter, channel->group);
    default: return true;
    }
}

ChannelRecord* FirstMatching(ChannelRecord* channel) {
    for (; channel; channel = Chan_GetNext(channel))
        if (WalkMatches(channel)) return channel;
    g_walkMode = 0;
    return nullptr;
}

void InitTable(ChannelTimeTable* table) { *table = ChannelTimeTable{-1, -1, 0.0, nullptr}; }

ChannelRecord* LastChannel(ChannelRecord* list) { return AsChannel(Node_GetLast(AsNode(list))); }
}  // namespace

ScalarPart* Chan_Scalar(ChannelRecord* channel) {
    return channel && channel->kind == kChannelScalar ? &reinterpret_cast<ScalarChannel*>(channel)->part : nullptr;
}
VectorPart* Chan_Vector(ChannelRecord* channel) {
    return channel && channel->kind == kChannelVector ? &reinterpret_cast<VectorChannel*>(channel)->part : nullptr;
}
ColourPart* Chan_Colour(ChannelRecord* channel) {
    return channel && channel->kind == kChannelColour ? &reinterpret_cast<ColourChannel*>(channel)->part : nullptr;
}
const ScalarPart* Chan_Scalar(const ChannelRecord* channel) { return Chan_Scalar(const_cast<ChannelRecord*>(channel)); }
const VectorPart* Chan_Vector(const ChannelRecord* channel) { return Chan_Vector(const_cast<ChannelRecord*>(channel)); }
const ColourPart* Chan_Colour(const ChannelRecord* channel) { return Chan_Colour(const_cast<ChannelRecord*>(channel)); }

int32_t Chan_GetId(const ChannelRecord* channel) {
    return channel ? int32_t(Node_GetRecordWord(&channel->header)) : 0;
}

ChannelRecord* Chan_GetNext(const ChannelRecord* channel) {
    return channel ? AsChannel(Node_GetNext(&channel->header)) : nullptr;
}

// ---- Creation, destruction, copying ----------------------------------------------------------------

ChannelRecord* Chan_Create(int16_t kind, int32_t id, uint32_t ownerWord, int16_t category, int16_t group,
                           int16_t nameIndex, NodeHeader* element, ChannelRecord* parent, uint32_t stateFlags,
                           uint32_t velocityFlag, int16_t valueKind, ChannelChangeHook hook, int16_t interpolation,
                           int16_t valueType, const void* defaultValue) {
    ChannelRecord* channel = nullptr;
    switch (kind) {
    case kChannelFolder: channel = new ChannelRecord{}; break;
    case kChannelScalar: {
        ScalarChannel* c = new ScalarChannel{};
        ScalarPart& p = c->part;
        const double value = defaultValue ? *static_cast<const double*>(defaultValue) : 0.0;
        p.velocityFlag = velocityFlag;
        Key_InitCurve(&p.velocity, 0.0, kInterpVelocity, valueKind);
        Key_InitCurve(&p.value, value, interpolation, valueKind);
        p.current = p.previous = value;
        InitTable(&p.timeTable);
        channel = &c->common;
        break;
    }
    case kChannelVector: {
        VectorChannel* c = new VectorChannel{};
        VectorPart& p = c->part;
        const double* v = static_cast<const double*>(defaultValue);
        const double value[3] = {v ? v[0] : 0.0, v ? v[1] : 0.0, v ? v[2] : 0.0};
        p.velocityFlag = velocityFlag;
        Key_InitCurve(&p.velocity, 0.0, kInterpVelocity, 5);
        Key_InitCurve(&p.x, value[0], interpolation, 5);
        Key_InitCurve(&p.y, value[1], interpolation, 5);
        Key_InitCurve(&p.z, value[2], interpolation, 5);
        for (int i = 0; i < 3; ++i) p.current[i] = p.previous[i] = value[i];
        InitTable(&p.timeTable);
        channel = &c->common;
        break;
    }
    case kChannelColour: {
        ColourChannel* c = new ColourChannel{};
        ColourPart& p = c->part;
        ByteColor colour{255, 255, 255, 255};
        if (defaultValue) {
            const uint8_t* b = static_cast<const uint8_t*>(defaultValue);
            colour = ByteColor{b[0], b[1], b[2], b[3]};
        }
        p.alphaFlag = valueType == 3 ? 0 : 1;
        Key_InitCurve(&p.red, colour.red, interpolation, 2);
        Key_InitCurve(&p.green, colour.green, interpolation, 2);
        Key_InitCurve(&p.blue, colour.blue, interpolation, 2);
        Key_InitCurve(&p.alpha, colour.alpha, interpolation, 2);
        p.current = p.previous = colour;
        InitTable(&p.timeTable);
        channel = &c->common;
        break;
    }
    default: return nullptr;
    }
    Node_InitBare(&channel->header);
    Node_SetRecordWord(&channel->header, uint32_t(id));
    channel->ownerWord = ownerWord;
    channel->kind = kind;
    channel->category = category;
    channel->group = group;
    channel->nameIndex = nameIndex;
    channel->stateFlags = stateFlags;
    channel->element = element;
    channel->changeHook = hook;
    channel->parent = parent;
    return channel;
}

void Chan_Destroy(ChannelRecord** channel) {
    if (!channel || !*channel) return;
    ChannelRecord* c = *channel;
    Chan_DropTimeTable(c);
    // The velocity curve is cleared whatever its flag says, so keys left behind by an edit that
    // switched the flag off are not lost memory.
    if (ScalarPart* p = Chan_Scalar(c)) {
        Key_ClearCurve(&p->value);
        Key_ClearCurve(&p->velocity);
        delete reinterpret_cast<ScalarChannel*>(c);
    } else if (VectorPart* v = Chan_Vector(c)) {
        Key_ClearCurve(&v->x);
        Key_ClearCurve(&v->y);
        Key_ClearCurve(&v->z);
        Key_ClearCurve(&v->velocity);
        delete reinterpret_cast<VectorChannel*>(c);
    } else if (ColourPart* k = Chan_Colour(c)) {
        Key_ClearCurve(&k->red);
        Key_ClearCurve(&k->green);
        Key_ClearCurve(&k->blue);
        Key_ClearCurve(&k->alpha);
        delete reinterpret_cast<ColourChannel*>(c);
    } else {
        delete c;
    }
    *channel = nullptr;
}

void Chan_CopyData(const ChannelRecord* source, ChannelRecord* destination) {
    if (!source || !destination || source->kind != destination->kind) return;
    if (const ScalarPart* s = Chan_Scalar(source)) {
        ScalarPart* d = Chan_Scalar(destination);
        d->velocityFlag = s->velocityFlag;
        d->current = s->current;
        d->previous = s->previous;
        Key_CopyCurve(&s->value, &d->value);
        if (s->velocityFlag) Key_CopyCurve(&s->velocity, &d->velocity);
    } else if (const VectorPart* s = Chan_Vector(source)) {
        VectorPart* d = Chan_Vector(destination);
        d->velocityFlag = s->velocityFlag;
        for (int i = 0; i < 3; ++i) {
            d->current[i] = s->current[i];
            d->previous[i] = s->previous[i];
        }
        Key_CopyCurve(&s->x, &d->x);
        Key_CopyCurve(&s->y, &d->y);
        Key_CopyCurve(&s->z, &d->z);
        if (s->velocityFlag) Key_CopyCurve(&s->velocity, &d->velocity);
    } else if (const ColourPart* s = Chan_Colour(source)) {
        ColourPart* d = Chan_Colour(destination);
        d->alphaFlag = s->alphaFlag;
        d->current = s->current;
        d->previous = s->previous;
        Key_CopyCurve(&s->red, &d->red);
        Key_CopyCurve(&s->green, &d->green);
        Key_CopyCurve(&s->blue, &d->blue);
        Key_CopyCurve(&s->alpha, &d->alpha);
    }
}

void Chan_CopyList(ChannelRecord* source, ChannelRecord** destination, NodeHeader* element) {
    if (!destination) return;
    for (ChannelRecord* s = source; s; s = Chan_GetNext(s)) {
        const int32_t parentId = s->parent ? Chan_GetId(s->parent) : 0;
        ChannelRecord* d = Chan_Find(*destination, Chan_GetId(s));
        if (d) {
            Chan_Remove(destination, d);
        } else {
            d = Chan_Create(s->kind, Chan_GetId(s), s->ownerWord, s->category, s->group, s->nameIndex, element,
                            nullptr, s->stateFlags, 0, 0, s->changeHook, 0, 2, nullptr);
        }
        Chan_CopyData(s, d);
        Chan_Insert(destination, d, nullptr);
        if (s->parent) d->parent = Chan_Find(*destination, parentId);
    }
    Chan_RebuildFolderCounts(*destination);
}

void Chan_DestroyList(ChannelRecord** list) {
    if (!list) return;
    for (ChannelRecord* c = *list; c;) {
        ChannelRecord* next = Chan_GetNext(c);
        Chan_Destroy(&c);
        c = next;
    }
    *list = nullptr;
}

// ---- Lists -----------------------------------------------------------------------------------------

void Chan_Insert(ChannelRecord** list, ChannelRecord* channel, ChannelRecord* predecessor) {
    if (!list || !channel) return;
    Node_ClearLinks(&channel->header);
    if (!*list) {
        *list = channel;
        return;
    }
    Node_InsertAfter(AsNode(predecessor ? predecessor : LastChannel(*list)), &channel->header);
}

void Chan_Remove(ChannelRecord** list, ChannelRecord* channel) {
    if (!list || !channel) return;
    *list = AsChannel(Node_Remove(AsNode(*list), &channel->header));
}

ChannelRecord* Chan_DetachFolder(ChannelRecord** list, ChannelRecord* folder) {
    if (!list || !*list || !folder) return nullptr;
    ChannelRecord* last = folder;
    for (int32_t i = 0; i < folder->descendantCount && Chan_GetNext(last); ++i) last = Chan_GetNext(last);
    ChannelRecord* before = Chan_GetPrev(folder);
    ChannelRecord* after = Chan_GetNext(last);
    if (before) before->header.next = AsNode(after);
    else *list = after;
    if (after) after->header.previous = AsNode(before);
    folder->header.previous = nullptr;
    last->header.next = nullptr;
    return folder;
}

void Chan_InsertChain(ChannelRecord** list, ChannelRecord* chain, ChannelRecord* predecessor) {
    if (!list || !chain) return;
    if (!*list) {
        chain->header.previous = nullptr;
        *list = chain;
        return;
    }
    Node_InsertChainAfter(AsNode(predecessor ? predecessor : LastChannel(*list)), &chain->header);
}

ChannelRecord* Chan_WalkSkip(ChannelRecord* channel, int32_t n) {
    for (int32_t i = 0; i < n && channel; ++i) channel = Chan_GetNext(channel);
    return channel;
}

ChannelRecord* Chan_GetPrev(const ChannelRecord* channel) {
    return channel ? AsChannel(Node_GetPrev(&channel->header)) : nullptr;
}

ChannelRecord* Chan_Find(ChannelRecord* first, int32_t id) {
    for (ChannelRecord* c = first; c; c = Chan_GetNext(c))
        if (Chan_GetId(c) == id) return c;
    return nullptr;
}

bool Chan_RebuildFolderCounts(ChannelRecord* list) {
    int64_t n = 0;
    for (ChannelRecord* c = list; c; c = Chan_GetNext(c)) {
        c->childCount = c->descendantCount = c->depth = 0;
        ++n;
    }
    for (ChannelRecord* c = list; c; c = Chan_GetNext(c)) {
        if (!c->parent) continue;
        ++c->parent->childCount;
        int64_t steps = 0;
        for (ChannelRecord* f = c->parent; f; f = f->parent) {
            ++c->depth;
            ++f->descendantCount;
            if (++steps >= n) return true;
        }
    }
    return false;
}

// ---- Walks -----------------------------------------------------------------------------------------

ChannelRecord* Chan_IterFirst(ChannelRecord* list) {
    g_walkFilter = 0;
    g_walkMode = 0;
    return list;
}

ChannelRecord* Chan_IterFirstInCategory(ChannelRecord* list, int16_t category) {
    g_walkFilter = category;
    g_walkMode = 1;
    if (category == 0) return nullptr;
    return FirstMatching(list);
}

ChannelRecord* Chan_IterFirstInGroup(ChannelRecord* list, int16_t group) {
    g_walkFilter = group;
    g_walkMode = 2;
    if (group == 0) return nullptr;
    return FirstMatching(list);
}

ChannelRecord* Chan_IterStartAfter(ChannelRecord* channel) {
    g_walkFilter = 0;
    g_walkMode = 3;
    return Chan_GetNext(channel);
}

ChannelRecord* Chan_IterNext(ChannelRecord* channel) {
    if (!channel) return nullptr;
    return FirstMatching(Chan_GetNext(channel));
}

// ---- Curves and queries ----------------------------------------------------------------------------

KeyCurve* Chan_GetMainCurve(ChannelRecord* channel) {
    if (ScalarPart* p = Chan_Scalar(channel)) return &p->value;
    if (VectorPart* p = Chan_Vector(channel)) return &p->x;
    if (ColourPart* p = Chan_Colour(channel)) return &p->red;
    return nullptr;
}

KeyCurve* Chan_GetVelocityCurve(ChannelRecord* channel) {
    if (ScalarPart* p = Chan_Scalar(channel)) return &p->velocity;
    if (VectorPart* p = Chan_Vector(channel)) return &p->velocity;
    return nullptr;
}

KeyCurve* Chan_GetCurve(ChannelRecord* channel, int16_t selector) {
    if (ScalarPart* p = Chan_Scalar(channel)) {
        if (selector == 1) return p->velocityFlag ? &p->velocity : nullptr;
        return selector >= 0 && selector <= 5 ? &p->value : nullptr;
    }
    if (VectorPart* p = Chan_Vector(channel)) {
        switch (selector) {
        case 1: return p->velocityFlag ? &p->velocity : nullptr;
        case 3: return &p->y;
        case 4: return &p->z;
        case 0:
        case 2:
        case 5: return &p->x;
        default: return nullptr;
        }
    }
    if (ColourPart* p = Chan_Colour(channel)) {
        switch (selector) {
        case 2: return &p->alpha;
        case 4: return &p->green;
        case 5: return &p->blue;
        case 0:
        case 1:
        case 3: return &p->red;
        default: return nullptr;
        }
    }
    return nullptr;
}

KeyCurve* Chan_GetCurveById(ChannelRecord* list, int32_t id) {
    return Chan_GetCurve(Chan_Find(list, id / 10 * 10), int16_t(id % 10));
}

int32_t Chan_GetKeyCount(const ChannelRecord* channel) {
    const KeyCurve* main = Chan_GetMainCurve(const_cast<ChannelRecord*>(channel));
    return main ? main->keyCount : 0;
}

int32_t Chan_GetFrameCacheCount(const ChannelRecord* channel) {
    int32_t most = 0;
    auto take = [&most](const KeyCurve& c) {
        const int32_t n = Key_FrameCacheCount(&c);
        if (n > most) most = n;
    };
    if (const ScalarPart* p = Chan_Scalar(channel)) take(p->value);
    if (const VectorPart* p = Chan_Vector(channel)) {
        take(p->x);
        take(p->y);
        take(p->z);
    }
    if (const ColourPart* p = Chan_Colour(channel)) {
        take(p->red);
        take(p->green);
        take(p->blue);
        if (p->alphaFlag) take(p->alpha);
    }
    return most;
}

bool Chan_IsAnimated(const ChannelRecord* channel) {
    return Chan_GetKeyCount(channel) > 1 || Chan_GetFrameCacheCount(channel) > 0;
}

int16_t Chan_GetValueFilter(const ChannelRecord* channel) {
    if (const ScalarPart* p = Chan_Scalar(channel)) return p->value.filter;
    if (const VectorPart* p = Chan_Vector(channel)) return p->x.filter;
    if (Chan_Colour(channel)) return 2;
    return 0;
}

int16_t Chan_GetInterpolation(const ChannelRecord* channel) {
    const KeyCurve* main = Chan_GetMainCurve(const_cast<ChannelRecord*>(channel));
    return main ? main->interpolation : 0;
}

bool Chan_HasVelocityCurve(const ChannelRecord* channel) {
    if (const ScalarPart* p = Chan_Scalar(channel)) return p->velocityFlag != 0;
    if (const VectorPart* p = Chan_Vector(channel)) return p->velocityFlag != 0;
    return false;
}

bool Chan_HasAlpha(const ChannelRecord* channel) {
    const ColourPart* p = Chan_Colour(channel);
    return p && p->alphaFlag != 0;
}

void Chan_SetVelocityFlag(ChannelRecord* channel, int32_t flag) {
    if (ScalarPart* p = Chan_Scalar(channel)) p->velocityFlag = uint32_t(flag & 0xFF);
    if (VectorPart* p = Chan_Vector(channel)) p->velocityFlag = uint32_t(flag & 0xFF);
}

void Chan_SetAlpha(ChannelRecord* channel, int32_t flag) {
    if (ColourPart* p = Chan_Colour(channel)) p->alphaFlag = uint32_t(flag & 0xFF);
}

int32_t Chan_GetChangedFlag(const ChannelRecord* channel) {
    if (const ScalarPart* p = Chan_Scalar(channel)) return p->changed;
    if (const VectorPart* p = Chan_Vector(channel)) return p->changed;
    if (const ColourPart* p = Chan_Colour(channel)) return p->changed;
    return 0;
}

void Chan_NotifyChange(ChannelRecord* channel, int16_t phase, int16_t valueType, const void* value) {
    if (channel && channel->changeHook) channel->changeHook(channel, phase, valueType, value);
}
