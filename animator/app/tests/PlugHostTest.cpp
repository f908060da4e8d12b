// The plug-in host: loading libraries and finding their entry, the capability cache, reports of a missing entry,
// instances and their scratch buffer, the host callbacks' checks and answers, and the galleries.
#include "animator/app/PlugHost.h"
#include "animator/app/tests/plugins/ProbeState.h"

#include "animator/scene/TimeBase.h"
#include "framework/app/DiskImage.h"
#include "framework/plugin_api/ApiSupport.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

const bool kHeadless = (Win32Test::UseBackend(Win32Test::BackendKind::Headless), Win32Test::Reset(), true);

FS_Path PathOf(const std::string& text) {
    FS_Path path;
    FS_SetFromNativePath(path, text.c_str());
    return path;
}

const std::string kProbes = PROBE_FOLDER;
const std::string kOthers = std::string(PROBE_FOLDER) + "-other";

// The state of a test plug-in the host has loaded (the same library object, found by its path).
ProbeState* StateOf(const std::string& library) {
    void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr) return nullptr;
    auto state = reinterpret_cast<ProbeStateFunction>(dlsym(module, "ProbeStateOf"));
    dlclose(module);
    return state != nullptr ? state() : nullptr;
}

int Count(const ProbeState* state, uint32_t selector) {
    return int(std::count(state->received, state->received + state->receivedCount, selector));
}

std::string Message(int32_t n) {
    FWDynamicString text;
    Plug_Message(text, kPlugMessages, n);
    return text.GetText();
}

class PlugHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FS_RegisterFileType(PlugCode("OVPM"), FWDynamicString("plm"), PlugCode("OVAM"));
        FS_RegisterFileType(PlugCode("OVPF"), FWDynamicString("plf"), PlugCode("OVAM"));
        FS_RegisterFileType(PlugCode("RSRC"), FWDynamicString("rsc"), PlugCode("OVAM"));
        resources = Rsrc_OpenResFile(FWDynamicString(PLUG_HOST_RESOURCES), 1);
        ASSERT_GT(resources, 0);
    }
    static void TearDownTestSuite() {
        Plug_FreeAllInstances();
        Plug_ClearGalleries();
        Plug_FreeLibraries();
        Rsrc_CloseResFile(resources);
    }
    void SetUp() override {
        Win32Test::Reset();
        Plug_SetReportErrors(true);
    }
    void TearDown() override { Plug_FreeAllInstances(); }

    // A model instance of a library in the given folder, linked into the live list.
    PlugInstance* Instance(const std::string& file, PlugHostCallback callback = Plug_ModelCallback) {
        FS_Path path = PathOf(file);
        int32_t library = Plug_FindLibrary(kPlugKindModel, path);
        if (library == 0) library = Plug_AddLibrary(kPlugKindModel, path);
        PlugInstance* instance = Plug_NewInstance(1, kPlugKindModel, &path, library, callback, nullptr,
                                                  kPlugCreatorModel, nullptr, 0);
        Plug_LinkInstance(nullptr, instance);
        return instance;
    }

    static int32_t resources;
};
int32_t PlugHost::resources = 0;

}  // namespace

TEST_F(PlugHost, EntryIsFoundByItsNamesOnTheLibrarysOwnHandle) {
    PlugInstance* upper = Instance(kProbes + "/ProbeModel.plm");
    PlugInstance* mixed = Instance(kOthers + "/ProbeMixed.plm");
    ASSERT_GT(upper->libraryIndex, 0);
    ASSERT_GT(mixed->libraryIndex, 0);
    EXPECT_TRUE(Plug_Init(upper));
    EXPECT_TRUE(Plug_Init(mixed));
    EXPECT_EQ(StateOf(kProbes + "/ProbeModel.plm")->reachedBy, 3);   // only "MAIN"
    EXPECT_EQ(StateOf(kOthers + "/ProbeMixed.plm")->reachedBy, 1);   // "main" before "Main"
    EXPECT_EQ(Plug_AddLibrary(kPlugKindModel, PathOf(kOthers + "/ProbeNoEntry.plm")), 0);
    EXPECT_EQ(Plug_AddLibrary(kPlugKindModel, PathOf(kOthers + "/Missing.plm")), 0);
    EXPECT_EQ(Plug_LibraryEntry(0), nullptr);
    // Each call registers the library's folder as the interface's home directory.
    EXPECT_EQ(Api_GetHomeDirectoryRef(), Plug_LibraryFolder(mixed->libraryIndex));
    EXPECT_EQ(Plug_FindLibrary(kPlugKindModel, PathOf(kProbes + "/ProbeModel.plm")), upper->libraryIndex);
    EXPECT_EQ(Plug_FindLibrary(kPlugKindFlare, PathOf(kProbes + "/ProbeModel.plm")), 0);
}

TEST_F(PlugHost, CapabilityCacheHonoursEveryAnswerToCheck) {
    PlugInstance* instance = Instance(kProbes + "/ProbeModel.plm");
    ProbeState* state = StateOf(kProbes + "/ProbeModel.plm");
    *state = ProbeState{};
    state->checkCount = 3;
    const uint32_t codes[] = {PlugCode("INIT"), PlugCode("INTF"), PlugCode("UCHN")};
    const int32_t answers[] = {3, 2, 0};   // declined, CHEK not understood, accepted
    for (int i = 0; i < 3; ++i) {
        state->checkCodes[i] = codes[i];
        state->checkAnswers[i] = answers[i];
    }
    struct Case {
        uint32_t selector;
        bool sent;
    };
    const Case cases[] = {{PlugCode("INIT"), false}, {PlugCode("INTF"), true}, {PlugCode("UCHN"), true}};
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) EXPECT_EQ(Plug_CanDo(instance, c.selector), c.sent) << round;
    }
    EXPECT_EQ(Count(state, PlugCode("CHEK")), 3);   // one question each, then the cache answers
    EXPECT_TRUE(Plug_Init(instance));                 // withheld: nothing to report
    EXPECT_EQ(Count(state, PlugCode("INIT")), 0);
    EXPECT_TRUE(Plug_RunInterface(instance));
    EXPECT_EQ(Count(state, PlugCode("INTF")), 1);

    // A code without a cache place is asked about every time.
    Plug_CanDo(instance, PlugCode("XTRA"));
    Plug_CanDo(instance, PlugCode("XTRA"));
    EXPECT_EQ(Count(state, PlugCode("CHEK")), 5);

    // A copy asks again.
    PlugInstance* copy = nullptr;
    Plug_CopyInstance(instance, &copy, nullptr);
    ASSERT_NE(copy, nullptr);
    Plug_CanDo(copy, PlugCode("UCHN"));
    EXPECT_EQ(Count(state, PlugCode("CHEK")), 6);
}

TEST_F(PlugHost, AMissingEntryIsReportedOnceThenEachSenderFails) {
    FS_Path path = PathOf(kOthers + "/ProbeNoEntry.plm");
    PlugInstance* instance =
        Plug_NewInstance(1, kPlugKindModel, &path, 0, Plug_ModelCallback, nullptr, kPlugCreatorModel, nullptr, 0);
    Plug_LinkInstance(nullptr, instance);
    EXPECT_FALSE(Plug_Init(instance));
    EXPECT_FALSE(Plug_Init(instance));
    PlugInfoTexts info;
    EXPECT_FALSE(Plug_GetInfo(instance, info));
    auto texts = Win32Test::MessageBoxTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "ProbeNoEntry.plm\rThe plug-in cannot be called: its library is missing or has no entry point.");
    EXPECT_NE(texts[1].find("cannot be started"), std::string::npos);
    EXPECT_EQ(texts[2], texts[1]);
    EXPECT_NE(texts[3].find("information"), std::string::npos);
    EXPECT_EQ(Message(20).find("^"), std::string::npos);
}

TEST_F(PlugHost, FailedInitIsReportedWithTheResultsText) {
    PlugInstance* instance = Instance(kProbes + "/ProbeModel.plm");
    ProbeState* state = StateOf(kProbes + "/ProbeModel.plm");
    *state = ProbeState{};
    state->initAnswer = 6;
    EXPECT_FALSE(Plug_Init(instance));
    auto texts = Win32Test::MessageBoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("could not be started"), std::string::npos);
    EXPECT_NE(texts[0].find("Plug-in could not get a required resource"), std::string::npos);
    Plug_SetReportErrors(false);
    EXPECT_FALSE(Plug_Init(instance));
    EXPECT_EQ(Win32Test::MessageBoxTexts().size(), 1u);
}

TEST_F(PlugHost, InfoFlagsNarrowTheOptions) {
    PlugInstance* instance = Instance(kProbes + "/ProbeModel.plm");
    ProbeState* state = StateOf(kProbes + "/ProbeModel.plm");
    const struct {
        int32_t flags;
        int32_t options;
    } cases[] = {{1, 0}, {15, 7}, {0, 1}, {1 | 4, 2}};
    for (const auto& c : cases) {
        *state = ProbeState{};
        state->infoFlags = c.flags;
        instance->options = 7;
        Plug_ApplyInfoFlags(instance);
        EXPECT_EQ(instance->options, c.options) << c.flags;
    }
    PlugInfoTexts info;
    EXPECT_TRUE(Plug_GetInfo(instance, info));
    EXPECT_EQ(info.version, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.name + 1), info.name[0]), "Probe");
}

TEST_F(PlugHost, ScratchBufferRestartsAndRefusesOversizedRequests) {
    PlugInstance* instance = Instance(kProbes + "/ProbeModel.plm");
    ASSERT_NE(Plug_ScratchAlloc(instance, 3250), nullptr);
    void* block = Plug_ScratchAlloc(instance, 100);
    EXPECT_EQ(block, instance->scratch);
    EXPECT_EQ(instance->scratchUsed, 100);
    EXPECT_EQ(Plug_ScratchAlloc(instance, kPlugScratchBytes + 1), nullptr);
    EXPECT_EQ(instance->scratchUsed, 100);
}

namespace {

// A record of the request's own size with the instance word set.
struct Request {
    explicit Request(PlugInstance* instance, int32_t size) : bytes(size_t(size) + 16, 0), size(size) {
        std::memcpy(bytes.data(), &instance, sizeof instance);
    }
    void* Data() { return bytes.data(); }
    std::vector<uint8_t> bytes;
    int32_t size;
};

}  // namespace

TEST_F(PlugHost, CallbacksCheckSizeAndCodeBeforeAnswering) {
    PlugInstance* instance = Instance(kProbes + "/ProbeModel.plm");
    const struct {
        const char* code;
        int32_t size;
    } own[] = {
        {"CHEK", sizeof(HostCodeRecord)},        {"CREA", sizeof(HostCodeRecord)},
        {"SYNC", sizeof(HostCodeRecord)},        {"FREE", sizeof(HostSizeRecord)},
        {"ALOC", sizeof(HostDataBlocksRecord)},  {"MMAL", sizeof(HostAllocateRecord)},
        {"PMAL", sizeof(HostAllocateRecord)},    {"VERS", sizeof(HostVersionRec)},
        {"TINF", sizeof(HostTimeInfoRec)},       {"STAT", sizeof(HostStatusRec)},
    };
    for (const auto& c : own) {
        const uint32_t code = PlugCode(*reinterpret_cast<const char(*)[5]>(c.code));
        Request right(instance, c.size);
        if (code == PlugCode("CHEK")) std::memcpy(right.bytes.data() + sizeof(void*), &code, 4);
        if (code == PlugCode("MMAL") || code == PlugCode("PMAL")) static_cast<HostAllocateRecord*>(right.Data())->size = 16;
        EXPECT_EQ(Plug_ModelCallback(code, c.size, right.Data()), 0) << c.code;
        Request wrong(instance, c.size + 4);
        EXPECT_EQ(Plug_ModelCallback(code, c.size + 4, wrong.Data()), 3) << c.code;
        EXPECT_EQ(Plug_CheckHostBlockSize(code, c.size - 1), 3) << c.code;
        if (code == PlugCode("MMAL") || code == PlugCode("PMAL")) {
            HostFreeRecord release{instance, static_cast<HostAllocateRecord*>(right.Data())->block};
            EXPECT_EQ(Plug_ModelCallback(PlugCode("MFRE"), sizeof release, &release), 0);
            EXPECT_EQ(release.block, nullptr);
        }
    }
    Request unknown(instance, 8);
    EXPECT_EQ(Plug_ModelCallback(PlugCode("WHAT"), 8, unknown.Data()), 2);
    EXPECT_EQ(Plug_CheckHostSelector(PlugCode("WHAT")), 3);
}

TEST_F(PlugHost, CallbackAnswers) {
    PlugInstance* model = Instance(kProbes + "/ProbeModel.plm");
    HostSizeRecord free{model, 0};
    EXPECT_EQ(Plug_ModelCallback(PlugCode("FREE"), sizeof free, &free), 0);
    EXPECT_EQ(free.bytes, 8388608);
    model->typeCode = kPlugKindFlare;
    EXPECT_EQ(Plug_FlareCallback(PlugCode("FREE"), sizeof free, &free), 0);
    EXPECT_EQ(free.bytes, 131072);
    model->typeCode = kPlugKindModel;

    HostAllocateRecord negative{model, -1, nullptr};
    EXPECT_EQ(Plug_ModelCallback(PlugCode("MMAL"), sizeof negative, &negative), 3);
    EXPECT_EQ(Plug_ModelCallback(PlugCode("PMAL"), sizeof negative, &negative), 3);
    HostFreeRecord nothing{model, nullptr};
    EXPECT_EQ(Plug_ModelCallback(PlugCode("MFRE"), sizeof nothing, &nothing), 3);

    HostVersionRec version{};
    version.instance = model;
    EXPECT_EQ(Plug_InfoCallback(PlugCode("VERS"), sizeof version, &version), 0);
    EXPECT_EQ(version.major, 2);
    EXPECT_EQ(version.minor, 9);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(version.text + 1), version.text[0]), "S.0.1");
    EXPECT_EQ(version.region, PlugCode("USA_"));

    HostCodeRecord creator{model, 0};
    EXPECT_EQ(Plug_FlareCallback(PlugCode("CREA"), sizeof creator, &creator), 0);
    EXPECT_EQ(creator.code, kPlugHostAnimator);

    // The flare callback does not answer geometry but knows the code: 0, and nothing happens.
    HostCodeRecord check{model, PlugCode("ADDG")};
    EXPECT_EQ(Plug_FlareCallback(PlugCode("CHEK"), sizeof check, &check), 0);
    HostNewGroupRecord group{model, nullptr, 0, nullptr};
    EXPECT_EQ(Plug_FlareCallback(PlugCode("ADDG"), sizeof group, &group), 0);
    EXPECT_EQ(group.group, nullptr);

    // Requests about channels and new objects are not available yet: unsupported, never success.
    HostInstanceRecord rebuild{model};
    EXPECT_EQ(Plug_ModelCallback(PlugCode("RCHN"), sizeof rebuild, &rebuild), 2);

    // 'ALOC' with both sizes as they are writes no pointers.
    HostDataBlocksRecord same{model, &free, 0, &free, 0};
    EXPECT_EQ(Plug_ModelCallback(PlugCode("ALOC"), sizeof same, &same), 0);
    EXPECT_EQ(same.blockA, &free);
    EXPECT_EQ(same.blockB, &free);
    HostDataBlocksRecord grow{model, nullptr, 24, nullptr, 8};
    EXPECT_EQ(Plug_ModelCallback(PlugCode("ALOC"), sizeof grow, &grow), 0);
    EXPECT_EQ(grow.blockA, model->controlData.data);
    EXPECT_EQ(model->controlData.length, 24);
    EXPECT_EQ(model->pluginData.length, 8);
    HostDataBlocksRecord shrink{model, grow.blockA, 0, grow.blockB, 0};
    EXPECT_EQ(Plug_ModelCallback(PlugCode("ALOC"), sizeof shrink, &shrink), 0);
    EXPECT_EQ(model->controlData.length, 0);
    EXPECT_EQ(model->controlData.data, nullptr);
    EXPECT_EQ(Plug_LastErrorCode(), 0);

    Time_Settings().totalFrames = 30;
    Time_Settings().selectionMode = kSelectAllFrames;
    HostTimeInfoRec time{};
    time.instance = model;
    EXPECT_EQ(Plug_ModelCallback(PlugCode("TINF"), sizeof time, &time), 0);
    EXPECT_EQ(time.frameCount, 30);
    EXPECT_EQ(time.firstFrame, 0);
    EXPECT_EQ(time.lastFrame, 29);
}

TEST_F(PlugHost, GalleriesListThePlugInFolderWithIconsAndMakeInstancesWithTheirSettings) {
    FS_RegisterFolder(2000, PathOf(kProbes + "/"));
    Plug_ClearGalleries();
    Gallery_FillFromFolder(Plug_FlareGallery(), 2000);
    Gallery_FillFromFolder(Plug_ModelGallery(), 2000);
    ASSERT_EQ(Gallery_Count(Plug_FlareGallery()), 1);
    ASSERT_EQ(Gallery_Count(Plug_ModelGallery()), 1);
    FWDynamicString name;
    Gallery_GetName(Plug_ModelGallery(), 1, name);
    EXPECT_STREQ(name.GetText(), "ProbeModel.plm");
    for (PlugGallery* gallery : {&Plug_FlareGallery(), &Plug_ModelGallery()}) {
        ASSERT_NE(Gallery_GetIcon(*gallery, 1, 0), nullptr);
        EXPECT_NE(Gallery_GetIcon(*gallery, 1, 1), nullptr);
        EXPECT_EQ(Gallery_GetIcon(*gallery, 1, 2), Gallery_GetIcon(*gallery, 1, 0));
        EXPECT_EQ(Gallery_GetIcon(*gallery, 1, 0)->Width(), 16);
    }
    FS_Path path;
    Gallery_GetPath(Plug_ModelGallery(), 1, path);
    EXPECT_EQ(Gallery_AddFile(Plug_ModelGallery(), name, path), 1);   // listed once
    EXPECT_FALSE(Plug_IsPlugInFile(PathOf("/tmp/shape"), kPlugKindModel));
    EXPECT_FALSE(Plug_IsPlugInFile(path, kPlugKindFlare));

    PlugInstance* instance = Plug_CreateInstance(Plug_ModelGallery(), 1, Plug_ModelCallback, nullptr);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->controlData.length, 14);   // ('OVCM', 1): three 32-bit words and a 16-bit one
    EXPECT_GT(instance->libraryIndex, 0);
    EXPECT_EQ(Gallery_FindInstanceEntry(instance, &Plug_ModelGallery()), 1);
    EXPECT_EQ(Plug_FindInstanceByPath(path), instance);
}

TEST_F(PlugHost, AProjectsPlugInIsFoundByNameInThePlugInFolderOnly) {
    FS_RegisterFolder(2000, PathOf(kProbes + "/"));
    Plug_ClearGalleries();
    Gallery_FillFromFolder(Plug_ModelGallery(), 2000);
    // A project that names a library elsewhere: the plug-in folder's file of that name is used.
    FS_Path stored = PathOf("/somewhere/else/ProbeModel.plm");
    PlugInstance* instance = Plug_NewInstance(0, kPlugKindModel, &stored, 0, nullptr, nullptr, kPlugCreatorModel,
                                              nullptr, 0);
    Plug_LinkInstance(nullptr, instance);
    Plug_RebindLibrary(instance);
    EXPECT_GT(instance->libraryIndex, 0);
    EXPECT_TRUE(FS_Path::IsEqual(instance->path, PathOf(kProbes + "/ProbeModel.plm")));
    // A library that is not in the plug-in folder is never loaded from the project's path.
    FS_Path outside = PathOf(kOthers + "/ProbeMixed.plm");
    PlugInstance* other = Plug_NewInstance(0, kPlugKindModel, &outside, 0, nullptr, nullptr, kPlugCreatorModel,
                                           nullptr, 0);
    Plug_LinkInstance(nullptr, other);
    const int32_t loaded = Plug_LibraryCount();
    Plug_RebindLibrary(other);
    EXPECT_EQ(other->libraryIndex, 0);
    EXPECT_EQ(Plug_LibraryCount(), loaded);
}
