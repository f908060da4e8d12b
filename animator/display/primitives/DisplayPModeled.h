// The modeled gizmo: a shape whose mesh is read from an icon model file (the camera and light icons'
// bodies), in any number of parts, each drawn, picked and measured through the base operations.
//
// The file is a chunk file: FORM '3DFL' models holding FORM 'GRUP' parts, whose 'CORD', 'DCOR', 'XCOR'
// (points), 'NVRT' (point normals), 'ELEM' and 'SURF' (polygons) chunks the display-list readers decode;
// other chunks are skipped. The file is outside input: a negative size, a chunk larger than what holds
// it, or a count beyond the bytes left ends the load before anything is allocated for it.
//
// The base arrays are null except while a pick or bounds query lends one part's arrays to them, so
// Distance is always 0.0; picks stop at the first part hit.
#pragma once
#include <vector>

#include "animator/display/primitives/DisplayPrimitive.h"
#include "framework/plugin_api/ApiStreams.h"

class Strm_Stream;

// Any failure of a load: error number -1 ("an error (-1) occurred").
class PModeledExceptionX : public OV_Exception {
public:
    PModeledExceptionX() : OV_Exception(-1) {}
};

struct ModelPart {
    DLLinkArray* links = nullptr;
    DLVectorArray* points = nullptr;
    DLVectorArray* normals = nullptr;
    DLPolygonArray* polygons = nullptr;

    ModelPart() = default;
    ~ModelPart();
    ModelPart(const ModelPart&) = delete;
    ModelPart& operator=(const ModelPart&) = delete;
    // Fills the part from the sub-chunks of one 'GRUP' form of `size` bytes.
    void ReadGroup(Strm_Stream& stream, int64_t size);
};

// The icon-model folder: folder 1006 of the program's folders.
inline constexpr int32_t kIconModelFolder = 1006;

class DisplayPModeled : public DisplayPrimitive {
public:
    // Reads the named file of the icon-model folder; PModeledExceptionX for any failure.
    DisplayPModeled(const char* name, bool keepScreenSize);
    DisplayPModeled(const char* name, int32_t drawMode, bool keepScreenSize);
    // Reads a model from a stream (tests and tools).
    DisplayPModeled(Strm_Stream& stream, int32_t drawMode, bool keepScreenSize);
    ~DisplayPModeled() override;

    void SetSizeFactor(float factor);
    // The icons' name for it.
    void SetScale(float factor) { SetSizeFactor(factor); }

    bool Draw(const ViewState* view, DisplayList& list, const double (*matrix)[4], uint32_t colour) override;
    bool PickRect(const ViewState* view, DisplayList& list, const double (*matrix)[4], const FWRect& rect) override;
    int32_t PickPoint(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                      const FWPoint& point) override;
    void GetBounds(const ViewState* view, int32_t reserved, const double (*matrix)[4], DLBounds* bounds) override;

    float sizeFactor = 3.0f;
    std::vector<ModelPart*> parts;   // owned

private:
    template <class Read>
    void Load(Read read);
    void ReadModelFile(const char* name);
    void ReadModel(Strm_Stream& stream);
    void ReadModelForm(Strm_Stream& stream, int64_t size);
    void UpdateBounds();
    void FreeParts();
};
