// Undo records of channels, keys and parents; the key, curve and channel snapshot bodies; the bulk
// walkers; the curve rebuild after a replay.
#include "animator/scene/UndoChannelRecords.h"

#include <vector>

#include "animator/scene/ElementKinds.h"
#include "animator/scene/FrameCache.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/KeyInterpolation.h"
#include "animator/scene/SceneList.h"

namespace {

constexpr uint32_t Bit(int n) { return 1u << n; }

// The change bit naming the kind of element whose channel data was restored.
uint32_t KindBit(const NodeHeader* e) {
    switch (Node_GetKind(e)) {
    case kKindCamera: return Bit(2);
    case kKindModel: return Bit(15);
    case kKindLight: return Bit(3);
    case kKindGroup: return Bit(4) | Bit(9);
    case kKindEffector: return Bit(5);
    case kKindSmoke: return Bit(12);
    case kKindWorld: return Bit(14);
    case kKindMaterial: return Bit(13);
    case kKindIKHandle: return Bit(6);
    default: return 0;
    }
}

// Clears the transient mark the replay set on every element; reports it with bit 21.
void Unmark(NodeHeader* e, UndoChangeBits& bits) {
    if (!e) return;
    const uint32_t flags = Scene_ElementFlags(e);
    if (flags & Bit(16)) {
        Scene_SetElementFlags(e, flags & ~Bit(16));
        bits |= Bit(21);
    }
}

// Groups and effectors refresh their deformation caches after a transform curve came back.
void AfterCurveChange(NodeHeader* e, int32_t curveId) {
    const int32_t id = curveId / 10 * 10;
    const bool deforming = (id >= 1010 && id <= 1080) || (id >= 1120 && id <= 1140) || (id >= 1200 && id <= 1230);
    const int16_t kind = Node_GetKind(e);
    if ((kind == kKindGroup || kind == kKindEffector) && deforming) Elem_UpdateDeformCaches(e);
}

// The curves that one channel-wide record covers, in record order.
std::vector<int32_t> CurveIds(ChannelRecord* channel, bool forTable) {
    const int32_t id = Chan_GetId(channel);
    switch (channel ? channel->kind : -1) {
    case kChannelScalar:
        if (!forTable && Chan_HasVelocityCurve(channel)) return {id, id + 1};
        return {id};
    case kChannelVector:
        if (!forTable && Chan_HasVelocityCurve(channel)) return {id + 2, id + 3, id + 4, id + 1};
        return {id + 2, id + 3, id + 4};
    case kChannelColour: return {id + 3, id + 4, id + 5, id + 2};
    default: return {};
    }
}

// Runs record(curveId) for one curve, or for every curve of the channel when curveId <= 0.
template <class Record>
void ForCurves(NodeHeader* element, int32_t curveId, bool forTable, Record&& record) {
    if (curveId > 0) {
        record(curveId);
        return;
    }
    ChannelRecord* channel = Chan_Find(Scene_ElementChannels(element), -curveId / 10 * 10);
    for (int32_t id : CurveIds(channel, forTable)) record(id);
}

KeyCurve* CurveOf(NodeHeader* element, int32_t curveId) {
    return element ? Chan_FindCurve(Scene_ElementChannels(element), curveId) : nullptr;
}

int32_t ClampedKeyCount(const KeyCurve* curve) { return curve && curve->keyCount >= 2 && curve->firstKey ? curve->keyCount : 0; }

// ---- Static values: the one-value curves of a channel ----
void StaticValue(ChannelRecord* channel, UndoStream& s, int16_t mode) {
    auto byteOf = [](double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    switch (channel ? channel->kind : -1) {
    case kChannelScalar: Xfer_Double(s, &Chan_Scalar(channel)->value.constant, mode); break;
    case kChannelVector: {
        VectorPart* p = Chan_Vector(channel);
        for (KeyCurve* c : {&p->x, &p->y, &p->z}) Xfer_Double(s, &c->constant, mode);
        break;
    }
    case kChannelColour: {
        ColourPart* p = Chan_Colour(channel);
        for (KeyCurve* c : {&p->alpha, &p->red, &p->green, &p->blue}) {   // ARGB
            uint8_t b = byteOf(c->constant);
            Xfer_UInt8(s, &b, mode);
            if (mode == kXferRead) c->constant = b;
        }
        break;
    }
    default: break;
    }
}

int32_t StaticValueBytes(const ChannelRecord* channel) {
    switch (channel ? channel->kind : -1) {
    case kChannelScalar: return 8;
    case kChannelVector: return 24;
    case kChannelColour: return 4;
    default: return 0;
    }
}

}  // namespace

// ---- References ---------------------------------------------------------------------------------------

void Xfer_ElementRef(UndoStream& s, NodeHeader** element, int16_t mode) {
    int16_t kind = 0;
    int32_t index = 0;
    if (mode == kXferWrite && element && *element) {
        kind = Node_GetKind(*element);
        index = Scene_IndexInKind(*element);
    }
    Xfer_Int16(s, &kind, mode);
    Xfer_Int32(s, &index, mode);
    if (element && mode == kXferRead) *element = kind ? Scene_NthOfKind(kind, index) : nullptr;
    if (element && mode == kXferSkip) *element = nullptr;
}

void Xfer_ScenePositionRef(UndoStream& s, NodeHeader** element, int32_t* curveId, int16_t mode) {
    int16_t kind = 0;
    int32_t position = 0;
    if (mode == kXferWrite && element && *element) {
        kind = Node_GetKind(*element);
        position = Scene_GetIndex(*element);
    }
    Xfer_Int16(s, &kind, mode);
    Xfer_Int32(s, &position, mode);
    if (element && mode == kXferRead) {
        NodeHeader* e = position > 0 ? Scene_GetNth(position) : nullptr;
        // Plug-in instances (kind 9) live in their own list, which the scene core does not hold.
        *element = e && kind != kKindPlugInInstance && Node_GetKind(e) == kind ? e : nullptr;
    }
    if (element && mode == kXferSkip) *element = nullptr;
    Xfer_Int32(s, curveId, mode);
}

KeyCurve* Chan_FindCurve(ChannelRecord* list, int32_t curveId) { return Chan_GetCurveById(list, curveId); }

// ---- Snapshot bodies ---------------------------------------------------------------------------------

int32_t Undo_KeyBodyBytes(int16_t interpolation) {
    switch (interpolation) {
    case kInterpLinear:
    case kInterpNatural:
    case kInterpTcb: return 20 + 12;
    case kInterpHermite: return 20 + 12 + 16;
    case kInterpBezier: return 20 + 12 + 16 + 4;
    case kInterpVelocity: return 20 + 16;
    default: return 20;   // step, rational and unknown types: flags, value and time
    }
}

void Xfer_Key(UndoStream& s, KeyRecord* key, int16_t interpolation, int16_t mode) {
    if (!key && mode == kXferRead) mode = kXferSkip;
    if (mode == kXferSkip) {
        s.Skip(Undo_KeyBodyBytes(interpolation));
        return;
    }
    KeyParams& p = key->params;
    int32_t flags = 0;
    if (mode == kXferWrite) {
        uint32_t word = Node_GetRecordWord(&key->header);
        if (word & Bit(kKeySelected2)) word &= ~(Bit(kKeySelected) | Bit(kKeySelected2));
        flags = int32_t(word & 0xFFFu);
    }
    Xfer_Int32(s, &flags, mode);
    if (mode == kXferRead) Node_SetRecordWord(&key->header, uint32_t(flags) & 0xFFFu);
    Xfer_Double(s, &key->value, mode);
    Xfer_Double(s, &key->time, mode);
    switch (interpolation) {
    case kInterpLinear:
    case kInterpNatural:
    case kInterpTcb:
        Xfer_Float(s, &p.tension, mode);
        Xfer_Float(s, &p.continuity, mode);
        Xfer_Float(s, &p.bias, mode);
        break;
    case kInterpHermite:
        Xfer_Float(s, &p.tension, mode);
        Xfer_Float(s, &p.continuity, mode);
        Xfer_Float(s, &p.bias, mode);
        // The Hermite handles are its tangents; the angles are derived from them.
        Xfer_Double(s, &p.outTangent, mode);
        Xfer_Double(s, &p.inTangent, mode);
        break;
    case kInterpBezier:
        Xfer_Float(s, &p.tension, mode);
        Xfer_Float(s, &p.continuity, mode);
        Xfer_Float(s, &p.bias, mode);
        Xfer_Double(s, &p.outAngle, mode);
        Xfer_Double(s, &p.inAngle, mode);
        Xfer_Int32(s, &p.handleFlags, mode);
        break;
    case kInterpVelocity:
        Xfer_Float(s, &p.velocity, mode);
        Xfer_Double(s, &p.tolerance, mode);
        Xfer_Float(s, &p.acceleration, mode);
        break;
    default: break;
    }
}

void Xfer_KeyList(UndoStream& s, KeyCurve* curve, int16_t mode) {
    int32_t current = 0, n = 0;
    if (mode == kXferWrite) {
        n = ClampedKeyCount(curve);
        current = n ? Key_GetIndex(curve->currentKey) : 0;
    }
    const int16_t countMode = mode == kXferSkip ? int16_t(kXferRead) : mode;
    Xfer_Int32(s, &current, countMode);
    Xfer_Int32(s, &n, countMode);
    const int16_t type = curve ? curve->interpolation : 0;
    if (mode == kXferWrite) {
        for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) Xfer_Key(s, k, type, mode);
        return;
    }
    if (n < 0 || int64_t(n) * Undo_KeyBodyBytes(type) > s.GetSize() - s.GetPosition())
        throw UndoIOError("undo journal: key list longer than its record");
    for (int32_t i = 0; i < n; ++i) {
        if (mode != kXferRead || !curve) {
            Xfer_Key(s, nullptr, type, kXferSkip);
            continue;
        }
        KeyRecord* key = Key_New(0.0, 0.0, type);
        Xfer_Key(s, key, type, kXferRead);
        Key_AppendKey(curve, key);
    }
    if (mode == kXferRead && curve) Key_SelectKey(curve, current);
}

void Xfer_CurveTable(UndoStream& s, KeyCurve* curve, int16_t mode) {
    int32_t n = mode == kXferWrite ? Key_FrameCacheCount(curve) : 0;
    Xfer_Int32(s, &n, mode == kXferSkip ? int16_t(kXferRead) : mode);
    if (mode == kXferWrite) {
        FrameCacheEntry* entries = FrameCache_Entries(curve->frameCache);
        for (int32_t i = 0; i < n; ++i) {
            Xfer_Int32(s, &entries[i].flags, mode);
            Xfer_Int32(s, &entries[i].frame, mode);
            Xfer_Double(s, &entries[i].value, mode);
        }
        return;
    }
    if (n < 0 || int64_t(n) * 16 > s.GetSize() - s.GetPosition())
        throw UndoIOError("undo journal: curve table longer than its record");
    if (mode != kXferRead || !curve || n == 0) {
        s.Skip(int64_t(n) * 16);
        return;
    }
    Key_FreeFrameCache(curve);
    if (!Key_AllocFrameCache(curve, n)) {
        s.Skip(int64_t(n) * 16);
        return;
    }
    FrameCacheEntry* entries = FrameCache_Entries(curve->frameCache);
    for (int32_t i = 0; i < n; ++i) {
        Xfer_Int32(s, &entries[i].flags, mode);
        Xfer_Int32(s, &entries[i].frame, mode);
        Xfer_Double(s, &entries[i].value, mode);
    }
}

void Xfer_Curve(UndoStream& s, KeyCurve* curve, int16_t mode) {
    if (!curve && mode == kXferRead) mode = kXferSkip;
    int16_t type = 0, filter = 0, count = 1;
    if (mode == kXferWrite) {
        type = curve->interpolation;
        filter = curve->filter;
        count = int16_t(ClampedKeyCount(curve) ? curve->keyCount : 1);
    }
    const int16_t headMode = mode == kXferSkip ? int16_t(kXferRead) : mode;
    Xfer_Int16(s, &type, headMode);
    Xfer_Int16(s, &filter, headMode);
    Xfer_Int16(s, &count, headMode);
    if (mode == kXferRead) {
        Key_FreeKeys(curve);
        Key_FreeFrameCache(curve);
        curve->interpolation = type;
        curve->filter = filter;
    }
    KeyCurve typeOnly{};
    typeOnly.interpolation = type;
    KeyCurve* target = mode == kXferSkip ? &typeOnly : curve;
    if (count < 2) Xfer_Double(s, target ? &target->constant : nullptr, mode);
    else Xfer_KeyList(s, mode == kXferSkip ? &typeOnly : curve, mode);
    Xfer_CurveTable(s, mode == kXferSkip ? nullptr : curve, mode);
    if (mode == kXferRead) Key_UpdateTimeRange(curve);
}

void Xfer_Channel(UndoStream& s, ChannelRecord** slot, ChannelRecord* list, NodeHeader* element, int16_t mode) {
    ChannelRecord* channel = mode == kXferWrite && slot ? *slot : nullptr;
    int32_t id = 0, parentId = 0;
    uint32_t ownerWord = 0, flags = 0;
    int16_t kind = 0, category = 0, group = 0, nameIndex = 0;
    if (channel) {
        id = Chan_GetId(channel);
        ownerWord = channel->ownerWord;
        kind = channel->kind;
        category = channel->category;
        group = channel->group;
        nameIndex = channel->nameIndex;
        flags = channel->stateFlags & ~(Bit(31) | Bit(29));
        parentId = Chan_GetId(channel->parent);
    }
    const int16_t headMode = mode == kXferSkip ? int16_t(kXferRead) : mode;
    Xfer_Int32(s, &id, headMode);
    Xfer_UInt32(s, &ownerWord, headMode);
    Xfer_Int16(s, &kind, headMode);
    Xfer_Int16(s, &category, headMode);
    Xfer_Int16(s, &group, headMode);
    Xfer_Int16(s, &nameIndex, headMode);
    Xfer_UInt32(s, &flags, headMode);
    Xfer_Int32(s, &parentId, headMode);
    if (mode == kXferRead && slot) {
        ChannelRecord* parent = parentId ? Chan_Find(list, parentId) : nullptr;
        channel = Chan_Create(kind, id, ownerWord, category, group, nameIndex, element, parent, flags, 0, 0,
                              nullptr, 0, 0, nullptr);
        *slot = channel;
    }
    ChannelRecord* into = mode == kXferSkip ? nullptr : channel;
    const int16_t curveMode = into ? mode : int16_t(kXferSkip);
    switch (kind) {
    case kChannelScalar:
    case kChannelVector: {
        bool velocity = into && Chan_HasVelocityCurve(into);
        Xfer_Bool(s, &velocity, headMode);
        if (into && mode == kXferRead) Chan_SetVelocityFlag(into, velocity ? 1 : 0);
        const std::vector<int32_t> selectors =
            kind == kChannelScalar ? std::vector<int32_t>{0} : std::vector<int32_t>{2, 3, 4};
        for (int32_t sel : selectors) Xfer_Curve(s, into ? Chan_GetCurve(into, int16_t(sel)) : nullptr, curveMode);
        if (velocity) Xfer_Curve(s, into ? Chan_GetVelocityCurve(into) : nullptr, curveMode);
        break;
    }
    case kChannelColour: {
        bool alpha = into && Chan_HasAlpha(into);
        Xfer_Bool(s, &alpha, headMode);
        if (into && mode == kXferRead) Chan_SetAlpha(into, alpha ? 1 : 0);
        for (int16_t sel : {3, 4, 5, 2}) Xfer_Curve(s, into ? Chan_GetCurve(into, sel) : nullptr, curveMode);
        break;
    }
    default: break;
    }
}

// ---- Builders ----------------------------------------------------------------------------------------

void Undo_RecordKeyAttribute(NodeHeader* element, int32_t curveId, int32_t attribute, int32_t keyNumber) {
    ForCurves(element, curveId, false, [&](int32_t id) {
        KeyCurve* curve = CurveOf(element, id);
        if (!curve) return;
        KeyRecord* key = ClampedKeyCount(curve) ? Key_IndexedKey(curve, keyNumber) : nullptr;
        double value = 0.0;
        switch (attribute) {
        case kAttrValue: value = key ? key->value : curve->constant; break;
        case kAttrTime: value = key ? key->time : curve->firstKeyTime; break;
        case kAttrTension: case kAttrContinuity: case kAttrBias:
            value = key && curve->interpolation == kInterpTcb ? Key_GetTcb(key, int16_t(attribute - 2)) : 0.0;
            break;
        case kAttrVelocity: case kAttrAcceleration:
            value = key && curve->interpolation == kInterpVelocity ? Key_GetVelocityParam(key, int16_t(attribute - 5)) : 0.0;
            break;
        case kAttrFlags: value = key ? double(Node_GetRecordWord(&key->header) & 0xFFFFu) : 0.0; break;
        case kAttrInterpolation: value = curve->interpolation; break;
        case kAttrOutHandle: value = key ? key->params.outAngle : 0.0; break;
        case kAttrInHandle: value = key ? key->params.inAngle : 0.0; break;
        default: break;
        }
        Undo_WriteRecord(kUndoKeyAttribute, [&](UndoStream& s) {
            NodeHeader* e = element;
            int32_t cid = id;
            int16_t given = key ? 1 : 0;
            int32_t serial = key ? Node_GetId(&key->header) : 0;
            int16_t code = int16_t(attribute);
            Xfer_ElementRef(s, &e, kXferWrite);
            Xfer_Int32(s, &cid, kXferWrite);
            Xfer_Int16(s, &given, kXferWrite);
            Xfer_Int32(s, &serial, kXferWrite);
            Xfer_Int16(s, &code, kXferWrite);
            Xfer_Double(s, &value, kXferWrite);
        });
    });
}

void Undo_RecordDeletedKey(NodeHeader* element, int32_t curveId) {
    ForCurves(element, curveId, false, [&](int32_t id) {
        KeyCurve* curve = CurveOf(element, id);
        if (!curve) return;
        auto write = [&](KeyRecord* key, int32_t number) {
            Undo_WriteRecord(kUndoDeletedKey, [&](UndoStream& s) {
                NodeHeader* e = element;
                int32_t cid = id;
                Xfer_ScenePositionRef(s, &e, &cid, kXferWrite);
                Xfer_Int32(s, &number, kXferWrite);
                if (number > 0) Xfer_Key(s, key, curve->interpolation, kXferWrite);
            });
        };
        const int32_t n = ClampedKeyCount(curve);
        if (n == 2) {   // the curve turns constant and loses both key records
            write(curve->firstKey, 1);
            write(Key_GetNext(curve->firstKey), 2);
            return;
        }
        KeyRecord* current = n ? curve->currentKey : nullptr;
        write(current, current ? Key_GetIndex(current) : 0);
    });
}

void Undo_RecordCurveValues(NodeHeader* element, int32_t curveId) {
    ForCurves(element, curveId, false, [&](int32_t id) {
        KeyCurve* curve = CurveOf(element, id);
        if (!curve) return;
        Undo_WriteRecord(kUndoCurveValues, [&](UndoStream& s) {
            NodeHeader* e = element;
            int32_t cid = id;
            Xfer_ElementRef(s, &e, kXferWrite);
            Xfer_Int32(s, &cid, kXferWrite);
            Xfer_Double(s, &curve->constant, kXferWrite);
            if (ClampedKeyCount(curve))
                for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) Xfer_Key(s, k, curve->interpolation, kXferWrite);
            Xfer_Double(s, &curve->firstKeyTime, kXferWrite);
            Xfer_Double(s, &curve->lastKeyTime, kXferWrite);
        });
    });
}

void Undo_RecordKeys(NodeHeader* element, int32_t curveId) {
    ForCurves(element, curveId, false, [&](int32_t id) {
        KeyCurve* curve = CurveOf(element, id);
        if (!curve) return;
        Undo_WriteRecord(kUndoKeyList, [&](UndoStream& s) {
            NodeHeader* e = element;
            int32_t cid = id;
            int32_t count = ClampedKeyCount(curve) ? curve->keyCount : 1;
            int16_t type = curve->interpolation;
            Xfer_ScenePositionRef(s, &e, &cid, kXferWrite);
            Xfer_Int32(s, &count, kXferWrite);
            // The curve's type goes along so that a replay onto a curve of another type reads the
            // keys with the widths they were written with.
            Xfer_Int16(s, &type, kXferWrite);
            if (count < 2) {
                Xfer_Double(s, &curve->constant, kXferWrite);
                Xfer_Double(s, &curve->firstKeyTime, kXferWrite);
                Xfer_Double(s, &curve->lastKeyTime, kXferWrite);
            } else {
                Xfer_KeyList(s, curve, kXferWrite);
            }
        });
    });
}

void Undo_RecordCurveTable(NodeHeader* element, int32_t curveId) {
    ForCurves(element, curveId, true, [&](int32_t id) {
        KeyCurve* curve = CurveOf(element, id);
        if (!curve) return;
        Undo_WriteRecord(kUndoCurveTable, [&](UndoStream& s) {
            NodeHeader* e = element;
            int32_t cid = id;
            Xfer_ScenePositionRef(s, &e, &cid, kXferWrite);
            Xfer_CurveTable(s, curve, kXferWrite);
        });
    });
}

void Undo_RecordChannelCreation(NodeHeader* element, int32_t channelId) {
    Undo_WriteRecord(kUndoChannelCreation, [&](UndoStream& s) {
        NodeHeader* e = element;
        Xfer_ElementRef(s, &e, kXferWrite);
        Xfer_Int32(s, &channelId, kXferWrite);
    });
}

void Undo_RecordChannelDeletion(NodeHeader* element, int32_t channelId) {
    ChannelRecord* channel = Chan_Find(Scene_ElementChannels(element), channelId);
    if (!channel) return;   // nothing to bring back
    Undo_WriteRecord(kUndoChannelDeletion, [&](UndoStream& s) {
        NodeHeader* e = element;
        int16_t kind = channel->kind;
        Xfer_ElementRef(s, &e, kXferWrite);
        Xfer_Int16(s, &kind, kXferWrite);
        Xfer_Channel(s, &channel, nullptr, element, kXferWrite);
    });
}

void Undo_RecordChannelStaticValue(NodeHeader* element, int32_t channelId) {
    ChannelRecord* channel = Chan_Find(Scene_ElementChannels(element), channelId);
    if (!channel || !StaticValueBytes(channel)) return;
    Undo_WriteRecord(kUndoStaticValue, [&](UndoStream& s) {
        NodeHeader* e = element;
        int32_t cid = channelId;
        Xfer_ScenePositionRef(s, &e, &cid, kXferWrite);
        StaticValue(channel, s, kXferWrite);
    });
}

void Undo_RecordChannelFlags(NodeHeader* element, int32_t channelId) {
    ChannelRecord* channel = Chan_Find(Scene_ElementChannels(element), channelId);
    Undo_WriteRecord(kUndoChannelFlags, [&](UndoStream& s) {
        NodeHeader* e = element;
        int32_t cid = channelId;
        uint32_t flags = channel ? channel->stateFlags : 0;
        Xfer_ScenePositionRef(s, &e, &cid, kXferWrite);
        Xfer_UInt32(s, &flags, kXferWrite);
    });
}

void Undo_RecordParent(NodeHeader* element) {
    Undo_WriteRecord(kUndoParent, [&](UndoStream& s) {
        NodeHeader* e = element;
        NodeHeader* parent = Node_GetParent(element);
        uint32_t flags = Node_GetLinkFlags(element);
        Xfer_ElementRef(s, &e, kXferWrite);
        Xfer_ElementRef(s, &parent, kXferWrite);
        Xfer_UInt32(s, &flags, kXferWrite);
    });
}

// ---- Replay handlers ---------------------------------------------------------------------------------

namespace {

constexpr uint32_t kCurveBits = Bit(20) | Bit(22) | Bit(23) | Bit(24) | Bit(25) | Bit(26);

void ReplayKeyAttribute(UndoStream& s, UndoChangeBits& bits) {
    NodeHeader* e = nullptr;
    int32_t curveId = 0, serial = 0;
    int16_t given = 0, code = 0;
    double value = 0;
    Xfer_ElementRef(s, &e, kXferRead);
    Xfer_Int32(s, &curveId, kXferRead);
    Xfer_Int16(s, &given, kXferRead);
    Xfer_Int32(s, &serial, kXferRead);
    Xfer_Int16(s, &code, kXferRead);
    Xfer_Double(s, &value, kXferRead);
    if (!e) return;
    Unmark(e, bits);
    KeyCurve* curve = CurveOf(e, curveId);
    if (!curve) return;
    KeyRecord* key = given && curve->firstKey
                         ? reinterpret_cast<KeyRecord*>(Node_FindById(&curve->firstKey->header, serial))
                         : nullptr;
    if (given && !key) return;
    switch (code) {
    case kAttrValue: key ? void(key->value = value) : void(curve->constant = value); break;
    case kAttrTime: key ? void(key->time = value) : void(curve->firstKeyTime = value); break;
    case kAttrTension: case kAttrContinuity: case kAttrBias:
        if (key) Key_SetTcb(key, int16_t(code - 2), value);
        break;
    case kAttrVelocity: case kAttrAcceleration:
        if (key) Key_SetVelocityParam(key, int16_t(code - 5), value);
        break;
    case kAttrFlags:
        if (key) Node_SetRecordWord(&key->header, uint32_t(int64_t(value)));
        break;
    case kAttrInterpolation: curve->interpolation = int16_t(value); break;
    case kAttrOutHandle:
        if (key) key->params.outAngle = value;
        break;
    case kAttrInHandle:
        if (key) key->params.inAngle = value;
        break;
    default: break;
    }
    bits |= KindBit(e) | kCurveBits;
    AfterCurveChange(e, curveId);
}

void ReplayDeletedKey(UndoStream& s, UndoChangeBits& bits) {
    NodeHeader* e = nullptr;
    int32_t curveId = 0, number = 0;
    Xfer_ScenePositionRef(s, &e, &curveId, kXferRead);
    Xfer_Int32(s, &number, kXferRead);
    if (number <= 0 || !e) return;
    Unmark(e, bits);
    KeyCurve* curve = CurveOf(e, curveId);
    if (!curve) return;
    KeyRecord* key = Key_New(0.0, 0.0, curve->interpolation);
    Xfer_Key(s, key, curve->interpolation, kXferRead);
    Key_AppendKey(curve, key);
    bits |= KindBit(e) | kCurveBits;
    AfterCurveChange(e, curveId);
}

void ReplayCurveValues(UndoStream& s, UndoChangeBits& bits) {
    NodeHeader* e = nullptr;
    int32_t curveId = 0;
    Xfer_ElementRef(s, &e, kXferRead);
    Xfer_Int32(s, &curveId, kXferRead);
    if (!e) return;
    Unmark(e, bits);
    KeyCurve* curve = CurveOf(e, curveId);
    if (!curve) return;
    // The values go back only onto the keys they were taken from: the body must hold exactly as many
    // key bodies as the curve has keys.
    const int32_t n = ClampedKeyCount(curve);
    const int64_t expected = 8 + int64_t(n) * Undo_KeyBodyBytes(curve->interpolation) + 16;
    if (Undo_CurrentRecordEnd() - s.GetPosition() != expected) return;
    Xfer_Double(s, &curve->constant, kXferRead);
    if (n)
        for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k)) Xfer_Key(s, k, curve->interpolation, kXferRead);
    Xfer_Double(s, &curve->firstKeyTime, kXferRead);
    Xfer_Double(s, &curve->lastKeyTime, kXferRead);
    bits |= KindBit(e) | Bit(20) | Bit(22) | Bit(23) | Bit(24) | Bit(26);
    AfterCurveChange(e, curveId);
}

void ReplayKeyList(UndoStream& s, UndoChangeBits& bits) {
    NodeHeader* e = nullptr;
    int32_t curveId = 0, count = 0;
    int16_t type = 0;
    Xfer_ScenePositionRef(s, &e, &curveId, kXferRead);
    Xfer_Int32(s, &count, kXferRead);
    Xfer_Int16(s, &type, kXferRead);
    if (!e) return;
    Unmark(e, bits);
    KeyCurve* curve = CurveOf(e, curveId);
    if (!curve) return;
    Key_FreeKeys(curve);
    curve->interpolation = type;
    if (count < 2) {
        Xfer_Double(s, &curve->constant, kXferRead);
        Xfer_Double(s, &curve->firstKeyTime, kXferRead);
        Xfer_Double(s, &curve->lastKeyTime, kXferRead);
    } else {
        Xfer_KeyList(s, curve, kXferRead);
    }
    const int16_t kind = Node_GetKind(e);
    if (Node_GetCategory(e) == kCategoryFull && kind != kKindFurther) bits |= KindBit(e);
    bits |= Bit(20) | Bit(23) | Bit(24) | Bit(25) | Bit(26);
    AfterCurveChange(e, curveId);
}

void ReplayCurveTable(UndoStream& s, UndoChangeBits& bits) {
    NodeHeader* e = nullptr;
    int32_t curveId = 0;
    Xfer_ScenePositionRef(s, &e, &curveId, kXferRead);
    KeyCurve* curve = CurveOf(e, curveId);
    if (!curve) return;
    Key_FreeFrameCache(curve);
    Xfer_CurveTable(s, curve, kXferRead);
    AfterCurveChange(e, curveId);
    bits |= Bit(24);
}

void ReplayChannelCreation(UndoStream& s, UndoChangeBits& bits) {
    NodeHeader* e = nullptr;
    int32_t channelId = 0;
    Xfer_ElementRef(s, &e, kXferRead);
    Xfer_Int32(s, &channelId, kXferRead);
    ChannelRecord* list = Scene_ElementChannels(e);
    ChannelRecord* channel = Chan_Find(list, channelId);
    if (!channel) return;
    Chan_Remove(&list, channel);
    Chan_Destroy(&channel);
    Scene_SetElementChannels(e, list);
    bits |= Bit(9);
}

void ReplayChannelDeletion(UndoStream& s, UndoChangeBits& bits) {
    NodeHeader* e = nullptr;
    int16_t kind = 0;
    Xfer_ElementRef(s, &e, kXferRead);
    Xfer_Int16(s, &kind, kXferRead);
    if (!e) return;
    ChannelRecord* list = Scene_ElementChannels(e);
    ChannelRecord* channel = nullptr;
    Xfer_Channel(s, &channel, list, e, kXferRead);
    if (!channel) return;
    Chan_Insert(&list, channel, nullptr);
    Scene_SetElementChannels(e, list);
    Chan_RebuildFolderCounts(list);
    bits |= Bit(1) | Bit(2) | Bit(3) | Bit(4) | Bit(5) | Bit(6) | Bit(9) | Bit(12) | Bit(13) | Bit(14) | Bit(24);
}

void ReplayStaticValue(UndoStream& s, UndoChangeBits& bits) {
    NodeHeader* e = nullptr;
    int32_t channelId = 0;
    Xfer_ScenePositionRef(s, &e, &channelId, kXferRead);
    if (!e) return;
    Unmark(e, bits);
    ChannelRecord* channel = Chan_Find(Scene_ElementChannels(e), channelId);
    if (!channel || Undo_CurrentRecordEnd() - s.GetPosition() != StaticValueBytes(channel)) return;
    StaticValue(channel, s, kXferRead);
    bits |= KindBit(e) | kCurveBits;
    AfterCurveChange(e, channelId);
}

void ReplayChannelFlags(UndoStream& s, UndoChangeBits&) {
    NodeHeader* e = nullptr;
    int32_t channelId = 0;
    uint32_t flags = 0;
    Xfer_ScenePositionRef(s, &e, &channelId, kXferRead);
    Xfer_UInt32(s, &flags, kXferRead);
    if (ChannelRecord* channel = Chan_Find(Scene_ElementChannels(e), channelId)) channel->stateFlags = flags;
}

void ReplayParent(UndoStream& s, UndoChangeBits& bits) {
    NodeHeader* e = nullptr;
    NodeHeader* parent = nullptr;
    uint32_t flags = 0;
    Xfer_ElementRef(s, &e, kXferRead);
    Xfer_ElementRef(s, &parent, kXferRead);
    Xfer_UInt32(s, &flags, kXferRead);
    if (!e) return;
    Node_SetParent(e, parent);
    Node_SetLinkFlags(e, flags);
    switch (Node_GetKind(e)) {
    case kKindCamera: bits |= Bit(2); break;
    case kKindLight: bits |= Bit(3); break;
    case kKindGroup:
        bits |= Bit(4) | Bit(9);
        Elem_UpdateDeformCaches(e);
        break;
    case kKindEffector:
        bits |= Bit(5);
        Elem_UpdateDeformCaches(e);
        break;
    case kKindSmoke: bits |= Bit(12); break;
    case kKindIKHandle: bits |= Bit(6); break;
    default: break;
    }
    bits |= Bit(22) | Bit(23) | Bit(24) | Bit(25);
}

}  // namespace

void Undo_RegisterChannelRecordHandlers() {
    Undo_RegisterHandler(kUndoKeyAttribute, ReplayKeyAttribute);
    Undo_RegisterHandler(kUndoDeletedKey, ReplayDeletedKey);
    Undo_RegisterHandler(kUndoCurveValues, ReplayCurveValues);
    Undo_RegisterHandler(kUndoKeyList, ReplayKeyList);
    Undo_RegisterHandler(kUndoCurveTable, ReplayCurveTable);
    Undo_RegisterHandler(kUndoParent, ReplayParent);
    Undo_RegisterHandler(kUndoChannelCreation, ReplayChannelCreation);
    Undo_RegisterHandler(kUndoChannelDeletion, ReplayChannelDeletion);
    Undo_RegisterHandler(kUndoStaticValue, ReplayStaticValue);
    Undo_RegisterHandler(kUndoChannelFlags, ReplayChannelFlags);
}

// ---- Bulk ----------------------------------------------------------------------------------------------

namespace {

bool HasFlaggedKey(ChannelRecord* channel) {
    for (int32_t id : CurveIds(channel, false)) {
        KeyCurve* curve = Chan_GetCurve(channel, int16_t(id % 10));
        if (ClampedKeyCount(curve))
            for (KeyRecord* k = curve->firstKey; k; k = Key_GetNext(k))
                if (Key_GetFlag(k, kKeyMarked)) return true;
    }
    return false;
}

bool MainCurveFlagged(ChannelRecord* channel) {
    return Key_GetCurveFlag(Chan_GetMainCurve(channel), kCurveSelected);
}

void RecordOne(NodeHeader* e, ChannelRecord* c, int32_t a, int32_t b, int16_t mode) {
    const int32_t all = -Chan_GetId(c);
    switch (mode) {
    case 1:
    case 3: Undo_RecordKeys(e, all); break;
    case 2: Undo_RecordDeletedKey(e, all); break;
    case 4: Undo_RecordCurveValues(e, all); break;
    case 5: Undo_RecordKeyAttribute(e, all, a, b); break;
    case 6: Undo_RecordCurveTable(e, all); break;
    case 7:
        if (HasFlaggedKey(c)) Undo_RecordKeys(e, all);
        break;
    case 8:
        if (c->stateFlags & Bit(31)) Undo_RecordKeys(e, all);
        break;
    case 9:
        if (MainCurveFlagged(c)) Undo_RecordKeys(e, all);
        break;
    default: break;
    }
}

}  // namespace

void Undo_RecordChannels(NodeHeader* element, int32_t a, int32_t b, int16_t category, int16_t mode) {
    ChannelRecord* list = Scene_ElementChannels(element);
    if (category == 0) {
        for (ChannelRecord* c = list; c; c = Chan_GetNext(c)) RecordOne(element, c, a, b, mode);
        return;
    }
    // The category walk is global state that the builders do not touch, so it can drive the loop.
    for (ChannelRecord* c = Chan_IterFirstInCategory(list, category); c; c = Chan_IterNext(c))
        RecordOne(element, c, a, b, mode);
}

void Undo_RecordChannelFolder(ChannelRecord* folder, bool alsoFolder, int32_t mode) {
    if (!folder) return;
    auto record = [mode](ChannelRecord* c) {
        NodeHeader* e = c->element;
        switch (mode) {
        case 1:
        case 3: Undo_RecordKeys(e, -Chan_GetId(c)); break;
        case 10: Undo_RecordChannelCreation(e, Chan_GetId(c)); break;
        case 11: Undo_RecordChannelDeletion(e, Chan_GetId(c)); break;
        default: break;
        }
    };
    ChannelRecord* c = Chan_WalkSkip(folder, folder->descendantCount);
    for (int32_t i = 0; c && c != folder && i < folder->descendantCount; ++i, c = Chan_GetPrev(c)) record(c);
    if (alsoFolder) record(folder);
}

bool Elem_HasFlaggedChannel(NodeHeader* element) {
    for (ChannelRecord* c = Scene_ElementChannels(element); c; c = Chan_GetNext(c))
        if (c->stateFlags & Bit(31)) return true;
    return false;
}

bool Elem_HasChannelMatching(NodeHeader* element, int32_t test) {
    if (!element) return false;
    for (ChannelRecord* c = Scene_ElementChannels(element); c; c = Chan_GetNext(c)) {
        if (test == -3 ? MainCurveFlagged(c) : test == -2 ? HasFlaggedKey(c) : true) return true;
    }
    return false;
}

// ---- Curve rebuild -----------------------------------------------------------------------------------

namespace {

// Sorting, time ranges and tangents of every keyed curve of a channel.
void RebuildChannelCurves(ChannelRecord* channel) {
    if (!channel || channel->kind == kChannelFolder) return;
    for (int16_t sel : {0, 1, 2, 3, 4, 5}) {
        KeyCurve* curve = Chan_GetCurve(channel, sel);
        if (!curve || !ClampedKeyCount(curve)) continue;
        Key_SortKeys(curve);
        Key_UpdateTimeRange(curve);
        Key_UpdateCurveTangents(curve);
    }
}

}  // namespace

void Scene_RebuildAllCurves() {
    for (NodeHeader* e = Scene_FirstWithChannels(); e; e = Scene_NextWithChannels(e))
        for (ChannelRecord* c = Scene_ElementChannels(e); c; c = Chan_GetNext(c)) RebuildChannelCurves(c);
}
