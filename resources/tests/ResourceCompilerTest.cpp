// The resource compiler: its files open through the resource reader with every resource in place,
// independent tools read its wrapper, its texts are Mac Roman, and bad manifests are refused.
#include "framework/tarvik/Rsrc_Resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ftw.h>
#include <initializer_list>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

uint32_t Code(const char* text) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 | static_cast<uint8_t>(text[3]);
}

std::string Bytes(FWHandle* handle) {
    return handle ? std::string(static_cast<const char*>(handle->data), static_cast<size_t>(handle->size)) : "<null>";
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class TempFolder {
public:
    TempFolder() {
        std::string pattern = "/tmp/rescomp-test-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder() {
        nftw(path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// Runs the compiler; its exit status, with its error output in `messages`.
int Compile(const std::string& manifest, const std::string& output, std::string* messages = nullptr) {
    std::string errors = output + ".errors";
    std::string command = std::string("'") + RESOURCES_COMPILER + "' '" + manifest + "' '" + output + "' 2>'" + errors + "'";
    int status = std::system(command.c_str());
    if (messages) *messages = ReadText(errors);
    std::remove(errors.c_str());
    return status;
}

struct Expected {
    const char* type;
    int16_t id;
    const char* name;   // null: none
    std::string bytes;
};

const Expected kSample[] = {
    {"STR#", 128, "Names",
     std::string("\x00\x04" "\x05" "Alpha" "\x06" "B\x8E" "ta \xAA" "\x00" "\x0D" "quote \" and \x01", 30)},
    {"DATA", 1, nullptr,
     std::string("\x00\x01\xfe\xff" "\x07" "\x12\x34" "\xEE\x6B\x28\x00" "\xff\xfe" "\xff\xff\xff\xfd"
                 "\xfe\xff" "\x04\x03\x02\x01"   // little-endian -2 and 0x01020304
                 "abc" "\x02" "pq" "z\x00", 31)},
    {"DATA", -5, "Negative", std::string("picture\x00\x01\x02\xff bytes", 17)},
    {"PICT", 300, "Grow box", "B"},
};

class CompiledFile : public ::testing::Test {
protected:
    void TearDown() override {
        for (int16_t reference = 1; reference <= kFWRes_MaxFiles; ++reference) FWRes_CloseFile(reference);
    }
};

TEST_F(CompiledFile, EveryResourceIsFoundByIdIndexAndName) {
    int32_t reference = Rsrc_OpenResFile(FWDynamicString(RESOURCES_SAMPLE_FILE), 0);
    ASSERT_GT(reference, 0);
    for (const Expected& e : kSample) {
        FWHandle* byId = Rsrc_Get1Resource(Code(e.type), e.id);
        EXPECT_EQ(Bytes(byId), e.bytes) << e.type << " " << e.id;
        if (e.name) {
            uint8_t counted[256];
            counted[0] = static_cast<uint8_t>(std::string(e.name).size());
            std::memcpy(counted + 1, e.name, counted[0]);
            EXPECT_EQ(FWRes_GetNamedResource(Code(e.type), counted), byId) << e.name;
        }
        int32_t id = 0;
        uint32_t type = 0;
        uint8_t name[256];
        Rsrc_GetResInfo(byId, &id, &type, name);
        EXPECT_EQ(id, e.id);
        EXPECT_EQ(type, Code(e.type));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), e.name ? e.name : "");
    }
    // Indexes follow the manifest's order within a type.
    EXPECT_EQ(Rsrc_Get1IndResource(Code("DATA"), 1), Rsrc_Get1Resource(Code("DATA"), 1));
    EXPECT_EQ(Rsrc_Get1IndResource(Code("DATA"), 2), Rsrc_Get1Resource(Code("DATA"), -5));
    EXPECT_EQ(Rsrc_Get1IndResource(Code("DATA"), 3), nullptr);
    EXPECT_EQ(FWRes_CountTypesInCurrentFile(), 3);
}

TEST(CompiledWrapper, MacutilsUnpacksTheSameFork) {
    TempFolder folder;
    const std::string file = ReadText(RESOURCES_SAMPLE_FILE);
    ASSERT_GE(file.size(), 128u);
    uint32_t forkLength = 0;
    for (int i = 0; i < 4; ++i) forkLength = forkLength << 8 | static_cast<uint8_t>(file[87 + i]);
    WriteText(folder / "sample.bin", file);
    std::string command = "cd '" + folder.path + "' && macunpack -3 sample.bin >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadText(folder / "sample.rsrc.rsrc"), file.substr(128, forkLength));
    EXPECT_EQ(ReadText(folder / "sample.rsrc.data"), "");
}

TEST(CompilerTexts, MacRomanAgreesWithPython) {
    TempFolder folder;
    // python3's own Mac Roman codec writes the 128 upper characters into a manifest.
    std::string script =
        "import sys\n"
        "text = bytes(range(128, 256)).decode('mac_roman')\n"
        "open(sys.argv[1], 'w', encoding='utf-8').write(\"resource 'TEXT' 1 { text \\\"%s\\\" }\\n\" % text)\n";
    WriteText(folder / "make.py", script);
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + (folder / "make.py") + "' '" + (folder / "roman.manifest") + "'").c_str()), 0);
    ASSERT_EQ(Compile(folder / "roman.manifest", folder / "roman.rsrc"), 0);
    TempFolder again;
    ASSERT_EQ(Compile(folder / "roman.manifest", again / "roman.rsrc"), 0);
    EXPECT_EQ(ReadText(folder / "roman.rsrc"), ReadText(again / "roman.rsrc"));   // the same bytes every time
    ASSERT_GT(FWRes_OpenFile((folder / "roman.rsrc").c_str()), 0);
    std::string expected;
    for (int c = 128; c < 256; ++c) expected += static_cast<char>(c);
    EXPECT_EQ(Bytes(FWRes_GetResourceInCurrentFile(Code("TEXT"), 1)), expected);
    FWRes_CloseFile(FWRes_CurrentFile());
}

// A root with two children, written by hand from the layout format: the root, then each child; the
// second child's record carries a class version before its view part and a reference after it.
TEST(CompiledLayouts, ViewsAreWrittenInPreorderWithObjectNumbersInOrderOfMention) {
    TempFolder folder;
    WriteText(folder / "layout.manifest",
              "resource 'WINT' 7 {\n"
              "    layout 1 counter 1010\n"
              "    view ParentWindow id 1001 bounds 0 0 20 30\n"
              "    view FWView id 1002 parent 1001 bounds 1 2 3 4 keylist name \"a\"\n"
              "    view Thing id 1003 parent 1001 tab 9 default disabled hidden origin 5 6\n"
              "         versions 3 fields { u8 7 ref 1002 }\n"
              "}\n");
    ASSERT_EQ(Compile(folder / "layout.manifest", folder / "layout.rsrc"), 0);
    auto n32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    auto raw = [](std::initializer_list<int> bytes) {
        std::string out;
        for (int b : bytes) out += char(b);
        return out;
    };
    const std::string view = raw({1, 1, 1});   // view part, tree part and dependency block versions
    const std::string root = view + n32(1) + n32(0) +                   // object 1, no dependents
                             n32(0) + n32(2) + n32(0) + n32(0) +        // parent, first child, previous, next
                             raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 30, 0, 0, 1, 0}) +   // flags, origin, bounds, no name
                             n32(1001) + n32(1000) + raw({0});
    const std::string first = view + n32(2) + n32(0) + n32(1) + n32(0) + n32(0) + n32(3) +
                              raw({0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 1, 'a', 0}) +
                              n32(1002) + n32(1001) + raw({1});
    const std::string second = raw({3}) + view + n32(3) + n32(0) + n32(1) + n32(0) + n32(2) + n32(0) +
                               raw({1, 0, 5, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) +   // disabled, default, hidden
                               n32(1003) + n32(9) + raw({0, 7}) + n32(2);
    auto record = [&](const std::string& name, const std::string& data) {
        return name + std::string(1, '\0') + n32(uint32_t(data.size())) + data;
    };
    const std::string expected = std::string("\x01") + n32(4) + n32(1) + n32(1010) + n32(3) +
                                 record("ParentWindow", root) + record("FWView", first) + record("Thing", second);
    int32_t reference = Rsrc_OpenResFile(FWDynamicString((folder / "layout.rsrc").c_str()), 0);
    ASSERT_GT(reference, 0);
    EXPECT_EQ(Bytes(Rsrc_Get1Resource(Code("WINT"), 7)), expected);
    Rsrc_CloseResFile(reference);
}

TEST(CompilerManifests, BadLayoutsAreRefused) {
    TempFolder folder;
    const std::pair<std::string, std::string> cases[] = {
        {"resource 'WINT' 1 { view A bounds 0 0 1 1 }", "a view needs an id"},
        {"resource 'WINT' 1 { view A id 1 parent 1 }", "the first view is the root"},
        {"resource 'WINT' 1 { view A id 1 view B id 2 }", "names its parent"},
        {"resource 'WINT' 1 { view A id 1 view B id 2 parent 3 view C id 3 parent 1 }", "listed before"},
        {"resource 'WINT' 1 { view A id 1 view B id 1 parent 1 }", "the same id"},
        {"resource 'WINT' 1 { view A id 1 fields { ref 5 } }", "ref names no view"},
        {"resource 'WINT' 1 { view A id 1 colour 3 }", "unknown view item: colour"},
        {"resource 'WINT' 1 { view A id 1 bounds 0 0 1 }", "a number is expected"},
        {"resource 'WINT' 1 { layout 2 }", "at least the root view"},
    };
    for (const auto& [manifest, message] : cases) {
        WriteText(folder / "bad.manifest", manifest);
        std::string messages;
        EXPECT_NE(Compile(folder / "bad.manifest", folder / "bad.rsrc", &messages), 0) << manifest;
        EXPECT_NE(messages.find(message), std::string::npos) << manifest << " gave: " << messages;
    }
}

TEST(CompilerManifests, IncludedManifestsAddTheirResources) {
    TempFolder folder;
    mkdir((folder / "shared").c_str(), 0700);
    WriteText(folder / "shared/common.manifest", "resource 'DATA' 2 { file \"bytes.bin\" }\n");
    WriteText(folder / "shared/bytes.bin", "xy");
    WriteText(folder / "main.manifest", "include \"shared/common.manifest\"\nresource 'DATA' 1 { u8 1 }\n");
    ASSERT_EQ(Compile(folder / "main.manifest", folder / "main.rsrc"), 0);
    int32_t reference = Rsrc_OpenResFile(FWDynamicString((folder / "main.rsrc").c_str()), 0);
    ASSERT_GT(reference, 0);
    EXPECT_EQ(Bytes(Rsrc_Get1Resource(Code("DATA"), 2)), "xy");   // the file beside the included manifest
    EXPECT_EQ(Bytes(Rsrc_Get1Resource(Code("DATA"), 1)), "\x01");
    Rsrc_CloseResFile(reference);

    const std::pair<std::string, std::string> cases[] = {
        {"include \"shared/common.manifest\"\nresource 'DATA' 2 { u8 1 }", "the type and id are used twice"},
        {"include \"loop.manifest\"", "includes nest more than 8 deep"},
        {"include shared", "a quoted manifest name is expected"},
    };
    WriteText(folder / "loop.manifest", "include \"loop.manifest\"\n");
    for (const auto& [manifest, message] : cases) {
        WriteText(folder / "bad.manifest", manifest);
        std::string messages;
        EXPECT_NE(Compile(folder / "bad.manifest", folder / "bad.rsrc", &messages), 0) << manifest;
        EXPECT_NE(messages.find(message), std::string::npos) << manifest << " gave: " << messages;
    }
}

TEST(CompilerManifests, BadManifestsAreRefusedWithTheirLine) {
    TempFolder folder;
    const std::pair<std::string, std::string> cases[] = {
        {"resource 'STR' 1 { u8 1 }", ":1: a resource type has exactly 4 characters"},
        {"resource 'DATA' 40000 { u8 1 }", ":1: out of range: 40000"},
        {"resource 'DATA' 1 {\n u8 256 }", ":2: out of range: 256"},
        {"resource 'DATA' 1 { u8 1 }\nresource 'DATA' 1 { u8 2 }", ":2: the type and id are used twice"},
        {"resource 'STR#' 1 { u8 1 }", "holds only string items"},
        {"resource 'DATA' 1 { string \"x\" }", "belong in 'STR#' resources"},
        {"resource 'DATA' 1 { }", "at least one byte"},
        {"resource 'DATA' 1 { text \"open }", "does not end"},
        {"resource 'DATA' 1 { text \"\xE2\x82\xAC\xF0\x9F\x98\x80\" }", "no Mac Roman form"},
        {"resource 'DATA' 1 { file \"missing.bin\" }", "cannot read"},
        {"resource 'DATA' 1 { u8 1 ", "an item or '}' is expected"},
        {"resource 'DATA' 1 { frob 1 }", "unknown item: frob"},
        {"data 'DATA' 1 { u8 1 }", "'resource' is expected"},
        {"resource 'DATA' 1 { text \"\\q\" }", "unknown escape"},
        {"resource 'DATA' 1 { pstring \"" + std::string(256, 'a') + "\" }", "at most 255 bytes"},
    };
    for (const auto& [manifest, message] : cases) {
        WriteText(folder / "bad.manifest", manifest);
        std::string messages;
        EXPECT_NE(Compile(folder / "bad.manifest", folder / "bad.rsrc", &messages), 0) << manifest;
        EXPECT_NE(messages.find(message), std::string::npos) << manifest << " gave: " << messages;
        EXPECT_NE(access((folder / "bad.rsrc").c_str(), F_OK), 0) << "an output was left for: " << manifest;
    }
}

}  // namespace
