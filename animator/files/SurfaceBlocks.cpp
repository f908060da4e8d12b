#include "animator/files/SurfaceBlocks.h"

#include <cstring>
#include <initializer_list>

namespace {
void Identity(M3D_Matrix m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0 : 0.0;
}
void SetColour(uint8_t (&c)[4], const uint8_t (&value)[4]) { std::memcpy(c, value, 4); }
void SetVector(double (&v)[3], double x) { v[0] = v[1] = v[2] = x; }
} // namespace

// ---- Surface ------------------------------------------------------------------------------------------
void Prj_InitSurface(SurfaceRecord& r, bool textureMap) {
    std::memset(&r, 0, sizeof r);
    r.flags = textureMap ? 0x7FFF : 0x2200;
    for (int k : {0, 1, 2, 7}) SetColour(r.colour[k], kWhite);
    for (int k : {3, 4, 6, 8}) SetColour(r.colour[k], kBlack);   // colours 6 and 10 stay 0, 0, 0, 0
    r.specularExponent = 200.0f;
    for (int k = 0; k < 18; ++k) r.factor[k] = 1.0f;
    for (int k : {1, 2, 11, 12, 13, 14, 15, 16}) r.factor[k] = 0.0f;   // factors 2, 3, 12 to 17
    r.unstored[0] = r.unstored[1] = 1.0f;
}

void Prj_SerializeSurface(Strm_Stream& stream, SurfaceRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.U16(r.flags);
    s.Colour4(r.colour[0]);
    s.Colour4(r.colour[1]);
    s.Colour4(r.colour[2]);
    s.F32(r.specularExponent);
    s.Colour4(r.colour[3]);
    s.F32(r.factor[0]);
    s.Colour4(r.colour[4]);
    s.Colour4(r.colour[5]);
    s.F32(r.factor[1]);
    s.F32(r.factor[2]);
    s.Colour4(r.colour[6]);
    s.Colour4(r.colour[7]);
    for (int k = 3; k <= 9; ++k) s.F32(r.factor[k]);   // factors 4 to 10
    s.U16(r.flags2);
    s.Colour4(r.colour[8]);
    s.F32(r.factor[10]);
    s.Colour4(r.colour[9]);
    for (int k = 11; k <= 17; ++k) s.F32(r.factor[k]);   // factors 12 to 18
    s.Finish();
}

// ---- Group output ---------------------------------------------------------------------------------------
void Prj_InitGroupOutput(GroupOutputRecord& r) {
    r.flags = 0;
    for (int k = 0; k < 3; ++k) {
        SetColour(r.colour[k], kBlack);
        r.value[k] = 1.0f;
    }
}

void Prj_SerializeGroupOutput(Strm_Stream& stream, GroupOutputRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.U32(r.flags);
    for (int k = 0; k < 3; ++k) {
        s.Colour4(r.colour[k]);
        s.F32(r.value[k]);
    }
    s.Finish();
}

// ---- Group blur -----------------------------------------------------------------------------------------
void Prj_InitGroupBlur(GroupBlurRecord& r) {
    r.word1 = r.word2 = 0;
    r.value = 0;
    Identity(r.matrix);
}

void Prj_SerializeGroupBlur(Strm_Stream& stream, GroupBlurRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.U32(r.word1);
    s.F32(r.value);
    s.U32(r.word2);
    s.Mat4e(r.matrix);
    s.Finish();
}

// ---- Link -----------------------------------------------------------------------------------------------
void Prj_InitLink(StoredLinkRecord& r) { Link_InitStored(&r); }

void Prj_SerializeLink(Strm_Stream& stream, StoredLinkRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.I16(r.type);
    for (double(*v)[3] : {&r.pmin, &r.pmax, &r.rmin, &r.rmax, &r.loff, &r.poff, &r.prot, &r.lrot}) s.Vec3e(*v);
    s.Mat4e(r.matrix);
    s.U32(r.flags);
    s.Vec3e(r.pres);
    s.Finish();
}

// ---- Transform values -----------------------------------------------------------------------------------
void Prj_InitTransformValues(TransformValuesRecord& r) {
    std::memset(&r, 0, sizeof r);
    SetVector(r.scale, 1.0);
}

void Prj_SerializeTransformValues(Strm_Stream& stream, TransformValuesRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.Vec3e(r.position);
    s.Vec3e(r.vector);
    s.Vec3e(r.rotation);
    s.Vec3e(r.scale);
    s.Finish();
}

// ---- Texture map ----------------------------------------------------------------------------------------
void Prj_InitTextureAttributes(TextureMapRecord& r) {
    std::memset(&r, 0, sizeof r);
    Identity(r.matrix1);
    Identity(r.matrix2);
    SetVector(r.vector2, 1.0);
    r.value = 1.0;
    r.word2 = 1;
    r.value3 = 1.0f;
    for (int k = 1; k < 10; k += 2) SetVector(r.pairs[k], 1.0);
}

void Prj_SerializeTextureAttributes(Strm_Stream& stream, TextureMapRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.U16(r.flags);
    s.I16(r.state);
    s.PStr32(r.name1);
    s.I16(r.projection);
    s.PStr32(r.name2);
    s.Mat4e(r.matrix1);
    s.PStr32(r.imageName);
    s.Rect16(r.rect);
    s.Vec3e(r.vector1);
    s.Vec3e(r.vector2);
    s.U32(r.word1);
    s.PStr32(r.name3);
    s.Ext(r.value);
    s.Mat4e(r.matrix2);
    s.U32(r.word2);
    s.F32(r.value2);
    s.F32(r.value3);
    s.U16(r.word3);
    for (auto& v : r.pairs) s.Vec3e(v);
    s.Finish();
}

// ---- Texture map extra ----------------------------------------------------------------------------------
void Prj_InitTextureExtra(TextureExtraRecord& r, int32_t projectionType) {
    r.flags = 0;
    std::memset(r.rect, 0, sizeof r.rect);
    std::memset(r.placement, 0, sizeof r.placement);
    r.extraWord = 0;
    r.extraFlags = 0;
    if (projectionType > 5 || projectionType < 0) return;
    r.parameter[0] = 1.0;
    r.parameter[1] = projectionType == 2 || projectionType == 3 ? 360.0 : 1.0;
    if (projectionType == 3) r.parameter[2] = 180.0;
    else if (projectionType != 2) r.parameter[2] = 1.0;
    if (projectionType == 2) r.parameter[3] = 1.0;
    else if (projectionType == 3) r.parameter[3] = 0.0;
}

void Prj_SerializeTextureExtra(Strm_Stream& stream, TextureExtraRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.U32(r.flags);
    s.Rect16(r.rect);
    for (auto& v : r.placement) s.Vec3e(v);
    s.U16(r.extraWord);
    s.U32(r.extraFlags);
    for (double& p : r.parameter) s.Ext(p);
    s.Finish();
}
