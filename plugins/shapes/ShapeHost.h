// The shape plug-in's state for one call and everything it asks of the host: the request wrapper with the last
// host result that silences geometry after a failure, the creator test, memory, progress, the model's reset and
// configuration, and the emitters of vertices and facets every generator uses; plus the vertex index grid.
#pragma once

#include "framework/plugin_api/PlugInABI.h"

#include <cstddef>
#include <cstdint>

namespace shape {

// The instance being served, taken from the record at the start of each handler. Calls into the library never
// interleave (each host calls from one thread), so one state serves every instance in turn.
struct ShapeState {
    uint8_t* params = nullptr;          // the 688-byte parameter block
    uint8_t* work = nullptr;            // the work block
    int32_t workSize = 0;
    PlugHostCallback callback = nullptr;
    void* instance = nullptr;
    int32_t lastHostResult = 0;         // 'ALOC', 'CFIG', 'CREA', 'MMAL', 'RSET', 'STAT', 'ADDV', 'ADDF'
    bool renderEngine = false;          // chosen by 'CREA' at the start of each generation
    double point[16], normal[16], reference[16];   // the work block's matrices, as of the last take
};
extern ShapeState gShape;

// Takes the blocks, callback and instance of the record (and the matrices of its work block when it has one).
void TakeCurrent(const PluginInfoRec* header);

// Sends a request with the current instance as its first word; 3 without a callback.
int32_t Request(uint32_t code, int32_t size, void* record);

bool IsRenderEngine();                  // 'CREA': the answer is 'OVAR'
void* HostAllocate(int32_t size);       // 'MMAL'; null when refused
void HostFree(void* block);             // 'MFRE'
int32_t ResetModel();                   // 'RSET'
int32_t ConfigureModel(int32_t vertexCapacity, uint8_t colours, uint8_t second, uint8_t textures);   // 'CFIG'

// A colour of the parameter block: alpha, red, green, blue.
struct Colour {
    uint8_t argb[4];
};
Colour ParamColour(size_t offset);

// Vertex emitters: the new vertex's number, or 0 when the request failed or was skipped (a failure earlier in
// the generation silences the rest). Positions go through the point matrix, normals through the normal matrix,
// the generator's own position through the reference matrix.
int32_t AddVertex(Colour colour, double x, double y, double z);
int32_t AddVertexNormal(Colour colour, double x, double y, double z, double nx, double ny, double nz);
int32_t AddVertexNormalUV(Colour colour, double x, double y, double z, double nx, double ny, double nz, double u,
                          double v);
// A facet of count vertices (1 point, 2 line, 3, 4); numbers beyond the count are 0.
void AddFacet(Colour colour, int16_t count, int32_t v0, int32_t v1, int32_t v2, int32_t v3);

// Progress through the plug-in's one 'STAT' record; the caller fills title, message and range first.
HostStatusRec& StatusRecord();
void ReportProgress(float argument, int32_t position);
bool ProgressDue();

// The vertex index grid at the end of the work block: entry (column, row) at column x row length + row. An
// entry beyond the block is never written: it ends the generation as a failed request would (result 3).
void SetGridRowLength(int32_t length);
int32_t GridRowLength();
void GridSet(int64_t column, int64_t row, int32_t vertex);
int32_t GridAt(int64_t column, int64_t row);

// Parameter block reads for the generators.
double ParamDouble(size_t offset);
int32_t ParamInt(size_t offset);
uint8_t ParamByte(size_t offset);
// The preview or render member of a detail pair: render = preview offset + step.
int32_t ParamDetail(size_t previewOffset, size_t step);

}  // namespace shape
