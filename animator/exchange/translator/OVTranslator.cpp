#include "animator/exchange/translator/OVTranslator.h"

#include "animator/exchange/glossanlib/GloExceptions.h"

namespace {
// Material lists grow to the index a file names; past this many a file is taken as damaged.
constexpr int32_t kMaterialLimit = 1 << 16;
} // namespace

MeshGroup& OV_Translator::GroupAt(int32_t group) {
    if (group < 0 || group >= int32_t(groups.size())) throw Glo_FormatErrorX("Group number outside the model");
    return groups[size_t(group)];
}

MeshGroup& OV_Translator::Current() {
    if (currentGroup < 0 || currentGroup >= int32_t(groups.size())) throw Glo_FormatErrorX("No group selected");
    return groups[size_t(currentGroup)];
}

void OV_Translator::CheckVertex(int32_t vertex) {
    if (vertex < 0) throw Glo_FormatErrorX("Vertex number outside the model");
}

void OV_Translator::BeginExport() {
    if (materials.empty()) materials.emplace_back();
}

void OV_Translator::BeginImport() {
    groups.clear();
    materials.clear();
    currentGroup = -1;
    currentMaterial = 0;
}

// Every corner must name a vertex its group has: the passes and writers after the import rely on it.
void OV_Translator::EndImport() {
    for (const MeshGroup& g : groups)
        for (int32_t v : g.CornerIndices())
            if (v < 0 || v >= g.VertexCount()) throw Glo_FormatErrorX("Polygon corner refers to a missing vertex");
}

void OV_Translator::SelectGroup(int32_t group) {
    if (group < -1) throw Glo_FormatErrorX("Group number outside the model");
    if (group >= 0 && group >= int32_t(groups.size())) groups.resize(size_t(group) + 1);
    currentGroup = group;
}

void OV_Translator::CopyVertexFromFirstGroup(int32_t from, int32_t to) {
    CheckVertex(to);
    MeshVector p = GroupAt(0).GetCoordinate(from);
    Current().SetCoordinate(to, p.x, p.y, p.z);
}

void OV_Translator::GetPosition(int32_t vertex, double& x, double& y, double& z) {
    MeshVector p = Current().GetCoordinate(vertex);
    x = p.x, y = p.y, z = p.z;
}

void OV_Translator::GetNormal(int32_t vertex, float& x, float& y, float& z) {
    MeshVector n = Current().GetNormal(vertex);
    x = n.x, y = n.y, z = n.z;
}

void OV_Translator::GetColour(int32_t vertex, uint8_t bytes[4]) {
    MeshColour c = Current().GetColour(vertex);
    for (int k = 0; k < 4; ++k) bytes[k] = c[size_t(k)];
}

void OV_Translator::GetTextureCoordinate(int32_t vertex, float& u, float& v, float& w) {
    MeshVector t = Current().GetTextureVertex(vertex);
    u = t.x, v = t.y, w = t.z;
}

void OV_Translator::SetPosition(int32_t vertex, double x, double y, double z) {
    CheckVertex(vertex);
    Current().SetCoordinate(vertex, float(x), float(y), float(z));
}

void OV_Translator::SetNormal(int32_t vertex, float x, float y, float z) {
    CheckVertex(vertex);
    Current().SetNormal(vertex, x, y, z);
}

void OV_Translator::SetColour(int32_t vertex, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    CheckVertex(vertex);
    const uint8_t bytes[4] = {b0, b1, b2, b3};
    Current().SetColour(vertex, bytes);
}

void OV_Translator::SetTextureCoordinate(int32_t vertex, float u, float v, float w) {
    CheckVertex(vertex);
    Current().SetTextureVertex(vertex, u, v, w);
}

int32_t OV_Translator::GetPolygon(int32_t polygon, Glo_IndexList& vertices) {
    MeshGroup& g = Current();
    if (polygon < 0 || polygon >= g.PolygonCount()) throw Glo_FormatErrorX("Polygon number outside the group");
    g.GetPolygon(polygon, vertices);
    currentMaterial = g.GetPolygonMaterial(polygon);
    return currentMaterial;
}

void OV_Translator::GetPolygonColour(int32_t polygon, uint8_t bytes[4]) {
    MeshGroup& g = Current();
    if (polygon < 0 || polygon >= g.PolygonCount()) throw Glo_FormatErrorX("Polygon number outside the group");
    MeshColour c = g.GetPolygonColour(polygon);
    for (int k = 0; k < 4; ++k) bytes[k] = c[size_t(k)];
}

// The further bytes land in the vertex colour array at the new polygon's number.
void OV_Translator::AddColouredPolygon(int32_t, const Glo_IndexList& vertices, const uint8_t colour[4], const uint8_t further[4]) {
    MeshGroup& g = Current();
    int32_t count = g.AddPolygon(vertices, colour, currentMaterial);
    g.SetColour(count - 1, further);
}

void OV_Translator::AddPolygon(int32_t, const Glo_IndexList& vertices, const uint8_t colour[4]) {
    Current().AddPolygon(vertices, colour, currentMaterial);
}

void OV_Translator::GetMaterial(int32_t material, Glo_Material& into) {
    if (material < 0 || material >= int32_t(materials.size())) throw Glo_FormatErrorX("Material number outside the model");
    into = materials[size_t(material)];
}

int32_t OV_Translator::GetGroupMaterial() {
    MeshGroup& g = Current();
    return g.PolygonCount() > 0 ? g.GetPolygonMaterial(0) : 0;
}

void OV_Translator::GrowMaterials(int32_t material) {
    if (material < 0 || material >= kMaterialLimit) throw Glo_FormatErrorX("Material number outside the model");
    if (material >= int32_t(materials.size())) materials.resize(size_t(material) + 1);
}

void OV_Translator::SetMaterial(int32_t material, const Glo_Material& value) {
    GrowMaterials(material);
    materials[size_t(material)] = value;
}

void OV_Translator::SetCurrentMaterial(int32_t material) {
    GrowMaterials(material);
    currentMaterial = material;
}

void OV_Translator::RemoveGroup(int32_t group) {
    GroupAt(group);
    groups.erase(groups.begin() + group);
}
