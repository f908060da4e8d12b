// The group kind: creation, freeing and copying, the channel table, the transform and the accessors.
//
// Sections: the channel table; channels; kind functions; transform; accessors; registration.
#include "animator/kinds/group/GroupKind.h"

#include <cstring>
#include <iterator>

#include "animator/app/AppPreferences.h"
#include "animator/app/PlugHost.h"
#include "animator/deform/host/Deformation.h"
#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLLinkArray.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/files/MaterialElements.h"
#include "animator/files/MeshRecords.h"
#include "animator/files/MorphTargets.h"
#include "animator/kinds/group/GroupCaches.h"
#include "animator/kinds/material/MaterialKind.h"
#include "animator/scene/Channel.h"
#include "animator/scene/BakeServices.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/TransformRecord.h"
#include "framework/util/FWString.h"
#include "util/M3D.h"
#include "util/StringLists.h"

// ---- The channel table ------------------------------------------------------------------------------------
namespace {

struct GroupChannelEntry {
    int32_t id;
    int16_t bit;
};

constexpr GroupChannelEntry kGroupChannels[] = {
    {12, 0},     {13, 1},     {14, 2},     {1000, 4},   {1010, 5},   {1020, 6},   {1120, 7},   {1130, 8},
    {1140, 9},   {1200, 10},  {1210, 11},  {1220, 12},  {2010, 13},  {2150, 23},  {2330, 37},  {2030, 15},
    {2040, 16},  {2160, 24},  {2090, 21},  {2050, 17},  {2080, 20},  {2110, 22},  {2060, 18},  {2370, 14},
    {2170, 34},  {2390, 35},  {2070, 19},  {2190, 36},  {2510, 25},  {2520, 26},  {2530, 27},  {2540, 28},
    {2550, 29},  {2560, 30},  {3010, 31},  {40000, 38}, {30000, 32}, {1000000, 33},
};
static_assert(std::size(kGroupChannels) == 38);

bool TestBit(const uint8_t* bits, int b) { return (bits[b / 8] >> (b % 8)) & 1; }

}  // namespace

int32_t Group_ChannelCount() { return int32_t(std::size(kGroupChannels)); }

int32_t Group_ChannelIdAt(int32_t n) { return n >= 1 && n <= Group_ChannelCount() ? kGroupChannels[n - 1].id : 0; }

int32_t Group_ChannelTableIndex(int32_t id) {
    for (int32_t i = 0; i < Group_ChannelCount(); ++i)
        if (kGroupChannels[i].id == id) return i;
    return -1;
}

int32_t Group_CountChannelBits(const uint8_t* bits) {
    if (!bits) return 0;
    int32_t n = 0;
    for (const GroupChannelEntry& e : kGroupChannels) n += TestBit(bits, e.bit);
    return n;
}

int32_t Group_FirstChannelBit(const uint8_t* bits) {
    if (!bits) return 0;
    for (const GroupChannelEntry& e : kGroupChannels)
        if (TestBit(bits, e.bit)) return e.id;
    return 0;
}

bool Group_TestChannelBit(const uint8_t* bits, int32_t id) {
    const int32_t i = Group_ChannelTableIndex(id);
    return bits && i >= 0 && TestBit(bits, kGroupChannels[i].bit);
}

void Group_SetChannelBit(uint8_t* bits, int32_t id, bool on) {
    const int32_t i = Group_ChannelTableIndex(id);
    if (!bits || i < 0) return;
    const int b = kGroupChannels[i].bit;
    if (on) bits[b / 8] = uint8_t(bits[b / 8] | (1u << (b % 8)));
    else bits[b / 8] = uint8_t(bits[b / 8] & ~(1u << (b % 8)));
}

int32_t Group_ChannelNameIndex(int32_t id) {
    switch (id) {
    case 1000: return 89;
    case 1010: return 5;
    case 1020: return 20;
    case 1030: return 6;
    case 1040: return 7;
    case 1050: return 8;
    case 1060: return 21;
    case 1070: return 22;
    case 1080: return 23;
    case 1120: return 30;
    case 1130: return 29;
    case 1140: return 28;
    case 1200: return 32;
    case 1210: return 33;
    case 1220: return 34;
    case 1970: return 132;
    case 1980: return 133;
    case 3010: return 135;
    case 30000: return 100;
    case 40000: return 199;
    default: return Material_ChannelNameIndex(id);
    }
}

int32_t Group_ChannelListNameIndex(int32_t id) {
    switch (id) {
    case 1000: case 1010: case 1020: case 1120: case 1130: case 1140: case 1200: case 1210: case 1220:
    case 3010: case 30000: case 40000:
        return Group_ChannelNameIndex(id);
    case 1000000: return 162;
    default: return Material_ChannelListNameIndex(id);
    }
}

// ---- Channels ---------------------------------------------------------------------------------------------

void Group_CreateChannels(NodeHeader* group) {
    const AppPreferences& prefs = Pref_Get();
    const int16_t interpolation = int16_t(prefs.newChannelInterpolation);
    const uint32_t velocity = prefs.newCurveFlag == 1 ? 1 : 0;
    ChannelRecord* list = Elem_GetChannels(group);
    auto append = [&](ChannelRecord* c) {
        // Stored after each channel so that a throw leaves everything made so far for the free.
        Chan_Insert(&list, c, nullptr);
        Elem_SetChannels(group, list);
        return c;
    };
    auto scalar = [&](int32_t id, ChannelRecord* parent, double value) {
        append(Chan_Create(kChannelScalar, id, 0, 1, 1, int16_t(Group_ChannelNameIndex(id)), group, parent, 0,
                           velocity, 5, nullptr, interpolation, 4, &value));
    };
    auto vector = [&](int32_t id, ChannelRecord* parent) {
        const double zero[3] = {0, 0, 0};
        append(Chan_Create(kChannelVector, id, 0, 1, 1, int16_t(Group_ChannelNameIndex(id)), group, parent, 0,
                           velocity, 5, nullptr, 4, 9, zero));
    };
    const double one = 1.0;
    append(Chan_Create(kChannelScalar, 1000, 0, 1, 1, 89, group, nullptr, 0, 0, 7, nullptr, 3, 4, &one));
    ChannelRecord* placement =
        append(Chan_Create(kChannelFolder, 1970, 0, 1, 1, 132, group, nullptr, 0, 0, 0, nullptr, 0, 0, nullptr));
    if (prefs.newPositionLayout == 2) {
        for (int32_t id : {1030, 1040, 1050}) scalar(id, placement, 0.0);
    } else {
        vector(1010, placement);
    }
    if (prefs.newRotationLayout == 1) {
        vector(1020, placement);
    } else if (prefs.newRotationLayout == 2) {
        for (int32_t id : {1060, 1070, 1080}) scalar(id, placement, 0.0);
    }
    for (int32_t id : {1120, 1130, 1140}) scalar(id, placement, 0.0);
    for (int32_t id : {1200, 1210, 1220}) scalar(id, placement, 1.0);
    append(Chan_Create(kChannelFolder, 1980, 0, 2, 2, 133, group, nullptr, 0, 0, 0, nullptr, 0, 0, nullptr));
    Chan_RebuildFolderCounts(list);
    Material_CreateChannels(group);
}

// ---- Kind functions ---------------------------------------------------------------------------------------

NodeHeader* Group_Create(const char* name) {
    GroupElementRecord* g = nullptr;
    try {
        g = Group_NewRecord(nullptr);
        NodeHeader* group = &g->full.head.header;
        FWStr<255> text;
        if (name) text.Assign(name, uint32_t(std::strlen(name) < 255 ? std::strlen(name) : 255));
        else MacRes_GetString(text, 30004, 7);
        Elem_SetName(group, text);
        Node_SetLinkFlags(group, Node_GetLinkFlags(group) | 1u);
        Elem_SetDeformer(group, Deform_New(group));
        Elem_SetRotationOrder(group, 5);
        Elem_SetShowMotionPath(group, 1, true);
        Group_CreateChannels(group);
        Elem_UpdateChannelLayout(group);
        const AppPreferences& prefs = Pref_Get();
        g->displayStyle = prefs.groupDefaultValue;
        g->previewTextureOn = prefs.groupFlags[0] ? 1 : 0;
        g->modelTexCoords = prefs.groupFlags[1] ? 1 : 0;
        return group;
    } catch (...) {
        if (g) Group_Free(&g->full.head.header);
        throw;
    }
}

void Group_Free(NodeHeader* group) {
    GroupElementRecord* g = Group_AsRecord(group);
    if (!g) return;
    if (MeshRecord* mesh = Group_GetMesh(group); mesh && mesh->useCount > 0) --mesh->useCount;
    Group_SetMesh(group, nullptr);
    GroupCache_FreeAll(g);
    Group_FreeRecord(group);
}

MeshRecord* Group_DuplicateMesh(const MeshRecord* source) {
    MeshRecord* mesh = Mesh_New();
    try {
        if (source) {
            mesh->word0 = source->word0;
            mesh->model = source->model;
            mesh->groupKindWord = source->groupKindWord;
            std::memcpy(mesh->slots, source->slots, sizeof mesh->slots);
            mesh->flip = source->flip;
            mesh->appliedFlip = source->appliedFlip;
            auto vectors = [&](const DLVectorArray* from, DLVectorArray** to) {
                if (!from) return;
                const int32_t n = DL_Count(from);
                *to = DL_NewVectorArray(n, DL_VectorIsDouble(from) ? kDLDoubleTriples : kDLFloatTriples);
                double v[3];
                for (int32_t i = 0; i < n; ++i)
                    if (DL_VectorGet(from, i, v)) DL_VectorSet(*to, i, v);
            };
            vectors(source->points, &mesh->points);
            vectors(source->normals, &mesh->normals);
            vectors(source->texVertices, &mesh->texVertices);
            if (source->colours) {
                mesh->colours = DL_NewColourArray(0, DL_ColourStorage(source->colours),
                                                  DL_ColourTypeCode(source->colours));
                DL_ColourAppendArray(&mesh->colours, source->colours);
            }
            if (source->polygons) {
                mesh->polygons = DL_NewPolygonArray();
                DL_AppendPolygons(&mesh->polygons, source->polygons, 0);
                DL_BuildPolygonIndex(mesh->polygons);
            }
            if (source->edges && mesh->polygons && mesh->points)
                mesh->edges = DL_PolygonEdges(mesh->polygons, DL_Count(mesh->points));
            mesh->loadedMask = source->loadedMask;
            std::memcpy(mesh->polygonStats, source->polygonStats, sizeof mesh->polygonStats);
        }
        mesh->useCount = 1;
        Mesh_Register(mesh);
        return mesh;
    } catch (...) {
        Mesh_Delete(mesh);
        throw;
    }
}

void Group_Copy(const NodeHeader* source, NodeHeader* target) {
    const GroupElementRecord* s = Group_AsRecord(source);
    GroupElementRecord* d = Group_AsRecord(target);
    if (!s || !d) return;
    try {
        Elem_CopyCommon(source, target);
        d->model = s->model;
        std::memcpy(d->surface, s->surface, sizeof d->surface);
        d->lineWidth = s->lineWidth;
        d->smps = s->smps;
        Group_SetLinkedGroup(target, s->material);
        d->linkMode = s->linkMode;
        if (PlugInstance* instance = s->plugIns) {
            PlugInstance* copy = nullptr;
            Plug_CopyInstance(instance, &copy, target);
            d->plugIns = copy;
        }
        if (MeshRecord* old = Group_GetMesh(target); old && old->useCount > 0) --old->useCount;
        Group_SetMesh(target, nullptr);
        MeshRecord* mesh = Group_GetMesh(source);
        if (s->plugIns) {
            // A generated mesh belongs to its group: the copy regenerates into its own.
            Group_SetMesh(target, Group_DuplicateMesh(mesh));
        } else if (mesh) {
            ++mesh->useCount;
            Group_SetMesh(target, mesh);
        }
        d->ownerGroup = s->ownerGroup;
        d->extentVisible = s->extentVisible;
        d->displayStyle = s->displayStyle;
        d->displayParam = s->displayParam;
        d->displayParamOn = s->displayParamOn;
        d->previewTextureOn = s->previewTextureOn;
        d->modelTexCoords = s->modelTexCoords;
        d->texFlipX = s->texFlipX;
        d->texFlipY = s->texFlipY;
        GroupCache_CopyAll(s, d);
        StrRec_FreeList(&d->byteBlocks);
        d->byteBlocks = ByteBlock_CopyList(s->byteBlocks, target);
        d->sequenceFlag = s->sequenceFlag;
        d->imageSequence = s->imageSequence;
    } catch (...) {
        Group_Free(target);
        throw;
    }
}

bool Group_IsDrawable(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g && (g->full.head.flags & 1u) && !g->ownerGroup;
}

void Group_Update(NodeHeader* group) {
    if (!Group_AsRecord(group)) return;
    double position[3] = {0, 0, 0}, rotation[3] = {0, 0, 0}, scale[3] = {1, 1, 1}, pivot[3] = {0, 0, 0};
    Group_GetTransformValues(group, position, rotation, scale, pivot);
    Group_BuildTransform(group, position, rotation, scale, pivot);
}

// ---- Transform --------------------------------------------------------------------------------------------

void Group_GetTransformValues(const NodeHeader* group, double position[3], double rotation[3], double scale[3],
                              double pivot[3]) {
    ChannelRecord* list = Elem_GetChannels(group);
    if (!list) return;
    const uint32_t layout = Elem_GetChannelLayout(group);
    auto scalars = [&](const int32_t (&ids)[3], double* out) {
        for (int i = 0; i < 3; ++i)
            if (ChannelRecord* c = Chan_Find(list, ids[i])) Chan_GetCurrentValue(c, 4, &out[i]);
    };
    if (position) {
        if ((layout & 0xF) == 1) {
            if (ChannelRecord* c = Chan_Find(list, 1010)) Chan_GetCurrentValue(c, 9, position);
        } else if ((layout & 0xF) == 2) {
            scalars({1030, 1040, 1050}, position);
        }
    }
    if (pivot) {
        pivot[0] = pivot[1] = pivot[2] = 0;
        if (((layout >> 8) & 0xF) == 1) {
            if (ChannelRecord* c = Chan_Find(list, 1020)) Chan_GetCurrentValue(c, 9, pivot);
        } else if (((layout >> 8) & 0xF) == 2) {
            scalars({1060, 1070, 1080}, pivot);
        }
    }
    if (rotation) scalars({1120, 1130, 1140}, rotation);
    if (scale) scalars({1200, 1210, 1220}, scale);
}

void Group_BuildTransform(NodeHeader* group, const double position[3], const double rotation[3],
                          const double scale[3], const double pivot[3]) {
    ElementRecord* full = Elem_AsFull(group);
    if (!full || !position || !rotation || !pivot) return;
    constexpr float kDegreesToRadians = 0.017453292f;
    M3D_Matrix m;
    M3D_MatIdentity(m);
    M3D_MatTranslate(m, -pivot[0], -pivot[1], -pivot[2]);
    M3D_MatRotateEuler(m, int16_t(Elem_GetRotationOrder(group)), rotation[0] * kDegreesToRadians,
                       rotation[1] * kDegreesToRadians, rotation[2] * kDegreesToRadians);
    M3D_MatTranslate(m, pivot[0], pivot[1], pivot[2]);
    M3D_MatTranslate(m, position[0], position[1], position[2]);
    if (scale) {
        const M3D_Vector s = {scale[0], scale[1], scale[2]};
        Xform_SetScaleAndAnimation(&full->transform, s, m);
    } else {
        Xform_SetAnimationMatrix(&full->transform, m);
    }
}

void Group_ResetTransform(NodeHeader* group) {
    const double zero[3] = {0, 0, 0}, one[3] = {1, 1, 1};
    Group_BuildTransform(group, zero, zero, one, zero);
}

// ---- Accessors --------------------------------------------------------------------------------------------

PlugInstance* Group_GetModelPlugIn(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g ? g->plugIns : nullptr;
}

void Group_SetModelPlugIn(NodeHeader* group, PlugInstance* instance) {
    if (GroupElementRecord* g = Group_AsRecord(group)) g->plugIns = instance;
}

bool Group_HasModelPlugIn(const NodeHeader* group) { return Group_GetModelPlugIn(group) != nullptr; }

int32_t Group_GetModelGroupId(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g ? g->model.modelGroupId : 0;
}

bool Group_HasGeometry(const NodeHeader* group) {
    if (!Group_AsRecord(group)) return false;
    if (Group_HasModelPlugIn(group)) return true;
    int32_t count = 0;
    Elem_GetModelLink(group, nullptr, nullptr, nullptr, &count);
    return count > 0;
}

bool Group_HasOwnerGroup(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g && g->ownerGroup;
}

bool Group_HasRenderOptions(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g && (g->model.renderOptions & 0x2Bu);
}

namespace {
bool InfoBit(const NodeHeader* group, int bit) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g && ((g->model.infoFlags >> bit) & 1u);
}
}  // namespace

bool Group_InfoFlag16(const NodeHeader* group) { return InfoBit(group, 16); }
bool Group_InfoFlag17(const NodeHeader* group) { return InfoBit(group, 17); }
bool Group_InfoFlag18(const NodeHeader* group) { return InfoBit(group, 18); }

int32_t Group_GetShadingField(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g ? int32_t((g->surface[kGroupSflg] >> 8) & 0xF) : 0;
}

int32_t Group_GetDisplayStyle(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    if (!g || Group_GetShadingField(group) == 15) return 3;
    return g->displayStyle;
}

int32_t Group_GetDisplayParameter(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g && g->displayParamOn ? g->displayParam : 0;
}

bool Group_UsesModelTexCoords(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    const MeshRecord* mesh = g ? Group_GetMesh(group) : nullptr;
    return g && g->modelTexCoords && mesh && mesh->texVertices;
}

bool Group_TexCoordsFlipX(const NodeHeader* group) {
    return Group_UsesModelTexCoords(group) && Group_AsRecord(group)->texFlipX;
}

bool Group_TexCoordsFlipY(const NodeHeader* group) {
    return Group_UsesModelTexCoords(group) && Group_AsRecord(group)->texFlipY;
}

bool Group_IsCompound(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    if (!g) return false;
    const uint8_t* name = g->full.head.name;
    if (name[0] < 2 || name[1] != '~' || name[2] != '~') return false;
    const NodeHeader* first = Node_GetFirstChild(group);
    return first && Node_GetNextSibling(first);
}

bool Group_IsCompoundPart(const NodeHeader* group) {
    if (!Group_AsRecord(group)) return false;
    return Group_IsCompound(Node_GetParent(group));
}

bool Group_HasMaterialLink(const NodeHeader* group) { return Group_GetMaterial(group) != nullptr; }

NodeHeader* Group_GetMaterial(const NodeHeader* group) { return Group_GetLinkedGroup(group); }

void Group_SetMaterial(NodeHeader* group, NodeHeader* material) { Group_SetLinkedGroup(group, material); }

int32_t Group_GetMaterialLinkMode(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g && g->material ? g->linkMode : 0;
}

void Group_SetMaterialLinkMode(NodeHeader* group, int32_t mode) {
    if (GroupElementRecord* g = Group_AsRecord(group)) g->linkMode = mode;
}

NodeHeader* Group_AttributeSource(NodeHeader* group) {
    GroupElementRecord* g = Group_AsRecord(group);
    if (!g) return nullptr;
    return g->material && g->linkMode == 1 ? g->material : group;
}

bool Group_MirrorsScene(NodeHeader* group) {
    NodeHeader* source = Group_AttributeSource(group);
    return source && (Material_GetSurfaceWord(source, kSurfFlgr) & 4u) && Group_GetShadingField(group) != 15;
}

void Group_GetExtent(const NodeHeader* group, GroupExtent* out) {
    if (!out) return;
    if (const GroupElementRecord* g = Group_AsRecord(group)) {
        *out = g->model.extent;
        return;
    }
    *out = GroupExtent{};
    out->dimension = -1;
    out->kind = 1;
}

DLVectorArray* Group_GetDeformedPoints(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g ? g->pointsCache.array : nullptr;
}

DLVectorArray* Group_GetDeformedNormals(const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    return g ? g->normalsCache.array : nullptr;
}

void Group_GetDeformedOutline(const NodeHeader* group, DLLinkArray** links, DLVectorArray** points) {
    const GroupElementRecord* g = Group_AsRecord(group);
    if (links) *links = g ? g->outlineCache.links : nullptr;
    if (points) *points = g ? g->outlineCache.points : nullptr;
}

void Group_ShareModelGeometry(const NodeHeader* source, NodeHeader* target) {
    const GroupElementRecord* s = Group_AsRecord(source);
    GroupElementRecord* d = Group_AsRecord(target);
    if (!s || !d || s == d) return;
    d->model.modelGroupId = s->model.modelGroupId;
    d->model.modelGroupWord = s->model.modelGroupWord;
    d->model.extent = s->model.extent;
    d->model.infoWordA = s->model.infoWordA;
    d->model.infoWordB = s->model.infoWordB;
    int32_t count = 0;
    Elem_GetModelLink(source, nullptr, nullptr, nullptr, &count);
    Elem_SetModelLink(target, nullptr, nullptr, nullptr, &count);
    MeshRecord* mesh = Group_GetMesh(source);
    if (MeshRecord* old = Group_GetMesh(target); old && old != mesh && old->useCount > 0) --old->useCount;
    if (mesh && Group_GetMesh(target) != mesh) ++mesh->useCount;
    Group_SetMesh(target, mesh);
}

// ---- Registration -----------------------------------------------------------------------------------------
namespace {

int32_t GroupChannelNameId(int32_t id) { return Group_ChannelNameIndex(id); }
int32_t GroupLinkMode(const NodeHeader* group) { return Group_GetMaterialLinkMode(group); }
void BuildTransform(NodeHeader* group, const double position[3], const double rotation[3], const double scale[3],
                    const double pivot[3]) {
    Group_BuildTransform(group, position, rotation, scale, pivot);
}
bool ExtentBox(const NodeHeader* group, double first[3], double last[3]) {
    const GroupElementRecord* g = Group_AsRecord(group);
    if (!g) return false;
    for (int i = 0; i < 3; ++i) {
        first[i] = g->model.extent.corners[0][i];
        last[i] = g->model.extent.corners[7][i];
    }
    return true;
}

// The extent service before the group's: it answers for every other kind.
bool (*gOtherExtent)(NodeHeader*, double[3], int16_t) = nullptr;

// Mode 1 of a group is its geometry: the centre of its extent box placed in the world.
bool GeometryExtent(NodeHeader* element, double out[3], int16_t mode) {
    const GroupElementRecord* g = Group_AsRecord(element);
    if (!g || mode != 1 || g->model.extent.dimension < 0) return gOtherExtent && gOtherExtent(element, out, mode);
    for (int i = 0; i < 3; ++i) out[i] = 0.5 * (double(g->model.extent.corners[0][i]) + g->model.extent.corners[7][i]);
    M3D_Matrix m;
    Xform_GetTransformMatrix(&g->full.transform, m);
    M3D_TransformXYZ(m, &out[0], &out[1], &out[2]);
    return true;
}

void InstallBakeExtent() {
    BakeServices services = Bake_Services();
    if (services.getExtent == GeometryExtent) return;
    gOtherExtent = services.getExtent;
    services.getExtent = GeometryExtent;
    Bake_SetServices(&services);
}

}  // namespace

void Group_RegisterKind() {
    Group_RegisterRecordKind();
    Deform_InstallSceneServices();
    Morph_InstallServices();
    InstallBakeExtent();
    ElementKindFunctions f = Elem_GetKindFunctions(kKindGroup);
    f.create = Group_Create;
    f.free = Group_Free;
    f.copy = Group_Copy;
    f.isActive = Group_IsDrawable;
    f.rebuildTransform = Group_Update;
    f.buildTransform = BuildTransform;
    f.updateDeformCaches = Group_UpdateDeformCaches;
    f.channelNameId = GroupChannelNameId;
    f.groupLinkMode = GroupLinkMode;
    f.extentBox = ExtentBox;
    Elem_RegisterKindFunctions(kKindGroup, f);
}
