// The display list: the caller's geometry arrays and drawing settings bound to one display engine, drawn
// in one of thirteen draw modes, interruptibly, with its auxiliary lines (normals, outlines, bounds,
// grids, motion paths) and polygon picking.
//
// Sections: draw interrupts; the list (bindings, settings, entry points, routines); vertex emitters.
//
// The arrays, bounds, intensity bytes and the interrupt belong to the caller and must outlive every
// draw that uses them. The list owns only its part container (split textured polygons) and its two
// batch buffers, made on first use and freed by the destructor.
//
// Interrupts: every drawing entry point first asks the installed interrupt (when its deadline has
// passed) whether to give way and then answers false at once. The element loops ask again every 200
// elements, after each index batch or segment buffer, or after each grid stage; a stopped loop closes
// what it opened and answers false. The drawings of Draw and of the normals remember the first element
// not yet sent, so the next call of the same entry point continues there; ResetGeometry starts over.
//
// Polygons of one to four vertices are drawn (points, lines, triangles, quads as two triangles); larger
// polygons are skipped by every drawing routine and never picked.
#pragma once
#include <cstdint>

#include "animator/display/engine/ZorvEngine.h"

struct DLBounds;
struct DLColourArray;
struct DLInterleavedArray;
struct DLLinkArray;
struct DLLinkEntry;
struct DLPolygonArray;
struct DLPolygonRecord;
struct DLVectorArray;
struct DisplayGrid;
struct PathCurves;
struct ViewState;
class PartContainer;
struct TextureProjection;

// ---- Draw interrupts -------------------------------------------------------------------------------------

// Polled while a display list draws. Times are ticks of FW_TickCount (1/60 s, monotonic).
class DisplayDrawInterrupt {
public:
    // The deadline starts one interval from now.
    explicit DisplayDrawInterrupt(int32_t interval);
    virtual ~DisplayDrawInterrupt() = default;
    // True when drawing must stop. The base restarts the deadline and answers false; views and dialogs
    // derive interrupts that give way to the user.
    virtual bool Poll();
    virtual void Restart(int32_t ignored);
    // Deadline = now + interval. Callers restart before each drawing pass.
    virtual void Restart();

    int32_t interval;
    int32_t deadline;
};

class DisplayList;

// Installs an interrupt (or none) on a list for a block and puts the previous one back.
class DrawInterruptScope {
public:
    DrawInterruptScope(DisplayList& list, DisplayDrawInterrupt* interrupt);
    ~DrawInterruptScope();
    DrawInterruptScope(const DrawInterruptScope&) = delete;
    DrawInterruptScope& operator=(const DrawInterruptScope&) = delete;

private:
    DisplayList& list;
    DisplayDrawInterrupt* saved;
};

// ---- The list ----------------------------------------------------------------------------------------------

inline constexpr int32_t kDLBatchIndices = 4096;     // index batch: 1024 triangles, lines or points
inline constexpr int32_t kDLBatchPrimitives = 1024;
inline constexpr int32_t kDLSegmentCapacity = 1024;  // segment buffer: six floats each
inline constexpr int32_t kDLInterruptStride = 200;   // one-at-a-time loops ask every 200 elements

// Projection kinds.
inline constexpr int32_t kDLNoProjection = 0;
inline constexpr int32_t kDLPlanarProjection = 1;
inline constexpr int32_t kDLSphericalProjection = 2;
inline constexpr int32_t kDLCylindricalProjection = 3;
inline constexpr int32_t kDLCubicProjection = 4;
inline constexpr int32_t kDLPerspectiveProjection = 5;

class DisplayList {
public:
    explicit DisplayList(Engine3D::Zorv_Engine* engine);
    DisplayList(Engine3D::Zorv_Engine* engine, bool arraysAllowed);
    ~DisplayList();
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;

    // Clears the bindings (and the resume index, polygon filter, per-polygon colours, intensity bytes,
    // projection kind and matrix) before new geometry is bound; engine, flags, interrupt, part
    // container, texture identifier and parameters, seam ranges, colours and batches stay.
    void ResetGeometry();

    // Texture projections: the matrix (row-vector, translation in row 3) and parameters are copied.
    void SetPlanarProjection(const double matrix[4][4], int32_t textureId, float p0, float p1, float p2);
    void SetSphericalProjection(const double matrix[4][4], int32_t textureId, float p0, float p1, float p2);
    void SetCylindricalProjection(const double matrix[4][4], int32_t textureId, float p0, float p1);   // p2 = 1
    void SetCubicProjection(const double matrix[4][4], int32_t textureId, float p0, float p1, float p2);
    void SetPerspectiveProjection(const double matrix[4][4], int32_t textureId, float p0, float p1);  // p2 = 0
    void ClearTextureProjection() { projectionKind = kDLNoProjection; }

    // Seam correction of texture coordinates that wrap from high to low values (one-at-a-time drawing).
    void ResetSeamRanges();
    void SetUSeamRange(float low, float high);
    void SetVSeamRange(float low, float high);
    void SetShadeColour(float red, float green, float blue);

    // ---- Entry points ----
    // Draws the bound geometry in a mode (1-9, 1000-1003); false when the interrupt stopped it. Any
    // other mode draws nothing and answers true.
    bool Draw(int32_t mode);
    // False when the interrupt's deadline has passed and it asks to stop.
    bool ContinueDrawing();
    // Vertex normals when normals are bound, else face normals at polygon centres; unlit.
    bool DrawNormals(float length);
    // The edge array's segments when edges and positions are bound, else the bounds record.
    bool DrawOutline();
    // The grid (from its current phase) for the view; true when it reached phase 7.
    bool DrawGrid(DisplayGrid& grid, const ViewState* view);
    // The motion path over the frames first .. end - 1; true when it reached the end.
    bool DrawPathCurve(const PathCurves* path, int32_t firstFrame, int32_t endFrame);
    bool DrawLine(const double from[3], const double to[3]);
    bool DrawLine(const float from[3], const float to[3]);
    // The 1-based index of the nearest polygon under the window point, 0 for none; the model-space hit
    // point when asked. Needs positions and polygons; ignores the interrupt.
    int32_t PickPolygon(float x, float y, double hit[3] = nullptr);
    // Polygons inside the window rectangle get their selection bit (toggled with `toggle`); with
    // toggle off the others lose it. Culled polygons keep theirs. Answers how many were inside.
    int32_t PickPolygonsInRect(float left, float top, float right, float bottom, bool toggle);

    // ---- Visibility tests ----
    bool IsCulled(const float position[3], const float normal[3]);
    bool IsPointCulled(int32_t vertex);
    bool IsPolygonCulled(const DLPolygonRecord* polygon);
    bool IsPolygonFiltered(int32_t mode, const DLPolygonRecord* polygon, int32_t index) const;
    // Edge rules by mode: silhouette (2, 5, 1002), boundary (1000, 1001), either face (the others).
    // An empty entry (first vertex -1) is hidden.
    bool IsEdgeHidden(int32_t mode, const DLLinkEntry* edge);

    // ---- Drawing routines (each answers the finished flag) ----
    bool DrawPoints(int32_t mode);
    bool DrawEdges(int32_t mode);
    bool DrawPolygonEdges(int32_t mode);
    bool DrawFaces(int32_t mode);
    bool DrawShadedFaces(int32_t mode);
    bool DrawTexturedFaces(int32_t mode);
    bool DrawPointArrays(int32_t mode);
    bool DrawEdgeArrays(int32_t mode);
    bool DrawPolygonEdgeArrays(int32_t mode);
    bool DrawFaceArrays(int32_t mode);
    bool DrawTexturedFaceArrays(int32_t mode);
    bool DrawVertexNormals(float length);
    bool DrawFaceNormals(int32_t mode, float length);
    bool DrawEdgeSegments();
    bool DrawBounds();
    bool DrawGridOrtho(DisplayGrid& grid, const ViewState* view);
    bool DrawGridPerspective(DisplayGrid& grid);
    bool DrawCurveSegments(const PathCurves* path, int32_t firstFrame, int32_t endFrame);
    int32_t PickPolygonAt(float x, float y, double hit[3]);
    int32_t SelectPolygonsInRect(float left, float top, float right, float bottom, bool toggle);

    // ---- Index batch (answers true when full: draw the batch and offer the element again) ----
    void BeginBatch();
    bool BatchPoint(int32_t vertex);
    bool BatchEdge(const DLLinkEntry* edge);
    bool BatchFace(const DLPolygonRecord* polygon);
    bool BatchPolygonEdges(const DLPolygonRecord* polygon);
    void FlushBatch();

    // ---- Segment batch ----
    void BeginSegments();
    // True when the buffer now holds 1024 segments (draw it). Without a buffer the segment is drawn
    // at once and the answer is false.
    bool AddSegment(Engine3D::Zorv_Engine* engine, const float from[3], const float to[3]);
    bool AddSegment(Engine3D::Zorv_Engine* engine, const double from[3], const double to[3]);
    void FlushSegments();

    // Resume index = next when next < count, else 0; answers next >= count.
    bool SetResumeIndex(int32_t next, int32_t count);

    // ---- Fields (callers assign the bindings directly after ResetGeometry) ----
    Engine3D::Zorv_Engine* engine;
    bool arraysAllowed;
    int32_t cullPointsAndLines = 0;             // 1: polygons of 1 or 2 vertices take part in culling
    DisplayDrawInterrupt* drawInterrupt = nullptr;
    PartContainer* partContainer = nullptr;     // owned
    int32_t textureId = 0;
    double projectionMatrix[4][4];
    float projectionParameters[3] = {0, 0, 0};
    int32_t projectionKind = kDLNoProjection;
    bool uSeamOn = false;
    float uSeamLow = 0.0f, uSeamHigh = 1.0f;
    bool vSeamOn = false;
    float vSeamLow = 0.0f, vSeamHigh = 1.0f;
    int32_t resumeIndex = 0;
    const DLBounds* bounds = nullptr;
    DLLinkArray* edges = nullptr;
    DLColourArray* colours = nullptr;
    DLInterleavedArray* interleaved = nullptr;
    DLVectorArray* points = nullptr;
    DLVectorArray* normals = nullptr;
    DLVectorArray* texCoords = nullptr;
    DLPolygonArray* polygons = nullptr;
    int32_t polygonFilter = 0;                  // -1 selected only, 0 all, n > 0 every n-th
    bool perPolygonColours = false;
    uint8_t currentColour[4] = {0, 0, 0, 255};
    const uint8_t* intensity = nullptr;         // per vertex; scales the shade colour
    float shadeColour[3] = {1.0f, 1.0f, 1.0f};
    uint32_t* indexBatch = nullptr;             // owned, kDLBatchIndices
    int32_t batchKind = 0;                      // engine primitive of the batch; the open vertex count
    int32_t batchCount = 0;                     //   in the one-at-a-time face routines
    float* segmentBuffer = nullptr;             // owned, kDLSegmentCapacity x 6 floats
    int32_t segmentCount = 0;

private:
    bool Stop() { return !ContinueDrawing(); }
    int32_t VertexCount() const;   // of the interleaved array, else of the points
    bool HasPositions() const { return interleaved != nullptr || points != nullptr; }
    bool HasVertexColours() const;
    bool HasVertexNormals() const;
    bool HasTexCoords() const;
    void Position(int32_t vertex, float out[3]) const;
    void EmitPlainVertex(int32_t vertex);   // colour, normal, position
    // Per-polygon colour and primitive switches of the one-at-a-time face routines.
    bool ColourChanges(const DLPolygonRecord* polygon) const;
    void ChangeColour(const DLPolygonRecord* polygon, int32_t reopenPrimitive);
    void SwitchPrimitive(int32_t vertexCount);
    void EmitFace(const DLPolygonRecord* polygon);
    void EmitShadedFace(const DLPolygonRecord* polygon);
    // cornerU and cornerV, when given, replace the texture coordinates of the polygon's corners.
    void EmitTexturedFace(const DLPolygonRecord* polygon, int32_t projectionCase, const TextureProjection* generator,
                          const float* cornerU = nullptr, const float* cornerV = nullptr);
    bool EmitAxisFace(const DLPolygonRecord* polygon, const TextureProjection& projection);
    void EmitFaceNormal(const DLPolygonRecord* polygon);
    bool FaceLoop(int32_t mode, int32_t which);
    void BindArrays(bool withTexCoords, bool pointsOnly);
    template <class Offer, class Skip>
    bool ArrayLoop(int32_t count, bool polygonsColoured, Skip skip, Offer offer);
    bool ArrayPolygonLoop(int32_t mode, bool edgesOnly, bool cull, bool withTexCoords);
    bool EnsureIndexBatch();
    bool GridStageEnd(DisplayGrid& grid, int32_t nextStage);
};

// ---- Vertex emitters -----------------------------------------------------------------------------------------
// Each sends colour, normal, texture coordinate and position of vertex i in that order, skipping what is
// not bound. Texture coordinates get u and v replaced when replacements are given, then pass through the
// generator (when one is given) for the case.
void DL_EmitVertex(Engine3D::Zorv_Engine* engine, const DLColourArray* colours, const DLVectorArray* points,
                   const DLVectorArray* normals, const DLVectorArray* texCoords, int32_t i, int32_t projectionCase,
                   const TextureProjection* generator, const float* u = nullptr, const float* v = nullptr);
// Interleaved: the element's (u, v) with w = 0.
void DL_EmitInterleavedVertex(Engine3D::Zorv_Engine* engine, const DLInterleavedArray* array, int32_t i,
                              int32_t projectionCase, const TextureProjection* generator, const float* u = nullptr,
                              const float* v = nullptr);
void DL_EmitColouredVertex(Engine3D::Zorv_Engine* engine, const DLColourArray* colours, const DLVectorArray* points,
                           const DLVectorArray* normals, int32_t i);
// Colour = intensity byte i times the shade colour / 255, alpha 1.
void DL_EmitShadedVertex(Engine3D::Zorv_Engine* engine, const uint8_t* intensity, const float shadeColour[3],
                         const DLVectorArray* points, const DLVectorArray* normals, int32_t i);
// SetColor with the bytes / 255 and alpha 1.
void DL_SetColourBytes(Engine3D::Zorv_Engine* engine, uint8_t red, uint8_t green, uint8_t blue);
// Element i of a vector array as floats whatever its storage ((0, 0, 0) outside the count).
void DL_VectorAt(const DLVectorArray* array, int32_t i, float out[3]);
