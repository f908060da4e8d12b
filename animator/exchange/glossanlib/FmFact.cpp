// The VIRU modules. Sections: writer (file, group, material, texture maps); reader (header, groups,
// elements, attribute block).
#include "animator/exchange/glossanlib/FmFact.h"

#include <algorithm>
#include <cstring>

#include "animator/display/DLChunks.h"
#include "animator/exchange/glossanlib/GloExceptions.h"
#include "animator/exchange/glossanlib/GloStreams.h"
#include "animator/files/AttributeBlocks.h"
#include "util/ChunkFile.h"

namespace {

constexpr uint32_t kTag3DFL = FourCC("3DFL");
constexpr uint32_t kTagFHDR = FourCC("FHDR");
constexpr uint32_t kTagFINF = FourCC("FINF");
constexpr uint32_t kTagGRUP = FourCC("GRUP");
constexpr uint32_t kTagGHDR = FourCC("GHDR");
constexpr uint32_t kTagGINF = FourCC("GINF");
constexpr uint32_t kTagGATR = FourCC("GATR");
constexpr uint32_t kTagCORD = FourCC("CORD");
constexpr uint32_t kTagDCOR = FourCC("DCOR");
constexpr uint32_t kTagNVRT = FourCC("NVRT");
constexpr uint32_t kTagTVRT = FourCC("TVRT");
constexpr uint32_t kTagCVRT = FourCC("CVRT");
constexpr uint32_t kTagELEM = FourCC("ELEM");

constexpr float kLargestFloat = 3.4028235e38f;   // 0x7F7FFFFF

// Group information flags.
constexpr uint32_t kGroupFlagsBase = 0x46040000u;
constexpr uint32_t kGroupHasNormals = 0x00400000u;
constexpr uint32_t kGroupHasTexture = 0x00800000u;
constexpr uint32_t kGroupHasByteColours = 0x00200000u;
constexpr uint32_t kGroupHasFloatColours = 0x00210000u;

struct Box {
    float min[3] = {kLargestFloat, kLargestFloat, kLargestFloat};
    float max[3] = {-kLargestFloat, -kLargestFloat, -kLargestFloat};
    void Add(const float p[3]) {
        for (int k = 0; k < 3; ++k) {
            if (p[k] < min[k]) min[k] = p[k];
            if (p[k] > max[k]) max[k] = p[k];
        }
    }
    // The six values as written: zeros when the box holds no polygon.
    void Store(float out[6], bool hasPolygons) const {
        for (int k = 0; k < 3; ++k) {
            out[k] = hasPolygons ? min[k] : 0;
            out[k + 3] = hasPolygons ? max[k] : 0;
        }
    }
};

// ---- Writer: material ------------------------------------------------------------------------------
class FactWriter {
public:
    explicit FactWriter(Strm_Stream& stream) : raw(stream), s(stream) {}

    void I32(uint32_t tag, int32_t v) { Glo_ChunkWriter c(s, tag); s.WriteUInt32(uint32_t(v)); }
    void F64(uint32_t tag, double v) { Glo_ChunkWriter c(s, tag); s.WriteFloat64(v); }
    void Colour(uint32_t tag, const Glo_Colour& c) {
        Glo_ChunkWriter w(s, tag);
        const float v[4] = {c.a, c.r, c.g, c.b};
        Glo_Write4FloatsAsDoubles(s, v);
    }
    void Colour(uint32_t tag, float a, float r, float g, float b) { Colour(tag, Glo_Colour{a, r, g, b}); }
    void Vec3(uint32_t tag, const double v[3]) { Glo_ChunkWriter c(s, tag); Glo_Write3Doubles(s, v[0], v[1], v[2]); }

    void Material(const Glo_Material& m);
    void Texture(const Glo_Texture& t);
    void Locator(uint32_t formType, const std::string& name, const std::vector<std::string>& folders, bool procedural);
    void Procedural(const Glo_Texture& t);

    Strm_Stream& raw;
    Strm_DataStream s;
};

void FactWriter::Material(const Glo_Material& m) {
    Glo_FormWriter form(s, FourCC("GMAT"));
    I32(FourCC("vers"), 1000);
    uint32_t flags = 0x00002200u;
    if (m.flag8 == 0) flags |= 0x80u;
    if (m.flag1) flags |= 0x80000000u;
    if (m.flag2) flags |= 0x40000000u;
    if (m.flag3) flags |= 0x20000000u;
    if (m.flag4) flags |= 0x08000000u;
    I32(FourCC("flgc"), int32_t(flags));
    I32(FourCC("flgo"), m.flag6 ? 0x40000000 : 0);
    I32(FourCC("flgr"), m.reflectionMode);
    Colour(FourCC("refc"), m.diffuseColour);
    F64(FourCC("refm"), m.diffuseAmount);
    F64(FourCC("refo"), m.diffuseSecond);
    F64(FourCC("refa"), m.diffuseThird);
    Colour(FourCC("spcc"), m.specularColour);
    F64(FourCC("spcm"), m.specularAmount);
    F64(FourCC("spcg"), 0);
    F64(FourCC("spcs"), m.specularSize);
    F64(FourCC("spco"), 1.0);
    Colour(FourCC("rflc"), m.reflectionColour);
    F64(FourCC("rflm"), m.reflectionAmount);
    F64(FourCC("rflo"), 0);
    F64(FourCC("rfla"), 1.0);
    Colour(FourCC("trpc"), m.transparencyColour);
    F64(FourCC("trpo"), 1.0 - double(m.transparency));
    F64(FourCC("tndx"), m.refractionIndex);
    I32(FourCC("tmat"), m.transparencyKind);
    I32(FourCC("ttpe"), m.transparencyType);
    Colour(FourCC("tpec"), 1, 0, 0, 0);
    F64(FourCC("tpef"), m.edgeValue);
    F64(FourCC("tpem"), m.edgeTransparencyAmount);
    I32(FourCC("tpet"), m.edgeTransparencyType);
    Colour(FourCC("trmc"), 1, 0, 0, 0);
    F64(FourCC("trmm"), 0);
    F64(FourCC("trmo"), 0);
    F64(FourCC("trma"), 0);
    Colour(FourCC("ambc"), m.ambientColour);
    F64(FourCC("ambm"), 1.0);
    Colour(FourCC("lumc"), m.luminanceColour);
    F64(FourCC("lumm"), m.luminanceAmount);
    I32(FourCC("ltpe"), m.luminanceType);
    Colour(FourCC("glwc"), m.glowColour);
    F64(FourCC("glwm"), m.glowAmount);
    for (const char* pair : {"olpcolpt", "olecolet", "olscolst"}) {
        Colour(FourCC({pair[0], pair[1], pair[2], pair[3], 0}), 1, 0, 0, 0);
        F64(FourCC({pair[4], pair[5], pair[6], pair[7], 0}), 1.0);
    }
    F64(FourCC("dism"), 0);
}

void FactWriter::Locator(uint32_t formType, const std::string& name, const std::vector<std::string>& folders, bool procedural) {
    Glo_FormWriter form(s, formType);
    Glo_ChunkWriter c(s, FourCC("lctr"));
    s.WriteUInt32(procedural ? FourCC("OVPS") : 0);
    s.WriteUInt32(uint32_t(folders.size() + 1));
    auto text = [&](const std::string& t) {
        s.WriteUInt32(uint32_t(t.size()));
        raw.Write(t.data(), t.size());
    };
    for (const std::string& f : folders) text(f);
    text(name);
}

void FactWriter::Procedural(const Glo_Texture& t) {
    Glo_FormWriter form(s, FourCC("TPRO"));
    {
        Glo_ChunkWriter c(s, FourCC("HEAD"));
        s.WriteUInt32(t.proceduralHeader[0]);
        s.WriteUInt32(t.proceduralHeader[1]);
        s.WriteUInt32(uint32_t(t.parameters.size()));
    }
    static const char* const kTags[] = {"REAL", "SINT", "UINT", "BOOL", "CRGB", "ARGB"};
    for (const Glo_ProceduralParameter& p : t.parameters) {
        if (p.kind < 0 || p.kind > 5) continue;
        const char* tag = kTags[p.kind];
        Glo_ChunkWriter c(s, FourCC({tag[0], tag[1], tag[2], tag[3], 0}));
        for (uint32_t w : p.leadingWords) s.WriteUInt32(w);
        char name[32] = {};
        std::memcpy(name, p.name.data(), std::min<size_t>(p.name.size(), 32));
        raw.Write(name, 32);
        switch (Glo_ParameterKind(p.kind)) {
        case Glo_ParameterKind::Real:
            for (double v : p.reals) s.WriteFloat64(v);
            break;
        case Glo_ParameterKind::SignedInt:
        case Glo_ParameterKind::UnsignedInt:
            for (int32_t v : p.integers) s.WriteUInt32(uint32_t(v));
            break;
        case Glo_ParameterKind::Bool: s.WriteUInt32(p.boolValue); break;
        case Glo_ParameterKind::ColourRGB:
        case Glo_ParameterKind::ColourARGB: raw.Write(p.colour, 4); break;
        }
    }
}

void FactWriter::Texture(const Glo_Texture& t) {
    const bool procedural = t.projectionType == kGloProjectionProcedural;
    Glo_FormWriter form(s, t.mapKind == kGloReflectionMap ? FourCC("MAPR") : FourCC("MAPT"));
    if (!t.imageName.empty()) Locator(FourCC("file"), t.imageName, t.imageFolders, procedural);
    if (!t.alphaName.empty()) Locator(FourCC("falp"), t.alphaName, t.alphaFolders, procedural);
    I32(FourCC("vers"), 3005);
    {
        Glo_ChunkWriter c(s, FourCC("flag"));
        s.WriteUInt32(t.flags);
        s.WriteUInt32(0);
    }
    I32(FourCC("mflg"), int32_t(t.moreFlags));
    {
        Glo_ChunkWriter c(s, FourCC("intp"));
        s.WriteUInt16(0);
    }
    I32(FourCC("cmul"), t.colourMultiply);
    I32(FourCC("pfab"), t.preFilter);
    I32(FourCC("ccnl"), t.colourCancel);
    Vec3(FourCC("orig"), t.origin);
    Vec3(FourCC("oset"), t.offset);
    Vec3(FourCC("rota"), t.rotation);
    F64(FourCC("bscl"), t.bumpScale);
    F64(FourCC("opac"), t.opacity);
    F64(FourCC("falx"), t.falloff[0]);
    F64(FourCC("faly"), t.falloff[1]);
    F64(FourCC("falz"), t.falloff[2]);
    {
        Glo_ChunkWriter c(s, FourCC("rpet"));
        s.WriteUInt16(uint16_t(t.repeat[0]));
        s.WriteUInt16(uint16_t(t.repeat[1]));
    }
    I32(FourCC("ittl"), t.sequence3);
    {
        Glo_ChunkWriter c(s, FourCC("mseq"));
        s.WriteUInt32(0);
        s.WriteUInt32(uint32_t(t.sequence2));
        s.WriteUInt32(uint32_t(t.sequence1));
        s.WriteUInt32(uint32_t(t.sequence5));
        s.WriteFloat64(t.sequence4);
    }
    if (!t.imageName.empty() && !procedural) {
        Glo_ChunkWriter c(s, FourCC("crop"));
        for (double v : {0.0, 1.0, 0.0, 1.0}) s.WriteFloat64(v);
    }
    if (procedural && !t.imageName.empty()) I32(FourCC("shad"), 1000);
    if (t.mapKind != kGloReflectionMap) Vec3(FourCC("velo"), t.velocity);
    Glo_FormWriter mapping(s, FourCC("mapg"));
    I32(FourCC("TYPE"), t.projectionType);
    switch (t.projectionType) {
    case kGloProjectionFlat: {
        Glo_ChunkWriter c(s, FourCC("TFLT"));
        s.WriteUInt32(1);
        for (int k = 0; k < 3; ++k) s.WriteFloat64(t.projection[k]);
        break;
    }
    case kGloProjectionCylindrical: {
        Glo_ChunkWriter c(s, FourCC("TCYL"));
        s.WriteUInt32(1);
        for (int k = 0; k < 4; ++k) s.WriteFloat64(t.projection[k]);
        s.WriteUInt32(uint32_t(int32_t(t.projectionAxis)));
        break;
    }
    case kGloProjectionSpherical: {
        Glo_ChunkWriter c(s, FourCC("TSPE"));
        s.WriteUInt32(1);
        for (int k = 0; k < 4; ++k) s.WriteFloat64(t.projection[k]);
        break;
    }
    case kGloProjectionProcedural: {
        {
            Glo_ChunkWriter c(s, FourCC("TPRC"));
            s.WriteUInt32(1);
            for (int k = 1; k < 4; ++k) s.WriteFloat64(t.projection[k]);
        }
        Procedural(t);
        break;
    }
    default: break;
    }
}

// Group information as written: the shared record of the model files, with the exporter's values.
void StoreGroupInfo(GroupInfoRecord& r, uint32_t vertices, uint32_t polygons, const Box& box, uint32_t flags,
                    const std::string& name, int32_t extra1, int32_t extra2) {
    std::memset(&r, 0, sizeof r);
    r.vertexCount = vertices;
    r.polygonCount = polygons;
    box.Store(r.bounds, polygons > 0);
    r.renderFlags = flags;
    size_t n = std::min<size_t>(name.size(), 31);
    r.name[0] = uint8_t(n);
    std::memcpy(r.name + 1, name.data(), n);
    for (auto& m : r.matrices)
        for (int i = 0; i < 4; ++i) m[i][i] = 1.0;
    r.childCount = uint32_t(extra1);
    r.descendantCount = uint32_t(extra2);
}

} // namespace

// ---- Writer ------------------------------------------------------------------------------------------
void Fm_FactExporter::Export(Glo_ExportSource& source, Strm_Stream& output) {
    auto* coordinates = dynamic_cast<Glo_CoordinateSource*>(&source);
    auto* polygons = dynamic_cast<Glo_PolygonSource*>(&source);
    auto* materials = dynamic_cast<Glo_MaterialSource*>(&source);
    if (polygons && !coordinates) throw Glo_FormatCantSupportX("The VIRU format requires that coordinates be supplied with polygons");

    source.BeginExport();
    Glo_BufferedWriter buffered(output);
    FactWriter w(buffered);
    Strm_DataStream& s = w.s;

    FileInfoRecord file;
    Prj_InitFileInfo(file);
    Box fileBox;
    uint64_t fileInfoAt;
    Glo_FormWriter model(s, kTag3DFL);
    {
        Glo_FormWriter header(s, kTagFHDR);
        {
            Glo_ChunkWriter version(s, FourCC("TVER"));
            s.WriteUInt32(0);
            s.WriteUInt32(0);
        }
        Glo_ChunkWriter info(s, kTagFINF);
        fileInfoAt = buffered.GetPosition();
        Prj_SerializeFileInfo(buffered, file, 0, kBlockWrite);
    }

    Glo_IndexList corners;
    const int32_t groupCount = source.GetGroupCount();
    for (int32_t g = 0; g < groupCount; ++g) {
        Glo_ProgressSection section("Writing VIRU file", 10);
        Glo_ProgressStep step("Writing VIRU file", "Writing", 0, 100, 10);
        Glo_FormWriter group(s, kTagGRUP);
        source.SetCurrentGroup(g);
        std::string name;
        source.GetCurrentGroupName(name);
        int32_t extra1 = 0, extra2 = 0;
        source.GetGroupInfoExtra(extra1, extra2);
        uint32_t flags = kGroupFlagsBase;
        if (coordinates) {
            if (coordinates->HasNormals()) flags |= kGroupHasNormals;
            if (coordinates->HasTextureCoordinates()) flags |= kGroupHasTexture;
            if (coordinates->HasFloatColours()) flags |= kGroupHasFloatColours;
            else if (coordinates->HasColours()) flags |= kGroupHasByteColours;
        }
        Box box;
        uint32_t vertexTotal = 0, polygonTotal = 0;
        GroupInfoRecord info;
        uint64_t groupInfoAt;
        Glo_StepProgress();
        {
            Glo_FormWriter header(s, kTagGHDR);
            {
                Glo_ChunkWriter c(s, kTagGINF);
                groupInfoAt = buffered.GetPosition();
                StoreGroupInfo(info, 0, 0, box, flags, name, extra1, extra2);
                Prj_SerializeGroupInfo(buffered, info, 0, kBlockWrite);
            }
            Glo_StepProgress();
            if (materials) {
                Glo_Material material;
                materials->GetMaterial(materials->GetGroupMaterial(), material);
                w.Material(material);
                for (const auto& texture : material.GetTextures())
                    if (auto* t = dynamic_cast<const Glo_Texture*>(texture.get())) w.Texture(*t);
            }
            Glo_StepProgress();
        }

        const int32_t n = coordinates ? coordinates->GetVertexCount() : 0;
        if (coordinates && n > 0) {
            if (coordinates->HasPositions()) {
                Glo_ChunkWriter c(s, kTagDCOR);
                for (int32_t i = 0; i < n; ++i) {
                    double x = 0, y = 0, z = 0;
                    coordinates->GetPosition(i, x, y, z);
                    Glo_Write3Doubles(s, x, y, z);
                    const float p[3] = {float(x), float(y), float(z)};
                    box.Add(p);
                }
                vertexTotal = uint32_t(n);
            }
            Glo_StepProgress();
            if (coordinates->HasNormals()) {
                Glo_ChunkWriter c(s, kTagNVRT);
                for (int32_t i = 0; i < n; ++i) {
                    float x = 0, y = 0, z = 0;
                    coordinates->GetNormal(i, x, y, z);
                    Glo_Write3Floats(s, x, y, z);
                }
            }
            Glo_StepProgress();
            if (coordinates->HasTextureCoordinates()) {
                Glo_ChunkWriter c(s, kTagTVRT);
                for (int32_t i = 0; i < n; ++i) {
                    float u = 0, v = 0, t = 0;
                    coordinates->GetTextureCoordinate(i, u, v, t);
                    Glo_Write3Floats(s, u, v, t);
                }
            }
            Glo_StepProgress();
            if (coordinates->HasFloatColours() || coordinates->HasColours()) {
                const bool packed = coordinates->HasFloatColours();
                Glo_ChunkWriter c(s, kTagCVRT);
                for (int32_t i = 0; i < n; ++i) {
                    if (packed) {
                        float r = 0, gr = 0, b = 0;
                        coordinates->GetFloatColour(i, r, gr, b);
                        Glo_WritePackedColour(s, r, gr, b);
                    } else {
                        uint8_t bytes[4] = {0, 0, 0, 0};
                        coordinates->GetColour(i, bytes);
                        Glo_Write4Bytes(s, bytes);
                    }
                }
            }
            Glo_StepProgress();
        }

        const int32_t p = polygons ? polygons->GetPolygonCount() : 0;
        if (p > 0) {
            polygonTotal = uint32_t(p);
            const int32_t width = DL_IndexWidth(n);
            Glo_ChunkWriter c(s, kTagELEM);
            for (int32_t k = 0; k < p; ++k) {
                polygons->GetPolygon(k, corners);
                if (corners.size() > 4) throw Glo_FormatCantSupportX("The VIRU exporter can only write polygons with 4 or less vertices");
                uint8_t colour[4] = {0, 0, 0, 0};
                polygons->GetPolygonColour(k, colour);
                s.WriteUInt8(0);
                s.WriteUInt8(0);
                Glo_Write4Bytes(s, colour);
                for (size_t j = 0; j < 4; ++j) {
                    uint32_t index = 0;
                    if (j < corners.size()) {
                        if (corners[j] < 0 || corners[j] >= n)
                            throw Glo_FormatCantSupportX("The VIRU format requires that polygons use only the group's vertices");
                        index = uint32_t(corners[j]) + 1;
                    }
                    Glo_WriteUnsigned(s, index, width);
                }
            }
        }
        Glo_StepProgress();

        // The counts and the box are known only now.
        const uint64_t end = buffered.GetPosition();
        buffered.SetPosition(groupInfoAt);
        StoreGroupInfo(info, vertexTotal, polygonTotal, box, flags, name, extra1, extra2);
        Prj_SerializeGroupInfo(buffered, info, 0, kBlockWrite);
        buffered.SetPosition(end);
        file.pointTotal += vertexTotal;
        file.polygonTotal += polygonTotal;
        ++file.objectCount;
        if (vertexTotal > 0) {
            fileBox.Add(box.min);
            fileBox.Add(box.max);
        }
    }

    const uint64_t end = buffered.GetPosition();
    buffered.SetPosition(fileInfoAt);
    fileBox.Store(file.box, file.polygonTotal > 0);
    Prj_SerializeFileInfo(buffered, file, 0, kBlockWrite);
    buffered.SetPosition(end);
    model.Close();
    buffered.Flush();
    source.EndExport();
}

// ---- Reader ------------------------------------------------------------------------------------------
namespace {

constexpr uint32_t kForm = FourCC("FORM");

class FactReader {
public:
    FactReader(Glo_ImportTarget& target, Strm_Stream& stream)
        : target(target), coordinates(dynamic_cast<Glo_CoordinateTarget*>(&target)),
          polygons(dynamic_cast<Glo_PolygonTarget*>(&target)), materials(dynamic_cast<Glo_MaterialTarget*>(&target)),
          stream(stream), s(stream) {}

    void Run();

private:
    // Leaves the stream at the end of a member body whatever its reader took.
    void EndBody(uint64_t start, int32_t size) {
        const uint64_t end = start + uint64_t(std::max(size, 0));
        if (stream.GetPosition() > end) throw Glo_FormatErrorX("Block read past its end");
        stream.SetPosition(end);
    }
    void ReadGroup(int32_t size);
    void ReadGroupHeader(int32_t size);
    void ReadElements(int32_t size, int32_t vertexCount);
    void ReadAttributes(int32_t size);

    Glo_ImportTarget& target;
    Glo_CoordinateTarget* coordinates;
    Glo_PolygonTarget* polygons;
    Glo_MaterialTarget* materials;
    Strm_Stream& stream;
    Strm_DataStream s;
    int32_t nextGroup = 0;
    int32_t nextMaterial = 0;
};

void FactReader::Run() {
    const uint64_t length = stream.GetSize();
    uint32_t size = 0, type = 0;
    if (length - std::min(length, stream.GetPosition()) < 12 || !Glo_ReadFormHeader(s, size, type) || type != kTag3DFL)
        throw Glo_FormatErrorX("Expected 3DFL form block");

    {
        ChunkIterator header(length - stream.GetPosition(), false);
        if (!header.Next(stream) || header.tag != kForm || header.type != kTagFHDR) throw Glo_FormatErrorX("Expected FHDR form block");
        const uint64_t start = stream.GetPosition();
        bool found = false;
        ChunkIterator member(uint64_t(header.size), false);
        while (!found && header.size > 0 && member.Next(stream)) {
            if (member.tag == kForm) break;   // the search stops at a nested form
            found = member.tag == kTagFINF;
            Chunk_Skip(stream, member.size);
        }
        if (!found) throw Glo_FormatErrorX("Couldn't find FINF block");
        EndBody(start, header.size);
    }

    Glo_ProgressSection section(Fm_FactFormatName(), 60);
    Glo_ProgressStep step(Fm_FactFormatName(), "Bytes", 0, int64_t(length), 1);
    while (stream.GetPosition() < length) {
        Glo_SetProgress(int64_t(stream.GetPosition()));
        const uint64_t at = stream.GetPosition();
        if (length - at < 4 || s.ReadUInt32() != kForm) throw Glo_FormatErrorX("Expected form block");
        stream.SetPosition(at);
        ChunkIterator top(length - at, false);
        top.Next(stream);
        const uint64_t start = stream.GetPosition();
        if (top.type == kTagGRUP) ReadGroup(top.size);
        EndBody(start, top.size);
    }
}

void FactReader::ReadGroup(int32_t size) {
    target.SelectGroup(nextGroup);
    int32_t vertexCount = 0;
    bool headerRead = false;
    ChunkIterator it(uint64_t(size), false);
    while (size > 0 && it.Next(stream)) {   // an empty body is an empty group, nothing to ask about
        const uint64_t start = stream.GetPosition();
        if (it.tag == kForm) {
            if (it.type != kTagGHDR) throw Glo_FormatErrorX("Unknown FORM block type (expected GHDR).");
            if (!headerRead) ReadGroupHeader(it.size);
            headerRead = true;
        } else if (it.tag == kTagCORD || it.tag == kTagDCOR) {
            const bool doubles = it.tag == kTagDCOR;
            vertexCount = it.size / (doubles ? 24 : 12);
            for (int32_t i = 0; i < vertexCount; ++i) {
                double x, y, z;
                if (doubles) {
                    Glo_Read3Doubles(s, x, y, z);
                } else {
                    float fx, fy, fz;
                    Glo_Read3Floats(s, fx, fy, fz);
                    x = fx, y = fy, z = fz;
                }
                if (coordinates) coordinates->SetPosition(i, x, y, z);
            }
        } else if (it.tag == kTagCVRT) {
            for (int32_t i = 0; i < it.size / 4; ++i) {
                uint8_t b[4];
                Glo_Read4Bytes(s, b);
                if (coordinates) coordinates->SetColour(i, b[0], b[1], b[2], b[3]);
            }
        } else if (it.tag == kTagNVRT || it.tag == kTagTVRT) {
            for (int32_t i = 0; i < it.size / 12; ++i) {
                float x, y, z;
                Glo_Read3Floats(s, x, y, z);
                if (!coordinates) continue;
                if (it.tag == kTagNVRT) coordinates->SetNormal(i, x, y, z);
                else coordinates->SetTextureCoordinate(i, x, y, z);
            }
        } else if (it.tag == kTagELEM) {
            ReadElements(it.size, vertexCount);
        }
        EndBody(start, it.size);
    }
    ++nextGroup;
}

void FactReader::ReadGroupHeader(int32_t size) {
    ChunkIterator it(uint64_t(size), false);
    while (size > 0 && it.Next(stream)) {
        const uint64_t start = stream.GetPosition();
        if (it.tag == kTagGINF) {
            GroupInfoRecord info;
            std::memset(&info, 0, sizeof info);
            Prj_SerializeGroupInfo(stream, info, it.size, kBlockRead);
            char name[32] = {};
            std::memcpy(name, info.name + 1, info.name[0]);
            target.SetGroupName(name);
        } else if (it.tag == kTagGATR) {
            ReadAttributes(it.size);
        }
        EndBody(start, it.size);
    }
}

// Entries never reach past their chunk: a cut entry is damage, not the start of the next chunk.
void FactReader::ReadElements(int32_t size, int32_t vertexCount) {
    const int32_t width = DL_IndexWidth(vertexCount);
    int64_t left = size;
    int32_t number = 0;
    Glo_IndexList corners;
    while (left > 0) {
        if (left < 2) throw Glo_FormatErrorX("Element entry cut short in ELEM block");
        s.ReadUInt8();
        const uint8_t kind = s.ReadUInt8();
        left -= 2;
        if (kind != 0) {
            if (left < 4) throw Glo_FormatErrorX("Element entry cut short in ELEM block");
            const uint32_t skip = s.ReadUInt32();
            left -= 4;
            if (int64_t(skip) > left) throw Glo_FormatErrorX("Element entry cut short in ELEM block");
            Strm_Skip(stream, skip);
            left -= skip;
            continue;
        }
        if (left < 4 + 4 * width) throw Glo_FormatErrorX("Element entry cut short in ELEM block");
        uint8_t colour[4];
        Glo_Read4Bytes(s, colour);
        corners.clear();
        for (int k = 0; k < 4; ++k) {
            const uint32_t index = Glo_ReadUnsigned(s, width);
            if (index == 0) continue;
            if (index > 0x7FFFFFFFu) throw Glo_FormatErrorX("Polygon corner refers to a missing vertex");
            corners.push_back(int32_t(index - 1));
        }
        left -= 4 + 4 * width;
        if (polygons) polygons->AddPolygon(number, corners, colour);
        ++number;
    }
}

// The fixed-layout surface attributes: each field is taken while the chunk still holds it.
void FactReader::ReadAttributes(int32_t size) {
    if (!materials) return;
    Glo_Material m;
    int64_t left = size;
    auto take = [&](int64_t n) {
        if (left < n) return false;
        left -= n;
        return true;
    };
    auto colour = [&](Glo_Colour& c) {
        if (!take(4)) return false;
        uint8_t b[4];
        Glo_Read4Bytes(s, b);
        float f[4];
        Glo_BytesToFloats(b, f);
        c = {f[0], f[1], f[2], f[3]};
        return true;
    };
    auto skip = [&](int64_t n) {
        if (!take(n)) return false;
        Strm_Skip(stream, uint64_t(n));
        return true;
    };
    if (take(2) && (s.ReadUInt16() & 0x80)) m.flag8 = 1;
    if (left >= 0 && colour(m.diffuseColour)) {
        m.diffuseThird = m.diffuseColour.a;
        m.diffuseColour.a = 0;
    }
    colour(m.ambientColour) && colour(m.specularColour) && skip(4) && colour(m.transparencyColour) && skip(4) &&
        skip(4) && colour(m.luminanceColour) && skip(8) && skip(8);
    materials->SetMaterial(nextMaterial, m);
    materials->SetCurrentMaterial(nextMaterial);
    ++nextMaterial;
}

} // namespace

bool Fm_FactImporter::CanRead(Strm_Stream& stream) {
    try {
        Strm_PositionSaver saver(stream);
        if (stream.GetSize() - std::min(stream.GetSize(), stream.GetPosition()) < 12) return false;
        const uint32_t form = Strm_ReadUInt32(stream);
        Strm_ReadUInt32(stream);
        const uint32_t type = Strm_ReadUInt32(stream);
        return form == kForm && type == kTag3DFL;
    } catch (...) {
        return false;
    }
}

void Fm_FactImporter::Import(Glo_ImportTarget& target, Strm_Stream& stream) {
    target.BeginImport();
    Glo_BufferedReader buffered(stream);
    FactReader(target, buffered).Run();
    stream.SetPosition(buffered.GetPosition());
    target.EndImport();
}
