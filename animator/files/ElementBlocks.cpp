#include "animator/files/ElementBlocks.h"

#include <cstring>
#include <initializer_list>

#include "framework/util/FWString.h"
#include "util/ChunkFields.h"
#include "util/StringLists.h"

namespace {
constexpr int16_t kNameList = 30004;

void DefaultName(uint8_t (&name)[32], int32_t index) {
    FWStr<255> text;
    MacRes_GetString(text, kNameList, index);
    std::memset(name, 0, 32);
    uint32_t length = std::min<uint32_t>(text.GetLength(), 31);
    name[0] = uint8_t(length);
    std::memcpy(name + 1, text.GetText(), length);
}

void SetVector(double (&v)[3], double x) { v[0] = v[1] = v[2] = x; }
} // namespace

// ---- Camera ---------------------------------------------------------------------------------------------
void Prj_InitCameraInfo(CameraInfoRecord& r) {
    std::memset(&r, 0, sizeof r);
    DefaultName(r.name, 3);
    r.channel2000 = 1.0f;
}

void Prj_SerializeCameraInfo(Strm_Stream& stream, CameraInfoRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.U32(r.flags1);
    s.U32(r.flags2);
    s.PStr32(r.name);
    s.U32(r.word3);
    s.U16(r.word4);
    s.F32(r.channel2000);
    s.F32(r.channel1110);
    s.Vec3e(r.position);
    s.Vec3e(r.reference);
    s.U32(r.childCount);
    s.U32(r.descendantCount);
    s.Finish();
}

void Prj_InitCameraAttributes(CameraAttributesRecord& r) {
    std::memset(&r, 0, sizeof r);
    DefaultName(r.outputName, 3);
    r.width = 640, r.height = 480;
    r.pixelAspect = 1.0f;
    r.outputKind = 8;
    for (int k = 0; k < 12; k += 4) r.colours[k] = 255;
    r.shut = 0.5f;
    r.blns = 4;
    r.blfr = 1;
    r.admx = 255;
    r.rfor = 1;
}

void Prj_SerializeCameraAttributes(Strm_Stream& stream, CameraAttributesRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.PStr32(r.outputName);
    s.U32(r.width);
    s.U32(r.height);
    s.F32(r.pixelAspect);
    s.U32(r.flags0);
    s.U16(r.alse);
    s.Pad16();
    s.U32(r.outputKind);
    s.U32(r.rshd);
    s.U32(r.rprj);
    s.U32(r.word8);
    s.U32(r.word9);
    s.F64(r.value2);
    s.F64(r.value3);
    for (uint8_t& b : r.colours) s.U8(b);
    s.U16(r.lens);
    s.Pad16();
    s.F32(r.lnth);
    s.F32(r.blth);
    s.F32(r.shut);
    s.F32(r.shus);
    s.U16(r.blns);
    s.Pad16();
    s.U32(r.blfr);
    s.U32(r.flagsB);
    s.U16(r.admi);
    s.U16(r.admx);
    s.F32(r.gamma);
    s.U16(r.lvaa);
    s.U16(r.lvsp);
    s.U16(r.rfor);
    s.Pad16();
    s.Finish();
}

// ---- Light ----------------------------------------------------------------------------------------------
void Prj_InitLightInfo(LightInfoRecord& r) {
    std::memset(&r, 0, sizeof r);
    DefaultName(r.name, 4);
}

void Prj_SerializeLightInfo(Strm_Stream& stream, LightInfoRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.U32(r.flags1);
    s.U32(r.flags2);
    s.PStr32(r.name);
    s.U32(r.word3);
    s.U16(r.word4);
    s.U16(r.kind);
    s.Vec3e(r.position);
    s.Vec3e(r.reference);
    s.U32(r.childCount);
    s.U32(r.descendantCount);
    float value = float(r.channel1110);
    s.F32(value);
    r.channel1110 = value;
    s.Finish();
}

void Prj_SerializeLightAttributes(Strm_Stream& stream, LightAttributesRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.Colour4(r.colour);
    for (double& v : r.values) s.Ext(v);
    s.Finish();
}

void Prj_InitLightGlow(LightGlowRecord& r, const uint8_t (&defaultColour)[4]) {
    std::memcpy(r.colour1, defaultColour, 4);
    std::memcpy(r.colour2, defaultColour, 4);
    r.parameter[0] = r.parameter[1] = r.parameter[2] = 0;
    r.parameter[3] = 1.0;
}

void Prj_SerializeLightGlow(Strm_Stream& stream, LightGlowRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.Colour4(r.colour1);
    s.Colour4(r.colour2);
    for (double& p : r.parameter) s.Ext(p);
    s.Finish();
}

void Prj_InitLightShadow(LightShadowRecord& r, const uint8_t (&defaultColour)[4]) {
    std::memset(&r, 0, sizeof r);
    r.value1 = 1.0f;
    r.channel4000 = 1.0f;
    std::memcpy(r.colour, defaultColour, 4);
}

void Prj_SerializeLightShadow(Strm_Stream& stream, LightShadowRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.U16(r.kind);
    s.Pad16();
    s.U32(r.word1);
    s.U32(r.word2);
    s.U16(r.channel4010);
    s.U16(r.channel4020);
    s.F32(r.value1);
    for (float& v : r.values) s.F32(v);
    s.U16(r.word5);
    s.U16(r.channel4080);
    s.F32(r.channel4000);
    for (uint8_t& b : r.colour) s.U8(b);
    s.Finish();
}

// ---- Smoke ----------------------------------------------------------------------------------------------
void Prj_InitSmokeInfo(SmokeInfoRecord& r) {
    std::memset(&r, 0, sizeof r);
    DefaultName(r.name, 9);
    SetVector(r.size, 1.0);
    SetVector(r.vector3, 1.0);
}

void Prj_SerializeSmokeInfo(Strm_Stream& stream, SmokeInfoRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.U32(r.word1);
    s.U32(r.flags2);
    s.PStr32(r.name);
    s.U32(r.word3);
    s.U16(r.word4);
    s.Pad16();
    for (double& v : r.size) s.F64(v);
    for (double& v : r.vector2) s.F64(v);
    for (double& v : r.vector3) s.F64(v);
    s.U32(r.childCount);
    s.U32(r.descendantCount);
    s.Finish();
}

void Prj_SerializeSmokeAttributes(Strm_Stream& stream, SmokeAttributesRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    for (double& v : r.values) s.F64(v);
    s.Finish();
}

void Prj_SerializeSmokeState(Strm_Stream& stream, SmokeStateRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    for (uint32_t& w : r.words) s.U32(w);
    s.Finish();
}

void Prj_SerializeConstraints(Strm_Stream& stream, StoredConstraint& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.I32(r.type);
    s.U32(r.flags);
    for (double(*v)[3] : {&r.rmin, &r.rmax, &r.pmin, &r.pmax, &r.rcnt, &r.stif, &r.vscs, &r.grvt})
        for (double& x : *v) s.F64(x);
    s.Finish();
}

// ---- Small project blocks ---------------------------------------------------------------------------------
void Prj_SerializeDisplayFileInfo(Strm_Stream& stream, DisplayFileInfoRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.U32(r.word);
    for (auto& triple : r.triples) s.Words3(triple);
    s.Finish();
}

void Prj_SerializeWord(Strm_Stream& stream, uint32_t& word, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.U32(word);
    s.Finish();
}

void Prj_SerializeLinkMatrix(Strm_Stream& stream, M3D_Matrix& matrix, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    for (auto& row : matrix)
        for (double& v : row) s.F64(v);
    s.Finish();
}

void Prj_SerializeRotationMatrix(Strm_Stream& stream, M3D_Matrix& matrix, int32_t direction) {
    BlockSerializer s(stream, 128, direction);
    if (!s.IsActive()) return;
    s.Mat4(matrix);
}

// ---- Render control file blocks -------------------------------------------------------------------------------
void Prj_SerializeGroupInstance(Strm_Stream& stream, GroupInstanceRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s = direction == kBlockWrite ? BlockSerializer::LimitedWriter(stream, size) : BlockSerializer(stream, size, direction);
    if (!s.IsActive()) return;
    s.Mat4(r.matrix);
    s.Bounds(r.bounds);
    s.U32(r.word1);
    s.PStr32(r.name);
    s.U32(r.word2);
    s.U32(r.word3);
    s.Finish();
}

void Prj_SerializeTexturePlacement(Strm_Stream& stream, TexturePlacementRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s = direction == kBlockWrite ? BlockSerializer::LimitedWriter(stream, size) : BlockSerializer(stream, size, direction);
    if (!s.IsActive()) return;
    s.U16(r.word1);
    s.U16(r.word2);
    s.U16(r.word3);
    s.Mat4(r.matrix);
    s.Rect16(r.rect);
    s.Vec3f(r.vector1);
    s.Vec3f(r.vector2);
    s.U32(r.word4);
    s.F32(r.value1);
    s.Mat3(r.matrix3);
    s.U32(r.word5);
    s.F32(r.value2);
    s.U16(r.word6);
    s.Finish();
}

void Prj_SerializeShader(Strm_Stream& stream, ShaderRecord& r, int32_t size, int32_t direction) {
    BlockSerializer s(stream, size, direction);
    if (!s.IsActive()) return;
    s.Mat4f(r.matrix);
    s.F32(r.value1);
    s.F32(r.value2);
    s.U32(r.word1);
    s.U32(r.word2);
    uint32_t length = uint32_t(r.data.size());
    s.U32(length);
    if (direction == kBlockWrite && !r.data.empty()) stream.Write(r.data.data(), r.data.size());
    s.Finish();   // reading: the data tail goes with the rest of the stored size
}

// ---- Legacy reading ---------------------------------------------------------------------------------------------
void Prj_ReadVectorExt(Strm_Stream& stream, double (&vector)[3]) {
    for (double& v : vector) v = Chunk_ReadExtended96(stream);
}

void Prj_ReadMatrixExt(Strm_Stream& stream, M3D_Matrix& matrix) {
    for (auto& row : matrix)
        for (double& v : row) v = Chunk_ReadExtended96(stream);
}

void Prj_ReadLegacyTransformBlock(Strm_Stream& stream, LegacyTransformRecord& record, int16_t fileVersion) {
    Strm_ReadUInt16(stream);
    double dropped[3];
    for (int k = 0; k < 4; ++k) Prj_ReadVectorExt(stream, dropped);
    M3D_Matrix oldMatrix;
    if (fileVersion <= 116) Prj_ReadMatrixExt(stream, oldMatrix);
    Prj_ReadMatrixExt(stream, record.matrix);
    // The file's first vector goes to the second slot, its second to the third, its third to the first.
    static constexpr int kSlot[5] = {1, 2, 0, 3, 4};
    for (int k = 0; k < 5; ++k) Prj_ReadVectorExt(stream, record.vectors[kSlot[k]]);
}
