// The project file's container: an empty project as the independent decoder walks it, the settings
// read back, every truncation refused with its place, the version starting afresh with every read,
// the alerts, the merge reader, the families that cannot be stored yet, and older files' conversions.
#include "animator/files/project/ProjectFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/RenderSettingsChunks.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/render/RenderSettings.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "util/ResourceData.h"
#include "util/StringLists.h"

using namespace prj_test;

namespace {

class ProjectFile : public ::testing::Test {
protected:
    void SetUp() override {
        FS_SetFromNativePath(resourcePath, PROJECT_FILES_RESOURCES);
        resources = std::make_unique<Rsrc_FileScope>(resourcePath);
        ASSERT_NE(resources->reference, 0) << PROJECT_FILES_RESOURCES;
        Rsrc_SetSource(nullptr);
        Time_InitDefaults();
        Render_ResetSettings(Render_GlobalSettings());
        Vid_ResetQuickTimeOptions(Prj_QuickTimeOptions());
        Prj_ResetProjectNetwork();
        Render_FarmSwitch() = false;
        Render_FarmJobName() = "";
    }
    void TearDown() override { Scene_FreeAll(); }

    static std::vector<uint8_t> WriteToBytes(const char* note = "") {
        Strm_MemoryStream out;
        FWStr<255> name("test.prj"), annotation(note);
        EXPECT_TRUE(Prj_WriteProject(out, name, annotation)) << Prj_LastWriteError();
        return StreamBytes(out);
    }
    static bool Read(const std::vector<uint8_t>& bytes, PrjReadKind kind = PrjReadKind::Open) {
        return Prj_ReadProjectBytes(bytes.data(), bytes.size(), "test.prj", kind);
    }
    // Some values of every kind that differ from the defaults.
    static void ChangeSettings() {
        TimeSettings& t = Time_Settings();
        t.startTime = 1.0;
        t.endTime = 11.0;
        t.frameRate = 25.0;
        t.playbackRate = 25.0;
        t.totalFrames = 251;
        t.rangeStart = 10;
        t.rangeEnd = 200;
        t.currentFrame = 42;
        t.currentTime = 2.64;
        t.keyPosition = 3;
        t.frameStep = 2;
        t.selectionMode = kSelectRange;
        t.stepMode = 1;
        t.reverse = 1;
        t.fields = 1;
        t.secondField = 1;
        t.snapWindow = 0.02;
        t.ratePreset = 3;
        RenderSettings& r = Render_GlobalSettings();
        r.outputName = "frame####.img";
        r.imageWidth = 720;
        r.imageHeight = 486;
        r.imageOffsetH = -3;
        r.imageOffsetV = 7;
        r.regionLeft = 0.125;
        r.regionRight = 0.75;
        r.regionTop = 0.25;
        r.regionBottom = 0.5;
        r.pixelAspect = 0.9f;
        r.gamma = 2.2f;
        r.options = 0x0123ABCD & ~((1u << 13) | (1u << 20));
        r.blurOptions = 5;
        r.vrKind = 2;
        r.antialiasMode = 2;
        r.antialiasLevel = 4;
        r.subdivisionLevel = 1;
        r.adaptiveLow = 10;
        r.adaptiveHigh = 200;
        r.lineThickness = 1.5;
        r.blurThreshold = 0.75;
        r.shutterFraction = 0.25;
        r.shutterOffset = 0.125;
        r.blurSamples = 8;
        r.blurFrames = 3;
        r.rayDepth = 12;
        r.engineCode = 1;
        r.outputDepth = 6;
        r.outputFormat = 2;
        r.shadingMode = 3;
        r.renderProjection = 2;
        r.filmPreset = 0;
        r.filmWidth = 36.5;
        r.filmHeight = 24.25;
        r.filmUnits = 2;
        r.resolutionPreset = 3;
        r.objectRows = 5;
        r.objectTiltStart = 45.0;
        r.objectTiltEnd = -45.0;
        r.objectColumns = 12;
        r.objectPanStart = 10.0;
        r.objectPanEnd = 350.0;
        QuickTimeOptions& q = Prj_QuickTimeOptions();
        q = {FourCC("jpeg"), 32, 512, 256, 0x00190000, 12, 1000, 40, 128, 64};
    }
    static void ExpectSettings(const TimeSettings& t, const RenderSettings& r, const QuickTimeOptions& q) {
        const TimeSettings& u = Time_Settings();
        EXPECT_EQ(u.startTime, t.startTime);
        EXPECT_EQ(u.endTime, t.endTime);
        EXPECT_EQ(u.frameRate, t.frameRate);
        EXPECT_EQ(u.playbackRate, t.playbackRate);
        EXPECT_EQ(u.totalFrames, t.totalFrames);
        EXPECT_EQ(u.rangeStart, t.rangeStart);
        EXPECT_EQ(u.rangeEnd, t.rangeEnd);
        EXPECT_EQ(u.currentFrame, t.currentFrame);
        EXPECT_EQ(u.currentTime, t.currentTime);
        EXPECT_EQ(u.keyPosition, t.keyPosition);
        EXPECT_EQ(u.frameStep, t.frameStep);
        EXPECT_EQ(u.selectionMode, t.selectionMode);
        EXPECT_EQ(u.stepMode, t.stepMode);
        EXPECT_EQ(u.reverse, t.reverse);
        EXPECT_EQ(u.fields, t.fields);
        EXPECT_EQ(u.secondField, t.secondField);
        EXPECT_EQ(u.snapWindow, t.snapWindow);
        EXPECT_EQ(u.ratePreset, t.ratePreset);
        const RenderSettings& s = Render_GlobalSettings();
        EXPECT_TRUE(s.outputName.IsEqual(r.outputName));
        EXPECT_EQ(s.imageWidth, r.imageWidth);
        EXPECT_EQ(s.imageHeight, r.imageHeight);
        EXPECT_EQ(s.imageOffsetH, r.imageOffsetH);
        EXPECT_EQ(s.imageOffsetV, r.imageOffsetV);
        EXPECT_EQ(s.regionLeft, r.regionLeft);
        EXPECT_EQ(s.regionRight, r.regionRight);
        EXPECT_EQ(s.regionTop, r.regionTop);
        EXPECT_EQ(s.regionBottom, r.regionBottom);
        EXPECT_EQ(s.pixelAspect, r.pixelAspect);
        EXPECT_EQ(s.gamma, r.gamma);
        EXPECT_EQ(s.options, r.options);
        EXPECT_EQ(s.blurOptions, r.blurOptions);
        EXPECT_EQ(s.vrKind, r.vrKind);
        EXPECT_EQ(s.antialiasMode, r.antialiasMode);
        EXPECT_EQ(s.antialiasLevel, r.antialiasLevel);
        EXPECT_EQ(s.subdivisionLevel, r.subdivisionLevel);
        EXPECT_EQ(s.adaptiveLow, r.adaptiveLow);
        EXPECT_EQ(s.adaptiveHigh, r.adaptiveHigh);
        EXPECT_EQ(s.lineThickness, r.lineThickness);
        EXPECT_EQ(s.blurThreshold, r.blurThreshold);
        EXPECT_EQ(s.shutterFraction, r.shutterFraction);
        EXPECT_EQ(s.shutterOffset, r.shutterOffset);
        EXPECT_EQ(s.blurSamples, r.blurSamples);
        EXPECT_EQ(s.blurFrames, r.blurFrames);
        EXPECT_EQ(s.rayDepth, r.rayDepth);
        EXPECT_EQ(s.engineCode, r.engineCode);
        EXPECT_EQ(s.outputDepth, r.outputDepth);
        EXPECT_EQ(s.outputFormat, r.outputFormat);
        EXPECT_EQ(s.shadingMode, r.shadingMode);
        EXPECT_EQ(s.renderProjection, r.renderProjection);
        EXPECT_EQ(s.filmPreset, r.filmPreset);
        EXPECT_EQ(s.filmWidth, r.filmWidth);
        EXPECT_EQ(s.filmHeight, r.filmHeight);
        EXPECT_EQ(s.filmUnits, r.filmUnits);
        EXPECT_EQ(s.resolutionPreset, r.resolutionPreset);
        EXPECT_EQ(s.objectRows, r.objectRows);
        EXPECT_EQ(s.objectTiltStart, r.objectTiltStart);
        EXPECT_EQ(s.objectTiltEnd, r.objectTiltEnd);
        EXPECT_EQ(s.objectColumns, r.objectColumns);
        EXPECT_EQ(s.objectPanStart, r.objectPanStart);
        EXPECT_EQ(s.objectPanEnd, r.objectPanEnd);
        const QuickTimeOptions& p = Prj_QuickTimeOptions();
        EXPECT_EQ(std::memcmp(&p, &q, sizeof q), 0);
    }
    // Offsets at which a top-level chunk ends.
    static std::set<size_t> TopLevelEnds(const std::vector<uint8_t>& bytes) {
        std::set<size_t> ends{0};
        for (size_t at = 0; at + 8 <= bytes.size();) {
            const size_t size = size_t(bytes[at + 4]) << 24 | size_t(bytes[at + 5]) << 16 | size_t(bytes[at + 6]) << 8 | bytes[at + 7];
            at += 8 + size;
            ends.insert(at);
        }
        return ends;
    }

    FS_Path resourcePath;
    std::unique_ptr<Rsrc_FileScope> resources;
};

// A top-level group of chunks built by hand.
// Reals are 80-bit extended in files before version 210 (and in files without a version).
Bytes TimeGroup(double start, double end, int32_t total, double rate, bool extended) {
    auto real = [&](double v) { return extended ? Bytes().Ext80(v) : Bytes().F64(v); };
    return Bytes().Form("time", Bytes()
                                    .Chunk("tfrm", Bytes().U32(uint32_t(total)))
                                    .Chunk("stme", real(start))
                                    .Chunk("etme", real(end))
                                    .Chunk("unit", real(rate)));
}

Bytes Version(int16_t v) { return Bytes().Chunk("vrsn", Bytes().U16(uint16_t(v))); }

}  // namespace

TEST_F(ProjectFile, EmptyProjectIsWalkedExactlyByTheDecoder) {
    TempFolder folder;
    FS_Path path;
    FS_SetFromNativePath(path, (folder / "empty.prj").c_str());
    {
        Strm_FileStream out(path, 1);
        FWStr<255> name("empty.prj"), annotation("");
        ASSERT_TRUE(Prj_WriteProject(out, name, annotation)) << Prj_LastWriteError();
    }
    EXPECT_EQ(Prj_FileVersion, kPrjCurrentVersion);
    const std::string expected =
        "vrsn 3013\nmagc 4\nsysb 4\nanno 256 len=0\nFTBL 1002 entries=0\nFORM wndl scrn,dktp\nFORM dial \nFORM pall \n"
        "FORM prfs FORM dopt,FORM grdd,FORM grdl,FORM fcht,FORM unit,FORM prvw,FORM rdvw,FORM rsvw,memo,wact,auto,modm,"
        "tviw,labn\nFORM time gfrm,tfrm,sfrm,efrm,gkey,skip,stme,etme,unis,rrsl,nfsl,unit,cunt,rvrs,intl,cntl,gtme,gttl\n"
        "FORM rndr name,isze,ioff,mate,pxat,gama,flg0,flgb,flvr,volo,vooi,voox,vola,voai,voax,alse,lvaa,lvsp,admi,admx,"
        "lnth,rtrl,blth,shut,shus,blns,blfr,engn,rout,rfor,rshd,rprj,lens,flms,flmu,lsel,nete,netn\n"
        "FORM qtop vers,optn\nFORM olst \n";
    EXPECT_EQ(Decode("top", folder / "empty.prj"), expected);
    EXPECT_TRUE(Prj_ReadProject(path)) << Prj_LastReadError();
}

TEST_F(ProjectFile, SettingsReadBackEqual) {
    ChangeSettings();
    const TimeSettings time = Time_Settings();
    const RenderSettings render = Render_GlobalSettings();
    const QuickTimeOptions movie = Prj_QuickTimeOptions();
    const std::vector<uint8_t> bytes = WriteToBytes();
    Time_InitDefaults();
    Render_ResetSettings(Render_GlobalSettings());
    Vid_ResetQuickTimeOptions(Prj_QuickTimeOptions());
    ASSERT_TRUE(Read(bytes)) << Prj_LastReadError();
    ExpectSettings(time, render, movie);
    EXPECT_EQ(FirstDifference(WriteToBytes(), bytes), "");
}

TEST_F(ProjectFile, AnnotationFillsItsFieldWith255Characters) {
    const std::string note(300, 'n');
    const std::vector<uint8_t> bytes = WriteToBytes(note.c_str());
    // vrsn (10) + magc (12) + sysb (12), then the 'anno' header.
    ASSERT_GT(bytes.size(), 42u + 256u);
    EXPECT_EQ(std::string(bytes.begin() + 34, bytes.begin() + 38), "anno");
    EXPECT_EQ(bytes[42], 255);
    EXPECT_EQ(bytes[42 + 255], 'n');
}

TEST_F(ProjectFile, EveryTruncationFailsWithFileOffsetAndTag) {
    const std::vector<uint8_t> bytes = WriteToBytes();
    const std::set<size_t> ends = TopLevelEnds(bytes);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
        if (ends.count(cut)) {
            EXPECT_TRUE(Read(part)) << cut << ": " << Prj_LastReadError();
            continue;
        }
        ASSERT_FALSE(Read(part)) << cut;
        const std::string& message = Prj_LastReadError();
        EXPECT_EQ(message.rfind("test.prj at 0x", 0), 0u) << cut << ": " << message;
        EXPECT_NE(message.find("in '"), std::string::npos) << cut << ": " << message;
    }
}

TEST_F(ProjectFile, CorruptSizesFailWithThePlace) {
    std::vector<uint8_t> bytes = WriteToBytes();
    // The 'time' group claims more than the file holds.
    for (size_t at = 0; at + 12 <= bytes.size(); ++at) {
        if (std::memcmp(&bytes[at], "FORM", 4) == 0 && std::memcmp(&bytes[at + 8], "time", 4) == 0) {
            bytes[at + 4] = 0x7F;
            ASSERT_FALSE(Read(bytes));
            char expected[64];
            std::snprintf(expected, sizeof expected, "test.prj at 0x%zx in 'FORM'", at);
            EXPECT_EQ(Prj_LastReadError().rfind(expected, 0), 0u) << Prj_LastReadError();
            return;
        }
    }
    FAIL() << "no 'time' group";
}

TEST_F(ProjectFile, FileWithoutVersionReadsTheSameWhateverWasReadBefore) {
    // 301 frames from 0 to 10 s: the version-0 rule derives the rate (30), a current file keeps 25.
    const Bytes noVersion = TimeGroup(0.0, 10.0, 301, 25.0, true);
    ASSERT_TRUE(Read(noVersion.data));
    EXPECT_EQ(Time_Settings().frameRate, 30.0);
    ASSERT_TRUE(Read(Bytes().Raw(Version(kPrjCurrentVersion)).Raw(TimeGroup(0.0, 10.0, 301, 25.0, false)).data));
    EXPECT_EQ(Time_Settings().frameRate, 25.0);
    ASSERT_TRUE(Read(noVersion.data));
    EXPECT_EQ(Time_Settings().frameRate, 30.0);
    EXPECT_EQ(Prj_FileVersion, 0);
}

TEST_F(ProjectFile, NewerVersionAlertsAndIsStillRead) {
    struct Case {
        int16_t version;
        size_t alerts;
    } cases[] = {{kPrjCurrentVersion, 0}, {kPrjAnyVersion, 0}, {3014, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        AlertLog alerts;
        Prj_StateBits = 0;
        ASSERT_TRUE(Read(Bytes().Raw(Version(c.version)).Chunk("sysb", Bytes().U32(9)).data));
        EXPECT_EQ(Prj_StateBits, 9u);
        ASSERT_EQ(alerts.Count(), c.alerts);
        if (c.alerts) EXPECT_NE(AlertLog::Texts()[0].find("newer version"), std::string::npos);
    }
}

TEST_F(ProjectFile, OldElementListAlertsAndItsMembersAreReadAtTheTopLevel) {
    AlertLog alerts;
    Prj_StateBits = 0;
    ASSERT_TRUE(Read(Bytes().Raw(Version(2000)).Form("objl", Bytes().Chunk("sysb", Bytes().U32(1))).data))
        << Prj_LastReadError();
    EXPECT_EQ(Prj_StateBits, 1u);
    EXPECT_EQ(alerts.Count(), 1u);
}

TEST_F(ProjectFile, MergeReadsOnlyTheVersionAndTheElementGroups) {
    ChangeSettings();
    const std::vector<uint8_t> bytes = WriteToBytes();
    Time_InitDefaults();
    Render_ResetSettings(Render_GlobalSettings());
    Vid_ResetQuickTimeOptions(Prj_QuickTimeOptions());
    const TimeSettings time = Time_Settings();
    const RenderSettings render = Render_GlobalSettings();
    const QuickTimeOptions movie = Prj_QuickTimeOptions();
    Prj_ProjectStamp = 77;
    Prj_FileVersion = 5;
    ASSERT_TRUE(Read(bytes, PrjReadKind::Merge)) << Prj_LastReadError();
    ExpectSettings(time, render, movie);
    EXPECT_EQ(Prj_ProjectStamp, 77u);
    EXPECT_EQ(Prj_FileVersion, kPrjCurrentVersion);
}

TEST_F(ProjectFile, RecordsOfFamiliesNotStoredYetStopWritingAndReading) {
    NodeHeader* group = Elem_CreateRecord(kKindGroup);
    Scene_AddElement(group);
    Strm_MemoryStream out;
    FWStr<255> name("test.prj");
    EXPECT_FALSE(Prj_WriteProjectNoNote(out, name));
    EXPECT_NE(Prj_LastWriteError().find("groups"), std::string::npos) << Prj_LastWriteError();
    Scene_RemoveElement(group);
    Elem_FreeRecord(&group);

    EXPECT_FALSE(Read(Bytes().Raw(Version(kPrjCurrentVersion)).Form("grpl", Bytes().Chunk("prim", Bytes().U32(0))).data));
    EXPECT_NE(Prj_LastReadError().find("groups"), std::string::npos) << Prj_LastReadError();
}

TEST_F(ProjectFile, NetworkValuesStayWithTheProject) {
    Render_FarmSwitch() = false;
    Render_FarmJobName() = "studio";
    const Bytes file = Bytes()
                           .Raw(Version(kPrjCurrentVersion))
                           .Form("rndr", Bytes()
                                             .Chunk("nete", Bytes().U32(1))
                                             .Chunk("netn", Bytes().U8(4).Tag("farm").Raw(Bytes{std::vector<uint8_t>(251)})));
    ASSERT_TRUE(Read(file.data)) << Prj_LastReadError();
    EXPECT_FALSE(Render_FarmSwitch());
    EXPECT_TRUE(Render_FarmJobName().IsEqualCString("studio"));
    EXPECT_TRUE(Prj_ProjectNetwork().on);
    EXPECT_TRUE(Prj_ProjectNetwork().name.IsEqualCString("farm"));
    // Written back as the project's own values.
    ASSERT_TRUE(Read(WriteToBytes())) << Prj_LastReadError();
    EXPECT_TRUE(Prj_ProjectNetwork().on);
    EXPECT_TRUE(Prj_ProjectNetwork().name.IsEqualCString("farm"));
}

TEST_F(ProjectFile, OlderFilesAreConverted) {
    // Version 100: the time range in 'rndr', start equal to end: 300 frames at 30 per second.
    ASSERT_TRUE(Read(Bytes()
                         .Raw(Version(100))
                         .Form("rndr", Bytes()
                                           .Chunk("flg0", Bytes().U32(0))
                                           .Chunk("stme", Bytes().Ext80(1.0))
                                           .Chunk("etme", Bytes().Ext80(1.0))
                                           .Chunk("tfrm", Bytes().U16(1)))
                         .data))
        << Prj_LastReadError();
    EXPECT_EQ(Time_Settings().totalFrames, 300);
    EXPECT_EQ(Time_Settings().frameRate, 30.0);
    EXPECT_EQ(Time_Settings().startTime, 1.0);
    EXPECT_DOUBLE_EQ(Time_Settings().endTime, 1.0 + 299.0 / 30.0);

    // Version 100 with field rendering: 11 frames over 10 seconds give a rate of 0.5 and 22 frames.
    ASSERT_TRUE(Read(Bytes()
                         .Raw(Version(100))
                         .Form("rndr", Bytes()
                                           .Chunk("flg0", Bytes().U32(1u << 9))
                                           .Chunk("stme", Bytes().Ext80(0.0))
                                           .Chunk("etme", Bytes().Ext80(10.0))
                                           .Chunk("tfrm", Bytes().U16(11)))
                         .data))
        << Prj_LastReadError();
    EXPECT_EQ(Time_Settings().frameRate, 0.5);
    EXPECT_EQ(Time_Settings().totalFrames, 22);

    // Version 2750: output kind 5 becomes 8; the legacy world takes the converted flag word.
    ASSERT_TRUE(Read(Bytes().Raw(Version(2750)).Form("rndr", Bytes().Chunk("rout", Bytes().U16(5))).data));
    EXPECT_EQ(Render_GlobalSettings().outputDepth, 8);
    EXPECT_EQ(Prj_LegacyWorld().flags & (1u << 22), 1u << 22);

    // A current file with start 5 and end 2: swapped, reverse set; a current frame past the end is pulled in.
    Time_InitDefaults();
    ASSERT_TRUE(Read(Bytes()
                         .Raw(Version(kPrjCurrentVersion))
                         .Form("time", Bytes()
                                           .Chunk("stme", Bytes().F64(5.0))
                                           .Chunk("etme", Bytes().F64(2.0))
                                           .Chunk("gfrm", Bytes().U32(500))
                                           .Chunk("rvrs", Bytes().U32(1)))
                         .data));
    EXPECT_EQ(Time_Settings().startTime, 2.0);
    EXPECT_EQ(Time_Settings().endTime, 5.0);
    EXPECT_EQ(Time_Settings().reverse, 1);
    EXPECT_EQ(Time_Settings().currentFrame, 300);
}

TEST_F(ProjectFile, QuickTimeGroupWithoutOptionsKeepsThem) {
    Prj_QuickTimeOptions().pixelDepth = 16;
    ASSERT_TRUE(Read(Bytes().Raw(Version(kPrjCurrentVersion)).Form("qtop", Bytes().Chunk("vers", Bytes().U32(1000))).data));
    EXPECT_EQ(Prj_QuickTimeOptions().pixelDepth, 16u);
}

TEST_F(ProjectFile, DoubleQuadStoresTheLastComponentFirst) {
    const float quad[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    Strm_MemoryStream out;
    Prj_WriteDoubleQuad(out, FourCC("colr"), quad);
    EXPECT_EQ(StreamBytes(out), Bytes().Chunk("colr", Bytes().F64(4).F64(3).F64(2).F64(1)).data);
    float back[4] = {};
    out.SetPosition(8);
    Prj_ReadDoubleQuad(out, back);
    EXPECT_EQ(std::memcmp(back, quad, sizeof quad), 0);
}
