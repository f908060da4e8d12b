// The deformer stack blob of an element and reading a deformation's channels.
#include "animator/deform/host/DeformStack.h"

#include <cstring>

#include "animator/deform/host/DeformBlobWriter.h"
#include "animator/deform/host/DeformHost.h"
#include "animator/deform/host/DeformRegistry.h"
#include "animator/deform/host/Deformation.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/Placement.h"
#include "util/M3D.h"

namespace {

bool Inherits(const NodeHeader* e) { return (Node_GetLinkFlags(e) >> kLinkInheritsDeformation & 1u) != 0; }

int32_t ReadChannel(Deformation* d, int32_t id, uint32_t kind, void* value) {
    if (id == 0) return 0;
    DeformHostChannelValue r{d, id, kind, value};
    return d->hostCallback != nullptr ? d->hostCallback(Deform_Code("GDCH"), &r) : 0;
}

}  // namespace

void Deform_ReadRegionChannels(Deformation* d) {
    if (d == nullptr || d->hostCallback == nullptr) return;
    for (DeformRegion* r = d->firstRegion; r != nullptr; r = r->next) {
        ReadChannel(d, r->channels[0], Deform_Code("CORD"), r->data.position);
        for (int i = 0; i < 3; ++i) ReadChannel(d, r->channels[1 + i], Deform_Code("REAL"), &r->data.angles[i]);
        ReadChannel(d, r->channels[4], Deform_Code("CORD"), r->data.low);
        ReadChannel(d, r->channels[5], Deform_Code("CORD"), r->data.high);
        Deform_BuildRegionMatrix(d, r->data);
        for (DeformerEntry* e = r->firstDeformer; e != nullptr; e = e->next) {
            ReadChannel(d, e->channels[0], Deform_Code("REAL"), &e->settings.amount);
            DeformChannelRecord record{};
            Deform_GetCallbacks(e->settings.type, &record.header);
            record.header.version = kDeformProtocolVersion;
            record.settings = &e->settings;
            record.region = &r->data;
            record.channels = e->channels;
            Deform_Send(e->settings.type, d, Deform_Code("DGCH"), int32_t(sizeof record), &record);
        }
    }
}

bool Deform_InheritsFrom(const NodeHeader* ancestor, const NodeHeader* element) {
    int32_t steps = 0;
    for (const NodeHeader* e = element; e != nullptr && steps < (1 << 22); e = Node_GetParent(e), ++steps) {
        if (!Inherits(e)) return false;
        if (Node_GetParent(e) == ancestor) return true;
    }
    return false;
}

bool Deform_BuildDeformerStack(NodeHeader* element, DeformBlobBuffer* set) {
    if (!Elem_HasActiveDeformer(element) && !Elem_HasInheritedDeformer(element)) return false;
    Deform_ClearBlob(set);
    if (!Deform_OpenBlob(set)) return false;
    double axis[4][4];
    const bool turned = Elem_GetAxisMatrix(element, axis);
    if (Deformation* own = Deform_OfElement(element); own != nullptr && Elem_HasActiveDeformer(element)) {
        Deform_ReadRegionChannels(own);
        Deform_WriteObject(set, own, turned ? axis : nullptr);
    }
    if (!Inherits(element)) return true;
    double world[4][4];
    Hier_ComputeWorldMatrix(element, world);
    if (turned) M3D_MatMultiply(axis, world, world);
    int32_t steps = 0;
    for (NodeHeader* a = Node_GetParent(element); a != nullptr && steps < (1 << 22); a = Node_GetParent(a), ++steps) {
        if (Elem_HasActiveDeformer(a)) {
            // The ancestor's deformation works in its owner's space: R takes the element there and back.
            double ancestorWorld[4][4], inverse[4][4], r[4][4];
            Hier_ComputeWorldMatrix(a, ancestorWorld);
            M3D_MatInvert(ancestorWorld, inverse);
            M3D_MatMultiply(world, inverse, r);
            Deformation* inherited = Deform_OfElement(a);
            Deform_ReadRegionChannels(inherited);
            Deform_WriteObject(set, inherited, r);
        }
        if (!Inherits(a)) break;
    }
    return true;
}
