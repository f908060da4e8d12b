// Cameras and lights in a whole project: every stored field and reference read back and written the
// same, the option bits of old light files, and chunks that run past their group.
#include "animator/files/project/CameraChunks.h"
#include "animator/files/project/LightChunks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/render/GlowLayers.h"
#include "animator/render/RenderSettings.h"
#include "animator/scene/CameraRecord.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/LightRecord.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/SelectionSets.h"
#include "animator/scene/SmokeRecord.h"
#include "animator/scene/TimeBase.h"
#include "util/ChunkFile.h"

using namespace prj_test;

namespace {

class CameraLightChunks : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
        Smoke_RegisterRecordKind();
        SelSet_ResetState();
        Render_FreeGlowLayers();
        Time_InitDefaults();
        Render_ResetSettings(Render_GlobalSettings());
        Camera_IconSettings() = {};
        Light_IconSettings() = {};
    }
    void TearDown() override {
        Render_FreeGlowLayers();
        SelSet_ResetState();
        Scene_FreeAll();
        Elem_RegisterRecordKinds();
        Camera_IconSettings() = {};
        Light_IconSettings() = {};
    }
    static std::vector<uint8_t> WriteProject() {
        Strm_MemoryStream out;
        FWStr<255> name("cl.prj");
        EXPECT_TRUE(Prj_WriteProjectNoNote(out, name)) << Prj_LastWriteError();
        return StreamBytes(out);
    }
    static bool Read(const std::vector<uint8_t>& bytes) {
        Strm_MemoryStream stream(const_cast<uint8_t*>(bytes.data()), bytes.size());
        return Prj_ReadProjectStream(stream, "cl.prj", PrjReadKind::Open, nullptr);
    }
    static SelectionSet* NewSet(const char* name) {
        FWStr<255> text(name);
        SelectionSet* set = SelSet_New(nullptr);
        SelSet_SetName(set, text);
        SelSet_Insert(SelSet_Count() ? SelSet_GetNth(SelSet_Count()) : nullptr, set);
        return set;
    }
    static NodeHeader* Add(int16_t kind, const char* name) {
        NodeHeader* e = Elem_CreateNamed(kind, name);
        Scene_AddElement(e);
        return e;
    }
    static std::string Position(const NodeHeader* e) {
        if (!e) return "none";
        if (const SelectionSet* s = SelSet_AsSet(e)) return "set" + std::to_string(SelSet_IndexOf(s));
        return std::to_string(Node_GetKind(e)) + ":" + std::to_string(Scene_IndexInKind(e));
    }
    // Every field the chunks carry, references as kind and position.
    static std::string Dump() {
        std::string d;
        auto add = [&](const char* what, auto v) { d += std::string(what) + "=" + std::to_string(v) + " "; };
        const CameraIconSettings& ci = Camera_IconSettings();
        const LightIconSettings& li = Light_IconSettings();
        d += "icons " + std::to_string(ci.a) + "," + std::to_string(ci.d) + " " + std::to_string(li.size) + "," +
             std::to_string(li.third) + "\n";
        for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e)) {
            FWStr<255> name;
            Elem_GetName(e, name);
            d += Position(e) + " " + name.GetText() + " ";
            add("label", Elem_GetLabel(e));
            add("active", Elem_IsActive(e));
            add("hidden", Elem_IsHidden(e));
            add("nokey", Elem_IsNoKeying(e));
            add("path1", Elem_ShowsMotionPath(e, 1));
            add("path2", Elem_ShowsMotionPath(e, 2));
            if (const CameraElementRecord* c = Camera_AsRecord(e)) {
                add("flags", c->cameraFlags);
                add("roto", c->renderImages);
                add("stereo", c->stereoEnabled);
                add("view", c->viewFormat);
                add("eyes", c->stereoEyes);
                add("converge", c->stereoConvergeOnTarget);
                add("dof", c->dofEnabled);
                add("dofmode", c->dofFocusOnTarget);
                add("jitter", c->jitter);
                add("shutter", c->shutter);
                add("targetmode", c->mapTargetMode);
                d += "target=" + Position(c->mapTarget) + " ";
                for (uint8_t b : c->iconColor) add("c", b);
            }
            if (const LightElementRecord* l = Light_AsRecord(e)) {
                add("type", l->lightType);
                add("shadow", l->shadow.method);
                add("w0", l->shadow.optionWord0);
                add("s0", l->shadow.secondWord0);
                add("w1", l->shadow.optionWord1);
                add("s1", l->shadow.secondWord1);
                add("n1", l->shadow.count);
                add("image", l->image.enabled);
                for (int32_t n = 0; n < kLightOptionCount; ++n) add("o", *Light_OptionByte(const_cast<LightElementRecord*>(l), n));
                add("setmode", l->setList.mode);
                add("notempty", l->setList.notEmpty);
                for (const LightSetEntry& s : l->setList.entries) d += "set(" + std::to_string(s.flags) + "," + Position(s.set) + ") ";
                d += "smoke=" + Position(l->smokeA) + "," + Position(l->smokeB) + " source=" + Position(l->linkSource) + " ";
                add("mask", l->linkMask);
                add("options", l->flareOptions);
            }
            d += "\n";
        }
        return d;
    }
    // Two cameras and three lights with every stored field away from its default; the lights name the
    // smoke elements, each other and the selection sets, the second camera the second set.
    static void BuildScene() {
        SelectionSet* first = NewSet("Front");
        SelectionSet* second = NewSet("Back");
        NodeHeader* smokeA = Add(kKindSmoke, "Haze");
        NodeHeader* smokeB = Add(kKindSmoke, "Fog");
        Add(kKindCamera, "Main");
        NodeHeader* cam = Add(kKindCamera, "Side camera with a name longer than thirty-one");
        Elem_SetLabel(cam, 5);
        Elem_SetHidden(cam, true);
        Elem_SetShowMotionPath(cam, 2, true);
        CameraElementRecord* c = Camera_AsRecord(cam);
        c->cameraFlags = 0x2D;
        c->renderImages = 0;
        c->stereoEnabled = 1;
        c->viewFormat = 3;
        c->stereoEyes = 2;
        c->stereoConvergeOnTarget = 1;
        c->dofEnabled = 1;
        c->dofFocusOnTarget = -3;
        c->jitter = 0.25;
        c->shutter = 1;
        c->mapTargetMode = 2;
        c->mapTarget = &second->header;
        c->iconColor[0] = 200, c->iconColor[1] = 10, c->iconColor[2] = 20, c->iconColor[3] = 30;
        Camera_IconSettings() = {2.5f, 1.0f, 0.5f, 0.25f};

        NodeHeader* key = Add(kKindLight, "Key");
        NodeHeader* fill = Add(kKindLight, "Fill");
        Add(kKindLight, "Rim");
        LightElementRecord* k = Light_AsRecord(key);
        k->lightType = 2;
        Elem_SetNoKeying(key, true);
        for (int32_t n : {0, 4, 9, 21, 23}) *Light_OptionByte(k, n) ^= 1;
        LightShadow_SetKind(&k->shadow, 1);
        k->shadow.optionWord1 = 7, k->shadow.secondWord1 = -2, k->shadow.count = 40;
        LightSetList_Add(&k->setList, &second->header);
        LightSetList_Add(&k->setList, &first->header);
        LightSetList_SetFlags(&k->setList, 1, 0);
        k->setList.mode = 1;
        k->smokeA = smokeB;
        k->smokeB = smokeA;
        k->linkSource = fill;
        k->linkMask = 0x0F0F;
        k->flareOptions = 6;
        LightElementRecord* f = Light_AsRecord(fill);
        *Light_OptionByte(f, 8) = 1;
        f->shadow.optionWord0 = 3, f->shadow.secondWord0 = 4;
        f->linkSource = key;
        f->linkMask = 1;
        Light_IconSettings() = {3.0f, 0.5f, 0xDEADBEEFu, 2.0f};
    }
};

TEST_F(CameraLightChunks, CamerasAndLightsReadBackWithTheirReferencesAndWriteTheSameBytes) {
    BuildScene();
    const std::vector<uint8_t> bytes = WriteProject();
    const std::string before = Dump();

    SelSet_ResetState();
    Scene_FreeAll();
    Camera_IconSettings() = {};
    Light_IconSettings() = {};
    ASSERT_TRUE(Read(bytes)) << Prj_LastReadError();
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(FirstDifference(WriteProject(), bytes), "");
}

TEST_F(CameraLightChunks, TheDecoderReadsNamesAndReferencesFromTheFileAlone) {
    BuildScene();
    TempFolder folder;
    WriteFile(folder / "cl.prj", WriteProject());
    const std::string out = Shell("/usr/bin/python3 " + std::string(std::getenv("SUITE_SOURCE_DIR")) +
                                  "/animator/files/project/tests/walk_project.py elements " + (folder / "cl.prj").string());
    for (const char* line : {"element 1:1 name=Main cmps=0\n", "element 1:2 name=Side camera with a name longer  cmps=2\n",
                             "element 4:1 name=Key smkg=2 smkf=1 mlgt=2\n", "element 4:2 name=Fill mlgt=1\n",
                             "element 4:3 name=Rim\n", "element 10:1 name=Haze\n", "element 10:2 name=Fog\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
}

TEST_F(CameraLightChunks, AMergeResolvesReferencesToItsOwnRecords) {
    BuildScene();
    const std::vector<uint8_t> bytes = WriteProject();
    Strm_MemoryStream stream(const_cast<uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(Prj_ReadProjectStream(stream, "cl.prj", PrjReadKind::Merge, nullptr)) << Prj_LastReadError();
    ASSERT_EQ(Scene_CountOfKind(kKindLight), 6);
    const LightElementRecord* key = Light_AsRecord(Scene_NthOfKind(kKindLight, 4));
    const LightElementRecord* fill = Light_AsRecord(Scene_NthOfKind(kKindLight, 5));
    EXPECT_EQ(Position(key->linkSource), "4:5");
    EXPECT_EQ(Position(fill->linkSource), "4:4");
    EXPECT_EQ(Position(key->smokeA), "10:4");
    EXPECT_EQ(Position(key->smokeB), "10:3");
    ASSERT_EQ(key->setList.entries.size(), 2u);
    EXPECT_EQ(Position(key->setList.entries[0].set), "set4");
    EXPECT_EQ(Position(key->setList.entries[1].set), "set3");
    EXPECT_EQ(Position(Camera_AsRecord(Scene_NthOfKind(kKindCamera, 4))->mapTarget), "set4");
}

TEST_F(CameraLightChunks, ReferencesThatNameNothingLeaveNone) {
    // A light naming smoke 3, light 9, itself as source and set 4 of a file that holds none of them.
    const Bytes lite = Bytes()
                           .Chunk("bflg", Bytes().U32(1))
                           .Chunk("smkg", Bytes().U32(3))
                           .Chunk("mlgt", Bytes().U32(1))
                           .Form("luml", Bytes().Chunk("iset", Bytes().U32(4)).Chunk("iflg", Bytes().U32(1)));
    const Bytes cama = Bytes().Chunk("cmpm", Bytes().U32(2)).Chunk("cmps", Bytes().U32(4));
    const Bytes file = Bytes()
                           .Chunk("vrsn", Bytes().U16(kPrjCurrentVersion))
                           .Form("caml", Bytes().Form("cama", cama))
                           .Form("litl", Bytes().Form("lite", lite));
    ASSERT_TRUE(Read(file.data)) << Prj_LastReadError();
    const LightElementRecord* l = Light_AsRecord(Scene_FirstOfKind(kKindLight));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->smokeA, nullptr);
    EXPECT_EQ(l->linkSource, nullptr);
    EXPECT_TRUE(l->setList.entries.empty());
    EXPECT_EQ(l->setList.notEmpty, 0);
    EXPECT_EQ(Camera_AsRecord(Scene_FirstOfKind(kKindCamera))->mapTarget, nullptr);
}

// Option bits of old files: bit 6 also sets the option word up to version 200, bit 7 counts from
// version 200, and O4 and O8 come from bits 27 and 28 only when a 'bflg' was read.
TEST_F(CameraLightChunks, OldLightFlagBits) {
    constexpr uint32_t kBits = 1u << 6 | 1u << 27;   // bit 7 clear: O21 (on by default) goes off
    struct Case {
        int16_t version;
        bool withFlags;
        int32_t options;      // bit 0 of the option word
        uint8_t option21, option4, option8;
    } cases[] = {
        {199, true, 1, 1, 1, 0},
        {200, true, 1, 0, 1, 0},
        {201, true, 0, 0, 1, 0},
        {201, false, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Bytes lite;
        if (c.withFlags) lite.Chunk("bflg", Bytes().U32(kBits));
        lite.Chunk("labl", Bytes().U32(1));
        Prj_FileVersion = c.version;
        ASSERT_TRUE(Prj_ReadGroupBytes(Bytes().Form("litl", Bytes().Form("lite", lite)).data.data(),
                                       Bytes().Form("litl", Bytes().Form("lite", lite)).data.size(), "old.prj",
                                       [](Strm_Stream& body, uint32_t, int64_t size) { Prj_ReadLightList(body, size); }))
            << Prj_LastReadError();
        LightElementRecord* l = Light_AsRecord(Scene_FirstOfKind(kKindLight));
        ASSERT_NE(l, nullptr);
        const std::string where = "version " + std::to_string(c.version) + (c.withFlags ? " with" : " without") + " 'bflg'";
        EXPECT_EQ(l->flareOptions & 1, c.options) << where;
        EXPECT_EQ(*Light_OptionByte(l, 21), c.option21) << where;
        EXPECT_EQ(*Light_OptionByte(l, 4), c.option4) << where;
        EXPECT_EQ(*Light_OptionByte(l, 8), c.option8) << where;
        Scene_FreeAll();
    }
}

// Older light files: the shadow block size is at least 1, the two channels 'ssfg' and 'ssgl' fed take
// 100 up to version 2800 when the file has none, and a light without a roll channel gets one after its
// target channel.
TEST_F(CameraLightChunks, OldLightFixUps) {
    struct Case {
        int16_t version;
        double expected2220;
    } cases[] = {{2800, 100.0}, {2801, 0.0}};
    for (const Case& c : cases) {
        NodeHeader* light = Add(kKindLight, "Old");
        ChannelRecord* list = nullptr;
        const double zero = 0.0;
        for (int32_t id : {1100, 2220, 2230, 4010, 4020})
            Chan_Insert(&list, Chan_Create(kChannelScalar, id, 0, 1, 1, 0, light, nullptr, 0, 0, 5, nullptr, 5, kValueDouble, &zero),
                        nullptr);
        Elem_SetChannels(light, list);
        const Bytes group =
            Bytes().Form("lite", Bytes().Form("shdw", Bytes().Chunk("type", Bytes().U16(0)).Chunk("bsze", Bytes().U32(0).U32(5))));
        Prj_FileVersion = c.version;
        ASSERT_TRUE(Prj_ReadGroupBytes(group.data.data(), group.data.size(), "old.prj", [&](Strm_Stream& body, uint32_t, int64_t size) {
            Prj_ReadLightChunk(body, size, light);
        })) << Prj_LastReadError();
        auto value = [&](int32_t id) {
            double v = -1;
            Chan_GetCurrentValue(Chan_Find(Elem_GetChannels(light), id), kValueDouble, &v);
            return v;
        };
        EXPECT_EQ(value(2220), c.expected2220) << c.version;
        EXPECT_EQ(value(2230), c.expected2220) << c.version;
        EXPECT_EQ(value(4010), 1.0);
        EXPECT_EQ(value(4020), 5.0);
        ChannelRecord* target = Chan_Find(Elem_GetChannels(light), 1100);
        ASSERT_NE(Chan_GetNext(target), nullptr);
        EXPECT_EQ(Chan_GetId(Chan_GetNext(target)), 1110);
        Scene_FreeAll();
    }
}

// A chunk whose stated size runs past its group, or a word chunk too short for its word, stops the
// read with an error that names the place.
TEST_F(CameraLightChunks, ChunksPastTheirGroupAreErrors) {
    auto overrun = [](const char* tag) {
        Bytes body;
        body.Tag(tag).U32(400).U32(1);   // claims 400 bytes, holds 4
        return body;
    };
    const struct {
        const char* list;
        const char* member;
        Bytes body;
    } cases[] = {
        {"litl", "lite", overrun("labl")},
        {"litl", "lite", Bytes().Chunk("bflg", Bytes().U16(1))},
        {"litl", "lite", Bytes().Form("shdw", overrun("rtss"))},
        {"caml", "cama", overrun("jitr")},
        {"caml", "cama", Bytes().Chunk("cmps", Bytes().U8(1))},
    };
    for (const auto& c : cases) {
        const Bytes file = Bytes().Chunk("vrsn", Bytes().U16(kPrjCurrentVersion)).Form(c.list, Bytes().Form(c.member, c.body));
        EXPECT_FALSE(Read(file.data)) << c.list;
        EXPECT_FALSE(Prj_LastReadError().empty()) << c.list;
        Scene_FreeAll();
    }
}

}  // namespace
