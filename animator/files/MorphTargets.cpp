// Morph, target and shape records, their target files, the blending and the scene services.
#include "animator/files/MorphTargets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "animator/files/MeshRecords.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementServices.h"
#include "animator/scene/GroupRecord.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/UndoJournal.h"
#include "framework/tarvik/Strm_FileStream.h"

// ---- Records --------------------------------------------------------------------------------------------
namespace {

// The records this module made: element morph lists may still hold bare records of the scene's defaults.
std::unordered_set<const NodeHeader*>& Live() {
    static std::unordered_set<const NodeHeader*> records;
    return records;
}

template <class T>
T* As(NodeHeader* record, int16_t kind) {
    if (!record || Node_GetKind(record) != kind || !Live().count(record)) return nullptr;
    return reinterpret_cast<T*>(record);
}

void Append(NodeHeader** head, NodeHeader* record) {
    if (!head || !record) return;
    Node_ClearLinks(record);
    if (!*head) *head = record;
    else Node_InsertAfter(Node_GetLast(*head), record);
}

MorphChunkRef FreshRef() { return MorphChunkRef{}; }

int32_t g_matchMode = 1;

}  // namespace

Morph* Morph_As(NodeHeader* record) { return As<Morph>(record, kKindMorph); }
MorphTarget* MorphTarget_As(NodeHeader* record) { return As<MorphTarget>(record, kKindMorphTarget); }
MorphShape* MorphShape_As(NodeHeader* record) { return As<MorphShape>(record, kKindMorphPart); }

// ---- Lists and copies -------------------------------------------------------------------------------------

Morph* Morph_New(const uint8_t* name, NodeHeader* owner, bool defineChannel) {
    auto* morph = new Morph{};
    Node_Init(&morph->header, kKindMorph, kCategorySubRecord);
    Live().insert(&morph->header);
    morph->owner = owner;
    morph->flags = kMorphEnabled;
    if (name) std::memcpy(morph->name, name, size_t(name[0]) + 1);
    if (defineChannel && owner) {
        try {
            char text[256] = {};
            std::memcpy(text, morph->name + 1, morph->name[0]);
            Elem_BeginChannelDefinition(owner, 12, 1, 40000, 199, 40000);
            morph->folderChannel = Elem_DefineChannel(kDefineFolder, 0, text, 0, true, false, nullptr, 0, 0);
            Elem_CloseChannelFolder();
            Elem_EndChannelDefinition();
        } catch (...) {
            Morph_Free(&morph);
            throw;
        }
    }
    return morph;
}

void Morph_Free(Morph** slot) {
    if (!slot || !*slot) return;
    Morph* morph = *slot;
    while (morph->firstTarget) {
        MorphTarget* t = morph->firstTarget;
        morph->firstTarget = reinterpret_cast<MorphTarget*>(Node_GetNext(&t->header));
        MorphTarget_Free(&t);
    }
    if (morph->folderChannel && morph->owner && Elem_GetChannels(morph->owner))
        Elem_RemoveChannelSubtree(morph->owner, morph->folderChannel);
    Live().erase(&morph->header);
    delete morph;
    *slot = nullptr;
}

void Morph_FreeList(NodeHeader** head) {
    if (!head) return;
    NodeHeader* r = *head;
    *head = nullptr;
    while (r) {
        NodeHeader* next = Node_GetNext(r);
        if (Morph* m = Morph_As(r)) Morph_Free(&m);
        r = next;
    }
}

void Morph_Append(NodeHeader** head, Morph* morph) { Append(head, morph ? &morph->header : nullptr); }

void Morph_Copy(const Morph* source, Morph* destination, NodeHeader* owner) {
    if (!source || !destination) return;
    destination->owner = owner;
    std::memcpy(destination->name, source->name, sizeof destination->name);
    destination->flags = source->flags;
    destination->folderChannel = source->folderChannel;
    for (NodeHeader* r = source->firstTarget ? &source->firstTarget->header : nullptr; r; r = Node_GetNext(r)) {
        MorphTarget* copy = MorphTarget_New(destination, nullptr);
        NodeHeader* head = destination->firstTarget ? &destination->firstTarget->header : nullptr;
        Append(&head, &copy->header);
        destination->firstTarget = reinterpret_cast<MorphTarget*>(head);
        MorphTarget_Copy(reinterpret_cast<MorphTarget*>(r), copy, destination, owner);
    }
}

int32_t Morph_CountTargets(const Morph* morph) {
    return morph && morph->firstTarget ? Node_Count(&morph->firstTarget->header) : 0;
}

MorphTarget* Morph_GetTarget(const Morph* morph, int32_t n) {
    if (!morph || n < 1 || n > Morph_CountTargets(morph)) return nullptr;
    return reinterpret_cast<MorphTarget*>(Node_GetNth(&morph->firstTarget->header, n));
}

MorphTarget* MorphTarget_New(Morph* morph, const FS_Path* file) {
    auto* t = new MorphTarget{};
    Node_Init(&t->header, kKindMorphTarget, kCategorySubRecord);
    Live().insert(&t->header);
    t->morph = morph ? &morph->header : nullptr;
    t->flags = kMorphEnabled;
    if (file) t->file = *file;
    return t;
}

void MorphTarget_Free(MorphTarget** slot) {
    if (!slot || !*slot) return;
    MorphTarget* t = *slot;
    for (MorphShape* s = t->firstShape; s;) {
        MorphShape* next = reinterpret_cast<MorphShape*>(Node_GetNext(&s->header));
        MorphShape_Free(&s);
        s = next;
    }
    Live().erase(&t->header);
    delete t;
    *slot = nullptr;
}

void MorphTarget_Copy(const MorphTarget* source, MorphTarget* d, Morph* morph, NodeHeader* element) {
    if (!source || !d) return;
    d->morph = morph ? &morph->header : nullptr;
    d->flags = source->flags;
    d->file = source->file;
    d->weight = source->weight;
    d->weightChannel = source->weightChannel;
    for (const MorphShape* s = source->firstShape; s;
         s = reinterpret_cast<const MorphShape*>(Node_GetNext(&s->header))) {
        MorphShape* copy = MorphTarget_AddEmptyShape(d);
        copy->element = element;
        copy->elementId = Node_GetId(element);
        for (auto [from, to] : {std::pair{&s->coordinates, &copy->coordinates}, std::pair{&s->normals, &copy->normals}}) {
            to->position = from->position;
            to->size = from->size;
            to->tag = from->tag;
            if (from->array) {
                const int32_t n = DL_Count(from->array);
                to->array = DL_NewVectorArray(n, DL_VectorIsDouble(from->array) ? kDLDoubleTriples : kDLFloatTriples);
                double v[3];
                for (int32_t i = 0; i < n; ++i)
                    if (DL_VectorGet(from->array, i, v)) DL_VectorSet(to->array, i, v);
            }
        }
    }
}

MorphShape* MorphShape_New(MorphTarget* target, NodeHeader* element) {
    auto* s = new MorphShape{};
    Node_Init(&s->header, kKindMorphPart, kCategorySubRecord);
    Live().insert(&s->header);
    s->target = target ? &target->header : nullptr;
    s->element = element;
    s->elementId = element ? Node_GetId(element) : 0;
    s->coordinates = FreshRef();
    s->normals = FreshRef();
    return s;
}

MorphShape* MorphTarget_AddEmptyShape(MorphTarget* target) {
    if (!target) return nullptr;
    MorphShape* s = MorphShape_New(target, nullptr);
    NodeHeader* head = target->firstShape ? &target->firstShape->header : nullptr;
    Append(&head, &s->header);
    target->firstShape = reinterpret_cast<MorphShape*>(head);
    return s;
}

void MorphShape_Free(MorphShape** slot) {
    if (!slot || !*slot) return;
    DL_FreeVectorArray(&(*slot)->coordinates.array);
    DL_FreeVectorArray(&(*slot)->normals.array);
    Live().erase(&(*slot)->header);
    delete *slot;
    *slot = nullptr;
}

MorphShape* MorphShape_Find(MorphShape* head, const NodeHeader* element) {
    for (MorphShape* s = head; s; s = reinterpret_cast<MorphShape*>(Node_GetNext(&s->header)))
        if (s->element == element) return s;
    return nullptr;
}

DLVectorArray* MorphTarget_GetArray(NodeHeader* element, MorphTarget* target, int32_t kind) {
    if (!target || !element) return nullptr;
    if (!target->cachedShape || target->cachedShape->element != element)
        target->cachedShape = MorphShape_Find(target->firstShape, element);
    MorphShape* s = target->cachedShape;
    if (!s) return nullptr;
    return kind == 1 ? s->coordinates.array : s->normals.array;
}

bool MorphTarget_GetPoint(NodeHeader* element, MorphTarget* target, int32_t kind, int32_t index, double out[3]) {
    DLVectorArray* a = MorphTarget_GetArray(element, target, kind);
    if (!a || !DL_VectorGet(a, index - 1, out)) return false;
    if (kind == 3)
        for (int i = 0; i < 3; ++i) out[i] = -out[i];
    return true;
}

// ---- Target files -----------------------------------------------------------------------------------------

void Morph_SetMatchMode(int32_t mode) { g_matchMode = mode; }
int32_t Morph_GetMatchMode() { return g_matchMode; }

int32_t Morph_MatchGroup(const std::vector<FactObjectEntry>& table, const uint8_t* name, int32_t count,
                         int32_t index) {
    const int32_t n = int32_t(table.size());
    auto sameName = [&](const FactObjectEntry& e) {
        return name && std::memcmp(e.name, name, size_t(name[0]) + 1) == 0;
    };
    auto isGroup = [](const FactObjectEntry& e) { return e.kind == kFactGroup; };
    switch (g_matchMode) {
    case 0:
        for (int32_t i = 0; i < n; ++i)
            if (isGroup(table[i])) return i + 1;
        return 0;
    case 1:
        if (index >= 0 && index < n && sameName(table[index]) && table[index].pointCount == count) return index + 1;
        for (int32_t i = 0; i < n; ++i)
            if (sameName(table[i]) && table[i].pointCount == count) return i + 1;
        return 0;
    case 2:
        for (int32_t i = std::max(index, 0); i < n; ++i)
            if (isGroup(table[i])) return i + 1;
        return 0;
    case 3:
        for (int32_t i = 0; i < n; ++i)
            if (isGroup(table[i]) && sameName(table[i])) return i + 1;
        return 0;
    case 4:
        for (int32_t i = 0; i < n; ++i)
            if (isGroup(table[i]) && table[i].pointCount == count) return i + 1;
        return 0;
    default: return 0;
    }
}

namespace {

int32_t GroupVertexCount(const NodeHeader* group) {
    const MeshRecord* mesh = Group_GetMesh(group);
    return mesh && mesh->points ? DL_Count(mesh->points) : 0;
}

void ReadShapes(const FS_Path& file, MorphShape* first, bool points, bool normals) {
    if (!first || (!points && !normals)) return;
    // Read-only: a target file that has gone is reported by the stream and never made anew.
    Strm_FileStream stream(file, kStrm_Read);
    for (MorphShape* s = first; s; s = reinterpret_cast<MorphShape*>(Node_GetNext(&s->header))) {
        if (points) Morph_ReadChunk(stream, s->coordinates);
        if (normals) Morph_ReadChunk(stream, s->normals);
    }
}

}  // namespace

bool MorphTarget_LoadShapes(const FS_Path& file, NodeHeader* group, MorphTarget* target) {
    const GroupElementRecord* g = Group_AsRecord(group);
    if (!g || !target) return false;
    std::vector<FactObjectEntry> table;
    if (Fact_ListObjects(file, table) == 0) return false;
    int32_t index = 0;
    Elem_GetModelLink(group, nullptr, &index, nullptr, nullptr);
    const int32_t count = GroupVertexCount(group);
    const int32_t match = Morph_MatchGroup(table, g->model.modelGroupName, count, index);
    if (match == 0) return false;
    const FactObjectEntry& e = table[size_t(match - 1)];
    // Only a file group of the same vertex count binds: the blend walks the group's vertices.
    if (e.pointCount != count) return false;
    MorphShape* s = MorphTarget_AddEmptyShape(target);
    s->element = group;
    s->elementId = Node_GetId(group);
    s->coordinates = {int64_t(e.points.position), e.points.size, nullptr, e.points.tag};
    s->normals = {int64_t(e.normals.position), e.normals.size, nullptr, e.normals.tag};
    try {
        ReadShapes(file, s, true, true);
    } catch (...) {
        target->firstShape = reinterpret_cast<MorphShape*>(Node_Remove(&target->firstShape->header, &s->header));
        target->cachedShape = nullptr;
        MorphShape_Free(&s);
        throw;
    }
    return true;
}

void Morph_LoadTargetGeometry(std::vector<MorphTarget*>& targets) {
    for (MorphTarget* t : targets)
        if (t && t->firstShape) ReadShapes(t->file, t->firstShape, true, true);
}

void Morph_LoadMissingTargetGeometry(std::vector<MorphTarget*>& targets) {
    for (MorphTarget* t : targets) {
        if (!t) continue;
        const bool reload = (t->flags & kMorphReloadBit) != 0;
        bool points = reload, normals = reload;
        for (const MorphShape* s = t->firstShape; s; s = reinterpret_cast<const MorphShape*>(Node_GetNext(&s->header))) {
            points = points || (!s->coordinates.array && s->coordinates.position > 0);
            normals = normals || (!s->normals.array && s->normals.position > 0);
        }
        ReadShapes(t->file, t->firstShape, points, normals);
        t->flags &= ~kMorphReloadBit;
    }
}

void Morph_FreeTargetGeometry(MorphTarget& target) {
    for (MorphShape* s = target.firstShape; s; s = reinterpret_cast<MorphShape*>(Node_GetNext(&s->header))) {
        DL_FreeVectorArray(&s->coordinates.array);
        DL_FreeVectorArray(&s->normals.array);
    }
}

bool Morph_RelinkShapes(NodeHeader* morphs) {
    for (NodeHeader* r = morphs; r; r = Node_GetNext(r)) {
        Morph* m = Morph_As(r);
        if (!m) continue;
        for (MorphTarget* t = m->firstTarget; t; t = reinterpret_cast<MorphTarget*>(Node_GetNext(&t->header))) {
            t->cachedShape = nullptr;
            for (MorphShape* s = t->firstShape; s; s = reinterpret_cast<MorphShape*>(Node_GetNext(&s->header)))
                s->element = s->elementId ? Scene_FindById(s->elementId) : nullptr;
        }
    }
    return true;
}

// ---- Blending ----------------------------------------------------------------------------------------------

double Morph_PrepareWeights(NodeHeader* morphs, const EvalRequest* request) {
    for (NodeHeader* r = morphs; r; r = Node_GetNext(r)) {
        Morph* m = Morph_As(r);
        if (!m || !(m->flags & kMorphEnabled)) continue;
        for (MorphTarget* t = m->firstTarget; t; t = reinterpret_cast<MorphTarget*>(Node_GetNext(&t->header))) {
            t->cachedShape = nullptr;
            if (!request || !(t->flags & kMorphEnabled) || !t->weightChannel || !m->owner) continue;
            if (ChannelRecord* c = Chan_Find(Elem_GetChannels(m->owner), t->weightChannel))
                Chan_GetValue(c, request, 4, &t->weight);
        }
    }
    return 1.0;
}

MorphBlendList Morph_BuildBlendList(NodeHeader* group, NodeHeader* morphs, int32_t kind, double amount,
                                    int32_t start) {
    MorphBlendList list;
    list.amount = amount;
    list.negate = kind == 3;
    for (NodeHeader* r = morphs; r; r = Node_GetNext(r)) {
        Morph* m = Morph_As(r);
        if (!m || !(m->flags & kMorphEnabled)) continue;
        for (MorphTarget* t = m->firstTarget; t; t = reinterpret_cast<MorphTarget*>(Node_GetNext(&t->header))) {
            if (!(t->flags & kMorphEnabled)) continue;
            if (DLVectorArray* a = MorphTarget_GetArray(group, t, kind))
                list.entries.push_back({a, std::max(start, 1) - 1, t->weight});
        }
    }
    return list;
}

void Morph_BlendNext(MorphBlendList& list, double point[3]) {
    if (list.amount == 0.0 || list.entries.empty()) return;
    const double base[3] = {point[0], point[1], point[2]};
    double offset[3] = {0, 0, 0};
    for (MorphBlendEntry& e : list.entries) {
        double v[3];
        const bool has = DL_VectorGet(e.array, e.cursor, v);
        ++e.cursor;
        if (!has) continue;
        if (list.negate)
            for (double& c : v) c = -c;
        const double g = double(float(e.weight * list.amount));
        for (int i = 0; i < 3; ++i) offset[i] += g * (v[i] - base[i]);
    }
    for (int i = 0; i < 3; ++i) point[i] = base[i] + offset[i];
}

void Morph_BlendPoint(NodeHeader* group, NodeHeader* morphs, double amount, int32_t kind, int32_t index,
                      double point[3]) {
    if (amount == 0.0) return;
    const double base[3] = {point[0], point[1], point[2]};
    double offset[3] = {0, 0, 0};
    bool any = false;
    for (NodeHeader* r = morphs; r; r = Node_GetNext(r)) {
        Morph* m = Morph_As(r);
        if (!m || !(m->flags & kMorphEnabled)) continue;
        for (MorphTarget* t = m->firstTarget; t; t = reinterpret_cast<MorphTarget*>(Node_GetNext(&t->header))) {
            double v[3];
            if (!(t->flags & kMorphEnabled) || !MorphTarget_GetPoint(group, t, kind, index, v)) continue;
            const double g = double(float(t->weight * amount));
            for (int i = 0; i < 3; ++i) offset[i] += g * (v[i] - base[i]);
            any = true;
        }
    }
    if (any)
        for (int i = 0; i < 3; ++i) point[i] = base[i] + offset[i];
}

// ---- Scene services -----------------------------------------------------------------------------------------
namespace {

NodeHeader* NewMorph(const uint8_t* name, NodeHeader* owner, int32_t) { return &Morph_New(name, owner, false)->header; }

void CopyMorph(const NodeHeader* source, NodeHeader* destination, NodeHeader* owner) {
    Morph_Copy(Morph_As(const_cast<NodeHeader*>(source)), Morph_As(destination), owner);
}

void FreeMorph(NodeHeader* record) {
    // A morph leaves with its element, whose channels go too: nothing to take out of them here.
    if (Morph* m = Morph_As(record)) {
        m->folderChannel = 0;
        Morph_Free(&m);
    }
}

void RelinkEveryMorph() {
    for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e)) Morph_RelinkShapes(Elem_GetMorphs(e));
}

}  // namespace

void Morph_InstallServices() {
    static const MorphServices services{NewMorph, CopyMorph, FreeMorph};
    Morph_SetServices(&services);
    UndoServices undo = Undo_GetServices();
    undo.resolveMorphLinks = RelinkEveryMorph;
    Undo_SetServices(&undo);
}
