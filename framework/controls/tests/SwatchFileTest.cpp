// Swatch sets, the two swatch file formats, colour tables, the built-in sets and the collection file's
// load and save rules.
#include "framework/controls/SwatchFile.h"

#include "framework/util/FWException.h"
#include "framework/util/FWFileStream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

class SwatchFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("swatches-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        hadConfig = saved != nullptr;
        if (saved) savedConfig = saved;
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        Swatch_ResetForTests();
    }
    void TearDown() override {
        Swatch_ResetForTests();
        if (hadConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(folder);
    }

    std::string Path(const char* name) const { return (folder / name).string(); }
    static Bytes ReadBytes(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    static void WriteBytes(const std::string& path, const Bytes& bytes) {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static std::string Run(const std::string& command) {
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return out;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        return pclose(pipe) == 0 ? out : "failed: " + out;
    }

    std::filesystem::path folder;
    bool hadConfig = false;
    std::string savedConfig;
};

CSwatchSet* MakeSet(const char* name, std::vector<SwatchColor> colours) {
    FWStr<31> text(name);
    auto* set = new CSwatchSet(int16_t(colours.size()), &text);
    set->colors = colours;
    return set;
}

// The collection holding only set "A" with (255, 0, 0), written by hand from the format.
Bytes OneSetCollection(uint32_t version = 0x010000C1, uint8_t setVersion = 1) {
    return Bytes{'s', 'g', 't', 'r', 0, 0, 0, 4, 'S', 'W', 'C', 'C',
                 'v', 'e', 'r', 's', 0, 0, 0, 4, uint8_t(version >> 24), uint8_t(version >> 16), uint8_t(version >> 8),
                 uint8_t(version),
                 's', 'w', 'c', 'c', 0, 0, 0, 31, 1, 0, 0, 0, 1,            // list: version, one set
                 's', 'w', 'c', 'h', 0, 0, 0, 18, setVersion,              // set block, content 18 bytes
                 's', 't', 'r', 'g', 0, 0, 0, 2, 1, 'A',                    // name "A"
                 0, 0, 0, 1, 255, 0, 0};                                   // one colour, red
}

TEST_F(SwatchFileTest, ListKeepsOrderFindsTheEarlierNameAndHandsRemovedSetsOver) {
    CSwatchList list;
    EXPECT_EQ(list.GetAt(0), nullptr);
    CSwatchSet* first = MakeSet("Same", {});
    CSwatchSet* second = MakeSet("Same", {});
    list.Append(first);
    list.Append(second);
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.FindByName(FWStr<31>("Same")), first);
    EXPECT_EQ(list.FindByName(FWStr<31>("same")), nullptr) << "names compare case-sensitively";
    list.RemoveAt(0);
    list.RemoveAt(5);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.IndexOf(first), -1);
    list.Append(first);   // still valid: the caller took it over
    EXPECT_EQ(list.IndexOf(first), 1);

    first->colors = {SwatchColor{1, 2, 3}};
    first->SetCount(0);
    first->SetCount(3);
    EXPECT_EQ(first->colors, (std::vector<SwatchColor>(3, SwatchColor{})));
}

TEST_F(SwatchFileTest, CollectionWithOneSetIsByteExactAndReadByAnIndependentReader) {
    CSwatchList list;
    list.Append(MakeSet("A", {SwatchColor{255, 0, 0}}));
    const std::string path = Path("Color Swatches");
    Swatch_WriteCollection(FWFilePath(path.c_str()), list);
    EXPECT_EQ(ReadBytes(path), OneSetCollection());
    EXPECT_EQ(ReadBytes(path).size(), 63u);

    const std::string script = std::string(FW_CONTROLS_TEST_DATA) + "/read_swatches.py";
    EXPECT_EQ(Run("python3 '" + script + "' '" + path + "'"), "signature SWCC version 010000C1\nA: 255,0,0\n");

    CSwatchSet single;
    single.name.AssignCString("Single");
    single.colors = {SwatchColor{1, 2, 3}, SwatchColor{4, 5, 6}};
    const std::string one = Path("one.swa");
    Swatch_WriteFile(FWFilePath(one.c_str()), single);
    EXPECT_EQ(Run("python3 '" + script + "' '" + one + "'"), "signature SWCH version 010000C1\nSingle: 1,2,3 4,5,6\n");
    CSwatchSet back;
    Swatch_ReadFile(FWFilePath(one.c_str()), back);
    EXPECT_STREQ(back.name.GetText(), "Single");
    EXPECT_EQ(back.colors, single.colors);
}

TEST_F(SwatchFileTest, VersionsAndBlockVersionsAreCheckedAsSpecified) {
    struct Case {
        uint32_t version;
        uint8_t setVersion;
        bool reads;
    };
    for (const Case& c : {Case{0x010000C1, 1, true}, Case{0x02000000, 1, true}, Case{0x010000C1, 7, true},
                          Case{0x010000C0, 1, false}, Case{0x010000C1, 0, false}}) {
        const std::string path = Path("versions");
        WriteBytes(path, OneSetCollection(c.version, c.setVersion));
        CSwatchList list;
        list.Append(MakeSet("Existing", {}));
        uint32_t read = 0;
        if (c.reads) {
            Swatch_ReadCollection(FWFilePath(path.c_str()), list, &read);
            EXPECT_EQ(read, c.version);
            ASSERT_EQ(list.GetCount(), 2) << "read sets are appended after the ones held";
            EXPECT_STREQ(list.GetAt(1)->name.GetText(), "A");
            EXPECT_EQ(list.GetAt(1)->colors, (std::vector<SwatchColor>{{255, 0, 0}}));
        } else {
            EXPECT_THROW(Swatch_ReadCollection(FWFilePath(path.c_str()), list), FWException) << std::hex << c.version;
            EXPECT_EQ(list.GetCount(), 1);
        }
    }
    const std::string path = Path("wrong");
    Bytes wrong = OneSetCollection();
    wrong[11] = 'H';   // 'SWCH' where a collection is expected
    WriteBytes(path, wrong);
    CSwatchList list;
    try {
        Swatch_ReadCollection(FWFilePath(path.c_str()), list);
        ADD_FAILURE() << "a single swatch signature read as a collection";
    } catch (const FWException& e) {
        EXPECT_STREQ(e.GetMessage(), "the signature of the swatches file was wrong");
    }
}

TEST_F(SwatchFileTest, ColourCountsBeyondTheSetOrTheBlockAreRefused) {
    for (uint32_t count : {2u, 32768u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        Bytes bytes = OneSetCollection();
        bytes[55] = uint8_t(count >> 24);
        bytes[56] = uint8_t(count >> 16);
        bytes[57] = uint8_t(count >> 8);
        bytes[58] = uint8_t(count);
        const std::string path = Path("count");
        WriteBytes(path, bytes);
        CSwatchList list;
        EXPECT_THROW(Swatch_ReadCollection(FWFilePath(path.c_str()), list), FWException) << count;
        EXPECT_EQ(list.GetCount(), 0);
    }
}

TEST_F(SwatchFileTest, LongStoredNamesKeepTheirFirst31Characters) {
    CSwatchSet set;
    const std::string forty(40, 'n');
    set.colors = {SwatchColor{9, 8, 7}};
    // Written by hand: the set's own name field cannot hold 40 characters.
    Bytes bytes{'s', 'g', 't', 'r', 0, 0, 0, 4, 'S', 'W', 'C', 'H', 'v', 'e', 'r', 's', 0, 0, 0, 4, 1, 0, 0, 0xC1,
                's', 'w', 'c', 'h', 0, 0, 0, uint8_t(1 + 9 + 40 + 4 + 3), 1, 's', 't', 'r', 'g', 0, 0, 0, 41, 1};
    bytes.insert(bytes.end(), forty.begin(), forty.end());
    bytes.insert(bytes.end(), {0, 0, 0, 1, 9, 8, 7});
    const std::string path = Path("long.swa");
    WriteBytes(path, bytes);
    Swatch_ReadFile(FWFilePath(path.c_str()), set);
    EXPECT_EQ(std::string(set.name.GetText()), forty.substr(0, 31));
    EXPECT_EQ(set.colors, (std::vector<SwatchColor>{{9, 8, 7}}));
}

TEST_F(SwatchFileTest, BuiltInSetsHoldTheListedValues) {
    CSwatchList list;
    Swatch_AppendBuiltInSets(list);
    ASSERT_EQ(list.GetCount(), 5);
    const char* names[] = {"System", "Black Body", "Gray Scale", "Spectrum", "Metals"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(list.GetAt(uint32_t(i))->name.GetText(), names[i]);
        EXPECT_EQ(list.GetAt(uint32_t(i))->GetCount(), 256);
    }
    struct Probe {
        int set, index;
        SwatchColor colour;
    };
    for (const Probe& p : {Probe{0, 0, {255, 255, 255}}, Probe{0, 214, {0, 0, 51}}, Probe{0, 215, {238, 0, 0}},
                           Probe{0, 225, {0, 238, 0}}, Probe{0, 254, {17, 17, 17}}, Probe{0, 255, {0, 0, 0}},
                           Probe{1, 85, {255, 0, 0}}, Probe{1, 86, {255, 3, 0}}, Probe{1, 170, {255, 255, 0}},
                           Probe{1, 171, {255, 255, 3}}, Probe{1, 255, {255, 255, 255}}, Probe{2, 100, {100, 100, 100}},
                           Probe{3, 0, {255, 0, 0}}}) {
        const SwatchColor& got = list.GetAt(uint32_t(p.set))->colors[size_t(p.index)];
        EXPECT_EQ(got, p.colour) << names[p.set] << " " << p.index << ": " << int(got.red) << "," << int(got.green)
                                 << "," << int(got.blue);
    }
}

TEST_F(SwatchFileTest, ColourTableMadeByImageMagickImportsAsItsRamp) {
    if (Run("command -v convert >/dev/null && echo yes") != "yes\n") GTEST_SKIP() << "ImageMagick is not installed";
    Bytes ramp{'P', '5', '\n', '2', '5', '6', ' ', '1', '\n', '2', '5', '5', '\n'};
    for (int j = 0; j < 256; ++j) ramp.push_back(uint8_t(j));
    WriteBytes(Path("ramp.pgm"), ramp);
    const std::string table = Path("Grey Ramp.clu");
    ASSERT_EQ(Run("convert '" + Path("ramp.pgm") + "' -depth 8 'rgb:" + table + "'"), "");
    ASSERT_EQ(ReadBytes(table).size(), 768u);
    std::unique_ptr<CSwatchSet> set(Swatch_ReadColorTable(FWFilePath(table.c_str())));
    EXPECT_STREQ(set->name.GetText(), "Grey Ramp.clu");
    for (int j = 0; j < 256; ++j) ASSERT_EQ(set->colors[size_t(j)], (SwatchColor{uint8_t(j), uint8_t(j), uint8_t(j)})) << j;

    WriteBytes(table, Bytes(767, 0));
    EXPECT_THROW(delete Swatch_ReadColorTable(FWFilePath(table.c_str())), FWException) << "a table cut short";
}

TEST_F(SwatchFileTest, FirstLoadWritesTheBuiltInSetsInAPrivateFolder) {
    FWFilePath path;
    Swatch_GetCollectionPath(path);
    EXPECT_EQ(std::string(path.GetText()), (folder / "config" / "Talvern" / "Color Swatches").string());
    Swatch_LoadSwatchSets();
    EXPECT_EQ(Swatch_GetList().GetCount(), 5);
    EXPECT_EQ(std::filesystem::status(folder / "config" / "Talvern").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    CSwatchList back;
    Swatch_ReadCollection(path, back);
    EXPECT_EQ(back.GetCount(), 5);

    EXPECT_FALSE(Swatch_SaveSwatchSets()) << "an unchanged list is not written again";
    Swatch_GetList().Append(MakeSet("Mine", {SwatchColor{1, 1, 1}}));
    Swatch_NoteListChanged();
    EXPECT_TRUE(Swatch_SaveSwatchSets());
    Swatch_ResetForTests();
    Swatch_LoadSwatchSets();
    EXPECT_EQ(Swatch_GetList().GetCount(), 6);
}

TEST_F(SwatchFileTest, EmptyCollectionIsReplacedByTheBuiltInSets) {
    FWFilePath path;
    Swatch_GetCollectionPath(path);
    CSwatchList none;
    Swatch_WriteCollection(path, none);
    Swatch_LoadSwatchSets();
    EXPECT_EQ(Swatch_GetList().GetCount(), 5);
    CSwatchList back;
    Swatch_ReadCollection(path, back);
    EXPECT_EQ(back.GetCount(), 5);
}

TEST_F(SwatchFileTest, TruncatedOrNewerCollectionIsNeverWrittenBack) {
    FWFilePath path;
    Swatch_GetCollectionPath(path);
    CSwatchList two;
    two.Append(MakeSet("First", {SwatchColor{1, 2, 3}}));
    two.Append(MakeSet("Second", {SwatchColor{4, 5, 6}}));
    Swatch_WriteCollection(path, two);
    Bytes full = ReadBytes(path.GetText());

    Bytes cut(full.begin(), full.end() - 2);
    WriteBytes(path.GetText(), cut);
    Swatch_LoadSwatchSets();
    ASSERT_EQ(Swatch_GetList().GetCount(), 1) << "the sets read before the failure stay";
    Swatch_GetList().Append(MakeSet("New", {}));
    Swatch_NoteListChanged();
    EXPECT_FALSE(Swatch_SaveSwatchSets());
    EXPECT_EQ(ReadBytes(path.GetText()), cut) << "the user's file is left byte for byte";

    Swatch_ResetForTests();
    Bytes newer = full;
    newer[20] = 0x02;   // version 0x020000C1
    WriteBytes(path.GetText(), newer);
    Swatch_LoadSwatchSets();
    EXPECT_EQ(Swatch_GetList().GetCount(), 2);
    Swatch_NoteListChanged();
    EXPECT_FALSE(Swatch_SaveSwatchSets());
    EXPECT_EQ(ReadBytes(path.GetText()), newer) << "a later format is not rewritten in the old one";
}

}  // namespace
