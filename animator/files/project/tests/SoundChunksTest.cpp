// Sound elements in a whole project: every field and cue read back and written again the same,
// the selection bit gated by the version, the cue count checked against its chunk.
#include "animator/files/project/SoundChunks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "animator/files/SoundElements.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/render/RenderSettings.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"
#include "util/ChunkFile.h"

using namespace prj_test;

namespace {

class SoundChunks : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
        Sound_RegisterKind();
        Time_InitDefaults();
        Render_ResetSettings(Render_GlobalSettings());
    }
    void TearDown() override {
        Scene_FreeAll();
        Elem_RegisterRecordKinds();
    }
    static std::vector<uint8_t> WriteProject() {
        Strm_MemoryStream out;
        FWStr<255> name("sounds.prj");
        EXPECT_TRUE(Prj_WriteProjectNoNote(out, name)) << Prj_LastWriteError();
        return StreamBytes(out);
    }
    static bool ReadProject(const std::vector<uint8_t>& bytes) {
        return Prj_ReadProjectBytes(bytes.data(), bytes.size(), "sounds.prj", PrjReadKind::Open);
    }
    static bool ReadSounds(const Bytes& list, int16_t version) {
        Prj_FileVersion = version;
        return Prj_ReadGroupBytes(list.data.data(), list.data.size(), "s.prj", [](Strm_Stream& body, uint32_t, int64_t size) {
            Prj_ReadSoundList(body, size);
        });
    }
    static void SetText(uint8_t* counted, const char* text) {
        counted[0] = uint8_t(std::strlen(text));
        std::memcpy(counted + 1, text, counted[0]);
    }
};

TEST_F(SoundChunks, EveryFieldAndCueReadsBackAndWritesTheSameBytes) {
    NodeHeader* plain = Elem_CreateNamed(kKindSound, "Thunder");
    Scene_AddElement(plain);
    Scene_AddElement(Elem_CreateNamed(kKindSound, "Rain"));
    SoundElementRecord* s = Sound_AsRecord(plain);
    ASSERT_NE(s, nullptr);
    Elem_SetActive(plain, 0);
    Elem_SetLabel(plain, 3);
    Node_SetRecordWord(plain, 2);
    s->startTime = 1.5;
    s->soundFlags = 0x11;
    s->volume = 5000;
    s->rate = 12000;
    s->track = 2;
    s->channel = -1;
    FS_SetFromNativePath(s->filePath, "/tmp/sounds/thunder.aif");
    s->cue0.word = 7;
    s->cue0.first = 0.25;
    SetText(s->cue0.text, "start");
    s->cues.resize(2);
    s->cues[1].second = 9.0;
    SetText(s->cues[1].text, std::string(255, 'x').c_str());

    const std::vector<uint8_t> first = WriteProject();
    Scene_FreeAll();
    ASSERT_TRUE(ReadProject(first)) << Prj_LastReadError();
    ASSERT_EQ(Scene_CountOfKind(kKindSound), 2);
    NodeHeader* back = Scene_NthOfKind(kKindSound, 1);
    const SoundElementRecord* r = Sound_AsRecord(back);
    ASSERT_NE(r, nullptr);
    FWStr<255> name;
    Elem_GetName(back, name);
    EXPECT_STREQ(name.GetText(), "Thunder");
    EXPECT_FALSE(Elem_IsActive(back));
    EXPECT_EQ(Elem_GetLabel(back), 3);
    EXPECT_EQ(Node_GetRecordWord(back) & 2u, 2u);
    EXPECT_EQ(r->startTime, 1.5);
    EXPECT_EQ(r->soundFlags, 0x11);
    EXPECT_EQ(r->volume, 5000);
    EXPECT_EQ(r->rate, 12000);
    EXPECT_EQ(r->track, 2);
    EXPECT_EQ(r->channel, -1);
    EXPECT_STREQ(FWStr<255>(r->filePath.LastName()).GetText(), "thunder.aif");
    ASSERT_EQ(r->cues.size(), 2u);
    EXPECT_EQ(r->cue0.word, 7);
    EXPECT_EQ(r->cue0.first, 0.25);
    EXPECT_EQ(std::memcmp(r->cue0.text, "\x05start", 6), 0);
    EXPECT_EQ(r->cues[1].second, 9.0);
    EXPECT_EQ(r->cues[1].text[0], 255);
    EXPECT_EQ(Sound_CountCues(Scene_NthOfKind(kKindSound, 2)), 0);

    const std::vector<uint8_t> second = WriteProject();
    EXPECT_EQ(FirstDifference(first, second), "");
    TempFolder folder;
    WriteFile(folder / "sounds.prj", second);
    const std::string walked = Decode("top", folder / "sounds.prj");
    EXPECT_NE(walked.find("FORM sndl FORM sndt,FORM sndt"), std::string::npos) << walked;
}

TEST_F(SoundChunks, SelectionBitIsReadFromVersion3011) {
    const Bytes sndt = Bytes().Form("sndl", Bytes().Form("sndt", Bytes().Chunk("bflg", Bytes().U32(3))));
    ASSERT_TRUE(ReadSounds(sndt, 3010)) << Prj_LastReadError();
    ASSERT_TRUE(ReadSounds(sndt, 3011)) << Prj_LastReadError();
    EXPECT_EQ(Node_GetRecordWord(Scene_NthOfKind(kKindSound, 1)) & 2u, 0u);
    EXPECT_EQ(Node_GetRecordWord(Scene_NthOfKind(kKindSound, 2)) & 2u, 2u);
    EXPECT_TRUE(Elem_IsActive(Scene_NthOfKind(kKindSound, 2)));
}

TEST_F(SoundChunks, CueCountsBeyondTheirChunkFailAndNegativeCountsEmptyTheCues) {
    // One cue's bytes, but a count of two and of a billion: refused before anything is sized.
    Bytes cue;
    cue.U32(1).F64(0).F64(0).U8(0);
    for (int i = 0; i < 255; ++i) cue.U8(0);
    for (uint32_t n : {2u, 1000000000u, 0x7fffffffu}) {
        const Bytes list = Bytes().Form("sndl", Bytes().Form("sndt", Bytes().Chunk("cues", Bytes().U32(1000).U32(n).Raw(cue))));
        EXPECT_FALSE(ReadSounds(list, 3013)) << n;
        EXPECT_NE(Prj_LastReadError().find("'cues'"), std::string::npos) << Prj_LastReadError();
    }
    Scene_FreeAll();
    const Bytes negative = Bytes().Form("sndl", Bytes().Form("sndt", Bytes().Chunk("cues", Bytes().U32(1000).U32(0xffffffffu))));
    ASSERT_TRUE(ReadSounds(negative, 3013)) << Prj_LastReadError();
    EXPECT_EQ(Sound_CountCues(Scene_NthOfKind(kKindSound, 1)), 0);
}

}  // namespace
