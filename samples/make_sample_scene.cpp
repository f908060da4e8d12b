// Writes the bundled sample scene into a folder: a model file holding one cube with a colour on each face,
// and the render control file "Zedivu.ccn" that renders it turning in front of the camera, lit by one
// light and the ambient light, into a movie in the same folder.
//
//   make_sample_scene <folder> [--frames N] [--size WIDTH HEIGHT] [--only-frame K]
//
// With --only-frame the control file renders frame K of the N alone, as a render farm job's file does.
//
// The renderer takes the control file away after a finished render, so a render starts from a fresh run of
// this program.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animator/files/ModelFile.h"
#include "animator/files/ModelWriter.h"
#include "animator/render/ControlFileFormat.h"
#include "animator/render/FileTable.h"
#include "animator/render/RenderCtlSection.h"
#include "framework/tarvik/Env_Init.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kModelName = "Sample Cube.viru";
constexpr const char* kMovieName = "Sample Cube.mov";
constexpr const char* kControlName = "Zedivu.ccn";
constexpr double kPi = 3.14159265358979323846;
// Render option word 2: colour option 3 with output depth code 3 (24 bits) in bits 14-16; anti-aliasing on.
constexpr uint32_t kColour24 = (3u << 14) | 3u;

struct Settings {
    fs::path folder;
    uint32_t frames = 24;
    int64_t onlyFrame = -1;   // every frame
    uint32_t width = 320, height = 240;
};

// The cube's faces and their colours (red, green, blue); the same colours are listed by the sample's test.
struct Face {
    int32_t corners[4];
    DLPolygonColour colour;
};
const float kCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
const Face kFaces[6] = {
    {{0, 3, 2, 1}, {220, 40, 40, 255}},    // -z: red
    {{4, 5, 6, 7}, {40, 200, 60, 255}},    // +z: green
    {{0, 1, 5, 4}, {40, 80, 220, 255}},    // -y: blue
    {{3, 7, 6, 2}, {230, 200, 40, 255}},   // +y: yellow
    {{0, 4, 7, 3}, {200, 60, 200, 255}},   // -x: magenta
    {{1, 2, 6, 5}, {40, 200, 210, 255}},   // +x: cyan
};

// Writes the model file and answers where its group's FORM starts.
uint32_t WriteModel(const fs::path& path) {
    FS_Path target;
    FS_SetFromNativePath(target, path.c_str());
    FactInfoSource info{kFactKindGroup, 8, 6, true, {-1, -1, -1, 1, 1, 1}};
    std::vector<FactWriteItem> items = {
        {info, -1, [](Strm_Stream& stream, uint32_t children, uint32_t descendants, uint32_t) {
             GroupInfoRecord record;
             Prj_InitGroupInfo(record);
             const char name[] = "Cube";
             record.name[0] = uint8_t(std::strlen(name));
             std::memcpy(record.name + 1, name, std::strlen(name));
             record.vertexCount = 8;
             record.polygonCount = 6;
             const float bounds[6] = {-1, -1, -1, 1, 1, 1};
             std::memcpy(record.bounds, bounds, sizeof bounds);
             record.childCount = children;
             record.descendantCount = descendants;
             FactGroupGeometry geometry;
             geometry.points = DL_NewVectorArray(8, kDLFloatTriples);
             std::memcpy(DL_VectorData(geometry.points), kCorners, sizeof kCorners);
             geometry.polygons = DL_NewPolygonArray();
             for (const Face& face : kFaces) DL_PolygonAppend(geometry.polygons, face.corners, 4, face.colour);
             Fact_WriteGroup(stream, record, geometry);
         }}};
    if (!Fact_WriteObjects(target, items, FactWriteMode::WithSubtrees, 0))
        throw std::runtime_error("the model file could not be written");
    std::vector<FactObjectEntry> entries;
    if (Fact_ListObjects(target, entries) != 1) throw std::runtime_error("the model file reads back wrong");
    // The directory gives the body after the group type; the group's FORM starts 12 bytes before it.
    return uint32_t(entries[0].objectPosition - 12);
}

void Identity(double m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0 : 0.0;
}

// Row-vector matrices: a point is a row times the matrix, the translation in the last row.
void Multiply(double result[16], const double a[16], const double b[16]) {
    double r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a[4 * i + k] * b[4 * k + j];
            r[4 * i + j] = sum;
        }
    std::memcpy(result, r, sizeof r);
}

void Rotation(double m[16], int axis, double angle) {
    Identity(m);
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const double c = std::cos(angle), s = std::sin(angle);
    m[4 * u + u] = c;
    m[4 * u + v] = s;
    m[4 * v + u] = -s;
    m[4 * v + v] = c;
}

// The cube at a frame: turned about its vertical axis a full turn over the frames, tipped towards the camera,
// six units in front of it (the camera looks along +z).
void CubePlacement(double m[16], uint32_t frame, uint32_t frames) {
    double turn[16], tip[16];
    Rotation(turn, 1, 0.6 + 2.0 * kPi * double(frame) / double(frames));
    Rotation(tip, 0, 0.45);
    Multiply(m, turn, tip);
    m[12] = 0.0;
    m[13] = 0.0;
    m[14] = 6.0;
}


class SceneWriter {
public:
    explicit SceneWriter(const Settings& s)
        : settings_(s), section_((s.folder / "section.tmp").string()) {
        // Movie output; the options the animation program always sets, with a ray depth word.
        const uint32_t options = ctl::kOptionMovie | ctl::kOptionQuickTimeMaps | ctl::kOptionBit25 | ctl::kOptionRayDepth;
        ctl::CtlWrite_Header(out_, options);
        out_.PutU32(10);
        ctl::CtlPatch_HeaderWord(out_, ctl::kWordCommandsOffset, uint32_t(out_.Position()));
    }

    void Write(uint32_t modelOffset) {
        const std::string movie = (settings_.folder / kMovieName).string();
        const std::string model = (settings_.folder / kModelName).string();
        const double frameTime = 1.0 / 24.0;
        // INIT: first frame 0, the frame count, the frame range, step 1, the frame time, the work folder, the
        // movie and the memory reserve.
        CtlWrite_FourCC(out_, ctl::kInit);
        for (uint32_t w : {0u, settings_.frames, 0u, settings_.frames, 1u}) out_.PutU32(w);
        out_.PutF64(frameTime);
        CtlWrite_FolderRef(out_, table_, settings_.folder.string());
        CtlWrite_FileRef(out_, table_, movie, ctl::kEntryMainOutput);
        out_.PutU32(0);
        for (uint32_t frame = 0; frame < settings_.frames; ++frame)
            if (settings_.onlyFrame < 0 || frame == settings_.onlyFrame) WriteFrame(frame, frameTime, movie, model, modelOffset);
        CtlWrite_FourCC(out_, ctl::kQuit);
    }

    void Save(const fs::path& path) {
        out_.SeekToEnd();
        const uint64_t tableOffset = out_.Position();
        table_.Write(out_);
        ctl::CtlPatch_HeaderWord(out_, ctl::kWordTableSize, uint32_t(out_.Position() - tableOffset));
        ctl::CtlPatch_HeaderWord(out_, ctl::kWordTableOffset, uint32_t(tableOffset));
        ctl::CtlPatch_HeaderWord(out_, ctl::kWordBlockCSize, 0);
        ctl::CtlPatch_HeaderWord(out_, ctl::kWordBlockCOffset, uint32_t(out_.Position()));
        const uint64_t sectionOffset = section_.Flush(out_);
        ctl::CtlPatch_HeaderWord(out_, ctl::kWordSectionSize, uint32_t(section_.RunningSize()));
        ctl::CtlPatch_HeaderWord(out_, ctl::kWordSectionOffset, uint32_t(sectionOffset));
        out_.SeekToEnd();
        ctl::CtlPatch_HeaderWord(out_, ctl::kWordIndexSize, 0);
        ctl::CtlPatch_HeaderWord(out_, ctl::kWordIndexOffset, uint32_t(out_.Position()));
        out_.SaveToFile(path.string());
    }

private:
    void WriteFrame(uint32_t frame, double frameTime, const std::string& movie, const std::string& model,
                    uint32_t modelOffset) {
        CtlWrite_FourCC(out_, ctl::kMain);
        CtlWrite_FileRef(out_, table_, movie, 0);
        // Frame block: colour image, anti-aliased 24-bit colour output (flattened on the background, as movie
        // players show it), shading level 2 (smooth), the size, the line thickness and the output levels.
        const uint32_t words[5] = {4, kColour24, 1, settings_.width, settings_.height};
        CtlWrite_FrameFormat(out_, words, 1.0);
        out_.PutU32(0);
        out_.PutU32(255);
        WriteCamera(frame, frameTime);
        WriteLights();
        // World: a dark blue background, no fog, a world value of 1.
        out_.PutU32(0x00182040);
        out_.PutU32(0);
        out_.PutU32(0x00808080);
        for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) out_.PutF32(v);
        // Object block: the cube from the model file, then its records, closed by a zero word.
        out_.PutU32(1);
        out_.PutU32(0);
        out_.PutU32(modelOffset);
        CtlWrite_FileRef(out_, table_, model, 0);
        out_.PutU32(0);
        WriteObjectInfo(frame);
        out_.PutU32(0);
    }

    void WriteCamera(uint32_t frame, double frameTime) {
        const double viewScale = 0.75 * double(settings_.height);
        out_.PutU32(0);
        out_.PutU32(frame);
        out_.PutF64(frame * frameTime);
        out_.PutF64(frameTime);
        out_.PutF64(1.0);          // perspective
        out_.PutF64(viewScale);
        out_.PutF64(0.5);          // near distance
        out_.PutF64(1.0);          // aspect x and y
        out_.PutF64(1.0);
        out_.PutF64(0.0);          // centre
        out_.PutF64(0.0);
        out_.PutF64(kPi / 180.0);
        // The same camera at the neighbouring time (no motion blur).
        for (double v : {1.0, viewScale, 1.0, 1.0, 0.0, 0.0, 1.0}) out_.PutF64(v);
        out_.PutU32(0);
        double identity[16];
        Identity(identity);
        CtlWrite_Matrix(out_, identity);
        CtlWrite_Matrix(out_, identity);
        out_.PutF32(1.0f);         // gamma
        out_.PutF32(1.0f);
    }

    void WriteLight(uint32_t kind, const double position[3], const uint16_t rgb[3], float intensity) {
        double placement[16];
        Identity(placement);
        for (int i = 0; i < 3; ++i) placement[12 + i] = position[i];
        out_.PutU32(0);
        CtlWrite_Matrix(out_, placement);
        CtlWrite_Matrix(out_, placement);
        for (int i = 0; i < 7; ++i) out_.PutU32(0);   // record positions and the radius
        out_.PutU32(kind);
        out_.PutU32(0);                               // no range, spot, shadows or lens effect
        out_.PutU32(rgb[0]);
        out_.PutU32((uint32_t(rgb[1]) << 16) | rgb[2]);
        out_.PutF32(intensity);
    }

    void WriteLights() {
        out_.PutU32(2);
        const double lamp[3] = {-6.0, -5.0, -2.0};
        const uint16_t white[3] = {65535, 65535, 65535};
        WriteLight(2, lamp, white, 1.0f);
        const double origin[3] = {0.0, 0.0, 0.0};
        const uint16_t grey[3] = {16384, 16384, 16384};
        WriteLight(1, origin, grey, 1.0f);
        out_.PutU32(0x00202020);   // ambient colour
    }

    // The object information record (inline, 196 bytes): placement, bounds, object flags, name, no children.
    void WriteObjectInfo(uint32_t frame) {
        CtlWrite_FourCC(out_, FourCC("GIMN"));
        out_.PutU32(196);
        double placement[16];
        CubePlacement(placement, frame, settings_.frames);
        CtlWrite_Matrix(out_, placement);
        for (float v : {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f}) out_.PutF32(v);
        out_.PutU32(0);
        uint8_t name[32] = {4, 'C', 'u', 'b', 'e'};
        out_.PutBytes(name, sizeof name);
        out_.PutU32(0);
        out_.PutU32(0);
    }

    static uint32_t FourCC(const char (&text)[5]) { return ctl::FourCC(text); }

    Settings settings_;
    ctl::CtlStream out_;
    FileTable table_;
    RenderCtlSection section_;
};

bool ParseSettings(int argc, char** argv, Settings& s) {
    if (argc < 2) return false;
    s.folder = fs::absolute(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--frames" && i + 1 < argc) {
            s.frames = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        } else if (option == "--size" && i + 2 < argc) {
            s.width = uint32_t(std::strtoul(argv[++i], nullptr, 10));
            s.height = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        } else if (option == "--only-frame" && i + 1 < argc) {
            s.onlyFrame = int64_t(std::strtoul(argv[++i], nullptr, 10));
        } else {
            return false;
        }
    }
    if (s.onlyFrame >= int64_t(s.frames)) return false;
    return s.frames >= 1 && s.frames <= 1000 && s.width >= 16 && s.width <= 4096 && s.height >= 16 &&
           s.height <= 4096;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!ParseSettings(argc, argv, settings)) {
        std::fprintf(stderr, "usage: %s <folder> [--frames 1..1000] [--size WIDTH HEIGHT] [--only-frame K]\n", argv[0]);
        return 2;
    }
    int status = 0;
    Env_Initialize();
    try {
        fs::create_directories(settings.folder);
        const uint32_t offset = WriteModel(settings.folder / kModelName);
        SceneWriter writer(settings);
        writer.Write(offset);
        writer.Save(settings.folder / kControlName);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sample_scene: %s\n", e.what());
        status = 1;
    } catch (const DLException& e) {
        std::fprintf(stderr, "make_sample_scene: the model's geometry: %s\n", e.reason);
        status = 1;
    }
    Env_Terminate();
    return status;
}
