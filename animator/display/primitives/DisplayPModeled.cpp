#include "animator/display/primitives/DisplayPModeled.h"

#include <algorithm>
#include <type_traits>

#include "animator/display/DLArrays.h"
#include "animator/display/DLChunks.h"
#include "animator/display/engine/ZorvEngine.h"
#include "animator/display/geometry/DLLinkArray.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/geometry/DLPolygonNormals.h"
#include "animator/display/geometry/EngineScopes.h"
#include "animator/display/list/DisplayList.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_FileStream.h"

using namespace Engine3D;

namespace {

constexpr uint32_t Tag(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

struct Chunk {
    uint32_t tag;
    int64_t size;        // bytes after the size field
    uint32_t formType;   // FORM chunks: the type; their `size` then counts the sub-chunks only
    uint64_t end;        // stream position just past the chunk
};

// Reads the next chunk header within `limit` (the end of what holds it). Headers and sizes that do not
// fit the holder or the stream are refused before their content is touched.
Chunk NextChunk(Strm_Stream& stream, uint64_t limit) {
    const uint64_t position = stream.GetPosition();
    if (position + 8 > limit) throw PModeledExceptionX();
    Chunk chunk{};
    chunk.tag = Strm_ReadUInt32(stream);
    const int32_t size = int32_t(Strm_ReadUInt32(stream));
    if (size < 0 || uint64_t(size) > limit - position - 8) throw PModeledExceptionX();
    chunk.size = size;
    chunk.end = position + 8 + uint64_t(size);
    if (chunk.tag == Tag("FORM")) {
        if (size < 4) throw PModeledExceptionX();
        chunk.formType = Strm_ReadUInt32(stream);
        chunk.size -= 4;
    }
    return chunk;
}

uint64_t StreamEnd(Strm_Stream& stream) { return stream.GetSize(); }

}  // namespace

// ---- Parts ----------------------------------------------------------------------------------------------------

ModelPart::~ModelPart() {
    DL_FreeVectorArray(&points);
    DL_FreeVectorArray(&normals);
    DL_FreePolygonArray(&polygons);
    DL_FreeLinkArray(&links);
}

void ModelPart::ReadGroup(Strm_Stream& stream, int64_t size) {
    const uint64_t end = stream.GetPosition() + uint64_t(size);
    auto replace = [](auto*& slot, auto* value) {
        if constexpr (std::is_same_v<std::remove_pointer_t<std::decay_t<decltype(slot)>>, DLVectorArray>)
            DL_FreeVectorArray(&slot);
        else
            DL_FreePolygonArray(&slot);
        slot = value;
    };
    while (stream.GetPosition() < end) {
        const Chunk chunk = NextChunk(stream, end);
        const int32_t length = int32_t(chunk.size);
        if (chunk.tag == Tag("CORD")) replace(points, DL_ReadFloatTriples(stream, length));
        else if (chunk.tag == Tag("DCOR")) replace(points, DL_ReadDoubleTriples(stream, length));
        else if (chunk.tag == Tag("XCOR")) replace(points, DL_ReadExtendedTriples(stream, length));
        else if (chunk.tag == Tag("NVRT")) replace(normals, DL_ReadNormals(stream, length));
        else if (chunk.tag == Tag("ELEM")) replace(polygons, DL_ReadFacetRecords(stream, length, DL_Count(points), -1));
        else if (chunk.tag == Tag("SURF")) replace(polygons, DL_ReadFixedFacetRecords(stream, length, DL_Count(points)));
        stream.SetPosition(chunk.end);
    }
    DL_OrientPolygons(polygons, points, normals);
    links = DL_PolygonEdges(polygons, DL_Count(points));
}

// ---- The gizmo ------------------------------------------------------------------------------------------------

DisplayPModeled::DisplayPModeled(const char* name, bool keep) : DisplayPModeled(name, 0, keep) {}

DisplayPModeled::DisplayPModeled(const char* name, int32_t mode, bool keep) : DisplayPrimitive(mode, keep) {
    Load([&] { ReadModelFile(name); });
}

DisplayPModeled::DisplayPModeled(Strm_Stream& stream, int32_t mode, bool keep) : DisplayPrimitive(mode, keep) {
    Load([&] { ReadModel(stream); });
}

DisplayPModeled::~DisplayPModeled() { FreeParts(); }

void DisplayPModeled::FreeParts() {
    for (ModelPart* part : parts) delete part;
    parts.clear();
}

template <class Read>
void DisplayPModeled::Load(Read read) {
    // A missing file and a damaged one are the same failure to the caller; whatever was read goes.
    try {
        read();
        screenSize = 10.0f * sizeFactor;
        UpdateBounds();
    } catch (...) {
        FreeParts();
        throw PModeledExceptionX();
    }
}

void DisplayPModeled::ReadModelFile(const char* name) {
    FS_Path path;
    FS_GetFolderPath(kIconModelFolder, path);
    path.AppendCName(name);
    Strm_FileStream stream(path, 0);
    ReadModel(stream);
}

void DisplayPModeled::ReadModel(Strm_Stream& stream) {
    const uint64_t end = StreamEnd(stream);
    while (stream.GetPosition() < end) {
        const Chunk chunk = NextChunk(stream, end);
        if (chunk.tag == Tag("FORM") && chunk.formType == Tag("3DFL")) ReadModelForm(stream, chunk.size);
        stream.SetPosition(chunk.end);
    }
}

void DisplayPModeled::ReadModelForm(Strm_Stream& stream, int64_t size) {
    const uint64_t end = stream.GetPosition() + uint64_t(size);
    while (stream.GetPosition() < end) {
        const Chunk chunk = NextChunk(stream, end);
        if (chunk.tag == Tag("FORM") && chunk.formType == Tag("GRUP")) {
            parts.reserve(parts.size() + 1);
            auto* part = new ModelPart;
            parts.push_back(part);
            part->ReadGroup(stream, chunk.size);
        }
        stream.SetPosition(chunk.end);
    }
}

void DisplayPModeled::UpdateBounds() {
    bool any = false;
    for (const ModelPart* part : parts) {
        float lo[3], hi[3];
        if (!DL_VectorExtentFloats(part->points, nullptr, lo, hi)) continue;
        for (int k = 0; k < 3; ++k) {
            boundsMin[k] = any ? std::min(boundsMin[k], lo[k]) : lo[k];
            boundsMax[k] = any ? std::max(boundsMax[k], hi[k]) : hi[k];
        }
        any = true;
    }
}

void DisplayPModeled::SetSizeFactor(float factor) {
    sizeFactor = factor;
    screenSize = 10.0f * factor;
}

namespace {

// Lends one part's arrays to the shape's base fields and sets them back to null on every exit, so an
// exception from the engine or the list never leaves a part's arrays owned twice.
class PartLoan {
public:
    PartLoan(DisplayPrimitive& shape, const ModelPart& part) : shape(shape) {
        shape.links = part.links, shape.points = part.points;
        shape.normals = part.normals, shape.polygons = part.polygons;
    }
    ~PartLoan() { shape.links = nullptr, shape.points = nullptr, shape.normals = nullptr, shape.polygons = nullptr; }
    PartLoan(const PartLoan&) = delete;
    PartLoan& operator=(const PartLoan&) = delete;

private:
    DisplayPrimitive& shape;
};

}  // namespace

bool DisplayPModeled::Draw(const ViewState* view, DisplayList& list, const double (*matrix)[4], uint32_t colour) {
    Zorv_Engine* engine = list.engine;
    CullModeScope cull(*engine);
    const Zorv_Color color(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour));
    double adjusted[4][4];
    AdjustedMatrix(view, matrix, adjusted);
    if (!matrix) ApplyScreenSize(view, adjusted);   // a null matrix places the body at the origin
    if ((drawMode >= 1 && drawMode <= 3) || drawMode == 1000 || drawMode == 1002 || drawMode == 1003) {
        engine->SetMaterialOn(false);
        engine->SetColor(color);
        engine->SetMatrix(Zorv_Matrix(&adjusted[0][0]), 0);
    } else if ((drawMode >= 4 && drawMode <= 9) || drawMode == 1001) {
        engine->SetMaterialOn(true);
        engine->SetMaterial(Zorv_Material(color));
        engine->SetColor(color);
        engine->SetMatrix(Zorv_Matrix(&adjusted[0][0]), 1);
    }
    engine->SetCullMode(0);
    for (const ModelPart* part : parts) {
        list.ResetGeometry();
        list.edges = part->links, list.points = part->points;
        list.normals = part->normals, list.polygons = part->polygons;
        if (!list.Draw(drawMode)) return false;
    }
    return true;
}

bool DisplayPModeled::PickRect(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                               const FWRect& rect) {
    for (const ModelPart* part : parts) {
        PartLoan loan(*this, *part);
        if (DisplayPrimitive::PickRect(view, list, matrix, rect)) return true;
    }
    return false;
}

int32_t DisplayPModeled::PickPoint(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                                   const FWPoint& point) {
    for (const ModelPart* part : parts) {
        PartLoan loan(*this, *part);
        if (const int32_t hit = DisplayPrimitive::PickPoint(view, list, matrix, point)) return hit;
    }
    return 0;
}

void DisplayPModeled::GetBounds(const ViewState* view, int32_t reserved, const double (*matrix)[4], DLBounds* bounds) {
    for (const ModelPart* part : parts) {
        PartLoan loan(*this, *part);
        DisplayPrimitive::GetBounds(view, reserved, matrix, bounds);
    }
}
