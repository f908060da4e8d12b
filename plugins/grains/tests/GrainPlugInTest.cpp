// The grain plug-in in the plug-in test host: its records and blocks, frames read from native image files in
// the host's home folder, and the grain field it sends.
#include "plugins/grains/GrainBlocks.h"
#include "plugins/testhost/PlugTestHost.h"

#include "framework/plugin_api/ApiSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace param = grain::param;
namespace work = grain::work;

namespace {

// A native image or movie file, written from the format: big-endian values.
class ImageFile {
public:
    ImageFile& U8(uint8_t v) { bytes.push_back(v); return *this; }
    ImageFile& U16(uint16_t v) { return U8(uint8_t(v >> 8)).U8(uint8_t(v)); }
    ImageFile& U32(uint32_t v) { return U16(uint16_t(v >> 16)).U16(uint16_t(v)); }
    ImageFile& Picture(int16_t width, int16_t height, uint8_t alpha, uint8_t packing, uint32_t packedLength,
                       uint16_t palette = 0) {
        U32(0);                                              // float32, not used
        U16(0).U16(0).U16(uint16_t(height)).U16(uint16_t(width));   // top, left, bottom, right
        U8(24).U8(0);
        U16(0).U16(0).U16(0).U16(0);
        U8(packing).U8(alpha).U32(packedLength).U16(palette).U16(0);
        for (int i = 0; i < palette * 3; ++i) U8(0xEE);
        return *this;
    }
    // A raw 24-bit picture of one colour.
    ImageFile& Plain(int16_t width, int16_t height, uint8_t r, uint8_t g, uint8_t b) {
        Picture(width, height, 0, 0, 0);
        for (int i = 0; i < width * height; ++i) U8(r).U8(g).U8(b);
        return *this;
    }
    static ImageFile Movie(uint32_t pictures) {
        ImageFile f;
        f.U16(0).U32(pictures);
        return f;
    }
    std::vector<uint8_t> bytes;
};

// The host's home folder for the test's life.
struct Home {
    std::filesystem::path folder;
    FS_Path path;
    Home() {
        folder = std::filesystem::temp_directory_path() / ("grains-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "inner");
        FS_SetFromNativePath(path, (folder.string() + "/").c_str());
        Api_SetHomeDirectoryRef(&path);
    }
    ~Home() {
        Api_SetHomeDirectoryRef(nullptr);
        std::filesystem::remove_all(folder);
    }
    void Write(const std::string& name, const ImageFile& file) const {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
    }
};

struct LoadedGrain {
    PlugTestHost host;
    LoadedGrain() {
        EXPECT_TRUE(host.Load(GRAIN_PLUGIN));
        EXPECT_EQ(host.Send(PlugCode("INIT")), 0);
    }
    uint8_t* P() { return host.Control(); }
    template <typename T>
    void Set(size_t offset, T value) { grain::SetField<T>(host.Control(), offset, value); }
    void Name(const char* name) {
        std::memset(P() + param::kFileName, 0, grain::kNameBytes);
        std::strcpy(reinterpret_cast<char*>(P() + param::kFileName), name);
    }
    int32_t Frame(int32_t frame) {
        host.frame = frame;
        host.ClearLog();
        host.model = TestModel{};
        return host.Send(PlugCode("SETM"));
    }
    int32_t Generate(uint32_t sourceWord = 0) {
        host.ClearLog();
        host.model = TestModel{};
        PlugGenmRecord r{};
        r.childrenDone = sourceWord;
        r.flags = 0xF0000000u;
        return host.Call(PlugCode("GENM"), int32_t(sizeof r), &r);
    }
};

}  // namespace

TEST(GrainRecords, InformationCheckAndTexts) {
    PlugTestHost host;
    ASSERT_TRUE(host.Load(GRAIN_PLUGIN));
    PluginInformationRec info{};
    EXPECT_EQ(host.Call(PlugCode("INFO"), int32_t(sizeof info) - 1, &info), 3);
    EXPECT_EQ(info.flags, 0);
    EXPECT_EQ(host.Send(PlugCode("INFO")), 0);
    EXPECT_EQ(host.lastInfo.flags, 3);
    EXPECT_EQ(host.lastInfo.typeCode, PlugCode("GRZT"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(host.lastInfo.name + 1), host.lastInfo.name[0]), "Grizzet");
    EXPECT_EQ(host.Send(PlugCode("CHEK"), PlugCode("GINF")), 3);
    EXPECT_EQ(host.Send(PlugCode("CHEK"), PlugCode("SETM")), 0);
    EXPECT_EQ(host.Send(PlugCode("ICHN")), 0);
    EXPECT_EQ(host.Send(PlugCode("DESC"), 35), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(host.lastDescription.text + 1), host.lastDescription.text[0]),
              "Image File could not be opened, check to see if it is present in the  folder containing Orvane and "
              "Zedivu");
    EXPECT_EQ(host.Send(PlugCode("DESC"), 9), 0);
    EXPECT_EQ(host.lastDescription.text[0], 0);
}

TEST(GrainBlocks, AllocationConversionAndOldBlocks) {
    LoadedGrain g;
    ASSERT_EQ(g.host.ControlSize(), grain::kParameterBytes);
    ASSERT_EQ(g.host.WorkSize(), grain::kWorkBytes);
    EXPECT_EQ(grain::Field<double>(g.P(), param::kSpacingX), 5.0);
    EXPECT_STREQ(reinterpret_cast<char*>(g.P() + param::kFileName), "default filename");
    // Right sizes: no 'ALOC'.
    g.host.ClearLog();
    EXPECT_EQ(g.host.Send(PlugCode("INTF")), 8);
    EXPECT_EQ(g.host.Count(PlugCode("ALOC")), 0);

    // A block of the other byte order.
    std::vector<uint8_t> other(g.P(), g.P() + grain::kParameterBytes);
    auto reverse = [&](size_t offset, size_t n) { std::reverse(other.begin() + long(offset), other.begin() + long(offset + n)); };
    grain::SetField<int32_t>(other.data(), param::kShape, 2);
    grain::SetField<int32_t>(other.data(), param::kBlackLevel, 7);
    grain::SetField<int32_t>(other.data(), param::kWidth, 0x01000000);
    for (size_t o : {param::kWidthFactor, param::kDepthFactor, param::kSpacingX, param::kHeightScale, param::kSpacingZ}) reverse(o, 8);
    for (size_t o : {param::kShape, param::kFirstFrame, param::kLastFrame, param::kBlackLevel}) reverse(o, 4);
    grain::SetField<uint32_t>(other.data(), param::kVersion, 0x02000000u);
    g.host.SetControl(other.data(), int32_t(other.size()));
    EXPECT_EQ(g.host.Send(PlugCode("INTF")), 8);
    EXPECT_EQ(grain::Field<int32_t>(g.P(), param::kVersion), 2);
    EXPECT_EQ(grain::Field<int32_t>(g.P(), param::kShape), 2);
    EXPECT_EQ(grain::Field<int32_t>(g.P(), param::kBlackLevel), 7);
    EXPECT_EQ(grain::Field<double>(g.P(), param::kHeightScale), 0.01);
    EXPECT_EQ(grain::Field<int32_t>(g.P(), param::kWidth), 0x01000000);   // left for the next frame read

    // A version-1 block: its 60 bytes only (the host's block is exactly 60, so a read past it is caught).
    std::vector<uint8_t> old(60);
    grain::SetField<uint32_t>(old.data(), 0, PlugCode("GRZT"));
    grain::SetField<int32_t>(old.data(), 4, 1);
    grain::SetField<double>(old.data(), 28, 2.0);
    grain::SetField<double>(old.data(), 36, 0.5);
    grain::SetField<double>(old.data(), 44, 3.0);
    grain::SetField<int32_t>(old.data(), 52, 4);
    g.host.SetControl(old.data(), 60);
    EXPECT_EQ(g.Generate(), 0);
    ASSERT_EQ(g.host.ControlSize(), grain::kParameterBytes);
    EXPECT_EQ(grain::Field<double>(g.P(), param::kSpacingX), 2.0);
    EXPECT_EQ(grain::Field<double>(g.P(), param::kHeightScale), 0.5);
    EXPECT_EQ(grain::Field<double>(g.P(), param::kSpacingZ), 3.0);
    EXPECT_EQ(grain::Field<int32_t>(g.P(), param::kShape), 4);
    EXPECT_STREQ(reinterpret_cast<char*>(g.P() + param::kFileName), "default filename");

    // A name without its terminator gets one.
    std::memset(g.P() + param::kFileName, 'a', grain::kNameBytes);
    EXPECT_EQ(g.Frame(0), 35);
    EXPECT_EQ(g.P()[param::kFileName + grain::kNameBytes - 1], 0);
}

TEST(GrainField, TwoByTwoPictureGivesFourBoxes) {
    Home home;
    home.Write("pic.img", ImageFile::Movie(1).Plain(2, 2, 10, 20, 30));
    LoadedGrain g;
    g.Name("pic.img");
    ASSERT_EQ(g.Frame(0), 0);
    EXPECT_EQ(g.host.Count(PlugCode("RSET")), 1);
    ASSERT_EQ(g.Generate(), 0);
    EXPECT_EQ(g.host.Count(PlugCode("ADDV")), 80);
    EXPECT_EQ(g.host.Count(PlugCode("ADDF")), 20);
    ASSERT_FALSE(g.host.model.groups.empty());
    const auto& vertices = g.host.model.groups.back().vertices;
    ASSERT_EQ(vertices.size(), 80u);
    double top = 0;
    for (const TestVertex& v : vertices) top = std::fmax(top, v.position[1]);
    EXPECT_NEAR(top, 0.6, 1e-12);
    auto centre = [&](size_t grain, int axis) {
        double lo = 1e9, hi = -1e9;
        for (size_t i = grain * 20; i < grain * 20 + 20; ++i)
            lo = std::fmin(lo, vertices[i].position[axis]), hi = std::fmax(hi, vertices[i].position[axis]);
        return (lo + hi) / 2;
    };
    // The first grain sent is that of row 1, column 0: x = -5, z = -5.
    EXPECT_DOUBLE_EQ(centre(0, 0), -5.0);
    EXPECT_DOUBLE_EQ(centre(0, 2), -5.0);
    EXPECT_DOUBLE_EQ(centre(1, 0), 0.0);
    EXPECT_DOUBLE_EQ(centre(2, 2), 0.0);
    EXPECT_EQ(vertices[0].colour[1], 10);
    // Equal pictures: motion points are the positions.
    for (const TestVertex& v : vertices)
        for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(v.reference[a], v.position[a]);

    // Black level 20: every value is 0, only progress is sent.
    g.Set<int32_t>(param::kBlackLevel, 20);
    ASSERT_EQ(g.Generate(), 0);
    EXPECT_EQ(g.host.LogText().find("ADD"), std::string::npos) << g.host.LogText();
    EXPECT_GT(g.host.Count(PlugCode("STAT")), 0);

    // Shape 6 without a source: 35 before any vertex.
    g.Set<int32_t>(param::kBlackLevel, 0);
    g.Set<int32_t>(param::kShape, 6);
    EXPECT_EQ(g.Generate(0), 35);
    EXPECT_EQ(g.host.Count(PlugCode("ADDV")), 0);
    // With a source object that the host does not have: the host's answer.
    EXPECT_NE(g.Generate(1), 0);
    EXPECT_EQ(g.host.Count(PlugCode("ADDV")), 0);
    // Shape word 9: flat cards.
    g.Set<int32_t>(param::kShape, 9);
    ASSERT_EQ(g.Generate(), 0);
    EXPECT_EQ(g.host.Count(PlugCode("ADDV")), 16);
}

TEST(GrainFrames, FrameRangeMoviesAndRefusedPictures) {
    Home home;
    home.Write("movie.img", ImageFile::Movie(3).Plain(1, 1, 1, 1, 1).Plain(1, 1, 2, 2, 2).Plain(1, 1, 3, 3, 3));
    LoadedGrain g;
    g.Name("movie.img");
    g.Set<int32_t>(param::kFirstFrame, 10);
    ASSERT_EQ(g.Frame(10), 0);
    EXPECT_EQ(g.host.Work()[work::kNoFrame], 0);
    EXPECT_EQ(g.host.Work()[work::kCurrentSlot] & 3, 0);
    EXPECT_EQ(g.host.Work()[work::kPreviousSlot] & 3, 0);   // picture 0 is current and previous
    EXPECT_EQ(g.host.Work()[work::kNextSlot] & 3, 2);
    EXPECT_EQ(g.host.Work()[work::Buffer(2)], 2);          // picture 1 next
    ASSERT_EQ(g.Frame(12), 0);
    EXPECT_EQ(g.host.Work()[work::Buffer(0)], 3);
    EXPECT_EQ(g.host.Work()[work::kNextSlot] & 3, 0);
    ASSERT_EQ(g.Frame(13), 0);                              // beyond the file
    EXPECT_EQ(g.host.Work()[work::kNoFrame], 1);
    ASSERT_EQ(g.Generate(), 0);
    EXPECT_EQ(g.host.Count(PlugCode("ADDV")), 0);
    ASSERT_EQ(g.Frame(9), 0);                               // before the first frame
    EXPECT_EQ(g.host.Work()[work::kNoFrame], 1);

    // Packed pixels: a run of six and a literal pixel.
    ImageFile packed = ImageFile::Movie(1);
    packed.Picture(7, 1, 0, 1, 8, 3).U8(0x05).U8(9).U8(8).U8(7).U8(0x80).U8(1).U8(2).U8(3);
    home.Write("packed.img", packed);
    g.Name("packed.img");
    g.Set<int32_t>(param::kFirstFrame, 0);
    ASSERT_EQ(g.Frame(0), 0);
    const uint8_t* buffer = g.host.Work() + work::Buffer(0);
    EXPECT_EQ(buffer[15], 9);
    EXPECT_EQ(buffer[18], 1);
    EXPECT_EQ(grain::Field<int32_t>(g.P(), param::kWidth), 7);

    // A picture larger than a buffer (2049 x 2048 with alpha) is refused, not written past the buffer.
    ImageFile large = ImageFile::Movie(1);
    large.Picture(2049, 2048, 8, 1, 5).U8(0x7F).U8(1).U8(2).U8(3).U8(4);
    home.Write("large.img", large);
    g.Name("large.img");
    ASSERT_EQ(g.Frame(0), 0);
    EXPECT_EQ(g.host.Work()[work::kNoFrame], 1);
    // A negative size likewise.
    ImageFile negative = ImageFile::Movie(1);
    negative.Picture(-4, 2, 0, 0, 0);
    home.Write("negative.img", negative);
    g.Name("negative.img");
    ASSERT_EQ(g.Frame(0), 0);
    EXPECT_EQ(g.host.Work()[work::kNoFrame], 1);
    EXPECT_EQ(g.Generate(), 0);
    EXPECT_EQ(g.host.Count(PlugCode("ADDV")), 0);
}

TEST(GrainFrames, NamesOutsideTheHomeFolderAreRefused) {
    Home home;
    home.Write("inner/x.img", ImageFile::Movie(1).Plain(1, 1, 1, 1, 1));
    home.Write("x.img", ImageFile::Movie(1).Plain(1, 1, 1, 1, 1));
    LoadedGrain g;
    for (const char* name : {"../x", "inner/x.img", "/etc/passwd", "..", "", "missing.img"}) {
        g.Name(name);
        EXPECT_EQ(g.Frame(0), 35) << name;
        EXPECT_EQ(g.host.Count(PlugCode("RSET")), 0) << name;
    }
    g.Name("x.img");
    EXPECT_EQ(g.Frame(0), 0);
}

TEST(GrainField, SizesFromTheBlockAreBoundedByTheBuffers) {
    Home home;
    home.Write("pic.img", ImageFile::Movie(1).Plain(2, 2, 10, 20, 30));
    LoadedGrain g;
    g.Name("pic.img");
    ASSERT_EQ(g.Frame(0), 0);
    g.Set<int32_t>(param::kWidth, 4000);
    g.Set<int32_t>(param::kHeight, 4000);
    EXPECT_EQ(g.Generate(), 0);
    EXPECT_EQ(g.host.Count(PlugCode("ADDV")), 0);
    g.Set<int32_t>(param::kWidth, -2);
    EXPECT_EQ(g.Generate(), 0);
    EXPECT_EQ(g.host.Count(PlugCode("ADDV")), 0);
    // GENM without a callback.
    PlugGenmRecord r{};
    r.header = g.host.Header();
    r.header.callback = nullptr;
    EXPECT_EQ(g.host.Entry()(PlugCode("GENM"), int32_t(sizeof r), &r), 3);
}

TEST(GrainLibrary, ExportsOnlyItsEntry) {
    std::string command = std::string("nm -D --defined-only '") + GRAIN_PLUGIN + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512];
    std::vector<std::string> names;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        names.push_back(text.substr(text.rfind(' ') + 1));
    }
    pclose(pipe);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "MAIN\n");
}

TEST(GrainField, CustomObjectsAndAlphaPixels) {
    Home home;
    ImageFile alpha = ImageFile::Movie(1);
    alpha.Picture(1, 1, 8, 0, 0).U8(128).U8(100).U8(100).U8(100);
    home.Write("alpha.img", alpha);
    LoadedGrain g;
    g.Name("alpha.img");
    ASSERT_EQ(g.Frame(0), 0);
    g.Set<int32_t>(param::kShape, 5);   // flat card: y of its top = value x height scale
    ASSERT_EQ(g.Generate(), 0);
    ASSERT_EQ(g.host.model.groups.back().vertices.size(), 4u);
    EXPECT_NEAR(g.host.model.groups.back().vertices[2].position[1], 300.0 * 128 / 255 * 0.01, 1e-12);
    EXPECT_EQ(g.host.model.groups.back().vertices[2].colour[0], 128);

    // The custom object: a triangle of the host's, placed by identity matrices, copied per grain.
    g.host.hasSource = true;
    g.host.source = TestGroup{};
    for (int i = 0; i < 3; ++i) {
        TestVertex v;
        v.position[0] = i == 1 ? 0.5 : -0.5;
        v.position[1] = i == 2 ? 1.0 : 0.0;
        v.normal[2] = 1.0;
        g.host.source.vertices.push_back(v);
    }
    TestFacet f;
    f.count = 3;
    f.vertices[0] = 1, f.vertices[1] = 2, f.vertices[2] = 3;
    g.host.source.facets.push_back(f);
    for (auto& m : g.host.sourceMatrices)
        for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0 : 0.0;
    g.Set<int32_t>(param::kShape, 6);
    ASSERT_EQ(g.Generate(1), 0) << g.host.LogText();
    EXPECT_EQ(g.host.Count(PlugCode("GETG")), 1);
    EXPECT_EQ(g.host.Count(PlugCode("ADDV")), 3);
    ASSERT_EQ(g.host.model.groups.back().facets.size(), 1u);
    EXPECT_EQ(g.host.model.groups.back().facets[0].vertices[2], 3);
    // A singular view matrix (as the last SETM stored it) builds nothing.
    std::memset(g.host.Work() + work::Matrix(1), 0, 128);
    EXPECT_EQ(g.Generate(1), 0);
    EXPECT_EQ(g.host.Count(PlugCode("ADDV")), 0);
}
