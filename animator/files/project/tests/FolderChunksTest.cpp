// The work-folder and map-folder preference forms: written bytes, reading into the selected preference,
// older forms and a damaged path.
#include "animator/files/project/FolderChunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/render/PassSettings.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/util/FWString.h"

using namespace prj_test;

namespace {
class FolderChunks : public ::testing::Test {
protected:
    void SetUp() override { saved = CtlWrite_Preferences(); }
    void TearDown() override { CtlWrite_Preferences() = saved; }
    RenderWriterPreferences saved;
};

bool ReadFolder(const Bytes& bytes, PrjFolderSelector selector) {
    return Prj_ReadGroupBytes(bytes.data.data(), bytes.data.size(), "prefs", [&](Strm_Stream& body, uint32_t, int64_t size) {
        Prj_ReadFolderChunk(body, size, selector);
    });
}

Bytes Name(const char* text) {
    Bytes b;
    b.U32(uint32_t(std::strlen(text)));
    for (const char* c = text; *c != 0; ++c) b.U8(uint8_t(*c));
    return b;
}

// The path body of "renders/jobs": no type, two names.
Bytes JobsPath() { return Bytes().U32(0).U32(2).Raw(Name("renders")).Raw(Name("jobs")); }
}  // namespace

TEST_F(FolderChunks, EachPreferenceWritesItsOwnFormAndReadsBackIntoItsOwnSetting) {
    RenderWriterPreferences& p = CtlWrite_Preferences();
    p.workFolderChoice = 4;
    p.workFolder = "renders/jobs";
    p.mapFolderChoice = 1;
    p.mapFolder = "maps";
    Strm_MemoryStream out;
    Prj_WriteFolderChunk(out, kPrjWorkFolder);
    const Bytes work = Bytes().Form("rdvw", Bytes().Chunk("mode", Bytes().U16(4)).Chunk("fldr", JobsPath()));
    EXPECT_EQ(StreamBytes(out), work.data);

    Strm_MemoryStream map;
    Prj_WriteFolderChunk(map, kPrjMapFolder);
    const Bytes mapForm = Bytes().Form("rsvw", Bytes().Chunk("mode", Bytes().U16(1)).Chunk("fldr", Bytes().U32(0).U32(1).Raw(Name("maps"))));
    EXPECT_EQ(StreamBytes(map), mapForm.data);

    // The work folder's form read as the map folder: only the map folder's setting changes, whatever
    // the order of the chunks and with a chunk it does not know.
    const Bytes reordered = Bytes().Form("rsvw", Bytes().Chunk("fldr", JobsPath()).Chunk("xtra", Bytes().U32(9)).Chunk("mode", Bytes().U16(3)));
    ASSERT_TRUE(ReadFolder(reordered, kPrjMapFolder)) << Prj_LastReadError();
    EXPECT_EQ(p.mapFolderChoice, 3);
    EXPECT_EQ(p.mapFolder, "renders/jobs");
    EXPECT_EQ(p.workFolderChoice, 4);
    EXPECT_EQ(p.workFolder, "renders/jobs");
    ASSERT_TRUE(ReadFolder(work, kPrjWorkFolder)) << Prj_LastReadError();
    EXPECT_EQ(p.workFolderChoice, 4);
    EXPECT_EQ(p.workFolder, "renders/jobs");
}

TEST_F(FolderChunks, AnOlderFormWithItsFolderNumbersSetGivesTheProgramFolder) {
    FS_Path program;
    FS_GetFolderPath(1005, program);
    FWDynamicString programText;
    FS_GetNativePath(program, programText);

    struct Case {
        const char* tag;
        uint32_t value;
        bool programFolder;
    } cases[] = {{"drid", 1, true}, {"dird", 7, true}, {"vlid", 0x80000000u, true}, {"vlid", 0, false}};
    for (const Case& c : cases) {
        RenderWriterPreferences& p = CtlWrite_Preferences();
        p.workFolder = "before";
        // The older chunk comes before the folder: the folder read is still replaced at the end.
        const Bytes form = Bytes().Form("rdvw", Bytes().Chunk(c.tag, Bytes().U32(c.value)).Chunk("fldr", JobsPath()));
        ASSERT_TRUE(ReadFolder(form, kPrjWorkFolder)) << c.tag;
        EXPECT_EQ(p.workFolder, c.programFolder ? std::string(programText.GetText()) : std::string("renders/jobs"))
            << c.tag << " " << c.value;
    }
}

TEST_F(FolderChunks, APathLongerThanItsChunkIsRefused) {
    RenderWriterPreferences& p = CtlWrite_Preferences();
    p.mapFolder = "kept";
    const Bytes damaged = Bytes().Form("rsvw", Bytes().Chunk("fldr", Bytes().U32(0).U32(5).Raw(Name("renders"))));
    EXPECT_FALSE(ReadFolder(damaged, kPrjMapFolder));
    EXPECT_EQ(p.mapFolder, "kept");
}
