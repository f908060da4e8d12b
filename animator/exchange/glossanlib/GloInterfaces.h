// The library's source and target interfaces (what exporters read and importers write), and the
// material and texture records that travel through them.
//
// Sections: export side; import side; textures; materials.
//
// A module receives only the root interface and finds the others by a dynamic cross-cast through the
// shared virtual base; a failed cast means the provider has no data of that kind.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using Glo_IndexList = std::vector<int32_t>;

// ---- Export side ------------------------------------------------------------------------------------
class Glo_ExportSource {
public:
    virtual ~Glo_ExportSource() = 0;
    virtual int32_t GetGroupCount() { return 1; }
    virtual void BeginExport() {}
    virtual void EndExport() {}
    virtual void ResetCurrentGroup() { SetCurrentGroup(-1); }
    virtual void SetCurrentGroup(int32_t group) = 0;
    virtual void GetCurrentGroupName(std::string& name) = 0;
    // Two values the VIRU exporter stores at the end of a group's information block.
    virtual void GetGroupInfoExtra(int32_t& first, int32_t& second) { first = second = 0; }
};

class Glo_CoordinateSource : public virtual Glo_ExportSource {
public:
    virtual int32_t GetVertexCount() = 0;
    virtual bool HasPositions() { return false; }
    virtual bool HasNormals() { return false; }
    virtual bool HasColours() { return false; }              // four bytes per vertex
    virtual bool HasTextureCoordinates() { return false; }
    virtual bool HasFloatColours() { return false; }         // three floats per vertex
    // The getters leave their outputs untouched in the base.
    virtual void GetPosition(int32_t vertex, double& x, double& y, double& z) { (void)vertex, (void)x, (void)y, (void)z; }
    virtual void GetNormal(int32_t vertex, float& x, float& y, float& z) { (void)vertex, (void)x, (void)y, (void)z; }
    virtual void GetColour(int32_t vertex, uint8_t bytes[4]) { (void)vertex, (void)bytes; }
    virtual void GetTextureCoordinate(int32_t vertex, float& u, float& v, float& w) { (void)vertex, (void)u, (void)v, (void)w; }
    virtual void GetFloatColour(int32_t vertex, float& r, float& g, float& b) { (void)vertex, (void)r, (void)g, (void)b; }
};

class Glo_PolygonSource : public virtual Glo_ExportSource {
public:
    virtual int32_t GetPolygonCount() = 0;
    virtual int32_t GetPolygon(int32_t polygon, Glo_IndexList& vertices) = 0;
    virtual void GetPolygonColour(int32_t polygon, uint8_t bytes[4]) = 0;
};

class Glo_Material;
class Glo_MaterialSource : public virtual Glo_ExportSource {
public:
    virtual int32_t GetMaterialCount() = 0;
    virtual void GetMaterial(int32_t material, Glo_Material& into) = 0;
    virtual bool HasGroupMaterial() { return false; }
    virtual int32_t GetGroupMaterial() { return 0; }
    virtual int32_t GetCurrentMaterial() = 0;
};

// ---- Import side ------------------------------------------------------------------------------------
class Glo_ImportTarget {
public:
    virtual ~Glo_ImportTarget() = 0;
    virtual void BeginImport() {}
    virtual void EndImport() {}
    virtual int32_t GetCurrentGroup() = 0;
    // Creates the groups up to the index when they do not exist; -1 means no group.
    virtual void SelectGroup(int32_t group) = 0;
    // The provider's own record of a group; modules only ask its vertex count (GetRecordVertexCount).
    virtual void* GetGroupRecord(int32_t group) = 0;
    virtual int32_t GetRecordVertexCount(int32_t group) = 0;
    virtual void SetGroupName(const char* name) { (void)name; }
    virtual const char* GetGroupName() = 0;
    virtual void CopyVertexFromFirstGroup(int32_t from, int32_t to) = 0;
    virtual int32_t GetVertexCount() = 0;
    virtual void ClearGroup(int32_t group) = 0;
};

class Glo_CoordinateTarget : public virtual Glo_ImportTarget {
public:
    virtual void SetPosition(int32_t vertex, double x, double y, double z) { (void)vertex, (void)x, (void)y, (void)z; }
    virtual void SetNormal(int32_t vertex, float x, float y, float z) { (void)vertex, (void)x, (void)y, (void)z; }
    virtual void SetColour(int32_t vertex, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) { (void)vertex, (void)b0, (void)b1, (void)b2, (void)b3; }
    virtual void SetTextureCoordinate(int32_t vertex, float u, float v, float w) { (void)vertex, (void)u, (void)v, (void)w; }
};

class Glo_PolygonTarget : public virtual Glo_ImportTarget {
public:
    virtual void AddColouredPolygon(int32_t polygon, const Glo_IndexList& vertices, const uint8_t colour[4], const uint8_t further[4]) = 0;
    virtual void AddPolygon(int32_t polygon, const Glo_IndexList& vertices, const uint8_t colour[4]) = 0;
};

class Glo_MaterialTarget : public virtual Glo_ImportTarget {
public:
    virtual void SetMaterial(int32_t material, const Glo_Material& value) = 0;
    virtual void SetCurrentMaterial(int32_t material) = 0;
};

// ---- Textures -----------------------------------------------------------------------------------------
class Glo_BaseTexture {
public:
    virtual ~Glo_BaseTexture() = default;
    virtual Glo_BaseTexture* Clone() const = 0;
};

// Kinds of procedural parameters and the VIRU chunk each is written as.
enum class Glo_ParameterKind : int32_t { Real = 0, SignedInt = 1, UnsignedInt = 2, Bool = 3, ColourRGB = 4, ColourARGB = 5 };

struct Glo_ProceduralParameter {
    uint32_t leadingWords[3] = {0, 0, 0};
    std::string name;                          // at most 32 characters are written
    int32_t kind = 0;                          // a Glo_ParameterKind; other values are not written
    double reals[4] = {0, 0, 0, 0};            // value, default, minimum, maximum
    int32_t integers[4] = {0, 0, 0, 0};        // the same for the integer kinds
    uint8_t boolValue = 0;
    uint8_t colour[4] = {0, 0, 0, 0};          // A, R, G, B
};

inline constexpr int32_t kGloReflectionMap = 2;
inline constexpr int32_t kGloProjectionFlat = 1;
inline constexpr int32_t kGloProjectionCylindrical = 2;
inline constexpr int32_t kGloProjectionSpherical = 3;
inline constexpr int32_t kGloProjectionCubic = 4;
inline constexpr int32_t kGloProjectionProcedural = 1000;

class Glo_Texture : public Glo_BaseTexture {
public:
    Glo_BaseTexture* Clone() const override { return new Glo_Texture(*this); }

    std::string imageName;
    std::vector<std::string> imageFolders;     // outermost first
    std::string alphaName;
    std::vector<std::string> alphaFolders;
    uint32_t flags = 0;
    uint32_t moreFlags = 0;
    float bumpScale = 0;
    float opacity = 0;
    double origin[3] = {0, 0, 0};
    double offset[3] = {0, 0, 0};
    double rotation[3] = {0, 0, 0};
    double falloff[3] = {0, 0, 0};
    double velocity[3] = {0, 0, 0};
    int32_t sequence1 = 0, sequence2 = 0, sequence3 = 0;
    float sequence4 = 0;
    int32_t sequence5 = 0;
    int32_t mapKind = 0;                       // 2 reflection map, else texture map
    int32_t colourMultiply = 0, colourCancel = 0, preFilter = 0;
    int32_t projectionType = 0;
    int16_t repeat[2] = {0, 0};
    // A procedural texture keeps its two header values in the place of p1.
    uint32_t proceduralHeader[2] = {0, 0};
    double projection[4] = {0, 0, 0, 0};       // p1 to p4
    int16_t projectionAxis = 0;
    std::vector<Glo_ProceduralParameter> parameters;
};

// ---- Materials ---------------------------------------------------------------------------------------
// A colour is alpha, red, green, blue, each 0 to 1.
struct Glo_Colour {
    float a, r, g, b;
};

class Glo_Material {
public:
    Glo_Material() = default;
    Glo_Material(const Glo_Material& other);
    Glo_Material& operator=(const Glo_Material& other);
    ~Glo_Material() = default;

    void AddTexture(Glo_BaseTexture* texture) { textures.emplace_back(texture); }   // takes ownership
    bool HasTextures() const { return !textures.empty(); }
    Glo_BaseTexture* GetLastTexture() const { return textures.back().get(); }      // callers check HasTextures
    const std::vector<std::unique_ptr<Glo_BaseTexture>>& GetTextures() const { return textures; }

    std::string name;
    Glo_Colour ambientColour{1, 1, 1, 1};
    Glo_Colour diffuseColour{0, 1, 1, 1};
    float diffuseAmount = 1;
    float diffuseSecond = 1;
    float diffuseThird = 0;
    Glo_Colour specularColour{1, 1, 1, 1};
    float specularAmount = 1;
    float specularSize = 200;
    uint8_t flag1 = 0;
    Glo_Colour reflectionColour{1, 1, 1, 1};
    float reflectionAmount = 0;
    uint8_t flag2 = 0;
    int32_t reflectionMode = 0;
    Glo_Colour transparencyColour{1, 1, 1, 1};
    float transparency = 0;
    uint8_t flag3 = 0;
    float refractionIndex = 1;
    int32_t transparencyKind = 0;
    int32_t transparencyType = 0;
    float edgeTransparencyAmount = 1;
    float edgeValue = 0;
    int32_t edgeTransparencyType = 0;
    Glo_Colour luminanceColour{0, 0, 0, 0};
    float luminanceAmount = 0;
    uint8_t flag4 = 0;
    int32_t luminanceType = 0;
    Glo_Colour glowColour{0, 0, 0, 0};
    float glowAmount = 0;
    uint8_t flag5 = 1;
    float smoothingAngle = 0;
    uint8_t flag6 = 0;
    uint8_t flag7 = 0;
    uint8_t flag8 = 0;

private:
    void CopyFields(const Glo_Material& other);
    std::vector<std::unique_ptr<Glo_BaseTexture>> textures;
};
