// The exported plug-in interface: what the program exports, the conventions every function shares, and the
// families a plug-in uses without a dialog (folders, file references, streams, rectangles, timers).
#include "framework/plugin_api/ApiSupport.h"
#include "framework/plugin_api/ApiTimers.h"
#include "framework/plugin_api/OVInterface.h"
#include "framework/plugin_api/PlugInABI.h"

#include "framework/app/FWIdleProcess.h"
#include "framework/controls/FWUserControl.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Image buffers and drawing need the window layer: the headless one, as in every test.
const bool kHeadless = (Win32Test::UseBackend(Win32Test::BackendKind::Headless), Win32Test::Reset(), true);

std::string Shell(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

// The OV_ names a program exports, with their addresses.
std::map<std::string, std::string> ExportedInterface(const std::string& program) {
    std::map<std::string, std::string> names;
    std::istringstream lines(Shell("nm -D --defined-only '" + program + "'"));
    std::string address, kind, name;
    while (lines >> address >> kind >> name)
        if (name.rfind("OV_", 0) == 0) names[name] = address;
    return names;
}

std::set<std::string> ListedNames() {
    std::set<std::string> names;
    std::ifstream list(std::string(std::getenv("SUITE_SOURCE_DIR")) + "/framework/plugin_api/OVExports.list");
    std::string word;
    while (list >> word)
        if (word.rfind("OV_", 0) == 0) names.insert(word.substr(0, word.size() - 1));
    return names;
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = "/tmp/ovapiXXXXXX";
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    FS_Path Path() const {
        FS_Path folder;
        FS_SetFromNativePath(folder, (path + "/").c_str());
        return folder;
    }
    std::string path;
};

}  // namespace

TEST(Exports, TheProgramExportsExactlyTheListedNamesAndTheFourDestroyNamesShareOneAddress) {
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    auto exported = ExportedInterface(self);
    std::set<std::string> names;
    for (const auto& [name, address] : exported) names.insert(name);
    EXPECT_EQ(names.size(), 207u);
    EXPECT_EQ(names, ListedNames());
    EXPECT_EQ(exported["OV_DestroyDialog"], exported["OV_DestroyContext"]);
    EXPECT_EQ(exported["OV_DestroyImageBuffer"], exported["OV_DestroyContext"]);
    EXPECT_EQ(exported["OV_CloseStream"], exported["OV_DestroyContext"]);
}

TEST(Conventions, CopyOutFollowsTheBufferSize) {
    struct Case {
        const char* text;
        int size;
        const char* written;   // null: nothing written
        int sizeAfter;
    };
    const Case cases[] = {
        {"abcdef", 0, nullptr, 0},
        {"abcdef", -3, nullptr, -3},
        {"abcdef", 1, "", 1},
        {"abcdef", 4, "abc", 4},
        {"abc", 10, "abc", 4},
        {"", 5, "", 1},
    };
    for (const Case& c : cases) {
        OV_FileRef file = OV_MakeEmptyFileRef();
        ASSERT_EQ(OV_SetFileName(file, c.text), 0);
        char buffer[16];
        std::memset(buffer, 'x', sizeof buffer);
        int size = c.size;
        OV_GetFileName(file, buffer, &size);
        EXPECT_EQ(size, c.sizeAfter) << c.text << " " << c.size;
        if (c.written == nullptr) EXPECT_EQ(buffer[0], 'x');
        else EXPECT_STREQ(buffer, c.written);
        EXPECT_EQ(OV_GetFileNameSize(file), int(std::strlen(c.text)) + 1);
        OV_DestroyFileRef(file);
    }
}

TEST(Conventions, ModifierBits) {
    EXPECT_EQ(Api_ConvertModifiers(0x0200 | 0x1000), 0x13);
    EXPECT_EQ(Api_ConvertModifiers(0x0100 | 0x0800), 0x0C);
    EXPECT_EQ(Api_ConvertModifiers(0x0400), 0);
    EXPECT_EQ(Api_ConvertModifiers(0x0002), 0);
    EXPECT_EQ(OV_GetAPIVersion(), 1);
}

TEST(Conventions, TheDestroyFunctionDeletesOnlyWhatTheInterfaceMade) {
    OV_Rect bounds{0, 0, 10, 3};
    OV_ImageBuffer buffer = OV_MakeImageBuffer(&bounds);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(OV_GetBufferRowBytes(buffer), 40);
    OV_Rect back{};
    OV_GetBufferBounds(buffer, &back);
    EXPECT_EQ(OV_AreRectsEqual(&back, &bounds), 1);
    EXPECT_NE(OV_GetBufferBaseAddress(buffer), nullptr);
    OV_DestroyImageBuffer(buffer);
    OV_DestroyImageBuffer(buffer);   // no longer one of ours: left alone
    int notOurs = 0;
    OV_DestroyContext(&notOurs);
    OV_DestroyContext(nullptr);
}

TEST(HomeDirectory, RegisteredFolderIsCopiedAndForgottenWithItsRecord) {
    FS_Path library;
    FS_SetFromNativePath(library, "/opt/plug-ins/Flare.plf");
    FS_Path* folder = Api_MakeFolderRef(library);
    Api_SetHomeDirectoryRef(folder);
    OV_DirectoryRef home = OV_GetHomeDirectory();
    ASSERT_NE(home, nullptr);
    char name[32];
    int size = sizeof name;
    OV_GetDirectoryName(home, OV_GetNumDirectoryNames(home) - 1, name, &size);
    EXPECT_STREQ(name, "plug-ins");
    OV_DestroyDirectoryRef(home);
    {
        FS_Path other;
        Api_HomeDirectoryScope scope(&other);
        EXPECT_EQ(Api_GetHomeDirectoryRef(), &other);
    }
    EXPECT_EQ(Api_GetHomeDirectoryRef(), folder);
    Api_DestroyFolderRef(folder);
    EXPECT_EQ(Api_GetHomeDirectoryRef(), nullptr);
    EXPECT_EQ(OV_GetHomeDirectory(), nullptr);
}

TEST(Directories, NamesSizesAndEmptyReferences) {
    OV_DirectoryRef directory = OV_MakeDirectoryRef();
    char buffer[32] = "untouched";
    int size = sizeof buffer;
    OV_GetDirectoryName(directory, 0, buffer, &size);   // an empty reference has no name to copy
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(OV_GetDirectoryPathNameSize(directory), 1);
    OV_RemoveLastDirectoryName(directory);
    EXPECT_EQ(OV_GetNumDirectoryNames(directory), 0);

    EXPECT_EQ(OV_AppendDirectoryName(directory, ""), 0);   // the root
    EXPECT_EQ(OV_AppendDirectoryName(directory, "Temp"), 0);
    EXPECT_EQ(OV_AppendDirectoryName(directory, nullptr), -1);
    EXPECT_EQ(OV_GetDirectoryPathNameSize(directory), 7);   // "/Temp/"
    EXPECT_EQ(OV_GetDirectoryNameSize(directory, 2), 0);
    size = sizeof buffer;
    OV_GetDirectoryName(directory, 2, buffer, &size);   // past the end: the last name
    EXPECT_STREQ(buffer, "Temp");

    OV_FileRef file = OV_MakeFileRef(directory, "out", 0, "dat");
    ASSERT_NE(file, nullptr);
    size = sizeof buffer;
    OV_GetFilePathName(file, buffer, &size);
    EXPECT_STREQ(buffer, "/Temp/out.dat");
    EXPECT_EQ(OV_GetFileDirectory(file), OV_GetFileDirectory(file));
    EXPECT_EQ(OV_MakeFileRef(directory, "out", 0, nullptr), nullptr);
    EXPECT_EQ(OV_SetFileRefType(nullptr, 1), -1);
    OV_DestroyFileRef(file);
    OV_DestroyDirectoryRef(directory);
}

TEST(Streams, BigEndianValuesReadBackByAnIndependentReader) {
    TempFolder temp;
    FS_Path folder = temp.Path();
    OV_DirectoryRef directory = reinterpret_cast<OV_DirectoryRef>(&folder);
    OV_FileRef file = OV_MakeFileRef(directory, "values", 0, "bin");

    EXPECT_EQ(OV_OpenFileStream(file, 0), nullptr);   // missing file, read mode
    EXPECT_EQ(OV_OpenFileStream(file, 3), nullptr);
    OV_Stream stream = OV_OpenFileStream(file, 1);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(OV_WriteSInt16(stream, -2), 0);
    EXPECT_EQ(OV_WriteFloat32(stream, 1.0f), 0);
    OV_CloseStream(stream);

    std::string unpacked = Shell("python3 -c \"import struct,sys; print(struct.unpack('>hf', open(sys.argv[1],'rb').read()))\" '" +
                               temp.path + "/values.bin'");
    EXPECT_EQ(unpacked, "(-2, 1.0)\n");

    stream = OV_OpenFileStream(file, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(OV_GetStreamSize(stream), 6);
    uint16_t unsignedValue = 0;
    EXPECT_EQ(OV_ReadUInt16(stream, &unsignedValue), 0);
    EXPECT_EQ(unsignedValue, 65534);
    EXPECT_EQ(OV_SetStreamPosition(stream, 0), 0);
    short signedValue = 0;
    EXPECT_EQ(OV_ReadSInt16(stream, &signedValue), 0);
    EXPECT_EQ(signedValue, -2);
    char bytes[10];
    int count = 10;   // only 4 left
    EXPECT_EQ(OV_ReadStream(stream, bytes, &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(OV_ReadStream(stream, bytes, nullptr), -1);
    OV_CloseStream(stream);
    OV_DestroyFileRef(file);
}

TEST(Rects, Arithmetic) {
    OV_Rect a{0, 0, 10, 10}, b{5, 5, 20, 20}, c{10, 0, 20, 10}, out{};
    EXPECT_EQ(OV_IntersectRects(&a, &b, &out), 1);
    EXPECT_EQ(OV_AreRectsEqual(&out, OV_SetRect(&out, 5, 5, 10, 10)), 1);
    EXPECT_EQ(OV_IntersectRects(&a, &c, &out), 0);
    OV_Rect touching{10, 0, 10, 10};
    EXPECT_EQ(OV_AreRectsEqual(&out, &touching), 1);
    EXPECT_EQ(OV_IntersectRects(&a, nullptr, &out), 0);
    OV_Rect zero{0, 0, 0, 0};
    EXPECT_EQ(OV_AreRectsEqual(&out, &zero), 1);
    OV_Rect flat{10, 10, 10, 20}, unit{0, 0, 1, 1}, far{5, 5, 6, 6};
    EXPECT_EQ(OV_IsRectEmpty(&flat), 1);
    EXPECT_EQ(OV_IsRectEmpty(&unit), 0);
    EXPECT_EQ(OV_IsRectEmpty(nullptr), 1);
    EXPECT_EQ(OV_IsPtInRect(&a, 10, 5), 0);
    EXPECT_EQ(OV_IsPtInRect(&a, 0, 0), 1);
    OV_UnionRects(&unit, &far, &out);
    OV_Rect both{0, 0, 6, 6};
    EXPECT_EQ(OV_AreRectsEqual(&out, &both), 1);
    EXPECT_EQ(OV_GetRectWidth(OV_InsetRect(&both, 1, 2)), 4);
    EXPECT_EQ(OV_GetRectHeight(&both), 2);
}

namespace {

uint32_t gNow = 0;
uint32_t FakeClock() { return gNow; }
int gFired = 0;
void CountFiring(OV_Timer) { ++gFired; }
void DestroyOwnTimer(OV_Timer timer) {
    ++gFired;
    OV_DestroyTimer(timer);
}

struct TimerClock : ::testing::Test {
    void SetUp() override {
        gNow = 1000;
        gFired = 0;
        Api_SetTimerClock(FakeClock);
    }
    void TearDown() override { Api_SetTimerClock(nullptr); }
};

}  // namespace

TEST_F(TimerClock, PeriodicAndOneShotTimersFireFromIdlePasses) {
    OV_Timer periodic = OV_MakeTimer();
    OV_SetTimerFunction(periodic, CountFiring);
    EXPECT_EQ(OV_StopTimer(periodic), 0);   // never started
    EXPECT_EQ(OV_StartPeriodicTimer(periodic, 100), 0);
    gNow = 1099;
    FW_RunIdleProcesses();
    EXPECT_EQ(gFired, 0);
    gNow = 1130;
    FW_RunIdleProcesses();
    EXPECT_EQ(gFired, 1);
    gNow = 1229;   // due at 1230, from the pass that fired
    FW_RunIdleProcesses();
    EXPECT_EQ(gFired, 1);
    gNow = 1230;
    FW_RunIdleProcesses();
    EXPECT_EQ(gFired, 2);
    OV_DestroyTimer(periodic);

    OV_Timer once = OV_MakeTimer();
    OV_SetTimerFunction(once, CountFiring);
    OV_SetTimerExtraData(once, 77);
    EXPECT_EQ(OV_GetTimerExtraData(once), 77);
    OV_StartOneShotTimer(once, 500);
    gNow = 1729;
    FW_RunIdleProcesses();
    gNow = 1730;
    FW_RunIdleProcesses();
    gNow = 5000;
    FW_RunIdleProcesses();
    EXPECT_EQ(gFired, 3);
    OV_DestroyTimer(once);
}

TEST_F(TimerClock, ATimerFunctionMayDestroyItsOwnTimer) {
    OV_Timer timer = OV_MakeTimer();
    OV_SetTimerFunction(timer, DestroyOwnTimer);
    OV_StartPeriodicTimer(timer, 10);
    gNow = 2000;
    FW_RunIdleProcesses();   // the sanitizer reports any write into the freed timer
    gNow = 3000;
    FW_RunIdleProcesses();
    EXPECT_EQ(gFired, 1);
}

TEST(PlugInLibrary, APlugInBindsTheInterfaceFromTheProgramThatLoadedIt) {
    TempFolder temp;
    const std::string library = temp.path + "/ApiProbe.plm";
    std::system(("cp '" PLUGIN_API_PROBE "' '" + library + "'").c_str());
    void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto entry = reinterpret_cast<PlugEntryPoint>(dlsym(module, "MAIN"));
    ASSERT_NE(entry, nullptr);

    FS_Path libraryPath;
    FS_SetFromNativePath(libraryPath, library.c_str());
    FS_Path* folder = Api_MakeFolderRef(libraryPath);
    Api_SetHomeDirectoryRef(folder);
    struct {
        int32_t apiVersion;
        int32_t streamResult;
        char homeName[64];
    } answers{};
    PlugHeaderRecord record{};
    record.header.controlData = &answers;
    record.header.theControlDataSize = int32_t(sizeof answers);
    EXPECT_EQ(entry(PlugCode("INIT"), int32_t(sizeof record), &record), 0);
    Api_DestroyFolderRef(folder);
    EXPECT_EQ(answers.apiVersion, 1);
    EXPECT_EQ(answers.streamResult, 0);
    EXPECT_EQ(std::string(answers.homeName), temp.path.substr(5));
    EXPECT_EQ(Shell("python3 -c \"import struct,sys; print(struct.unpack('>hf', open(sys.argv[1],'rb').read()))\" '" +
                  temp.path + "/probe.bin'"),
              "(-2, 1.0)\n");
    dlclose(module);
}
