// The engine's file layer: name resolution, the read-only fallback, temporary files, lengths, the table.
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Err.h"
#include "renderengine/services/PStr.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;
using enginetest::ReadAllBytes;
using enginetest::WriteAllBytes;

std::string Text(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

class AnioTest : public enginetest::EngineJobTest {
protected:
    std::string App() const { return (folder / "app").string() + "/"; }
    std::string Resolved(const char* folderText, const char* name) {
        char* path = ANIO_ResolvePath(folderText, name);
        std::string result = path != nullptr ? path : "(null)";
        Arena_Free(path);
        return result;
    }
};

TEST_F(AnioTest, ResolvesBareNamesInTheApplicationFolderAndConvertsBackslashes) {
    EXPECT_EQ(Resolved(nullptr, "Zedivu.ccn"), App() + "Zedivu.ccn");
    EXPECT_EQ(Resolved(nullptr, "/jobs/shot1/frame.ovd"), "/jobs/shot1/frame.ovd");
    EXPECT_EQ(Resolved(nullptr, "\\jobs\\shot1\\frame.ovd"), "/jobs/shot1/frame.ovd");
    EXPECT_EQ(Resolved(nullptr, "//frame.ovd"), App() + "frame.ovd");
    EXPECT_EQ(Resolved(nullptr, "x"), App() + "x");
    EXPECT_EQ(Resolved("/other/place/file", "map.tga"), "/other/place/map.tga");
    EXPECT_EQ(Resolved(nullptr, nullptr), "(null)");
    char* leaf = ANIO_ResolveLeafInFolder("/out/", "C:\\old\\maps\\wood.tga");
    EXPECT_STREQ(leaf, "/out/wood.tga");
    Arena_Free(leaf);
}

TEST_F(AnioTest, MissingFileIsReadFromTheApplicationFolderButNeverWrittenOrDeletedThere) {
    WriteAllBytes(folder / "app" / "wood.tga", {1, 2, 3});
    std::string given = (folder / "gone" / "wood.tga").string();
    bool exists = false;
    EngineFile* file = ANIO_OpenByName(given.c_str(), &exists);
    ASSERT_TRUE(exists);
    EXPECT_EQ(std::string(ANIO_FullPath(file)), App() + "wood.tga");
    EXPECT_EQ(Text(ANIO_DisplayName(file)), given);
    EXPECT_EQ(ANIO_Length(file), 3);
    EXPECT_EQ(file->open, 0);

    EXPECT_FALSE(ANIO_Delete(file));
    EXPECT_TRUE(fs::exists(folder / "app" / "wood.tga"));
    EXPECT_FALSE(Err_Aborted());
    EXPECT_FALSE(ANIO_CreateBuffered(file, 0, 0));
    EXPECT_EQ(gJobErrors.number, kAnioCreateBuffered);
    EXPECT_EQ(ReadAllBytes(folder / "app" / "wood.tga").size(), 3u);
    ANIO_DisposeFile(file);
}

TEST_F(AnioTest, CreateInAMissingFolderFailsWithoutTouchingTheApplicationFolder) {
    WriteAllBytes(folder / "app" / "frame.ovd", {9, 9});
    std::string given = (folder / "gone" / "frame.ovd").string();
    EngineFile* file = ANIO_OpenByName(given.c_str(), nullptr);
    ANIO_DisposeFile(file);
    Err_ResetJobErrors();
    file = ANIO_NewFile();
    file->fullPath = ANIO_ResolvePath(nullptr, given.c_str());
    EXPECT_EQ(ANIO_Create(file, 0, 0), nullptr);
    EXPECT_EQ(gJobErrors.libraryCode, kAnioCode);
    EXPECT_EQ(gJobErrors.number, kAnioCreate);
    EXPECT_EQ(ReadAllBytes(folder / "app" / "frame.ovd").size(), 2u);
    ANIO_DisposeFile(file);
}

TEST_F(AnioTest, TemporaryFilesArePrivateNumberedAndRemovedNewestFirst) {
    EngineFile* files[3];
    for (int i = 0; i < 3; ++i) {
        files[i] = ANIO_NewTempFile(nullptr);
        ASSERT_NE(files[i], nullptr);
    }
    std::string first = ANIO_FullPath(files[0]);
    EXPECT_EQ(fs::path(first).filename(), "Temp.1");
    EXPECT_EQ(fs::path(ANIO_FullPath(files[2])).filename(), "Temp.3");
    EXPECT_EQ(first.rfind((folder / "cache" / "rastrel").string(), 0), 0u) << first;
    struct stat info{};
    ASSERT_EQ(stat(first.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(fs::path(first).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ANIO_DeleteTempFiles(nullptr);
    EXPECT_EQ(ANIO_TempFileCount(), 0);
    for (EngineFile* file : files) {
        EXPECT_FALSE(fs::exists(ANIO_FullPath(file)));
        ANIO_DisposeFile(file);
    }
    EXPECT_FALSE(fs::exists(fs::path(first).parent_path()));
}

TEST_F(AnioTest, SetLengthReallyShortensTheFile) {
    WriteAllBytes(folder / "out.bin", std::vector<uint8_t>(100, 5));
    EngineFile* file = ANIO_OpenByName((folder / "out.bin").c_str(), nullptr);
    ASSERT_NE(ANIO_OpenUpdate(file), nullptr);
    ANIO_Seek(file, 80);
    ANIO_SetLength(file, 40);
    EXPECT_EQ(ANIO_Position(file), 80);
    ANIO_Close(file);
    EXPECT_EQ(fs::file_size(folder / "out.bin"), 40u);
    EXPECT_FALSE(Err_Aborted());
    ANIO_DisposeFile(file);
}

TEST_F(AnioTest, NamesTypesAndIdentities) {
    WriteAllBytes(folder / "wood.tga", {0});
    WriteAllBytes(folder / "plain", {0});
    WriteAllBytes(folder / "movie.mpeg", {0});
    struct Case { const char* leaf; uint32_t type; };
    for (Case c : {Case{"wood.tga", FourCC(".TGA")}, Case{"plain", FourCC("????")},
                   Case{"movie.mpeg", FourCC("????")}, Case{"missing.tga", 0u}}) {
        EngineFile* file = ANIO_OpenByName((folder / c.leaf).c_str(), nullptr);
        EXPECT_EQ(ANIO_TypeFromName(file), c.type) << c.leaf;
        ANIO_DisposeFile(file);
    }
    EngineFile* empty = ANIO_NewFile();
    uint32_t identity[2];
    ANIO_FileIdentity(empty, identity);
    EXPECT_EQ(identity[0], 0x1234567u);
    EXPECT_EQ(identity[1], 0x7654321u);
    ANIO_FileIdentity(nullptr, identity);
    EXPECT_EQ(identity[0], 0u);

    // Paths sharing their first 300 bytes are still different files.
    std::string prefix = "/" + std::string(300, 'p') + "/";
    EngineFile* a = ANIO_OpenByName((prefix + "a.map").c_str(), nullptr);
    EngineFile* b = ANIO_OpenByName((prefix + "b.map").c_str(), nullptr);
    uint32_t ia[2], ib[2];
    ANIO_FileIdentity(a, ia);
    ANIO_FileIdentity(b, ib);
    EXPECT_FALSE(ia[0] == ib[0] && ia[1] == ib[1]);
    EXPECT_FALSE(ANIO_SamePath(a, b));
    EXPECT_TRUE(ANIO_SamePath(a, a));
    EXPECT_TRUE(ANIO_SameIdentity(a, ia));
    std::string display = Text(ANIO_DisplayName(a));
    EXPECT_EQ(display.size(), 255u);
    EXPECT_EQ(display.substr(display.size() - 8), "...a.map");
    for (EngineFile* file : {empty, a, b}) ANIO_DisposeFile(file);
}

std::vector<uint8_t> ControlFile(uint32_t tag, uint32_t tableOffset, uint32_t tableBytes, size_t total) {
    std::vector<uint8_t> bytes(total, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    put(16, tableBytes);
    put(20, tableOffset);
    put(44, tag);
    for (size_t i = tableOffset; i < total && i < tableOffset + tableBytes; ++i) bytes[i] = uint8_t(i);
    return bytes;
}

TEST_F(AnioTest, ControlTableIsLoadedOnlyFromAWellFormedFile) {
    struct Case { const char* name; std::vector<uint8_t> bytes; int32_t error; };
    const Case cases[] = {
        {"good", ControlFile(kControlFileTag, 56, 8, 64), 0},
        {"wrong tag", ControlFile(FourCC("XXXX"), 56, 8, 64), kAnioControlTag},
        {"table past end", ControlFile(kControlFileTag, 56, 100, 64), kAnioTableOutsideFile},
        {"offset inside header", ControlFile(kControlFileTag, 8, 8, 64), kAnioTableOutsideFile},
        {"short header", std::vector<uint8_t>(20, 0), kAnioTableOutsideFile},
    };
    for (const Case& c : cases) {
        Err_ResetJobErrors();
        WriteAllBytes(folder / "job.ccn", c.bytes);
        EngineFile* file = ANIO_OpenByName((folder / "job.ccn").c_str(), nullptr);
        bool loaded = ANIO_LoadControlTable(file);
        EXPECT_EQ(loaded, c.error == 0) << c.name;
        EXPECT_EQ(gJobErrors.number, c.error) << c.name;
        if (c.error == 0) {
            ASSERT_NE(file->table, nullptr);
            EXPECT_EQ(file->tableBytes, 8u);
            EXPECT_EQ(file->table[0], 56);
        } else {
            EXPECT_EQ(file->table, nullptr) << c.name;
        }
        EXPECT_EQ(file->open, 0);
        ANIO_DisposeFile(file);
    }
}

}  // namespace
