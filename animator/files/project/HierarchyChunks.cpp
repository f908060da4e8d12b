// The hierarchy and object-link chunks of full elements and the interval lists they carry.
//
// Sections: interval lists; writing the hierarchy; reading 'oelm'; reading the older 'hlst'.
#include "animator/files/project/HierarchyChunks.h"

#include <cmath>
#include <cstring>
#include <string>

#include "animator/files/ElementBlocks.h"
#include "animator/files/SurfaceBlocks.h"
#include "animator/files/project/ElementPositions.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/LinkChunks.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TransformBlocks.h"
#include "framework/util/FWException.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"
#include "util/Containers.h"
#include "util/M3D.h"
#include "util/StringLists.h"

namespace {

constexpr int16_t kAlertList = 25102;
constexpr int32_t kAlertNoStackRoom = 10;
constexpr int32_t kAlertMissingHierarchyElement = 112;
constexpr int32_t kAlertMissingLinkElement = 113;
constexpr int32_t kAlertParentLoop = 114;

constexpr uint32_t kAttachGroup = FourCC("ivat");
constexpr uint32_t kLookAtGroup = FourCC("ivla");
constexpr uint32_t kAutoRollGroup = FourCC("ivar");

// Link flag bits an 'oelm' carries over into the element's own word; bit 14 too for files that did
// not yet keep it with the element's own chunks.
constexpr uint32_t kStoredLinkBits = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 6) | (1u << 7) | (1u << 15) | (1u << 31);
constexpr uint32_t kOldHiddenBit = 1u << 14;
constexpr int16_t kLastVersionWithLinkBit14 = 3010;
constexpr int16_t kLastVersionOfOldLinks = 100;

// Text `index` of the alerts with each "^n" placeholder replaced in turn by the next value given.
void ShowAlertWith(int32_t index, std::initializer_list<std::string> values) {
    FWStr<255> stored;
    MacRes_GetString(stored, kAlertList, index);
    std::string text = stored.GetText();
    auto value = values.begin();
    for (size_t at = text.find('^'); at != std::string::npos && value != values.end(); at = text.find('^', at)) {
        if (at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '9') {
            text.replace(at, 2, *value);
            at += value->size();
            ++value;
        } else {
            ++at;
        }
    }
    FW_ShowAlertSentence(text.c_str());
}

void ShowAlert(int32_t index) { ShowAlertWith(index, {}); }

void WriteVector(Strm_Stream& s, uint32_t tag, const double v[3]) {
    Chunk_WriteHeader(s, tag, 24);
    for (int i = 0; i < 3; ++i) Strm_WriteFloat64(s, v[i]);
}

void ReadVector(Strm_Stream& s, double v[3]) {
    for (int i = 0; i < 3; ++i) v[i] = Strm_ReadFloat64(s);
}

void WriteDouble(Strm_Stream& s, uint32_t tag, double v) {
    Chunk_WriteHeader(s, tag, 8);
    Strm_WriteFloat64(s, v);
}

void WriteCommon(Strm_Stream& s, uint32_t elementTag, const IntervalRecord& r) {
    Chunk_WriteHeader(s, elementTag, 8);
    Prj_WriteElementRef(s, r.element);
    Chunk_WriteHeader(s, FourCC("flag"), 4);
    Strm_WriteUInt32(s, uint32_t(r.flags));
    Chunk_WriteHeader(s, FourCC("time"), 16);
    Strm_WriteFloat64(s, r.start);
    Strm_WriteFloat64(s, r.end);
}

// The common chunks of a record group; false for a tag that is not one of them.
bool ReadCommon(const ChunkIterator& it, Prj_ChunkBody& body, uint32_t elementTag, IntervalRecord& r) {
    if (it.tag == elementTag) r.element = Prj_ReadElementRef(body);
    else if (it.tag == FourCC("flag")) r.flags = int32_t(Strm_ReadUInt32(body));
    else if (it.tag == FourCC("time")) {
        r.start = Strm_ReadFloat64(body);
        r.end = Strm_ReadFloat64(body);
    } else return false;
    return true;
}

// A list being read: freed when reading throws, handed over when it ends.
class ListBeingRead {
public:
    ListBeingRead(IntervalRecord** list, IntervalListKind kind) : list(list), kind(kind) { Ivl_FreeList(list); }
    ~ListBeingRead() { if (!done) Ivl_FreeList(list); }
    template <class Record>
    Record* NewRecord() {
        IntervalRecord* r = Ivl_NewRecord(kind);
        if (!r) throw std::bad_alloc();
        return reinterpret_cast<Record*>(r);
    }
    void Append(IntervalRecord* r) {
        try {
            Ivl_AppendRecord(list, kind, r);
        } catch (...) {
            Ivl_FreeRecord(r);
            throw;
        }
    }
    void Done() { done = true; }

private:
    IntervalRecord** list;
    IntervalListKind kind;
    bool done = false;
};

template <class Record, class WriteFields>
void WriteList(Strm_Stream& s, uint32_t type, uint32_t groupType, const IntervalRecord* list, WriteFields&& fields) {
    if (!list || !list->next) return;
    ChunkWriter form;
    form.OpenForm(s, type);
    for (const IntervalRecord* r = list->next; r; r = r->next) {
        ChunkWriter group;
        group.OpenForm(s, groupType);
        fields(s, *reinterpret_cast<const Record*>(r));
        group.Close();
    }
    form.Close();
}

}  // namespace

// ---- Interval lists ----------------------------------------------------------------------------------
void Prj_WriteIntervalList1(Strm_Stream& stream, uint32_t type, const IntervalRecord* list) {
    WriteList<AttachInterval>(stream, type, kAttachGroup, list, [](Strm_Stream& s, const AttachInterval& r) {
        WriteCommon(s, FourCC("atpa"), r.common);
        WriteVector(s, FourCC("offs"), r.offset);
        WriteVector(s, FourCC("refr"), r.reference);
        Chunk_WriteHeader(s, FourCC("rota"), 128);
        M3D_Matrix rotation;
        std::memcpy(rotation, r.rotation, sizeof rotation);
        Prj_SerializeRotationMatrix(s, rotation, kBlockWrite);
        Link_WriteParamsChunk(s, r.block);
    });
}

void Prj_WriteIntervalList2(Strm_Stream& stream, uint32_t type, const IntervalRecord* list) {
    WriteList<LookAtInterval>(stream, type, kLookAtGroup, list, [](Strm_Stream& s, const LookAtInterval& r) {
        Chunk_WriteHeader(s, FourCC("lapa"), 8);
        Prj_WriteElementRef(s, r.common.element);
        Chunk_WriteHeader(s, FourCC("flag"), 4);
        Strm_WriteUInt32(s, uint32_t(r.common.flags));
        Chunk_WriteHeader(s, FourCC("time"), 16);
        Strm_WriteFloat64(s, r.common.start);
        Strm_WriteFloat64(s, r.common.end);
        WriteVector(s, FourCC("offs"), r.offset);
    });
}

void Prj_WriteIntervalList3(Strm_Stream& stream, uint32_t type, const IntervalRecord* list) {
    WriteList<AutoRollInterval>(stream, type, kAutoRollGroup, list, [](Strm_Stream& s, const AutoRollInterval& r) {
        WriteCommon(s, FourCC("arpa"), r.common);
        WriteDouble(s, FourCC("size"), r.size);
        WriteDouble(s, FourCC("grav"), r.gravity);
        WriteDouble(s, FourCC("angl"), r.angle);
    });
}

void Prj_ReadIntervalList1(Strm_Stream& stream, int64_t size, IntervalRecord** list) {
    ListBeingRead read(list, kAttachList);
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm && it.type == kAttachGroup) {
            AttachInterval* r = read.NewRecord<AttachInterval>();
            try {
                Prj_WalkBody(body, it.size, [&](const ChunkIterator& m, Prj_ChunkBody& b) {
                    if (m.tag == kChunkForm) {
                        if (m.type == FourCC("hlnk")) Link_ReadParamsChunk(b, uint64_t(m.size), &r->block, nullptr);
                    } else if (ReadCommon(m, b, FourCC("atpa"), r->common)) {
                    } else if (m.tag == FourCC("offs")) ReadVector(b, r->offset);
                    else if (m.tag == FourCC("refr")) ReadVector(b, r->reference);
                    else if (m.tag == FourCC("rota")) Prj_SerializeRotationMatrix(b, r->rotation, kBlockRead);
                });
            } catch (...) {
                Ivl_FreeRecord(&r->common);
                throw;
            }
            read.Append(&r->common);
        } else if (it.tag == FourCC("atky")) {
            const int32_t kind = int32_t(Strm_ReadUInt32(body));
            const int32_t position = int32_t(Strm_ReadUInt32(body));
            const int32_t flags = int32_t(Strm_ReadUInt32(body));
            LegacyTransformRecord old{};
            Prj_ReadLegacyTransformBlock(body, old, Prj_FileVersion);
            const float start = Strm_ReadFloat32(body);
            const float end = Strm_ReadFloat32(body);
            double offset[3], reference[3];
            Prj_ReadVectorExt(body, offset);
            Prj_ReadVectorExt(body, reference);
            M3D_Matrix rotation;
            Prj_ReadMatrixExt(body, rotation);
            AttachInterval* r = read.NewRecord<AttachInterval>();
            r->common.element = Prj_ElementAt(kind, position);
            r->common.flags = flags;
            r->common.start = start;
            r->common.end = end;
            // The older block holds the matrix, then the vectors in the order of the link record.
            std::memcpy(r->block.prer, old.matrix, sizeof r->block.prer);
            double* const slots[5] = {r->block.pres, r->block.prot, r->block.poff, r->block.loff, r->block.lrot};
            for (int k = 0; k < 5; ++k) std::memcpy(slots[k], old.vectors[k], 3 * sizeof(double));
            std::memcpy(r->offset, offset, sizeof offset);
            std::memcpy(r->reference, reference, sizeof reference);
            std::memcpy(r->rotation, rotation, sizeof rotation);
            read.Append(&r->common);
        }
    });
    read.Done();
}

void Prj_ReadIntervalList2(Strm_Stream& stream, int64_t size, IntervalRecord** list) {
    ListBeingRead read(list, kLookAtList);
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm && it.type == kLookAtGroup) {
            LookAtInterval* r = read.NewRecord<LookAtInterval>();
            try {
                Prj_WalkBody(body, it.size, [&](const ChunkIterator& m, Prj_ChunkBody& b) {
                    if (m.tag == kChunkForm) return;
                    if (!ReadCommon(m, b, FourCC("lapa"), r->common) && m.tag == FourCC("offs")) ReadVector(b, r->offset);
                });
            } catch (...) {
                Ivl_FreeRecord(&r->common);
                throw;
            }
            read.Append(&r->common);
        } else if (it.tag == FourCC("laky")) {
            const int32_t kind = int32_t(Strm_ReadUInt32(body));
            const int32_t position = int32_t(Strm_ReadUInt32(body));
            const int32_t flags = int32_t(Strm_ReadUInt32(body));
            const float start = Strm_ReadFloat32(body);
            const float end = Strm_ReadFloat32(body);
            double offset[3];
            Prj_ReadVectorExt(body, offset);
            LookAtInterval* r = read.NewRecord<LookAtInterval>();
            r->common.element = Prj_ElementAt(kind, position);
            r->common.flags = flags;
            r->common.start = start;
            r->common.end = end;
            std::memcpy(r->offset, offset, sizeof offset);
            read.Append(&r->common);
        }
    });
    read.Done();
}

void Prj_ReadIntervalList3(Strm_Stream& stream, int64_t size, IntervalRecord** list) {
    ListBeingRead read(list, kAutoRollList);
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm && it.type == kAutoRollGroup) {
            AutoRollInterval* r = read.NewRecord<AutoRollInterval>();
            try {
                Prj_WalkBody(body, it.size, [&](const ChunkIterator& m, Prj_ChunkBody& b) {
                    if (m.tag == kChunkForm || ReadCommon(m, b, FourCC("arpa"), r->common)) return;
                    if (m.tag == FourCC("size")) r->size = Strm_ReadFloat64(b);
                    else if (m.tag == FourCC("grav")) r->gravity = Strm_ReadFloat64(b);
                    else if (m.tag == FourCC("angl")) r->angle = Strm_ReadFloat64(b);
                });
            } catch (...) {
                Ivl_FreeRecord(&r->common);
                throw;
            }
            read.Append(&r->common);
        } else if (it.tag == FourCC("arky")) {
            const int32_t kind = int32_t(Strm_ReadUInt32(body));
            const int32_t position = int32_t(Strm_ReadUInt32(body));
            const int32_t flags = int32_t(Strm_ReadUInt32(body));
            const float start = Strm_ReadFloat32(body);
            const float end = Strm_ReadFloat32(body);
            const double gravity = Strm_ReadFloat64(body);
            const double angle = Strm_ReadFloat64(body);
            AutoRollInterval* r = read.NewRecord<AutoRollInterval>();   // keeps its size of 100
            r->common.element = Prj_ElementAt(kind, position);
            r->common.flags = flags;
            r->common.start = start;
            r->common.end = end;
            r->gravity = gravity;
            r->angle = angle;
            read.Append(&r->common);
        }
    });
    read.Done();
}

// ---- Writing the hierarchy -----------------------------------------------------------------------------
void Prj_WriteObjectLinkChunk(Strm_Stream& s, NodeHeader* e) {
    ChunkWriter form;
    form.OpenForm(s, FourCC("oelm"));
    Chunk_WriteHeader(s, FourCC("type"), 8);
    Prj_WriteElementRef(s, e);
    Chunk_WriteHeader(s, FourCC("prnt"), 8);
    Prj_WriteElementRef(s, Node_GetParent(e));
    Chunk_WriteHeader(s, FourCC("meth"), 4);
    Strm_WriteUInt32(s, uint32_t(Node_GetLinkType(e)));
    Chunk_WriteHeader(s, FourCC("flag"), 4);
    Strm_WriteUInt32(s, Node_GetLinkFlags(e));
    Chunk_WriteHeader(s, FourCC("hsta"), 12);
    Strm_WriteUInt32(s, uint32_t(Node_GetDepth(e)));
    Strm_WriteUInt32(s, uint32_t(Node_GetChildCount(e)));
    Strm_WriteUInt32(s, uint32_t(Node_GetDescendantCount(e)));
    TransformParams params;
    Elem_GetTransformParams(e, &params);
    Link_WriteParamsChunk(s, params);
    LinkConstraint constraint;
    Elem_GetBlock200(e, &constraint);
    Cons_WriteChunk(s, constraint);
    M3D_Matrix axis;
    Elem_GetAxisMatrix(e, axis);
    Chunk_WriteHeader(s, FourCC("mdng"), 128);
    Prj_SerializeLinkMatrix(s, axis, 128, kBlockWrite);
    Prj_WriteIntervalList1(s, FourCC("atch"), Elem_GetIntervalList1(e));
    Prj_WriteIntervalList2(s, FourCC("loka"), Elem_GetIntervalList2(e));
    Prj_WriteIntervalList3(s, FourCC("auro"), Elem_GetIntervalList3(e));
    form.Close();
}

void Prj_WriteObjectLinkList(Strm_Stream& s) {
    ChunkWriter form;
    form.OpenForm(s, FourCC("olst"));
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e)) {
        Prj_PollCancel();
        Prj_WriteObjectLinkChunk(s, e);
    }
    form.Close();
}

// ---- Reading 'oelm' ------------------------------------------------------------------------------------
namespace {

// True when hanging the element under the parent would make it its own ancestor. A walk up that does
// not end within the number of full elements is a loop already there, and counts as one too.
bool WouldLoop(const NodeHeader* element, const NodeHeader* parent) {
    int32_t steps = Scene_CountFull() + 2;
    for (const NodeHeader* p = parent; p; p = Node_GetParent(p)) {
        if (p == element || --steps < 0) return true;
    }
    return false;
}

// Sets the parent unless that makes a loop; false (and an alert) when refused.
bool SetParentChecked(NodeHeader* element, NodeHeader* parent) {
    if (parent && WouldLoop(element, parent)) {
        ShowAlert(kAlertParentLoop);
        return false;
    }
    Node_SetParent(element, parent);
    return true;
}

// What one 'oelm' holds, with the defaults of a group that leaves a chunk out.
struct ObjectLink {
    int32_t kind = 0, position = 0;
    int32_t parentKind = 0, parentPosition = 0;
    int32_t linkType = 1;
    uint32_t flags = 0;
    int32_t depth = 0, childCount = 0, descendantCount = 0;
    TransformParams params;
    LinkConstraint constraint;
    M3D_Matrix axis;
    IntervalRecord* lists[3] = {};

    ObjectLink() {
        Link_InitParams(&params);
        Cons_Init(&constraint, 0);
        M3D_MatIdentity(axis);
    }
    ~ObjectLink() {
        for (IntervalRecord*& list : lists) Ivl_FreeList(&list);
    }
    ObjectLink(const ObjectLink&) = delete;
    ObjectLink& operator=(const ObjectLink&) = delete;
};

// The older link block: converted into the link record and the constraint; its flags are not used.
void ReadOldLinkBlock(Prj_ChunkBody& body, int64_t size, TransformParams& params, LinkConstraint& constraint) {
    StoredLinkRecord stored;
    Prj_InitLink(stored);
    Prj_SerializeLink(body, stored, int32_t(size), kBlockRead);
    if (Prj_FileVersion <= kLastVersionOfOldLinks) std::memset(stored.matrix, 0, sizeof stored.matrix);
    int32_t unusedFlags = 0;
    Link_FromStored(stored, &params, &constraint, 0, &unusedFlags);
}

void ReadObjectLinkChunk(Strm_Stream& stream, int64_t size, ObjectLink& link) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag == kChunkForm) {
            switch (it.type) {
            case FourCC("hcns"): Cons_ReadChunk(body, uint64_t(it.size), &link.constraint, link.constraint.type); break;
            case FourCC("hlnk"): {
                int32_t type = link.constraint.type;
                Link_ReadParamsChunk(body, uint64_t(it.size), &link.params, &type);
                if (type != link.constraint.type) Cons_SetType(&link.constraint, type);
                break;
            }
            case FourCC("atch"): Prj_ReadIntervalList1(body, it.size, &link.lists[0]); break;
            case FourCC("loka"): Prj_ReadIntervalList2(body, it.size, &link.lists[1]); break;
            case FourCC("auro"): Prj_ReadIntervalList3(body, it.size, &link.lists[2]); break;
            default: break;   // 'auik' and unknown groups: dropped whole
            }
            return;
        }
        switch (it.tag) {
        case FourCC("meth"): link.linkType = int32_t(Strm_ReadUInt32(body)); break;
        case FourCC("prnt"):
            link.parentKind = int32_t(Strm_ReadUInt32(body));
            link.parentPosition = int32_t(Strm_ReadUInt32(body));
            break;
        case FourCC("type"):
            link.kind = int32_t(Strm_ReadUInt32(body));
            link.position = int32_t(Strm_ReadUInt32(body));
            break;
        case FourCC("flag"): link.flags = Strm_ReadUInt32(body); break;
        case FourCC("hsta"):
            link.depth = int32_t(Strm_ReadUInt32(body));
            link.childCount = int32_t(Strm_ReadUInt32(body));
            link.descendantCount = int32_t(Strm_ReadUInt32(body));
            break;
        case FourCC("mdng"):
            M3D_MatIdentity(link.axis);
            Prj_SerializeLinkMatrix(body, link.axis, int32_t(it.size), kBlockRead);
            break;
        case FourCC("GLNK"): ReadOldLinkBlock(body, it.size, link.params, link.constraint); break;
        default: break;
        }
    });
    if (Prj_FileVersion <= kLastVersionOfOldLinks) link.flags |= 1u << 31;
}

void ApplyObjectLink(ObjectLink& link, NodeHeader* root) {
    NodeHeader* element = Prj_ElementAt(link.kind, link.position);
    if (!element || !Elem_AsFull(element)) {
        const std::string kind = std::to_string(link.kind);
        ShowAlertWith(kAlertMissingLinkElement, {kind, kind});
        return;   // its interval lists go with the link
    }
    TransformRecord transform;
    Elem_GetTransformRecord(element, &transform);
    Xform_SetAxisMatrix(&transform, link.axis);
    Elem_SetTransformRecord(element, &transform);
    Elem_SetTransformParams(element, &link.params);
    Elem_SetBlock200(element, &link.constraint);
    NodeHeader* parent = Prj_ElementAt(link.parentKind, link.parentPosition);
    if (!SetParentChecked(element, parent)) Node_SetParent(element, nullptr);
    uint32_t carried = kStoredLinkBits;
    if (Prj_FileVersion <= kLastVersionWithLinkBit14) carried |= kOldHiddenBit;
    Node_SetLinkFlags(element, (Node_GetLinkFlags(element) & ~carried) | (link.flags & carried));
    Node_SetLinkType(element, link.linkType);
    Node_SetDepth(element, link.depth);
    Node_SetChildCount(element, link.childCount);
    Node_SetDescendantCount(element, link.descendantCount);
    if (root && !Node_GetParent(element) && root != element) SetParentChecked(element, root);
    IntervalRecord* old[3] = {Elem_GetIntervalList1(element), Elem_GetIntervalList2(element), Elem_GetIntervalList3(element)};
    for (IntervalRecord*& list : old) Ivl_FreeList(&list);
    Elem_SetIntervalList1(element, link.lists[0]);
    Elem_SetIntervalList2(element, link.lists[1]);
    Elem_SetIntervalList3(element, link.lists[2]);
    for (IntervalRecord*& list : link.lists) list = nullptr;
}

}  // namespace

void Prj_ReadObjectLinkList(Strm_Stream& stream, int64_t size, NodeHeader* root) {
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag != kChunkForm || it.type != FourCC("oelm")) return;
        ObjectLink link;
        ReadObjectLinkChunk(body, it.size, link);
        ApplyObjectLink(link, root);
    });
}

// ---- Reading the older 'hlst' --------------------------------------------------------------------------
namespace {

struct LinkStacks {
    Stack parents, counts;
    LinkStacks() { Hier_LinkStreamBegin(&parents, &counts); }
    ~LinkStacks() { Hier_LinkStreamEnd(&parents, &counts); }
};

// Row 0 = (1-2y²-2z², 2xy+2wz, 2xz-2wy) and so on: the rotation of the quaternion (w, x, y, z).
void QuaternionMatrix(const double q[4], M3D_Matrix m) {
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    M3D_MatIdentity(m);
    m[0][0] = 1 - 2 * y * y - 2 * z * z;
    m[0][1] = 2 * x * y + 2 * w * z;
    m[0][2] = 2 * x * z - 2 * w * y;
    m[1][0] = 2 * x * y - 2 * w * z;
    m[1][1] = 1 - 2 * x * x - 2 * z * z;
    m[1][2] = 2 * y * z + 2 * w * x;
    m[2][0] = 2 * x * z + 2 * w * y;
    m[2][1] = 2 * y * z - 2 * w * x;
    m[2][2] = 1 - 2 * x * x - 2 * y * y;
}

}  // namespace

void Prj_ReadHierarchyList(Strm_Stream& stream, int64_t size, NodeHeader* root) {
    LinkStacks stacks;
    Prj_WalkBody(stream, size, [&](const ChunkIterator& it, Prj_ChunkBody& body) {
        if (it.tag != kChunkForm || it.type != FourCC("helm")) return;
        int32_t kind = 0, position = 0, childCount = 0;
        TransformParams params;
        Link_InitParams(&params);
        LinkConstraint constraint;
        Cons_Init(&constraint, 0);
        Prj_WalkBody(body, it.size, [&](const ChunkIterator& m, Prj_ChunkBody& b) {
            switch (m.tag) {
            case FourCC("prmt"): {
                double q[4] = {1, 0, 0, 0};
                const int32_t n = m.size / 8 < 4 ? m.size / 8 : 4;
                for (int32_t i = 0; i < n; ++i) q[i] = Strm_ReadFloat64(b);
                QuaternionMatrix(q, params.prer);
                break;
            }
            case FourCC("GLNK"): ReadOldLinkBlock(b, m.size, params, constraint); break;
            case FourCC("chld"): childCount = int32_t(Strm_ReadUInt32(b)); break;
            case FourCC("type"):
                kind = int32_t(Strm_ReadUInt32(b));
                position = int32_t(Strm_ReadUInt32(b));
                break;
            default: break;
            }
        });
        NodeHeader* element = Prj_ElementAt(kind, position);
        if (!element || !Elem_AsFull(element)) {
            ShowAlertWith(kAlertMissingHierarchyElement, {std::to_string(kind), std::to_string(position)});
            return;
        }
        Elem_SetTransformParams(element, &params);
        Node_SetLinkFlags(element, (Node_GetLinkFlags(element) | (1u << 31)) & ~1u);
        // The parent the preorder walk would give: refused when it would close a loop (a damaged list
        // naming one element twice), and then the element is not placed at all.
        NodeHeader* parent = Stack_IsEmpty(&stacks.counts) ? nullptr : static_cast<NodeHeader*>(Stack_Top(&stacks.parents));
        if (parent && WouldLoop(element, parent)) {
            ShowAlert(kAlertParentLoop);
            return;
        }
        if (!Hier_LinkStreamNext(element, childCount, &stacks.parents, &stacks.counts)) {
            Prj_ShowAlert(2, kAlertList, kAlertNoStackRoom);
            return;
        }
        if (root && !Node_GetParent(element) && root != element) SetParentChecked(element, root);
    });
}
