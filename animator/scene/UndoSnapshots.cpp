// Snapshot sections, the interval-list and common bodies, sub-record bodies and the body table.
//
// Sections: stack and framing. Fixed blocks. Interval lists. Element references. Common parts.
// Sub-record lists. Element bodies by kind. The table.
#include "animator/scene/UndoSnapshots.h"

#include <cstring>
#include <new>

#include "animator/scene/CameraRecord.h"
#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementServices.h"
#include "animator/scene/GroupRecord.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/LightRecord.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/SelectionSets.h"
#include "animator/scene/UndoChannelRecords.h"
#include "animator/scene/UndoElementRecords.h"

// ---- Sections ---------------------------------------------------------------------------------------

namespace {

int64_t gSectionStack[kSectionStackSize];
int32_t gSectionDepth = 0;

int16_t CountMode(int16_t mode) { return mode == kXferSkip ? int16_t(kXferRead) : mode; }

}  // namespace

void Undo_ResetSectionStack() { gSectionDepth = 0; }
int32_t Undo_SectionDepth() { return gSectionDepth; }

void Undo_CheckCount(UndoStream& s, int64_t n, int64_t itemBytes) {
    if (n < 0 || (itemBytes > 0 && n > (s.GetSize() - s.GetPosition()) / itemBytes))
        throw UndoIOError("undo journal: a count runs past the end of its record");
}

bool Xfer_BeginSection(UndoStream& s, int16_t mode, bool hasTarget) {
    if (mode == kXferWrite) {
        if (gSectionDepth >= kSectionStackSize) throw UndoIOError("undo journal: sections nested too deep");
        const int64_t start = s.GetPosition();
        uint32_t zero = 0;
        Xfer_UInt32(s, &zero, kXferWrite);
        gSectionStack[gSectionDepth++] = start;
        return true;
    }
    uint32_t length = 0;
    Xfer_UInt32(s, &length, kXferRead);
    Undo_CheckCount(s, length, 1);
    if (mode == kXferRead && hasTarget) return true;
    s.Skip(length);
    return false;
}

void Xfer_EndSection(UndoStream& s, int16_t mode) {
    if (mode != kXferWrite || gSectionDepth <= 0) return;
    const int64_t start = gSectionStack[--gSectionDepth];
    s.PatchUInt32At(uint32_t(s.GetPosition() - start - 4), start);
}

// ---- Fixed blocks -----------------------------------------------------------------------------------

void Xfer_Doubles(UndoStream& s, double* values, int32_t n, int16_t mode) {
    for (int32_t i = 0; i < n; ++i) Xfer_Double(s, values ? &values[i] : nullptr, values ? mode : int16_t(kXferSkip));
}

void Xfer_TransformParams(UndoStream& s, TransformParams* b, int16_t mode) {
    Xfer_Doubles(s, b ? &b->prer[0][0] : nullptr, 16, mode);
    Xfer_Doubles(s, b ? b->pres : nullptr, 3, mode);
    Xfer_Doubles(s, b ? b->prot : nullptr, 3, mode);
    Xfer_Doubles(s, b ? b->poff : nullptr, 3, mode);
    Xfer_Doubles(s, b ? b->loff : nullptr, 3, mode);
    Xfer_Doubles(s, b ? b->lrot : nullptr, 3, mode);
}

void Xfer_LinkConstraint(UndoStream& s, LinkConstraint* c, int16_t mode) {
    const int16_t m = c ? mode : int16_t(kXferSkip);
    Xfer_Int32(s, c ? &c->type : nullptr, m);
    Xfer_Int32(s, c ? &c->flg0 : nullptr, m);
    for (double* v : {c ? c->rmin : nullptr, c ? c->rmax : nullptr, c ? c->rcnt : nullptr, c ? c->stif : nullptr,
                      c ? c->vscs : nullptr, c ? c->pmin : nullptr, c ? c->pmax : nullptr, c ? c->grvt : nullptr})
        Xfer_Doubles(s, v, 3, mode);
}

void Xfer_TransformRecord(UndoStream& s, TransformRecord* r, int16_t mode) {
    Xfer_Doubles(s, r ? r->accumulatedScale : nullptr, 3, mode);
    Xfer_Doubles(s, r ? r->ownScale : nullptr, 3, mode);
    M3D_Matrix* matrices[10] = {};
    if (r) {
        M3D_Matrix* inOrder[10] = {&r->axis, &r->unscaledPlacement, &r->animation, &r->transformCopy, &r->rest,
                                   &r->transform, &r->fullChain, &r->savedRest, &r->savedTransform, &r->savedChain};
        std::memcpy(matrices, inOrder, sizeof matrices);
    }
    for (M3D_Matrix* m : matrices) Xfer_Doubles(s, m ? &(*m)[0][0] : nullptr, 16, mode);
}

// ---- Interval lists ---------------------------------------------------------------------------------

namespace {

template <class Entry>
void XferIntervalList(UndoStream& s, IntervalRecord** list, int16_t mode, IntervalListKind kind,
                      int64_t minEntryBytes, void (*entry)(UndoStream&, Entry*, int16_t)) {
    if (!Xfer_BeginSection(s, mode, list != nullptr)) return;
    int32_t n = mode == kXferWrite && list ? Ivl_Count(*list) : 0;
    Xfer_Int32(s, &n, mode);
    if (mode == kXferWrite) {
        for (int32_t i = 1; i <= n; ++i) entry(s, reinterpret_cast<Entry*>(Ivl_GetNth(*list, i)), kXferWrite);
        Xfer_EndSection(s, mode);
        return;
    }
    Undo_CheckCount(s, n, minEntryBytes);
    Ivl_FreeList(list);
    for (int32_t i = 0; i < n; ++i) {
        IntervalRecord* r = Ivl_NewRecord(kind);
        if (!r) {
            entry(s, nullptr, kXferSkip);
            continue;
        }
        try {
            entry(s, reinterpret_cast<Entry*>(r), kXferRead);
            Ivl_AppendRecord(list, kind, r);
        } catch (...) {
            Ivl_FreeRecord(r);
            throw;
        }
    }
}

void XferIntervalTimes(UndoStream& s, IntervalRecord* r, int16_t mode) {
    Xfer_Double(s, r ? &r->start : nullptr, mode);
    Xfer_Double(s, r ? &r->end : nullptr, mode);
}

void XferParentEntry(UndoStream& s, AttachInterval* e, int16_t mode) {
    const int16_t m = e ? mode : int16_t(kXferSkip);
    IntervalRecord* r = e ? &e->common : nullptr;
    Xfer_ElementRef(s, r ? &r->element : nullptr, m);
    XferIntervalTimes(s, r, m);
    Xfer_Int32(s, r ? &r->flags : nullptr, m);
    Xfer_TransformParams(s, e ? &e->block : nullptr, m);
    Xfer_TransformRecord(s, e ? &e->transform : nullptr, m);
    Xfer_Doubles(s, e ? e->offset : nullptr, 3, m);
    Xfer_Doubles(s, e ? e->reference : nullptr, 3, m);
    Xfer_Doubles(s, e ? &e->rotation[0][0] : nullptr, 16, m);
}

void XferTargetEntry(UndoStream& s, LookAtInterval* e, int16_t mode) {
    const int16_t m = e ? mode : int16_t(kXferSkip);
    IntervalRecord* r = e ? &e->common : nullptr;
    Xfer_ElementRef(s, r ? &r->element : nullptr, m);
    Xfer_Doubles(s, e ? e->offset : nullptr, 3, m);
    XferIntervalTimes(s, r, m);
}

void XferOwnEntry(UndoStream& s, AutoRollInterval* e, int16_t mode) {
    const int16_t m = e ? mode : int16_t(kXferSkip);
    IntervalRecord* r = e ? &e->common : nullptr;
    Xfer_ElementRef(s, r ? &r->element : nullptr, m);
    XferIntervalTimes(s, r, m);
    Xfer_Int32(s, r ? &r->flags : nullptr, m);
    Xfer_Double(s, e ? &e->size : nullptr, m);
    Xfer_Double(s, e ? &e->gravity : nullptr, m);
    Xfer_Double(s, e ? &e->angle : nullptr, m);
}

}  // namespace

// Entry widths: element reference 6 bytes, then 1772, 40 and 44 bytes.
void Xfer_ParentIntervalList(UndoStream& s, IntervalRecord** list, int16_t mode) {
    XferIntervalList<AttachInterval>(s, list, mode, kAttachList, 1778, XferParentEntry);
}
void Xfer_TargetIntervalList(UndoStream& s, IntervalRecord** list, int16_t mode) {
    XferIntervalList<LookAtInterval>(s, list, mode, kLookAtList, 46, XferTargetEntry);
}
void Xfer_OwnIntervalList(UndoStream& s, IntervalRecord** list, int16_t mode) {
    XferIntervalList<AutoRollInterval>(s, list, mode, kAutoRollList, 50, XferOwnEntry);
}

// ---- Element references -----------------------------------------------------------------------------

void Xfer_ElementId(UndoStream& s, NodeHeader** element, int16_t mode) {
    int32_t id = mode == kXferWrite && element && *element ? Node_GetId(*element) : 0;
    Xfer_Int32(s, &id, mode);
    if (element && mode == kXferRead) *element = id ? Scene_FindById(id) : nullptr;
}

// ---- Common parts -----------------------------------------------------------------------------------

void Xfer_ElementNameFlagsLabel(UndoStream& s, NodeHeader* e, int16_t mode) {
    uint8_t name[256] = {};
    uint32_t flags = 0;
    int32_t label = 0;
    if (mode == kXferWrite) {
        Elem_GetNameCounted(e, reinterpret_cast<PStr*>(name));
        flags = Elem_GetFlagWord(e);
        label = Elem_GetLabel(e);
    }
    Xfer_Str255(s, name, mode);
    Xfer_UInt32(s, &flags, mode);
    Xfer_Int32(s, &label, mode);
    if (mode == kXferRead && e) {
        if (name[0] > 31) name[0] = 31;
        Elem_SetNameCounted(e, reinterpret_cast<const PStr*>(name));
        Elem_SetFlagWord(e, flags);
        Elem_SetLabel(e, label);
    }
}

void Xfer_ReplaceChannelList(UndoStream& s, NodeHeader* e, int16_t mode) {
    if (mode == kXferRead && e) {
        ChannelRecord* old = Scene_ElementChannels(e);
        Scene_SetElementChannels(e, nullptr);
        Elem_FreeChannelList(&old);
    }
    Xfer_ChannelList(s, e, mode);
    if (mode == kXferRead && e && Elem_AsFull(e)) Elem_UpdateChannelLayout(e);
}

void Xfer_FullElementCommon(UndoStream& s, NodeHeader* e, int16_t mode) {
    ElementRecord* f = Elem_AsFull(e);
    const int16_t m = f ? mode : int16_t(kXferSkip);
    if (f) Xfer_ElementNameFlagsLabel(s, e, m);
    else Xfer_ElementNameFlagsLabel(s, nullptr, kXferSkip);
    Xfer_TransformParams(s, f ? &f->transformParams : nullptr, m);
    Xfer_LinkConstraint(s, f ? &f->constraints : nullptr, m);
    Xfer_TransformRecord(s, f ? &f->transform : nullptr, m);
    Xfer_ParentIntervalList(s, f ? &f->attachList : nullptr, m);
    Xfer_TargetIntervalList(s, f ? &f->lookAtList : nullptr, m);
    Xfer_OwnIntervalList(s, f ? &f->autoRollList : nullptr, m);
    int32_t rotation = f ? f->rotationOrder : 0;
    uint32_t display = f ? f->displayFlags : 0;
    Xfer_Int32(s, &rotation, CountMode(m));
    Xfer_UInt32(s, &display, CountMode(m));
    Xfer_Int32(s, f ? &f->modelWords[1] : nullptr, m);
    Xfer_Int32(s, f ? &f->modelWords[2] : nullptr, m);
    if (f && mode == kXferRead) {
        f->rotationOrder = rotation;
        f->displayFlags = display;
    }
    if (f) Xfer_ReplaceChannelList(s, e, m);
    else Xfer_ChannelList(s, nullptr, kXferSkip);
}

// ---- Sub-record lists -------------------------------------------------------------------------------

void Xfer_TexMapList(UndoStream& s, NodeHeader* e, int16_t mode) {
    NodeHeader* list = mode == kXferWrite ? Elem_GetTextureMaps(e) : nullptr;
    int32_t n = list ? Node_Count(list) : 0;
    Xfer_Int32(s, &n, CountMode(mode));
    const SnapshotBody body = Undo_GetSnapshotBody(kKindTextureMap);
    if (mode == kXferWrite) {
        for (NodeHeader* map = list; map; map = Node_GetNext(map)) body(s, map, kXferWrite);
        return;
    }
    Undo_CheckCount(s, n, 4);
    const bool into = mode == kXferRead && e;
    NodeHeader* maps = nullptr;
    if (into) {
        NodeHeader* old = Elem_GetTextureMaps(e);
        Elem_SetTextureMaps(e, nullptr);
        Elem_FreeTexMapList(&old);
    }
    try {
        for (int32_t i = 0; i < n; ++i) {
            NodeHeader* map = into ? Elem_NewTexMap(e) : nullptr;
            body(s, map, map ? int16_t(kXferRead) : int16_t(kXferSkip));
            if (map) Elem_AppendTexMap(&maps, map);
        }
    } catch (...) {
        Elem_FreeTexMapList(&maps);
        throw;
    }
    if (into) Elem_SetTextureMaps(e, maps);
}

void Xfer_MorphList(UndoStream& s, NodeHeader* e, int16_t mode) {
    if (!Xfer_BeginSection(s, mode, e != nullptr)) return;
    NodeHeader* list = mode == kXferWrite ? Elem_GetMorphs(e) : nullptr;
    int32_t n = list ? Node_Count(list) : 0;
    Xfer_Int32(s, &n, mode);
    const SnapshotBody body = Undo_GetSnapshotBody(kKindMorph);
    if (mode == kXferWrite) {
        for (NodeHeader* morph = list; morph; morph = Node_GetNext(morph)) body(s, morph, kXferWrite);
        Xfer_EndSection(s, mode);
        return;
    }
    Undo_CheckCount(s, n, 4);
    NodeHeader* old = Elem_GetMorphs(e);
    Elem_SetMorphs(e, nullptr);
    Morph_FreeTargetList(&old);
    NodeHeader* morphs = nullptr;
    try {
        for (int32_t i = 0; i < n; ++i) {
            NodeHeader* morph = Morph_NewTarget(nullptr, e, 0);
            body(s, morph, morph ? int16_t(kXferRead) : int16_t(kXferSkip));
            if (morph) Morph_AppendTarget(&morphs, morph);
        }
    } catch (...) {
        Morph_FreeTargetList(&morphs);
        throw;
    }
    Elem_SetMorphs(e, morphs);
}

namespace {
DeformerChunkServices gDeformChunks{};
}

void Undo_SetDeformerChunkServices(const DeformerChunkServices* services) {
    gDeformChunks = services ? *services : DeformerChunkServices{};
}

void Xfer_Deformer(UndoStream& s, NodeHeader* e, int16_t mode) {
    void* instance = Elem_GetDeformer(e);
    if (!instance) return;   // nothing is written for an element without one, so nothing is read either
    if (mode == kXferWrite) {
        const int64_t at = s.GetPosition();
        int32_t n = 0;
        Xfer_Int32(s, &n, kXferWrite);
        if (gDeformChunks.write) {
            n = gDeformChunks.write(s, instance);
            const int64_t end = s.GetPosition();
            s.PatchUInt32At(uint32_t(n), at);
            s.SetPosition(end);
        }
        return;
    }
    int32_t n = 0;
    Xfer_Int32(s, &n, kXferRead);
    Undo_CheckCount(s, n, 1);
    if (n == 0) return;
    const int64_t end = s.GetPosition() + n;
    void* fresh = mode == kXferRead && gDeformChunks.read ? gDeformChunks.read(s, n, e) : nullptr;
    s.SetPosition(end);
    if (fresh) {
        void* old = Elem_GetDeformer(e);
        Elem_SetDeformer(e, fresh);
        Deform_FreeInstance(&old);
    }
}

void Xfer_ByteBlock(UndoStream& s, ByteBlockRecord* b, int16_t mode) {
    const int16_t m = b ? mode : int16_t(kXferSkip);
    Xfer_Str255(s, b ? b->name : nullptr, m);
    uint8_t colour[4] = {};
    if (b && m == kXferWrite)
        for (int i = 0; i < 4; ++i) colour[i] = uint8_t(b->colour >> (24 - 8 * i));
    for (uint8_t& c : colour) Xfer_UInt8(s, &c, CountMode(m));
    int32_t size = b && b->data ? b->size : 0;
    Xfer_Int32(s, &size, CountMode(m));
    if (m == kXferWrite) {
        if (size > 0) Xfer_Bytes(s, b->data, size_t(size), kXferWrite);
        return;
    }
    if (m == kXferRead) b->colour = uint32_t(colour[0]) << 24 | uint32_t(colour[1]) << 16 | uint32_t(colour[2]) << 8 | colour[3];
    if (size <= 0) return;   // size and data stay as they are
    Undo_CheckCount(s, size, 1);
    if (m != kXferRead) {
        s.Skip(size);
        return;
    }
    StrRec_SetData(b, nullptr, size);
    Xfer_Bytes(s, b->data, size_t(size), kXferRead);
}

void Xfer_ByteBlockList(UndoStream& s, ByteBlockRecord** head, NodeHeader* owner, int16_t mode) {
    if (!Xfer_BeginSection(s, mode, head != nullptr)) return;
    int32_t n = mode == kXferWrite ? StrRec_Count(*head) : 0;
    Xfer_Int32(s, &n, mode);
    if (mode == kXferWrite) {
        for (ByteBlockRecord* b = *head; b; b = StrRec_Next(b)) Xfer_ByteBlock(s, b, kXferWrite);
        Xfer_EndSection(s, mode);
        return;
    }
    Undo_CheckCount(s, n, 9);
    ByteBlock_FreeList(head);
    ByteBlockRecord* list = nullptr;
    try {
        for (int32_t i = 0; i < n; ++i) {
            ByteBlockRecord* b = ByteBlock_New(owner);
            ByteBlock_LinkAfterHead(&list, b);
            Xfer_ByteBlock(s, b, kXferRead);
        }
    } catch (...) {
        ByteBlock_FreeList(&list);
        throw;
    }
    *head = list;
}

// ---- Bodies -----------------------------------------------------------------------------------------

namespace {

SnapshotBody gBodies[kKindByteBlock + 1] = {};
SnapshotBody gKindFields[kKindByteBlock + 1] = {};
SubRecordListServices gSubRecords[kKindByteBlock + 1] = {};
ModelLinkRecord* (*gModelLinkOf)(NodeHeader*) = nullptr;
bool gBodiesReady = false;

void KindFields(UndoStream& s, NodeHeader* e, int16_t mode) {
    const int16_t kind = e ? Node_GetKind(e) : 0;
    if (SnapshotBody f = Undo_GetKindFields(kind)) f(s, e, mode);
}

// Full elements without fields the scene keeps: cameras, lights, smoke, IK handles.
template <bool TextureMaps, bool Deformer>
void FullBody(UndoStream& s, NodeHeader* e, int16_t mode) {
    if (!Xfer_BeginSection(s, mode, e != nullptr)) return;
    Xfer_FullElementCommon(s, e, mode);
    if (TextureMaps) Xfer_TexMapList(s, e, mode);
    if (Deformer) Xfer_Deformer(s, e, mode);
    KindFields(s, e, mode);
    Xfer_EndSection(s, mode);
}

// Effectors keep their maps before their deformer.
void EffectorBody(UndoStream& s, NodeHeader* e, int16_t mode) { FullBody<true, true>(s, e, mode); }
void CameraBody(UndoStream& s, NodeHeader* e, int16_t mode) {
    if (!Xfer_BeginSection(s, mode, e != nullptr)) return;
    Xfer_FullElementCommon(s, e, mode);
    Xfer_TexMapList(s, e, mode);
    Camera_XferFields(s, e, mode);
    KindFields(s, e, mode);
    Xfer_EndSection(s, mode);
}
void LightBody(UndoStream& s, NodeHeader* e, int16_t mode) {
    if (!Xfer_BeginSection(s, mode, e != nullptr)) return;
    Xfer_FullElementCommon(s, e, mode);
    Light_XferFields(s, e, mode);
    KindFields(s, e, mode);
    Xfer_EndSection(s, mode);
}
void PlainFullBody(UndoStream& s, NodeHeader* e, int16_t mode) { FullBody<false, false>(s, e, mode); }

void ImageSequence(UndoStream& s, ImageSequenceSettings* q, int16_t mode) {
    const int16_t m = q ? mode : int16_t(kXferSkip);
    Xfer_Int32(s, q ? &q->firstImage : nullptr, m);
    Xfer_Int32(s, q ? &q->lengthLimit : nullptr, m);
    Xfer_Int32(s, q ? &q->imageCount : nullptr, m);
    Xfer_Double(s, q ? &q->rate : nullptr, m);
    Xfer_Int32(s, q ? &q->endMode : nullptr, m);
}

}  // namespace

void Xfer_GroupModelFields(UndoStream& s, GroupModelFields* f, int16_t mode) {
    const int16_t m = f ? mode : int16_t(kXferSkip);
    Xfer_Int32(s, f ? &f->modelGroupId : nullptr, m);
    Xfer_Int16(s, f ? &f->modelGroupWord : nullptr, m);
    Xfer_Bytes(s, f ? f->modelGroupName : nullptr, 32, m);
    int16_t reserved = 0;
    Xfer_Int16(s, &reserved, m == kXferWrite ? m : int16_t(kXferSkip));
    Xfer_Int32(s, f ? &f->extent.flatAxes : nullptr, m);
    Xfer_Int32(s, f ? &f->extent.dimension : nullptr, m);
    Xfer_Int32(s, f ? &f->extent.kind : nullptr, m);
    for (int i = 0; i < 24; ++i) Xfer_Float(s, f ? &f->extent.corners[i / 3][i % 3] : nullptr, m);
    Xfer_UInt32(s, f ? &f->infoFlags : nullptr, m);
    Xfer_Int32(s, f ? &f->infoWordA : nullptr, m);
    Xfer_Int32(s, f ? &f->infoWordB : nullptr, m);
    Xfer_UInt32(s, f ? &f->renderOptions : nullptr, m);
    Xfer_Float(s, f ? &f->blurLength : nullptr, m);
    Xfer_Int32(s, f ? &f->blurLayers : nullptr, m);
    Xfer_Int16(s, f ? &f->blurMode : nullptr, m);
    Xfer_Int16(s, f ? &f->samples : nullptr, m);
}

namespace {

void GroupBody(UndoStream& s, NodeHeader* e, int16_t mode) {
    if (!Xfer_BeginSection(s, mode, e != nullptr)) return;
    GroupElementRecord* g = Group_AsRecord(e);
    const int16_t m = g ? mode : int16_t(kXferSkip);
    Xfer_FullElementCommon(s, e, mode);
    Xfer_Deformer(s, e, mode);
    Xfer_TexMapList(s, e, mode);
    Xfer_MorphList(s, e, mode);
    Xfer_ByteBlockList(s, g ? &g->byteBlocks : nullptr, e, m);
    Xfer_GroupModelFields(s, g ? &g->model : nullptr, m);
    for (int i = 0; i < 7; ++i) Xfer_UInt32(s, g ? &g->surface[i] : nullptr, m);
    Xfer_Float(s, g ? &g->lineWidth : nullptr, m);
    Xfer_Int16(s, g ? &g->smps : nullptr, m);
    Xfer_UInt8(s, g ? &g->extentVisible : nullptr, m);
    Xfer_Int32(s, g ? &g->displayStyle : nullptr, m);
    Xfer_Int32(s, g ? &g->displayParam : nullptr, m);
    Xfer_UInt8(s, g ? &g->displayParamOn : nullptr, m);
    Xfer_UInt8(s, g ? &g->previewTextureOn : nullptr, m);
    Xfer_UInt8(s, g ? &g->modelTexCoords : nullptr, m);
    Xfer_UInt8(s, g ? &g->texFlipX : nullptr, m);
    Xfer_UInt8(s, g ? &g->texFlipY : nullptr, m);
    Xfer_Int32(s, g ? &g->undoWord28 : nullptr, m);
    Xfer_UInt8(s, g ? &g->sequenceFlag : nullptr, m);
    ImageSequence(s, g ? &g->imageSequence : nullptr, m);
    // The mesh by serial id in the mesh list; taking it again raises its use count.
    int32_t meshId = m == kXferWrite ? Node_GetId(Node_GetAttachment(e, kAttachMesh)) : 0;
    Xfer_Int32(s, &meshId, CountMode(m));
    NodeHeader* material = g && m == kXferWrite ? g->material : nullptr;
    Xfer_ElementId(s, &material, CountMode(m));
    Xfer_Int32(s, g ? &g->linkMode : nullptr, m);
    if (m == kXferRead) {
        const SubRecordListServices* meshes = Undo_GetSubRecordServices(kKindMesh);
        NodeHeader* mesh = meshId && meshes->findById ? meshes->findById(meshId) : nullptr;
        Node_SetAttachment(e, mesh, kAttachMesh);
        if (mesh && meshes->addUse) meshes->addUse(mesh);
        // The material comes back with its key-8 attachment, so the dependency order sees the link.
        Group_SetLinkedGroup(e, material);
    }
    KindFields(s, e, mode);
    Xfer_EndSection(s, mode);
}

// Models, worlds and materials: name, flags and label, then the kind's fields and the scene's lists.
void ModelBody(UndoStream& s, NodeHeader* e, int16_t mode) {
    if (!Xfer_BeginSection(s, mode, e != nullptr)) return;
    Xfer_ElementNameFlagsLabel(s, e, mode);
    KindFields(s, e, mode);
    Xfer_ReplaceChannelList(s, e, mode);
    Xfer_MorphList(s, e, mode);
    Xfer_EndSection(s, mode);
}

void SmallBody(UndoStream& s, NodeHeader* e, int16_t mode) {
    if (!Xfer_BeginSection(s, mode, e != nullptr)) return;
    Xfer_ElementNameFlagsLabel(s, e, mode);
    Xfer_ReplaceChannelList(s, e, mode);
    Xfer_TexMapList(s, e, mode);
    KindFields(s, e, mode);
    Xfer_EndSection(s, mode);
}

// Sounds: name, flags, label, then the sound's own fields.
void SoundBody(UndoStream& s, NodeHeader* e, int16_t mode) {
    if (!Xfer_BeginSection(s, mode, e != nullptr)) return;
    Xfer_ElementNameFlagsLabel(s, e, mode);
    KindFields(s, e, mode);
    Xfer_EndSection(s, mode);
}

// Texture maps and morphs until their owners register their bodies: an empty section, so a map or
// morph made again is a fresh one of its owner's services.
void EmptySubRecordBody(UndoStream& s, NodeHeader* record, int16_t mode) {
    if (!Xfer_BeginSection(s, mode, record != nullptr)) return;
    KindFields(s, record, mode);
    Xfer_EndSection(s, mode);
}

void ByteBlockBody(UndoStream& s, NodeHeader* record, int16_t mode) {
    ByteBlockRecord* b = record && Node_GetKind(record) == kKindByteBlock ? reinterpret_cast<ByteBlockRecord*>(record)
                                                                           : nullptr;
    Xfer_ByteBlock(s, b, b ? mode : int16_t(kXferSkip));
}

}  // namespace

namespace {
void EnsureBodies() {
    if (!gBodiesReady) Undo_RegisterStandardSnapshotBodies();
}
}  // namespace

void Undo_RegisterSnapshotBody(int16_t kind, SnapshotBody body) {
    EnsureBodies();
    if (kind >= 1 && kind <= kKindByteBlock) gBodies[kind] = body;
}

SnapshotBody Undo_GetSnapshotBody(int16_t kind) {
    EnsureBodies();
    SnapshotBody b = kind >= 1 && kind <= kKindByteBlock ? gBodies[kind] : nullptr;
    return b ? b : EmptySubRecordBody;
}

void Undo_RegisterKindFields(int16_t kind, SnapshotBody fields) {
    EnsureBodies();
    if (kind >= 1 && kind <= kKindByteBlock) gKindFields[kind] = fields;
}

SnapshotBody Undo_GetKindFields(int16_t kind) {
    return kind >= 1 && kind <= kKindByteBlock ? gKindFields[kind] : nullptr;
}

void Undo_RegisterStandardSnapshotBodies() {
    gBodiesReady = true;
    for (SnapshotBody& b : gBodies) b = nullptr;
    for (SnapshotBody& b : gKindFields) b = nullptr;
    gBodies[kKindCamera] = CameraBody;
    gBodies[kKindLight] = LightBody;
    gBodies[kKindGroup] = GroupBody;
    gBodies[kKindEffector] = EffectorBody;
    gBodies[kKindSmoke] = PlainFullBody;
    gBodies[kKindIKHandle] = PlainFullBody;
    gBodies[kKindModel] = ModelBody;
    gBodies[kKindWorld] = SmallBody;
    gBodies[kKindMaterial] = SmallBody;
    gBodies[kKindSound] = SoundBody;
    gBodies[kKindTextureMap] = EmptySubRecordBody;
    gBodies[kKindMorph] = EmptySubRecordBody;
    gBodies[kKindByteBlock] = ByteBlockBody;
    gBodies[kKindSelectionSet] = Xfer_SelectionSetBody;
}

void Undo_SetSubRecordServices(int16_t kind, const SubRecordListServices* services) {
    if (kind >= 1 && kind <= kKindByteBlock) gSubRecords[kind] = services ? *services : SubRecordListServices{};
}

const SubRecordListServices* Undo_GetSubRecordServices(int16_t kind) {
    static const SubRecordListServices kNone{};
    return kind >= 1 && kind <= kKindByteBlock ? &gSubRecords[kind] : &kNone;
}

void Undo_SetModelLinkLookup(ModelLinkRecord* (*linkOf)(NodeHeader* model)) { gModelLinkOf = linkOf; }
ModelLinkRecord* Undo_ModelLinkOf(NodeHeader* model) { return model && gModelLinkOf ? gModelLinkOf(model) : nullptr; }
