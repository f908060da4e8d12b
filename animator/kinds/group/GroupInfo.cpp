// The group-information, blur and transform-values records, and the render-option word.
#include "animator/kinds/group/GroupInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/files/MaterialElements.h"
#include "animator/files/MeshRecords.h"
#include "animator/kinds/group/GroupKind.h"
#include "animator/kinds/material/MaterialKind.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/TransformRecord.h"
#include "util/M3D.h"

namespace {

void SetBit(uint32_t& word, int bit, bool on) {
    if (on) word |= 1u << bit;
    else word &= ~(1u << bit);
}

bool Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

void ToMat(const M3D_Matrix m, Mat44d& out) { std::memcpy(out.m, m, sizeof out.m); }

// The transform matrix, times the axis matrix from the left when asked.
void TransformTimesAxis(const ElementRecord* full, bool useAxis, M3D_Matrix out) {
    Xform_GetTransformMatrix(&full->transform, out);
    if (useAxis) {
        M3D_Matrix axis;
        Xform_GetAxisMatrix(&full->transform, axis);
        M3D_MatMultiply(axis, out, out);
    }
}

// The option bits and the word bits they are kept in.
constexpr int kOptionBits[5][2] = {{0, 0}, {1, 1}, {2, 3}, {3, 20}, {4, 4}};

}  // namespace

uint32_t GroupInfo_Flags(NodeHeader* group, bool shown, int32_t level) {
    GroupElementRecord* g = Group_AsRecord(group);
    if (!g) return 0;
    uint32_t flags = g->model.infoFlags;
    const int32_t samples = g->model.samples;
    if (level < 0) level = samples == 0 ? 7 : samples - 1;
    else if (samples != 0 && level > samples - 1) level = samples - 1;
    flags = (flags & ~7u) | (uint32_t(level) & 7u);
    SetBit(flags, 31, !shown);
    SetBit(flags, 30, true);
    const uint32_t options = g->model.renderOptions;
    SetBit(flags, 19, Bit(options, 2));
    SetBit(flags, 23, Group_UsesModelTexCoords(group));
    SetBit(flags, 6, Group_TexCoordsFlipX(group));
    SetBit(flags, 5, Group_TexCoordsFlipY(group));
    const MeshRecord* mesh = Group_GetMesh(group);
    if (mesh && mesh->colours) SetBit(flags, 21, true);
    if (mesh && mesh->normals) SetBit(flags, 22, true);
    flags &= ~0xF00u;
    SetBit(flags, 10, Bit(options, 0));
    NodeHeader* source = Group_AttributeSource(group);
    if (Material_HasSurfaceWords(source)) {
        const uint32_t third = Material_GetSurfaceWord(source, kSurfFlgr);
        SetBit(flags, 14, true);
        SetBit(flags, 13, Bit(third, 3));
        SetBit(flags, 12, Bit(Material_GetSurfaceWord(source, kSurfFlgc), 26));
        SetBit(flags, 7, Bit(third, 4));
    }
    return flags;
}

void GroupInfo_Build(GroupInfo* r, NodeHeader* group, bool shown, bool useAxis, const float* minimum,
                     const float* maximum, int32_t count1, int32_t value2, int32_t level) {
    GroupElementRecord* g = Group_AsRecord(group);
    if (!r || !g) return;
    Lib_InitGINF(r);
    float box[6];
    if (minimum || maximum) {
        for (int i = 0; i < 3; ++i) {
            box[i] = minimum ? minimum[i] : 0.0f;
            box[3 + i] = maximum ? maximum[i] : 0.0f;
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            box[i] = g->model.extent.corners[0][i];
            box[3 + i] = g->model.extent.corners[7][i];
        }
    }
    r->words[0] = uint32_t(g->model.infoWordA);
    r->words[1] = uint32_t(g->model.infoWordB);
    std::memcpy(r->block + 4, box, sizeof box);   // after the reserved word
    r->word4 = GroupInfo_Flags(group, shown, level);
    const uint8_t* name = g->full.head.name;
    const size_t n = std::min<size_t>(name[0], 31);
    std::memcpy(r->name, name + 1, n);
    r->name[n] = 0;
    r->timeStamp = uint32_t(g->model.modelGroupId);
    r->word7 = uint16_t(g->model.modelGroupWord);
    r->words12[0] = uint32_t(count1);
    r->words12[1] = uint32_t(value2);
    r->words12[2] = 0;
    const ElementRecord* full = &g->full;
    M3D_Matrix t, s, l;
    TransformTimesAxis(full, useAxis, t);
    std::memcpy(s, full->transform.unscaledPlacement, sizeof s);   // matrix 2
    if (useAxis) {
        M3D_Matrix axis;
        Xform_GetAxisMatrix(&full->transform, axis);
        M3D_MatMultiply(axis, s, s);
    }
    Xform_GetAnimationMatrix(&full->transform, l);
    ToMat(t, r->matrices[0]);
    M3D_MatRotationPart(s, s);
    ToMat(s, r->matrices[1]);
    ToMat(l, r->matrices[2]);
    M3D_MatRotationPart(l, l);
    ToMat(l, r->matrices[3]);
}

void GroupInfo_ApplyModelFields(const GroupInfo* r, NodeHeader* group) {
    GroupElementRecord* g = Group_AsRecord(group);
    if (!r || !g) return;
    g->model.infoWordA = int32_t(r->words[0]);
    g->model.infoWordB = int32_t(r->words[1]);
    float box[6];
    std::memcpy(box, r->block + 4, sizeof box);
    GroupExtent& e = g->model.extent;
    for (int c = 0; c < 8; ++c)
        for (int i = 0; i < 3; ++i) e.corners[c][i] = (c >> i) & 1 ? box[3 + i] : box[i];
    e.dimension = 3;
    g->model.modelGroupId = int32_t(r->timeStamp);
    g->model.modelGroupWord = int16_t(r->word7);
    const size_t n = strnlen(r->name, 31);
    g->model.modelGroupName[0] = uint8_t(n);
    std::memcpy(g->model.modelGroupName + 1, r->name, n);
}

void GroupInfo_Apply(const GroupInfo* r, NodeHeader* group) {
    GroupElementRecord* g = Group_AsRecord(group);
    if (!r || !g) return;
    GroupInfo_ApplyModelFields(r, group);
    uint32_t flags = r->word4;
    uint8_t name[32] = {};
    const size_t n = strnlen(r->name, 31);
    name[0] = uint8_t(n);
    std::memcpy(name + 1, r->name, n);
    if (Bit(flags, 27)) {
        // A compound group's name starts with two tildes; a short name makes room for them.
        if (name[0] < 30) {
            std::memmove(name + 3, name + 1, name[0]);
            name[0] = uint8_t(name[0] + 2);
        }
        name[1] = name[2] = '~';
        SetBit(flags, 27, false);
    }
    g->model.infoFlags = flags;
    std::memcpy(g->full.head.name, name, sizeof name);
    SetBit(g->full.head.flags, 0, !Bit(flags, 31));
    SetBit(g->model.renderOptions, 2, Bit(flags, 19));
    const uint32_t level = flags & 7u;
    g->model.samples = int16_t(level == 7 ? 0 : level + 1);
}

void GroupBlur_Build(GroupGBLRRecord* r, NodeHeader* group, bool previous, bool useAxis, uint32_t enableBits,
                     float lengthLimit) {
    GroupElementRecord* g = Group_AsRecord(group);
    if (!r || !g) return;
    Lib_InitGBLR(r);
    M3D_Matrix m;
    if (previous) std::memcpy(m, g->full.transform.savedTransform, sizeof m);   // matrix 9: the previous frame's
    else Xform_GetTransformMatrix(&g->full.transform, m);
    if (useAxis) {
        M3D_Matrix axis;
        Xform_GetAxisMatrix(&g->full.transform, axis);
        M3D_MatMultiply(axis, m, m);
    }
    ToMat(m, r->matrix);
    uint32_t word = 0;
    if (g->model.blurMode == 1 && Bit(enableBits, 0)) word |= 1u << 31;
    if (g->model.blurMode == 2 && Bit(enableBits, 1)) word |= (1u << 31) | (1u << 28);
    if (g->model.blurLength != 0.0f) word |= 1u << 30;
    r->word1 = word;
    r->factor = g->model.blurLength;
    r->word3 = uint32_t(g->model.blurLayers);
    if (!std::isnan(lengthLimit) && lengthLimit >= 0.0f && lengthLimit < r->factor) r->factor = lengthLimit;
}

void GroupBlur_Apply(const GroupGBLRRecord* r, NodeHeader* group) {
    GroupElementRecord* g = Group_AsRecord(group);
    if (!r || !g) return;
    if (!Bit(r->word1, 31)) g->model.blurMode = 0;
    else g->model.blurMode = Bit(r->word1, 28) ? 2 : 1;
    g->model.blurLayers = int32_t(r->word3);
    g->model.blurLength = r->factor;
}

void GroupXform_Set(GroupGSTRRecord* r, const double position[3], const double pivot[3], const double rotation[3],
                    const double scale[3]) {
    if (!r) return;
    const double* from[4] = {position, pivot, rotation, scale};
    for (int v = 0; v < 4; ++v)
        if (from[v]) std::copy(from[v], from[v] + 3, r->triples[v]);
}

void GroupXform_Get(const GroupGSTRRecord* r, double position[3], double pivot[3], double rotation[3],
                    double scale[3]) {
    if (!r) return;
    double* to[4] = {position, pivot, rotation, scale};
    for (int v = 0; v < 4; ++v)
        if (to[v]) std::copy(r->triples[v], r->triples[v] + 3, to[v]);
}

void GroupFlags_FromWord(uint32_t word, NodeHeader* group) {
    GroupElementRecord* g = Group_AsRecord(group);
    if (!g) return;
    for (const auto& [option, wordBit] : kOptionBits) SetBit(g->model.renderOptions, option, Bit(word, wordBit));
}

void GroupFlags_ToWord(uint32_t* word, const NodeHeader* group) {
    const GroupElementRecord* g = Group_AsRecord(group);
    if (!word || !g) return;
    for (const auto& [option, wordBit] : kOptionBits) SetBit(*word, wordBit, Bit(g->model.renderOptions, option));
}

void GroupFlags_ClearWord(uint32_t* word) {
    if (word) *word = 0;
}
