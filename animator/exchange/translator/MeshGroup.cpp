#include "animator/exchange/translator/MeshGroup.h"

#include <algorithm>
#include <cassert>

namespace {
constexpr size_t kGrowthStep = 8192;
} // namespace

// Past the end the array grows to index + 8192 entries, or to double its length when that is more,
// so that importers setting a million vertices one by one copy the arrays only a few times.
template <class T>
void MeshGroup::Grow(std::vector<T>& array, int32_t index) {
    assert(index >= 0 && "mesh array index below zero");
    size_t need = size_t(index) + 1;
    if (need <= array.size()) return;
    size_t target = std::max(size_t(index) + kGrowthStep, array.size() * 2);
    array.resize(target);
}

MeshVector MeshGroup::Read(const std::vector<MeshVector>& array, int32_t index) {
    if (index < 0 || size_t(index) >= array.size()) return {};
    return array[size_t(index)];
}

void MeshGroup::SetCoordinate(int32_t index, float x, float y, float z) {
    Grow(coordinates, index);
    coordinates[size_t(index)] = {x, y, z};
    vertexCount = std::max(vertexCount, index + 1);
}

void MeshGroup::SetNormal(int32_t index, float x, float y, float z) {
    Grow(normals, index);
    normals[size_t(index)] = {x, y, z};
    normalCount = std::max(normalCount, index + 1);
}

void MeshGroup::SetFacetNormal(int32_t polygon, float x, float y, float z) {
    Grow(facetNormals, polygon);
    facetNormals[size_t(polygon)] = {x, y, z};
    facetNormalCount = std::max(facetNormalCount, polygon + 1);
}

void MeshGroup::SetTextureVertex(int32_t index, float u, float v, float w) {
    Grow(textureVertices, index);
    textureVertices[size_t(index)] = {u, v, w};
    textureVertexCount = std::max(textureVertexCount, index + 1);
}

void MeshGroup::SetColour(int32_t index, const uint8_t bytes[4]) {
    Grow(colours, index);
    colours[size_t(index)] = {bytes[0], bytes[1], bytes[2], bytes[3]};
    colourCount = std::max(colourCount, index + 1);
}

MeshColour MeshGroup::GetColour(int32_t index) const {
    if (index < 0 || size_t(index) >= colours.size()) return {0, 0, 0, 0};
    return colours[size_t(index)];
}

int32_t MeshGroup::AddPolygon(const Glo_IndexList& corners, const uint8_t colour[4], int32_t material) {
    polygonStarts.push_back(int32_t(cornerIndices.size()));
    polygonColours.push_back({colour[0], colour[1], colour[2], colour[3]});
    cornerIndices.insert(cornerIndices.end(), corners.begin(), corners.end());
    polygonMaterials.push_back(material);
    return ++polygonCount;
}

int32_t MeshGroup::CornerEnd(int32_t polygon) const {
    return polygon + 1 < polygonCount ? polygonStarts[size_t(polygon) + 1] : int32_t(cornerIndices.size());
}

int32_t MeshGroup::CornerCount(int32_t polygon) const { return CornerEnd(polygon) - polygonStarts[size_t(polygon)]; }

void MeshGroup::GetPolygon(int32_t polygon, Glo_IndexList& corners) const {
    auto first = cornerIndices.begin() + polygonStarts[size_t(polygon)];
    corners.assign(first, cornerIndices.begin() + CornerEnd(polygon));
}

void MeshGroup::SetPolygonCorners(int32_t polygon, const Glo_IndexList& corners) {
    int32_t start = polygonStarts[size_t(polygon)];
    int32_t n = CornerCount(polygon);
    for (int32_t k = 0; k < n && size_t(k) < corners.size(); ++k) cornerIndices[size_t(start + k)] = corners[size_t(k)];
}

void MeshGroup::SetCorner(int32_t polygon, int32_t corner, int32_t vertex) {
    cornerIndices[size_t(polygonStarts[size_t(polygon)] + corner)] = vertex;
}

void MeshGroup::ReversePolygon(int32_t polygon) {
    std::reverse(cornerIndices.begin() + polygonStarts[size_t(polygon)], cornerIndices.begin() + CornerEnd(polygon));
}

void MeshGroup::ApplyFacetNormal(int32_t polygon) {
    MeshVector n = GetFacetNormal(polygon);
    for (int32_t k = polygonStarts[size_t(polygon)]; k < CornerEnd(polygon); ++k)
        SetNormal(cornerIndices[size_t(k)], n.x, n.y, n.z);
}

void MeshGroup::RemovePolygon(int32_t polygon) {
    const int32_t first = polygonStarts[size_t(polygon)];
    const int32_t k = CornerCount(polygon);
    for (size_t i = size_t(polygon) + 1; i < polygonStarts.size(); ++i) polygonStarts[i] -= k;
    cornerIndices.erase(cornerIndices.begin() + first, cornerIndices.begin() + first + k);
    polygonStarts.erase(polygonStarts.begin() + polygon);
    polygonColours.erase(polygonColours.begin() + polygon);
    polygonMaterials.erase(polygonMaterials.begin() + polygon);
    if (polygon < facetNormalCount) {
        facetNormals.erase(facetNormals.begin() + polygon);
        facetNormals.push_back({});   // the array keeps its length; entries past the count stay zero
        --facetNormalCount;
    }
    --polygonCount;
}

void MeshGroup::RemovePolygons(const std::vector<int32_t>& rising) {
    if (rising.empty()) return;
    std::vector<bool> gone(size_t(polygonCount), false);
    for (int32_t p : rising) gone[size_t(p)] = true;
    std::vector<int32_t> corners, starts, materials;
    std::vector<MeshColour> colours;
    std::vector<MeshVector> facets;
    int32_t facetsKept = 0;
    for (int32_t p = 0; p < polygonCount; ++p) {
        if (p < facetNormalCount && !gone[size_t(p)]) {
            facets.push_back(facetNormals[size_t(p)]);
            ++facetsKept;
        }
        if (gone[size_t(p)]) continue;
        starts.push_back(int32_t(corners.size()));
        corners.insert(corners.end(), cornerIndices.begin() + polygonStarts[size_t(p)], cornerIndices.begin() + CornerEnd(p));
        colours.push_back(polygonColours[size_t(p)]);
        materials.push_back(polygonMaterials[size_t(p)]);
    }
    for (int32_t p = polygonCount; p < facetNormalCount; ++p, ++facetsKept) facets.push_back(facetNormals[size_t(p)]);
    facets.resize(std::max(facets.size(), facetNormals.size()));   // the array keeps its length; entries past the count are zero
    cornerIndices = std::move(corners);
    polygonStarts = std::move(starts);
    polygonColours = std::move(colours);
    polygonMaterials = std::move(materials);
    facetNormals = std::move(facets);
    facetNormalCount = facetsKept;
    polygonCount = int32_t(polygonStarts.size());
}

void MeshGroup::Append(const MeshGroup& b) {
    const int32_t nv = vertexCount;
    const int32_t nc = int32_t(cornerIndices.size());
    const int32_t np = polygonCount;
    for (int32_t i = 0; i < b.vertexCount; ++i) {
        MeshVector p = b.GetCoordinate(i);
        SetCoordinate(nv + i, p.x, p.y, p.z);
        if (i < b.normalCount) {
            MeshVector n = b.GetNormal(i);
            SetNormal(nv + i, n.x, n.y, n.z);
        }
        if (i < b.textureVertexCount) {
            MeshVector t = b.GetTextureVertex(i);
            SetTextureVertex(nv + i, t.x, t.y, t.z);
        }
        if (i < b.colourCount) {
            MeshColour c = b.GetColour(i);
            SetColour(nv + i, c.data());
        }
    }
    for (int32_t p = 0; p < b.polygonCount; ++p) {
        polygonStarts.push_back(b.polygonStarts[size_t(p)] + nc);
        polygonColours.push_back(b.polygonColours[size_t(p)]);
        polygonMaterials.push_back(b.polygonMaterials[size_t(p)]);
    }
    for (int32_t v : b.cornerIndices) cornerIndices.push_back(v + nv);
    for (int32_t p = 0; p < b.facetNormalCount; ++p) {
        MeshVector n = b.GetFacetNormal(p);
        SetFacetNormal(np + p, n.x, n.y, n.z);
    }
    vertexCount = nv + b.vertexCount;
    polygonCount = np + b.polygonCount;
}

void MeshGroup::Clear() {
    vertexCount = polygonCount = normalCount = facetNormalCount = textureVertexCount = colourCount = 0;
    coordinates.clear();
    normals.clear();
    facetNormals.clear();
    textureVertices.clear();
    colours.clear();
    cornerIndices.clear();
    polygonStarts.clear();
    polygonColours.clear();
    polygonMaterials.clear();
}
