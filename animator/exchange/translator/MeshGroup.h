// One named piece of polygon geometry between a format reader and a writer: vertex positions with
// optional normals, texture vertices and colours, and flat polygon lists with colour bytes and
// material numbers per polygon.
//
// Indexed arrays grow past the highest index set (at least 8192 entries beyond it, and geometrically),
// zero-filled; reading an entry never set, also past the end, gives zeros.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "animator/exchange/glossanlib/GloInterfaces.h"

struct MeshVector {
    float x = 0, y = 0, z = 0;
};
using MeshColour = std::array<uint8_t, 4>;

class MeshGroup {
public:
    MeshGroup() = default;
    MeshGroup(const MeshGroup&) = default;             // deep copy
    MeshGroup& operator=(const MeshGroup&) = default;  // deep assignment
    void Assign(const MeshGroup& other) { *this = other; }

    void SetName(const char* text) { name = text ? text : ""; }
    const char* GetName() const { return name.c_str(); }
    void CopyName(const MeshGroup& other) { name = other.name; }

    void SetCoordinate(int32_t index, float x, float y, float z);
    void SetNormal(int32_t index, float x, float y, float z);
    void SetFacetNormal(int32_t polygon, float x, float y, float z);
    void SetTextureVertex(int32_t index, float u, float v, float w);
    void SetColour(int32_t index, const uint8_t bytes[4]);
    MeshVector GetCoordinate(int32_t index) const { return Read(coordinates, index); }
    MeshVector GetNormal(int32_t index) const { return Read(normals, index); }
    MeshVector GetFacetNormal(int32_t polygon) const { return Read(facetNormals, polygon); }
    MeshVector GetTextureVertex(int32_t index) const { return Read(textureVertices, index); }
    MeshColour GetColour(int32_t index) const;

    // Appends a polygon; returns the new polygon count.
    int32_t AddPolygon(const Glo_IndexList& corners, const uint8_t colour[4], int32_t material);
    int32_t CornerCount(int32_t polygon) const;
    void GetPolygon(int32_t polygon, Glo_IndexList& corners) const;
    // Overwrites the polygon's corners from a list of its corner count.
    void SetPolygonCorners(int32_t polygon, const Glo_IndexList& corners);
    void SetCorner(int32_t polygon, int32_t corner, int32_t vertex);
    void ReversePolygon(int32_t polygon);
    MeshColour GetPolygonColour(int32_t polygon) const { return polygonColours[size_t(polygon)]; }
    int32_t GetPolygonMaterial(int32_t polygon) const { return polygonMaterials[size_t(polygon)]; }
    // The vertex normal of each corner's vertex becomes the polygon's facet normal, corners in order.
    void ApplyFacetNormal(int32_t polygon);
    // Removes one polygon (and its facet normal when it has one); vertices stay.
    void RemovePolygon(int32_t polygon);
    // The same for a rising list of polygons, in one pass: as if removed one by one, highest first.
    void RemovePolygons(const std::vector<int32_t>& rising);
    // Appends another group's vertices and polygons after this group's; the other is unchanged.
    void Append(const MeshGroup& other);
    // Empties every array and count; the name stays.
    void Clear();

    bool HasNormals() const { return normalCount != 0; }
    bool HasFacetNormals() const { return facetNormalCount != 0; }
    bool HasTextureVertices() const { return !textureVertices.empty(); }
    bool HasColours() const { return colourCount != 0; }

    int32_t VertexCount() const { return vertexCount; }
    int32_t PolygonCount() const { return polygonCount; }
    int32_t NormalCount() const { return normalCount; }
    int32_t FacetNormalCount() const { return facetNormalCount; }
    int32_t TextureVertexCount() const { return textureVertexCount; }
    int32_t ColourCount() const { return colourCount; }
    const std::vector<int32_t>& CornerIndices() const { return cornerIndices; }
    const std::vector<int32_t>& PolygonStarts() const { return polygonStarts; }

private:
    template <class T> static void Grow(std::vector<T>& array, int32_t index);
    static MeshVector Read(const std::vector<MeshVector>& array, int32_t index);
    int32_t CornerEnd(int32_t polygon) const;

    std::string name = "default group";
    int32_t vertexCount = 0;
    int32_t polygonCount = 0;
    int32_t normalCount = 0;
    int32_t facetNormalCount = 0;
    int32_t textureVertexCount = 0;
    int32_t colourCount = 0;
    std::vector<MeshVector> coordinates;
    std::vector<MeshVector> normals;
    std::vector<MeshVector> facetNormals;
    std::vector<MeshVector> textureVertices;
    std::vector<MeshColour> colours;
    std::vector<int32_t> cornerIndices;
    std::vector<int32_t> polygonStarts;
    std::vector<MeshColour> polygonColours;
    std::vector<int32_t> polygonMaterials;
};
