// The OBJ modules. Sections: reader (statements, faces, corner identity); writer.
#include "animator/exchange/glossanlib/FmOBJ.h"

#include <array>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "animator/exchange/glossanlib/GloExceptions.h"
#include "animator/exchange/glossanlib/GloStreams.h"
#include "animator/exchange/glossanlib/GloTextReader.h"

const char* Fm_OBJExtension() { return "obj"; }
const char* Fm_OBJFormatName() { return "Alias .obj file"; }

namespace {

// A reference that names nothing: 0, or a negative one reaching before the first statement. It fails
// the "not specified" checks like any number past the statements read.
constexpr uint32_t kNoReference = 0xFFFFFFFFu;

struct ObjCorner {
    uint32_t position = 0;
    bool hasNormal = false;
    bool hasTexture = false;
    uint32_t normal = 0;
    uint32_t texture = 0;
    bool operator==(const ObjCorner& o) const {
        return position == o.position && hasNormal == o.hasNormal && hasTexture == o.hasTexture && normal == o.normal &&
               texture == o.texture;
    }
};

struct ObjCornerHash {
    size_t operator()(const ObjCorner& c) const {
        uint64_t h = c.position;
        h = h * 0x9E3779B97F4A7C15ull ^ (uint64_t(c.normal) << 1 | c.hasNormal);
        h = h * 0x9E3779B97F4A7C15ull ^ (uint64_t(c.texture) << 1 | c.hasTexture);
        return size_t(h ^ (h >> 29));
    }
};

// A 1-based or negative (counted back from the statements read so far) reference, 0-based.
uint32_t Reference(int64_t value, size_t readSoFar) {
    int64_t r = value > 0 ? value - 1 : int64_t(readSoFar) + value;
    if (value == 0 || r < 0 || r >= int64_t(kNoReference)) return kNoReference;
    return uint32_t(r);
}

class ObjReader {
public:
    ObjReader(Glo_ImportTarget& target, Glo_TextReader& reader)
        : target(target), coordinates(dynamic_cast<Glo_CoordinateTarget*>(&target)),
          polygons(dynamic_cast<Glo_PolygonTarget*>(&target)), reader(reader) {}
    void Run();

private:
    std::vector<double> ReadNumbers();
    void ReadGroupName();
    void EnsureGroup();
    void ReadFace(bool oldForm);
    void EmitFace();

    Glo_ImportTarget& target;
    Glo_CoordinateTarget* coordinates;
    Glo_PolygonTarget* polygons;
    Glo_TextReader& reader;
    Glo_Token token;

    std::vector<std::array<double, 3>> positions;
    std::vector<std::array<float, 3>> normals;
    std::vector<std::array<float, 3>> textures;
    std::vector<std::unordered_map<ObjCorner, int32_t, ObjCornerHash>> cornerMaps;
    std::vector<std::string> names;
    std::unordered_map<std::string, int32_t> nameIndex;
    std::vector<int32_t> faceCounters;
    int32_t currentGroup = -1;
    std::vector<ObjCorner> face;
    Glo_IndexList vertices;
};

void ObjReader::Run() {
    for (;;) {
        Glo_SetProgress(int64_t(reader.GetPosition()));
        reader.Next(token);
        switch (token.kind) {
        case Glo_TokenKind::EndOfData: return;
        case Glo_TokenKind::EndOfLine: continue;
        case Glo_TokenKind::Character:
            if (token.character != '#') throw Glo_FormatErrorX("Unexpected token in .obj file");
            reader.SkipLine();
            continue;
        case Glo_TokenKind::Identifier: break;
        default: throw Glo_FormatErrorX("Unexpected token in .obj file");
        }
        const std::string word = token.text;
        if (word == "v") {
            std::vector<double> n = ReadNumbers();
            if (n.size() < 3) throw Glo_FormatErrorX("Not enough space coordinates in vertex in .obj file");
            positions.push_back({n[0], n[1], n[2]});
        } else if (word == "vn") {
            std::vector<double> n = ReadNumbers();
            if (n.size() < 3) throw Glo_FormatErrorX("Not enough coordinates in normal vertex in .obj file");
            normals.push_back({float(n[0]), float(n[1]), float(n[2])});
        } else if (word == "vt") {
            std::vector<double> n = ReadNumbers();
            if (n.size() < 2) throw Glo_FormatErrorX("Not enough coordinates in texture vertex in .obj file");
            textures.push_back({float(n[0]), float(n[1]), n.size() > 2 ? float(n[2]) : 0.0f});
        } else if (word == "g") {
            ReadGroupName();
        } else if (word == "f" || word == "fo") {
            EnsureGroup();
            if (!coordinates || !polygons) {
                reader.SkipLine();
                continue;
            }
            ReadFace(word == "fo");
            EmitFace();
        } else {
            reader.SkipLine();
        }
    }
}

// Numbers up to the end of the line; the end of the data also ends the statement.
std::vector<double> ObjReader::ReadNumbers() {
    std::vector<double> values;
    for (;;) {
        reader.Next(token);
        if (token.kind == Glo_TokenKind::Integer || token.kind == Glo_TokenKind::Real) values.push_back(token.realValue);
        else if (token.kind == Glo_TokenKind::EndOfLine || token.kind == Glo_TokenKind::EndOfData) return values;
        else throw Glo_FormatErrorX("Expected number in .obj file");
    }
}

void ObjReader::ReadGroupName() {
    reader.Next(token);
    if (token.kind == Glo_TokenKind::EndOfData) throw Glo_FormatErrorX("Expected group name");
    std::string name;
    if (token.kind == Glo_TokenKind::Identifier || token.kind == Glo_TokenKind::Integer || token.kind == Glo_TokenKind::Real)
        name = token.text;
    if (name.empty()) reader.Unread();
    if (name == "default") {
        reader.Next(token);
        if (token.kind == Glo_TokenKind::Identifier) name = token.text;
        else reader.Unread();
    }
    reader.SkipLine();
    if (name.empty()) name = "(blank name)";
    int32_t number;
    bool isNew = false;
    auto found = nameIndex.find(name);
    if (found != nameIndex.end()) {
        number = found->second;
    } else {
        number = int32_t(names.size());
        names.push_back(name);
        nameIndex.emplace(name, number);
        isNew = true;
    }
    if (number == currentGroup) return;
    target.SelectGroup(number);
    if (isNew) {
        faceCounters.resize(names.size(), 0);
        cornerMaps.resize(names.size());
        target.SetGroupName(name.c_str());
    }
    currentGroup = number;
}

void ObjReader::EnsureGroup() {
    if (currentGroup != -1) return;
    names.push_back("default");
    nameIndex.emplace("default", 0);
    faceCounters.assign(1, 0);
    cornerMaps.resize(1);
    target.SelectGroup(0);
    target.SetGroupName("default");
    currentGroup = 0;
}

void ObjReader::ReadFace(bool oldForm) {
    face.clear();
    auto ends = [](const Glo_Token& t) { return t.kind == Glo_TokenKind::EndOfLine || t.kind == Glo_TokenKind::EndOfData; };
    for (;;) {
        reader.Next(token);
        if (ends(token)) return;
        if (token.kind != Glo_TokenKind::Integer) throw Glo_FormatErrorX("Expected integer coordinate index");
        ObjCorner corner;
        corner.position = Reference(token.intValue, positions.size());
        face.push_back(corner);
        ObjCorner& c = face.back();

        reader.Next(token);
        if (token.kind == Glo_TokenKind::Integer) {
            reader.Unread();
            continue;
        }
        if (ends(token)) return;
        if (token.kind != Glo_TokenKind::Character || token.character != '/') throw Glo_FormatErrorX("Expected slash in coordinate list");

        reader.Next(token);
        if (oldForm) {
            if (token.kind == Glo_TokenKind::Integer) {
                c.hasNormal = true;
                c.normal = Reference(token.intValue, normals.size());
            } else {
                reader.Unread();
            }
            continue;
        }
        if (token.kind == Glo_TokenKind::Integer) {
            c.hasTexture = true;
            c.texture = Reference(token.intValue, textures.size());
            reader.Next(token);
            if (token.kind == Glo_TokenKind::Integer) {
                reader.Unread();
                continue;
            }
            if (ends(token)) return;
        }
        // After the second slash comes the normal. A line that ends here names no normal: the corner
        // then fails the normal check, and the line end still ends the face.
        reader.Next(token);
        c.hasNormal = true;
        if (ends(token)) {
            c.normal = kNoReference;
            reader.Unread();
            continue;
        }
        c.normal = token.kind == Glo_TokenKind::Integer ? Reference(token.intValue, normals.size()) : kNoReference;
    }
}

void ObjReader::EmitFace() {
    auto& map = cornerMaps[size_t(currentGroup)];
    vertices.clear();
    for (const ObjCorner& c : face) {
        auto [it, added] = map.try_emplace(c, int32_t(map.size()));
        const int32_t out = it->second;
        vertices.push_back(out);
        if (!added) continue;
        if (c.position >= positions.size()) {
            map.erase(it);
            throw Glo_FormatErrorX("Spatial coordinate not specified before face statement in .obj file");
        }
        const auto& p = positions[c.position];
        coordinates->SetPosition(out, p[0], p[1], p[2]);
        if (c.hasTexture) {
            if (c.texture >= textures.size()) throw Glo_FormatErrorX("Texture vertex not specified before face statement in .obj file");
            const auto& t = textures[c.texture];
            coordinates->SetTextureCoordinate(out, t[0], t[1], t[2]);
        }
        if (c.hasNormal) {
            if (c.normal >= normals.size()) throw Glo_FormatErrorX("Normal not specified before face statement in .obj file");
            const auto& n = normals[c.normal];
            coordinates->SetNormal(out, n[0], n[1], n[2]);
        }
    }
    static const uint8_t kFaceColour[4] = {0, 255, 255, 255};
    polygons->AddPolygon(faceCounters[size_t(currentGroup)]++, vertices, kFaceColour);
}

// ---- Writer ------------------------------------------------------------------------------------------
class ObjWriter {
public:
    explicit ObjWriter(Strm_Stream& stream) : stream(stream) {}
    void Text(const char* text) { Text(text, std::char_traits<char>::length(text)); }
    void Text(const char* text, size_t n) { stream.Write(text, n); }
    void Text(const std::string& text) { Text(text.data(), text.size()); }
    void Line(const char* text) { Text(text), Text("\n", 1); }
    // "%.5f" of the largest double is 316 characters: three of them and a prefix fit the buffer.
    void Triple(const char* prefix, double x, double y, double z) {
        char line[1024];
        int n = std::snprintf(line, sizeof line, "%s %.5f %.5f %.5f\n", prefix, x, y, z);
        Text(line, size_t(n));
    }

private:
    Strm_Stream& stream;
};

} // namespace

bool Fm_OBJImporter::CanRead(Strm_Stream& stream) {
    try {
        Strm_PositionSaver saver(stream);
        Glo_TextReader reader(stream);
        Glo_Token token;
        do {
            reader.Next(token);
        } while (token.kind == Glo_TokenKind::EndOfLine);
        return token.kind == Glo_TokenKind::Identifier || (token.kind == Glo_TokenKind::Character && token.character == '#');
    } catch (...) {
        return false;
    }
}

void Fm_OBJImporter::Import(Glo_ImportTarget& target, Strm_Stream& stream) {
    Glo_ProgressSection section(Fm_OBJFormatName(), 60);
    Glo_ProgressStep step(Fm_OBJFormatName(), "Bytes", 0, int64_t(stream.GetSize()), 1);
    Glo_TextReader reader(stream);
    target.BeginImport();
    ObjReader(target, reader).Run();
    target.EndImport();
}

void Fm_OBJExporter::Export(Glo_ExportSource& source, Strm_Stream& output) {
    source.BeginExport();
    auto* coordinates = dynamic_cast<Glo_CoordinateSource*>(&source);
    auto* polygons = dynamic_cast<Glo_PolygonSource*>(&source);
    Glo_BufferedWriter buffered(output);
    ObjWriter w(buffered);
    Glo_ProgressSection section(Fm_OBJFormatName(), 60);
    Glo_ProgressStep step(Fm_OBJFormatName(), "Groups", 0, source.GetGroupCount(), 1);
    w.Line("# .obj file created by Orvane");
    int64_t base = 0;
    Glo_IndexList corners;
    std::string name;
    char number[96];
    for (int32_t i = 0; i < source.GetGroupCount(); ++i) {
        Glo_StepProgress();
        source.SetCurrentGroup(i);
        w.Line("");
        source.GetCurrentGroupName(name);
        std::snprintf(number, sizeof number, "# group number %d - \"", int(i));
        w.Text(number);
        w.Text(name);
        w.Line("\"");
        for (char& c : name)
            if (uint8_t(c) < 33 || uint8_t(c) > 126) c = '_';
        w.Text("g ");
        w.Text(name);
        w.Text("\n", 1);
        bool withNormals = false, withTextures = false;
        const int64_t groupBase = base;
        if (coordinates) {
            withNormals = coordinates->HasNormals();
            withTextures = coordinates->HasTextureCoordinates();
            const int32_t n = coordinates->GetVertexCount();
            for (int32_t k = 0; k < n; ++k) {
                double x = 0, y = 0, z = 0;
                coordinates->GetPosition(k, x, y, z);
                w.Triple("v", x, y, z);
                if (withNormals) {
                    float a = 0, b = 0, c = 0;
                    coordinates->GetNormal(k, a, b, c);
                    w.Triple("vn", a, b, c);
                }
                if (withTextures) {
                    float u = 0, v = 0, t = 0;
                    coordinates->GetTextureCoordinate(k, u, v, t);
                    w.Triple("vt", u, v, t);
                }
            }
            base += n;
        }
        if (!polygons) continue;
        const int32_t count = polygons->GetPolygonCount();
        for (int32_t p = 0; p < count; ++p) {
            polygons->GetPolygon(p, corners);
            std::string line = "f ";
            for (int32_t j : corners) {
                const long long m = (long long)j + groupBase + 1;
                if (withTextures && withNormals) std::snprintf(number, sizeof number, "%lld/%lld/%lld ", m, m, m);
                else if (withTextures) std::snprintf(number, sizeof number, "%lld/%lld ", m, m);
                else if (withNormals) std::snprintf(number, sizeof number, "%lld//%lld ", m, m);
                else std::snprintf(number, sizeof number, "%lld ", m);
                line += number;
            }
            line += '\n';
            w.Text(line);
        }
    }
    buffered.Flush();
    source.EndExport();
}
