// Selection sets and selection-set references in project files, and restoring them after reading.
#include "animator/files/project/SelectionSetChunks.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "animator/files/project/ElementPositions.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/scene/SceneList.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"

namespace {

constexpr int32_t kNameBytes = 256;
constexpr uint32_t kMemberChunkBytes = 8 + 12;   // one 'data' chunk with its header

struct StoredMember {
    int32_t kind;
    int32_t position;
};

// What the reading kept for the restore steps.
int32_t gSetsBefore = 0;
std::vector<std::pair<SelectionSet*, std::vector<StoredMember>>> gMembers;
std::vector<std::pair<SetList*, std::vector<Prj_SetRef>>> gListRefs;
std::vector<std::pair<GlowLayer*, std::vector<Prj_SetRef>>> gGlowRefs;

SelectionSet* SetAt(int32_t position) {
    if (position < 1 || position > INT32_MAX - gSetsBefore) return nullptr;
    return SelSet_GetNth(gSetsBefore + position);
}

void ReadSet(Prj_ChunkBody& group, int64_t size, SelectionSet* set, std::vector<StoredMember>& members) {
    Prj_WalkBody(group, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        switch (it.tag) {
        case FourCC("name"): {
            uint8_t name[256] = {};
            Chunk_ReadFixedPString(body, name, kNameBytes, int32_t(std::min<int64_t>(it.size, kNameBytes)));
            SelSet_SetNameCounted(set, name);
            break;
        }
        case FourCC("flag"): set->flags = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("sort"): set->memberOrder = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("datt"): {
            const int32_t count = int32_t(Strm_ReadUInt32(body));
            // Each member is a chunk of its own after this one: the group must still hold them all.
            if (count > 0) {
                group.Require(uint64_t(count) * kMemberChunkBytes);
                members.reserve(size_t(count));
                SelSet_ReserveMembers(set, count);
            }
            break;
        }
        case FourCC("data"): {
            const int32_t flags = int32_t(Strm_ReadUInt32(body));
            const int32_t kind = int32_t(Strm_ReadUInt32(body));
            const int32_t position = int32_t(Strm_ReadUInt32(body));
            SelSet_AppendMember(set, nullptr, kind, flags);
            members.push_back({kind, position});
            break;
        }
        default: break;
        }
    });
}

}  // namespace

SelectionSet* Prj_SetAtPosition(int32_t position) { return SetAt(position); }

int32_t Prj_SetPosition(const NodeHeader* set) {
    const SelectionSet* s = SelSet_AsSet(set);
    return s ? SelSet_IndexOf(s) : 0;
}

void Prj_BeginSetReferences() {
    gSetsBefore = SelSet_Count();
    gMembers.clear();
    gListRefs.clear();
    gGlowRefs.clear();
}

void Prj_WriteSelectionSetList(Strm_Stream& s) {
    if (!SelSet_First()) return;
    ChunkWriter list;
    list.OpenForm(s, FourCC("slsl"));
    for (SelectionSet* set = SelSet_First(); set; set = SelSet_Next(set)) {
        Prj_PollCancel();
        ChunkWriter form;
        form.OpenForm(s, FourCC("slst"));
        Chunk_WriteHeader(s, FourCC("name"), kNameBytes);
        uint8_t field[kNameBytes] = {};
        const int32_t length = std::min<int32_t>(set->name[0], kNameBytes - 1);
        field[0] = uint8_t(length);
        std::memcpy(field + 1, set->name + 1, size_t(length));
        Chunk_WriteBytes(s, field, kNameBytes);
        Chunk_WriteHeader(s, FourCC("flag"), 4);
        Strm_WriteUInt32(s, uint32_t(set->flags));
        Chunk_WriteHeader(s, FourCC("sort"), 4);
        Strm_WriteUInt32(s, uint32_t(set->memberOrder));
        Chunk_WriteHeader(s, FourCC("datt"), 4);
        Strm_WriteUInt32(s, uint32_t(set->members.size()));
        for (const SelectionSetMember& m : set->members) {
            Chunk_WriteHeader(s, FourCC("data"), 12);
            Strm_WriteUInt32(s, uint32_t(m.flags));
            Strm_WriteUInt32(s, uint32_t(m.kind));
            Strm_WriteUInt32(s, uint32_t(m.element ? Scene_IndexInKind(m.element) : 0));
        }
        form.Close();
    }
    list.Close();
}

void Prj_ReadSelectionSetList(Strm_Stream& stream, int64_t size) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag != kChunkForm || it.type != FourCC("slst")) return;
        SelectionSet* set = SelSet_New(nullptr);
        if (!set) throw std::bad_alloc();
        SelSet_Insert(nullptr, set);   // the list owns it from here
        gMembers.push_back({set, {}});
        ReadSet(body, it.size, set, gMembers.back().second);
    });
}

void Prj_WriteSetRefList(Strm_Stream& s, uint32_t type, const std::vector<Prj_SetRef>& refs) {
    if (refs.empty()) return;
    ChunkWriter form;
    form.OpenForm(s, type);
    for (const Prj_SetRef& r : refs) {
        Chunk_WriteHeader(s, FourCC("iset"), 4);
        Strm_WriteUInt32(s, uint32_t(r.position));
        Chunk_WriteHeader(s, FourCC("iflg"), 4);
        Strm_WriteUInt32(s, uint32_t(r.flags));
    }
    form.Close();
}

std::vector<Prj_SetRef> Prj_ReadSetRefList(Strm_Stream& stream, int64_t size) {
    std::vector<Prj_SetRef> refs;
    size_t last = 0;   // the entry made last, from 1; 0 after a repeated set
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == FourCC("iset")) {
            const int32_t position = int32_t(Strm_ReadUInt32(body));
            const bool repeated = std::any_of(refs.begin(), refs.end(), [&](const Prj_SetRef& r) { return r.position == position; });
            if (repeated) {
                last = 0;
            } else {
                refs.push_back({kSetEntryEnabled, position});
                last = refs.size();
            }
        } else if (it.tag == FourCC("iflg") || it.tag == FourCC("flag")) {
            const int32_t flags = int32_t(Strm_ReadUInt32(body));
            if (last) refs[last - 1].flags = flags;
        }
    });
    return refs;
}

std::vector<Prj_SetRef> Prj_SetRefsOf(const SetList& list) {
    std::vector<Prj_SetRef> refs;
    for (const SetListEntry& e : list.entries) refs.push_back({e.flags, SelSet_IndexOf(e.set)});
    return refs;
}

std::vector<Prj_SetRef> Prj_SetRefsOf(const GlowLayer& layer) {
    std::vector<Prj_SetRef> refs;
    for (const GlowMember& m : layer.members) {
        const SelectionSet* set = SelSet_AsSet(m.element);
        if (!set) throw Prj_UnsupportedRecordsX("glow-layer members other than selection sets cannot be stored in project files");
        refs.push_back({int32_t(m.flags), SelSet_IndexOf(set)});
    }
    return refs;
}

void Prj_KeepSetRefs(SetList* list, std::vector<Prj_SetRef> refs) {
    if (list && !refs.empty()) gListRefs.push_back({list, std::move(refs)});
}

void Prj_KeepSetRefs(GlowLayer* layer, std::vector<Prj_SetRef> refs) {
    if (layer && !refs.empty()) gGlowRefs.push_back({layer, std::move(refs)});
}

void Prj_RestoreSelectionSetMembers() {
    for (auto& [set, stored] : gMembers) {
        for (size_t i = 0; i < stored.size() && i < set->members.size(); ++i) {
            SelectionSetMember& m = set->members[i];
            m.element = Prj_ElementAt(stored[i].kind, stored[i].position);
            m.flags = m.element ? 1 : 0;
            if (!m.element) m.kind = 0;
        }
    }
    gMembers.clear();
}

void Prj_RestoreEffectorSelectionSets() {
    for (auto& [list, refs] : gListRefs) {
        list->entries.clear();
        for (const Prj_SetRef& r : refs)
            if (SelectionSet* set = SetAt(r.position)) list->entries.push_back({r.flags, set});
    }
    gListRefs.clear();
}

void Prj_RestoreGlowSelectionSets() {
    for (auto& [layer, refs] : gGlowRefs) {
        layer->members.clear();
        for (const Prj_SetRef& r : refs)
            if (SelectionSet* set = SetAt(r.position)) layer->members.push_back({uint32_t(r.flags), &set->header});
    }
    gGlowRefs.clear();
}
