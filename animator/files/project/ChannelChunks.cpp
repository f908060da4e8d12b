// Channel lists, channel bodies and the standalone channel FORM of the project file.
//
// Sections: names; channel list; channel bodies; standalone FORM.
#include "animator/files/project/ChannelChunks.h"

#include "animator/files/project/KeyCurveChunks.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/UpgradeSteps.h"
#include "animator/scene/ChannelKeys.h"
#include "animator/scene/ElementAccess.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"
#include "util/ResourceData.h"
#include "util/StringLists.h"

namespace {

// Bits 29 to 31 of a channel's flag word are run-time state and never come from a file.
constexpr uint32_t kTransientFlagBits = 0xE0000000u;

// ---- Names -------------------------------------------------------------------------------------------
void NameOf(const ChannelRecord* channel, PStr* name) {
    name[0] = 0;
    if (const StringList* names = StringList_Shared()) names->GetPascalString(channel->nameIndex, name);
}

// A positive sign names a listed name (found or added), otherwise a user-added name.
int16_t NameIndexFor(const PStr* name, int32_t sign) {
    StringList* names = StringList_Shared();
    if (!names) return 0;
    return sign >= 1 ? int16_t(names->FindOrAddPascal(name)) : int16_t(-names->AddPascal(name));
}

int32_t NameSign(const ChannelRecord* channel) { return channel->nameIndex > 0 ? 1 : -1; }

uint16_t VelocitySwitch(const ChannelRecord* channel) { return Chan_HasVelocityCurve(channel) ? 1 : 0; }

ChannelRecord* FindOrNull(ChannelRecord* list, uint32_t id) { return id ? Chan_Find(list, int32_t(id)) : nullptr; }

}  // namespace

// ---- Channel list ------------------------------------------------------------------------------------
void Prj_WriteChannelListEntry(Strm_Stream& s, ChannelRecord* channel) {
    Chunk_WriteHeader(s, FourCC("kpar"), 4);
    Strm_WriteUInt32(s, uint32_t(Chan_GetId(channel->parent)));
    Chunk_WriteHeader(s, FourCC("ksib"), 4);
    Strm_WriteUInt32(s, uint32_t(Chan_GetId(Chan_GetPrev(channel))));
    PStr name[256];
    NameOf(channel, name);
    Chunk_WriteHeader(s, FourCC("hder"), uint32_t(28 + Chunk_PaddedPStringSize(name)));
    Strm_WriteUInt32(s, uint32_t(Chan_GetId(channel)));
    Strm_WriteUInt16(s, uint16_t(channel->kind));
    Strm_WriteUInt16(s, uint16_t(channel->category));
    Strm_WriteUInt16(s, uint16_t(channel->group));
    Strm_WriteUInt32(s, channel->stateFlags);
    Strm_WriteUInt16(s, VelocitySwitch(channel));
    Strm_WriteUInt16(s, uint16_t(Chan_GetValueFilter(channel)));
    Strm_WriteUInt16(s, uint16_t(Chan_GetInterpolation(channel)));
    Chunk_WritePaddedPString(s, name);
    Strm_WriteUInt32(s, channel->ownerWord);
    Strm_WriteUInt32(s, uint32_t(NameSign(channel)));
    Prj_WriteChannelBody(s, channel);
}

void Prj_WriteChannelList(Strm_Stream& stream, NodeHeader* element) {
    ChannelRecord* list = Elem_GetChannels(element);
    if (!list) return;
    auto entries = [&](Strm_Stream& out) {
        for (ChannelRecord* c = Chan_IterFirst(list); c; c = Chan_IterNext(c))
            Prj_WriteMeasuredForm(out, FourCC("chnl"), [&](Strm_Stream& entry) { Prj_WriteChannelListEntry(entry, c); });
    };
    Prj_WriteMeasuredForm(stream, FourCC("chll"), entries);
}

void Prj_ReadChannelListEntry(Strm_Stream& stream, int64_t size, NodeHeader* element) {
    const int16_t version = Prj_FileVersion;
    uint32_t parentId = 0, siblingId = 0;
    ChannelRecord* current = nullptr;
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        switch (it.tag) {
        case FourCC("kpar"): parentId = Strm_ReadUInt32(body); break;
        case FourCC("ksib"): siblingId = Strm_ReadUInt32(body); break;
        case FourCC("hder"): {
            uint32_t id = Strm_ReadUInt32(body);
            const int16_t kind = int16_t(Strm_ReadUInt16(body));
            const int16_t category = int16_t(Strm_ReadUInt16(body));
            const int16_t group = int16_t(Strm_ReadUInt16(body));
            uint32_t flags = version >= 201 ? Strm_ReadUInt32(body) : 0;
            if (version < 270) id = uint32_t(Prj_MapOldChannelId(Node_GetKind(element), int32_t(id)));
            const uint16_t velocity = Strm_ReadUInt16(body);
            const int16_t filter = int16_t(Strm_ReadUInt16(body));
            const int16_t interpolation = int16_t(Strm_ReadUInt16(body));
            PStr name[256];
            Chunk_ReadPaddedPString(body, name);
            const uint32_t owner = version >= 205 ? Strm_ReadUInt32(body) : 0;
            const int32_t sign = version >= 275 ? int32_t(Strm_ReadUInt32(body)) : 1;
            flags &= ~kTransientFlagBits;

            ChannelRecord* list = Elem_GetChannels(element);
            if (ChannelRecord* existing = Chan_Find(list, int32_t(id))) {
                existing->stateFlags = flags;
                current = existing;
                break;
            }
            ChannelRecord* parent = FindOrNull(list, parentId);
            ChannelRecord* made = Chan_Create(kind, int32_t(id), owner, category, group, NameIndexFor(name, sign), element,
                                              parent, flags, velocity == 1, filter, nullptr, interpolation, 0, nullptr);
            current = made;
            if (!made) break;
            Chan_Insert(&list, made, FindOrNull(list, siblingId));
            Elem_SetChannels(element, list);
            break;
        }
        case kChunkForm: {
            if (!current) break;
            if (it.type == FourCC("sngl") && current->kind == kChannelScalar) Prj_ReadScalarChannelBody(body, it.size, current);
            else if (it.type == FourCC("cord") && current->kind == kChannelVector) Prj_ReadVectorChannelBody(body, it.size, current);
            else if (it.type == FourCC("colr") && current->kind == kChannelColour) Prj_ReadColourChannelBody(body, it.size, current);
            body.Finish();
            Chan_RebuildCurves(current);
            break;
        }
        default: break;
        }
    });
    Chan_RebuildFolderCounts(Elem_GetChannels(element));
}

void Prj_ReadChannelList(Strm_Stream& stream, int64_t size, NodeHeader* element) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm && it.type == FourCC("chnl")) Prj_ReadChannelListEntry(body, it.size, element);
    });
}

// ---- Channel bodies ----------------------------------------------------------------------------------
namespace {
void WriteFlagChunk(Strm_Stream& s, uint32_t flags) {
    Chunk_WriteHeader(s, FourCC("lflg"), 4);
    Strm_WriteUInt32(s, flags);
}
}  // namespace

void Prj_WriteScalarChannelBody(Strm_Stream& s, ChannelRecord* channel) {
    const bool velocity = Chan_HasVelocityCurve(channel);
    WriteFlagChunk(s, velocity ? 1u : 0u);
    if (velocity) Prj_WriteKeyCurveForm(s, FourCC("velo"), Chan_GetCurve(channel, 1));
    Prj_WriteKeyCurveForm(s, FourCC("data"), Chan_GetCurve(channel, 0));
}

void Prj_WriteVectorChannelBody(Strm_Stream& s, ChannelRecord* channel) {
    const bool velocity = Chan_HasVelocityCurve(channel);
    WriteFlagChunk(s, velocity ? 1u : 0u);
    if (velocity) Prj_WriteKeyCurveForm(s, FourCC("velo"), Chan_GetCurve(channel, 1));
    Prj_WriteKeyCurveForm(s, FourCC("xpos"), Chan_GetCurve(channel, 2));
    Prj_WriteKeyCurveForm(s, FourCC("ypos"), Chan_GetCurve(channel, 3));
    Prj_WriteKeyCurveForm(s, FourCC("zpos"), Chan_GetCurve(channel, 4));
}

void Prj_WriteColourChannelBody(Strm_Stream& s, ChannelRecord* channel) {
    WriteFlagChunk(s, Chan_HasAlpha(channel) ? 2u : 0u);
    Prj_WriteKeyCurveForm(s, FourCC("colr"), Chan_GetCurve(channel, 3));
    Prj_WriteKeyCurveForm(s, FourCC("colg"), Chan_GetCurve(channel, 4));
    Prj_WriteKeyCurveForm(s, FourCC("colb"), Chan_GetCurve(channel, 5));
    Prj_WriteKeyCurveForm(s, FourCC("cola"), Chan_GetCurve(channel, 2));
}

void Prj_WriteChannelBody(Strm_Stream& stream, ChannelRecord* channel) {
    if (!channel) return;
    switch (channel->kind) {
    case kChannelScalar:
        Prj_WriteMeasuredForm(stream, FourCC("sngl"), [&](Strm_Stream& out) { Prj_WriteScalarChannelBody(out, channel); });
        break;
    case kChannelVector:
        Prj_WriteMeasuredForm(stream, FourCC("cord"), [&](Strm_Stream& out) { Prj_WriteVectorChannelBody(out, channel); });
        break;
    case kChannelColour:
        Prj_WriteMeasuredForm(stream, FourCC("colr"), [&](Strm_Stream& out) { Prj_WriteColourChannelBody(out, channel); });
        break;
    default: break;
    }
}

namespace {
// A stored velocity curve for a channel without one is read into a curve of its own and dropped.
void ReadVelocityForm(Prj_ChunkBody& body, int64_t size, ChannelRecord* channel) {
    if (Chan_HasVelocityCurve(channel)) {
        Prj_ReadKeyCurveBody(body, size, Chan_GetCurve(channel, 1));
        return;
    }
    KeyCurve discarded;
    Key_InitCurve(&discarded, 0.0, kInterpVelocity);
    try {
        Prj_ReadKeyCurveBody(body, size, &discarded);
    } catch (...) {
        Key_ClearCurve(&discarded);
        throw;
    }
    Key_ClearCurve(&discarded);
}
}  // namespace

void Prj_ReadScalarChannelBody(Strm_Stream& stream, int64_t size, ChannelRecord* channel) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == FourCC("lflg")) {
            const bool on = (Strm_ReadUInt32(body) & 1u) != 0;
            if (!on && Chan_HasVelocityCurve(channel)) Key_FreeKeys(Chan_GetCurve(channel, 1));
            Chan_SetVelocityFlag(channel, on ? 1 : 0);
        } else if (it.tag == kChunkForm && it.type == FourCC("data")) {
            Prj_ReadKeyCurveBody(body, it.size, Chan_GetCurve(channel, 0));
        } else if (it.tag == kChunkForm && it.type == FourCC("velo")) {
            ReadVelocityForm(body, it.size, channel);
        }
    });
    KeyCurve* value = Chan_GetCurve(channel, 0);
    if (value && value->keyCount > 1 && value->firstKey) Key_SetFlag(value->firstKey, kKeyHold, false);
}

void Prj_ReadVectorChannelBody(Strm_Stream& stream, int64_t size, ChannelRecord* channel) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == FourCC("lflg")) {
            Chan_SetVelocityFlag(channel, (Strm_ReadUInt32(body) & 1u) ? 1 : 0);
            return;
        }
        if (it.tag != kChunkForm) return;
        switch (it.type) {
        case FourCC("velo"): ReadVelocityForm(body, it.size, channel); break;
        case FourCC("xpos"): Prj_ReadKeyCurveBody(body, it.size, Chan_GetCurve(channel, 2)); break;
        case FourCC("ypos"): Prj_ReadKeyCurveBody(body, it.size, Chan_GetCurve(channel, 3)); break;
        case FourCC("zpos"): Prj_ReadKeyCurveBody(body, it.size, Chan_GetCurve(channel, 4)); break;
        default: break;
        }
    });
}

void Prj_ReadColourChannelBody(Strm_Stream& stream, int64_t size, ChannelRecord* channel) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == FourCC("lflg")) {
            Chan_SetAlpha(channel, (Strm_ReadUInt32(body) & 2u) ? 1 : 0);
            return;
        }
        if (it.tag != kChunkForm) return;
        switch (it.type) {
        case FourCC("cola"): Prj_ReadKeyCurveBody(body, it.size, Chan_GetCurve(channel, 2)); break;
        case FourCC("colb"): Prj_ReadKeyCurveBody(body, it.size, Chan_GetCurve(channel, 5)); break;
        case FourCC("colg"): Prj_ReadKeyCurveBody(body, it.size, Chan_GetCurve(channel, 4)); break;
        case FourCC("colr"): Prj_ReadKeyCurveBody(body, it.size, Chan_GetCurve(channel, 3)); break;
        default: break;
        }
    });
}

void Prj_ReadChannelBody(Strm_Stream& stream, int64_t size, ChannelRecord* channel, bool fix) {
    if (!channel || channel->kind == kChannelFolder) return;
    switch (channel->kind) {
    case kChannelScalar: Prj_ReadScalarChannelBody(stream, size, channel); break;
    case kChannelVector: Prj_ReadVectorChannelBody(stream, size, channel); break;
    case kChannelColour: Prj_ReadColourChannelBody(stream, size, channel); break;
    default: return;
    }
    const int16_t version = Prj_FileVersion;
    const bool hasVelocityKind = channel->kind == kChannelScalar || channel->kind == kChannelVector;
    if (version <= 2 && fix && hasVelocityKind) Chan_SetVelocityCurve(channel, true);
    if (version <= 6 && hasVelocityKind && Chan_HasVelocityCurve(channel) && Chan_GetKeyCount(channel) > 1) {
        const KeyCurve* velocity = Chan_GetCurve(channel, 1);
        const KeyCurve* main = Chan_GetCurve(channel, channel->kind == kChannelScalar ? 0 : 2);
        if (velocity && main && velocity->keyCount != main->keyCount) {
            Chan_SetVelocityCurve(channel, false);
            Chan_SetVelocityCurve(channel, true);
        }
    }
    Chan_RebuildCurves(channel);
}

// ---- Standalone FORM ---------------------------------------------------------------------------------
void Prj_WriteChannelChunk(Strm_Stream& s, uint32_t formType, ChannelRecord* channel) {
    if (!channel) return;
    ChunkWriter form;
    form.OpenForm(s, formType);
    Chunk_WriteHeader(s, FourCC("vers"), 4);
    Strm_WriteUInt32(s, 1);
    Chunk_WriteHeader(s, FourCC("parn"), 4);
    Strm_WriteUInt32(s, uint32_t(Chan_GetId(channel->parent)));
    Chunk_WriteHeader(s, FourCC("sibl"), 4);
    Strm_WriteUInt32(s, uint32_t(Chan_GetId(Chan_GetPrev(channel))));
    PStr name[256];
    NameOf(channel, name);
    Chunk_WriteHeader(s, FourCC("name"), uint32_t(Chunk_PaddedPStringSize(name)));
    Chunk_WritePaddedPString(s, name);
    const bool velocity = Chan_HasVelocityCurve(channel);
    if (velocity) {
        Chunk_WriteHeader(s, FourCC("hvel"), 4);
        Strm_WriteUInt32(s, 1);
    }
    Chunk_WriteHeader(s, FourCC("head"), 36);
    Strm_WriteUInt32(s, uint32_t(Chan_GetId(channel)));
    Strm_WriteUInt32(s, channel->ownerWord);
    Strm_WriteUInt32(s, uint32_t(int32_t(channel->kind)));
    Strm_WriteUInt32(s, uint32_t(int32_t(channel->category)));
    Strm_WriteUInt32(s, uint32_t(int32_t(channel->group)));
    Strm_WriteUInt32(s, channel->stateFlags);
    Strm_WriteUInt32(s, uint32_t(int32_t(Chan_GetValueFilter(channel))));
    Strm_WriteUInt32(s, uint32_t(int32_t(Chan_GetInterpolation(channel))));
    Strm_WriteUInt32(s, uint32_t(NameSign(channel)));
    switch (channel->kind) {
    case kChannelScalar:
        if (velocity) Prj_WriteCurveChunk(s, FourCC("velo"), Chan_GetCurve(channel, 1));
        Prj_WriteCurveChunk(s, FourCC("data"), Chan_GetCurve(channel, 0));
        break;
    case kChannelVector:
        if (velocity) Prj_WriteCurveChunk(s, FourCC("velo"), Chan_GetCurve(channel, 1));
        Prj_WriteCurveChunk(s, FourCC("xdat"), Chan_GetCurve(channel, 2));
        Prj_WriteCurveChunk(s, FourCC("ydat"), Chan_GetCurve(channel, 3));
        Prj_WriteCurveChunk(s, FourCC("zdat"), Chan_GetCurve(channel, 4));
        break;
    case kChannelColour:
        Prj_WriteCurveChunk(s, FourCC("rdat"), Chan_GetCurve(channel, 3));
        Prj_WriteCurveChunk(s, FourCC("gdat"), Chan_GetCurve(channel, 4));
        Prj_WriteCurveChunk(s, FourCC("bdat"), Chan_GetCurve(channel, 5));
        Prj_WriteCurveChunk(s, FourCC("adat"), Chan_GetCurve(channel, 2));
        if (Chan_HasAlpha(channel)) {
            Chunk_WriteHeader(s, FourCC("alfa"), 4);
            Strm_WriteUInt32(s, 1);
        }
        break;
    default: break;
    }
    form.Close();
}

void Prj_ReadChannelChunk(Strm_Stream& stream, int64_t size, ChannelRecord** listHead) {
    if (!listHead) return;
    uint32_t version = 0, parentId = 0, siblingId = 0, hvel = 0;
    PStr name[256] = {0};
    ChannelRecord* current = nullptr;
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        switch (it.tag) {
        case FourCC("vers"): version = Strm_ReadUInt32(body); return;
        case FourCC("parn"): parentId = Strm_ReadUInt32(body); return;
        case FourCC("sibl"): siblingId = Strm_ReadUInt32(body); return;
        case FourCC("hvel"): hvel = Strm_ReadUInt32(body); return;
        case FourCC("name"): Chunk_ReadPaddedPString(body, name); return;
        case FourCC("head"): {
            uint32_t id, owner, flags;
            int16_t kind, category, group, filter, interpolation;
            int32_t sign;
            id = Strm_ReadUInt32(body);
            owner = Strm_ReadUInt32(body);
            if (version >= 1) {
                kind = int16_t(Strm_ReadUInt32(body));
                category = int16_t(Strm_ReadUInt32(body));
                group = int16_t(Strm_ReadUInt32(body));
                flags = Strm_ReadUInt32(body);
                filter = int16_t(Strm_ReadUInt32(body));
                interpolation = int16_t(Strm_ReadUInt32(body));
            } else {
                kind = int16_t(Strm_ReadUInt16(body));
                category = int16_t(Strm_ReadUInt16(body));
                group = int16_t(Strm_ReadUInt16(body));
                flags = Strm_ReadUInt32(body);
                filter = int16_t(Strm_ReadUInt16(body));
                interpolation = int16_t(Strm_ReadUInt16(body));
            }
            sign = int32_t(Strm_ReadUInt32(body));
            flags &= ~kTransientFlagBits;
            const bool empty = *listHead == nullptr;
            ChannelRecord* parent = empty ? nullptr : FindOrNull(*listHead, parentId);
            current = Chan_Create(kind, int32_t(id), owner, category, group, NameIndexFor(name, sign), nullptr, parent,
                                  flags, hvel == 1, filter, nullptr, interpolation, 0, nullptr);
            if (current) Chan_Insert(listHead, current, empty ? nullptr : FindOrNull(*listHead, siblingId));
            return;
        }
        case FourCC("alfa"):
            Strm_ReadUInt32(body);
            if (current) Chan_SetAlpha(current, 1);
            return;
        case kChunkForm: break;
        default: return;
        }
        if (!current) return;
        int16_t selector = -1;
        switch (it.type) {
        case FourCC("data"): selector = 0; break;
        case FourCC("velo"):
            if ((current->kind == kChannelScalar || current->kind == kChannelVector) && Chan_HasVelocityCurve(current)) selector = 1;
            break;
        case FourCC("xdat"): selector = current->kind == kChannelVector ? 2 : -1; break;
        case FourCC("ydat"): selector = current->kind == kChannelVector ? 3 : -1; break;
        case FourCC("zdat"): selector = current->kind == kChannelVector ? 4 : -1; break;
        case FourCC("rdat"): selector = current->kind == kChannelColour ? 3 : -1; break;
        case FourCC("gdat"): selector = current->kind == kChannelColour ? 4 : -1; break;
        case FourCC("bdat"): selector = current->kind == kChannelColour ? 5 : -1; break;
        case FourCC("adat"): selector = current->kind == kChannelColour ? 2 : -1; break;
        default: break;
        }
        if (selector == 0 && current->kind == kChannelFolder) selector = -1;
        if (selector >= 0) Prj_ReadCurveChunk(body, it.size, Chan_GetCurve(current, selector));
    });
    if (current) Chan_RebuildCurves(current);
}
