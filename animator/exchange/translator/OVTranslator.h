// The program's side of every model conversion: all six source and target interfaces of the format
// library over a list of mesh groups and a list of materials.
//
// Indices that come from a file are checked here, so no importer can write through a bad one:
// selecting a group below -1, writing to a vertex while no group is selected or at a negative index,
// asking for a group that does not exist, and (at the end of an import) a corner naming a vertex the
// group does not have are refused with Glo_FormatErrorX.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "animator/exchange/glossanlib/GloInterfaces.h"
#include "animator/exchange/translator/MeshGroup.h"

class OV_Translator : public Glo_CoordinateSource,
                      public Glo_CoordinateTarget,
                      public Glo_PolygonSource,
                      public Glo_PolygonTarget,
                      public Glo_MaterialSource,
                      public Glo_MaterialTarget {
public:
    OV_Translator() = default;
    ~OV_Translator() override = default;

    // ---- Export source
    int32_t GetGroupCount() override { return int32_t(groups.size()); }
    void BeginExport() override;
    void SetCurrentGroup(int32_t group) override { currentGroup = group; }
    void GetCurrentGroupName(std::string& name) override { name = Current().GetName(); }

    // ---- Import target
    void BeginImport() override;
    void EndImport() override;
    int32_t GetCurrentGroup() override { return currentGroup; }
    void SelectGroup(int32_t group) override;
    void* GetGroupRecord(int32_t group) override { return &GroupAt(group); }
    int32_t GetRecordVertexCount(int32_t group) override { return GroupAt(group).VertexCount(); }
    void SetGroupName(const char* name) override { Current().SetName(name); }
    const char* GetGroupName() override { return Current().GetName(); }
    void CopyVertexFromFirstGroup(int32_t from, int32_t to) override;
    int32_t GetVertexCount() override { return Current().VertexCount(); }
    void ClearGroup(int32_t group) override { GroupAt(group).Clear(); }

    // ---- Coordinate source
    bool HasPositions() override { return true; }
    bool HasNormals() override { return Current().HasNormals(); }
    bool HasColours() override { return Current().HasColours(); }
    bool HasTextureCoordinates() override { return Current().HasTextureVertices(); }
    void GetPosition(int32_t vertex, double& x, double& y, double& z) override;
    void GetNormal(int32_t vertex, float& x, float& y, float& z) override;
    void GetColour(int32_t vertex, uint8_t bytes[4]) override;
    void GetTextureCoordinate(int32_t vertex, float& u, float& v, float& w) override;

    // ---- Coordinate target
    void SetPosition(int32_t vertex, double x, double y, double z) override;
    void SetNormal(int32_t vertex, float x, float y, float z) override;
    void SetColour(int32_t vertex, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) override;
    void SetTextureCoordinate(int32_t vertex, float u, float v, float w) override;

    // ---- Polygon source
    int32_t GetPolygonCount() override { return Current().PolygonCount(); }
    int32_t GetPolygon(int32_t polygon, Glo_IndexList& vertices) override;
    void GetPolygonColour(int32_t polygon, uint8_t bytes[4]) override;

    // ---- Polygon target
    void AddColouredPolygon(int32_t polygon, const Glo_IndexList& vertices, const uint8_t colour[4], const uint8_t further[4]) override;
    void AddPolygon(int32_t polygon, const Glo_IndexList& vertices, const uint8_t colour[4]) override;

    // ---- Material source
    int32_t GetMaterialCount() override { return int32_t(materials.size()); }
    void GetMaterial(int32_t material, Glo_Material& into) override;
    int32_t GetGroupMaterial() override;
    int32_t GetCurrentMaterial() override { return currentMaterial; }

    // ---- Material target
    void SetMaterial(int32_t material, const Glo_Material& value) override;
    void SetCurrentMaterial(int32_t material) override;

    // ---- For the mesh passes
    int32_t GroupCount() const { return int32_t(groups.size()); }
    MeshGroup& GroupAt(int32_t group);
    void RemoveGroup(int32_t group);

private:
    MeshGroup& Current();
    void GrowMaterials(int32_t material);
    static void CheckVertex(int32_t vertex);

    std::vector<MeshGroup> groups;
    int32_t currentGroup = -1;
    std::vector<Glo_Material> materials;
    int32_t currentMaterial = 0;
};
