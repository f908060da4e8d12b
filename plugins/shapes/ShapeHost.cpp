// Host requests, the vertex and facet emitters and the vertex index grid of the shape plug-in.
#include "plugins/shapes/ShapeHost.h"

#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeMath.h"

#include <cstring>

namespace shape {

ShapeState gShape;

namespace {

HostStatusRec gStatus{};

void LoadMatrix(double out[16], size_t offset) {
    if (gShape.work != nullptr && gShape.workSize >= kWorkHeaderBytes) std::memcpy(out, gShape.work + offset, 16 * sizeof(double));
    else MatrixIdentity(out);
}

}  // namespace

void TakeCurrent(const PluginInfoRec* header) {
    gShape.params = static_cast<uint8_t*>(header->controlData);
    gShape.work = static_cast<uint8_t*>(header->pluginData);
    gShape.workSize = header->thePluginDataSize;
    gShape.callback = header->callback;
    gShape.instance = header->instance;
    LoadMatrix(gShape.point, work::kPointMatrix);
    LoadMatrix(gShape.normal, work::kNormalMatrix);
    LoadMatrix(gShape.reference, work::kReferenceMatrix);
}

int32_t Request(uint32_t code, int32_t size, void* record) {
    if (gShape.callback == nullptr) return kPlugBadParameters;
    std::memcpy(record, &gShape.instance, sizeof gShape.instance);
    return gShape.callback(code, size, record);
}

bool IsRenderEngine() {
    HostCodeRecord crea{gShape.instance, 0};
    gShape.lastHostResult = Request(PlugCode("CREA"), int32_t(sizeof crea), &crea);
    return gShape.lastHostResult == 0 && crea.code == kPlugHostRenderer;
}

void* HostAllocate(int32_t size) {
    if (size < 0) return nullptr;
    HostAllocateRecord mmal{gShape.instance, size, nullptr};
    gShape.lastHostResult = Request(PlugCode("MMAL"), int32_t(sizeof mmal), &mmal);
    return gShape.lastHostResult == 0 ? mmal.block : nullptr;
}

void HostFree(void* block) {
    if (block == nullptr) return;
    HostFreeRecord mfre{gShape.instance, block};
    Request(PlugCode("MFRE"), int32_t(sizeof mfre), &mfre);
}

int32_t ResetModel() {
    HostInstanceRecord rset{gShape.instance};
    gShape.lastHostResult = Request(PlugCode("RSET"), int32_t(sizeof rset), &rset);
    return gShape.lastHostResult;
}

int32_t ConfigureModel(int32_t vertexCapacity, uint8_t colours, uint8_t second, uint8_t textures) {
    HostConfigureRec cfig{gShape.instance, vertexCapacity, colours, second, textures, 0};
    gShape.lastHostResult = Request(PlugCode("CFIG"), int32_t(sizeof cfig), &cfig);
    return gShape.lastHostResult;
}

Colour ParamColour(size_t offset) {
    Colour c{};
    if (gShape.params != nullptr) std::memcpy(c.argb, gShape.params + offset, 4);
    return c;
}

namespace {

// Sends one vertex; position is the generator's point (already through the point matrix in moved), ref the
// generator's own point.
int32_t SendVertex(Colour colour, const double moved[3], const double normal[3], const double ref[3],
                   const double texture[3]) {
    if (gShape.lastHostResult != 0) return 0;
    HostAddVertexRecord r{};
    std::memcpy(r.position, moved, sizeof r.position);
    std::memcpy(r.colour, colour.argb, 4);
    std::memcpy(r.normal, normal, sizeof r.normal);
    double x = ref[0], y = ref[1], z = ref[2];
    TransformPoint(x, y, z, gShape.reference);
    r.blurPosition[0] = x;
    r.blurPosition[1] = y;
    r.blurPosition[2] = z;
    std::memcpy(r.texture, texture, sizeof r.texture);
    gShape.lastHostResult = Request(PlugCode("ADDV"), int32_t(sizeof r), &r);
    return gShape.lastHostResult == 0 ? r.vertexNumber : 0;
}

void Moved(double out[3], double x, double y, double z) {
    TransformPoint(x, y, z, gShape.point);
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void MovedNormal(double out[3], double x, double y, double z) {
    TransformPoint(x, y, z, gShape.normal);
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

}  // namespace

int32_t AddVertex(Colour colour, double x, double y, double z) {
    if (gShape.lastHostResult != 0) return 0;
    double moved[3], zero[3] = {0, 0, 0}, own[3] = {x, y, z};
    Moved(moved, x, y, z);
    return SendVertex(colour, moved, zero, own, moved);
}

int32_t AddVertexNormal(Colour colour, double x, double y, double z, double nx, double ny, double nz) {
    if (gShape.lastHostResult != 0) return 0;
    double moved[3], normal[3], own[3] = {x, y, z};
    Moved(moved, x, y, z);
    MovedNormal(normal, nx, ny, nz);
    return SendVertex(colour, moved, normal, own, own);
}

int32_t AddVertexNormalUV(Colour colour, double x, double y, double z, double nx, double ny, double nz, double u,
                          double v) {
    if (gShape.lastHostResult != 0) return 0;
    double moved[3], normal[3], own[3] = {x, y, z}, texture[3] = {u, v, 0.0};
    Moved(moved, x, y, z);
    MovedNormal(normal, nx, ny, nz);
    return SendVertex(colour, moved, normal, own, texture);
}

void AddFacet(Colour colour, int16_t count, int32_t v0, int32_t v1, int32_t v2, int32_t v3) {
    if (gShape.lastHostResult != 0) return;
    HostAddFacetRecord r{};
    std::memcpy(r.colour, colour.argb, 4);
    r.vertexCount = count;
    r.vertices[0] = v0;
    r.vertices[1] = v1;
    r.vertices[2] = v2;
    r.vertices[3] = v3;
    gShape.lastHostResult = Request(PlugCode("ADDF"), int32_t(sizeof r), &r);
}

HostStatusRec& StatusRecord() { return gStatus; }

void ReportProgress(float argument, int32_t position) {
    if (gShape.lastHostResult != 0) return;
    gStatus.fraction = argument;
    gStatus.currentValue = position;
    gShape.lastHostResult = Request(PlugCode("STAT"), int32_t(sizeof gStatus), &gStatus);
}

bool ProgressDue() { return gStatus.started <= 0; }

void SetGridRowLength(int32_t length) {
    if (gShape.params != nullptr) SetField<int32_t>(gShape.params, param::kGridRowLength, length);
}

int32_t GridRowLength() { return gShape.params != nullptr ? Field<int32_t>(gShape.params, param::kGridRowLength) : 0; }

namespace {

// The entry's byte offset in the work block, or -1 when it lies outside.
int64_t GridOffset(int64_t column, int64_t row) {
    int64_t index = column * int64_t(GridRowLength()) + row;
    int64_t offset = int64_t(work::kGrid) + 4 * index;
    if (gShape.work == nullptr || index < 0 || offset + 4 > int64_t(gShape.workSize)) return -1;
    return offset;
}

}  // namespace

void GridSet(int64_t column, int64_t row, int32_t vertex) {
    int64_t offset = GridOffset(column, row);
    if (offset < 0) {
        if (gShape.lastHostResult == 0) gShape.lastHostResult = kPlugBadParameters;
        return;
    }
    SetField<int32_t>(gShape.work, size_t(offset), vertex);
}

int32_t GridAt(int64_t column, int64_t row) {
    int64_t offset = GridOffset(column, row);
    if (offset < 0) {
        if (gShape.lastHostResult == 0) gShape.lastHostResult = kPlugBadParameters;
        return 0;
    }
    return Field<int32_t>(gShape.work, size_t(offset));
}

double ParamDouble(size_t offset) { return Field<double>(gShape.params, offset); }
int32_t ParamInt(size_t offset) { return Field<int32_t>(gShape.params, offset); }
uint8_t ParamByte(size_t offset) { return gShape.params[offset]; }
int32_t ParamDetail(size_t previewOffset, size_t step) {
    return ParamInt(gShape.renderEngine ? previewOffset + step : previewOffset);
}

}  // namespace shape
