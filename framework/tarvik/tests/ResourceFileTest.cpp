// The resource-file reader and the portable resource calls, on files from an independent python3
// writer: lookups, handles, wrappers, shadowing across files, and damaged files that must fail cleanly.
#include "framework/tarvik/Rsrc_Resources.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/FWRes_ResourceFile.h"

#include "framework/tarvik/tests/TarvikTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <string>
#include <vector>

using namespace tarvik_test;

namespace {

constexpr uint32_t Code(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 | static_cast<uint8_t>(text[3]);
}

std::string Bytes(FWHandle* handle) {
    return handle ? std::string(static_cast<const char*>(handle->data), static_cast<size_t>(handle->size)) : "<null>";
}

class ResourceFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (int16_t reference = 1; reference <= kFWRes_MaxFiles; ++reference) FWRes_CloseFile(reference);
        FWRes_UseFile(1);
    }

    // Runs the independent writer; the arguments are added to its command line.
    std::string Write(const std::string& name, const std::string& arguments = "") {
        std::string output = folder / name;
        std::string script = std::string(std::getenv("SUITE_SOURCE_DIR")) +
                             "/framework/tarvik/tests/data/write_resource_file.py";
        std::string command = "/usr/bin/python3 '" + script + "' '" + output + "' " + arguments;
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
        return output;
    }

    TempFolder folder;
};

TEST_F(ResourceFileTest, FindsEveryResourceByIdIndexAndName) {
    int16_t reference = FWRes_OpenFile(Write("one.rsrc").c_str());
    ASSERT_EQ(reference, 1);
    EXPECT_EQ(FWRes_CurrentFile(), 1);
    EXPECT_EQ(Bytes(FWRes_GetResource(Code("STR#"), 128)), std::string("\0\x02\x05" "Alpha\x04" "Beta", 13));
    EXPECT_EQ(Bytes(FWRes_GetResourceInCurrentFile(Code("DATA"), 1)), std::string("\0\1\2\3\4\5\6\7\x08\x09", 10));
    EXPECT_EQ(Bytes(FWRes_GetIndexedResourceInCurrentFile(Code("DATA"), 2)), "xyz");
    EXPECT_EQ(FWRes_GetIndexedResourceInCurrentFile(Code("DATA"), 3), nullptr);
    EXPECT_EQ(Bytes(FWRes_GetNamedResource(Code("DATA"), reinterpret_cast<const uint8_t*>("\x06Second"))), "xyz");
    EXPECT_EQ(FWRes_GetNamedResource(Code("DATA"), reinterpret_cast<const uint8_t*>("\x05Secon")), nullptr);
    EXPECT_EQ(FWRes_GetError(), kFWRes_NotFound);
    EXPECT_EQ(FWRes_GetResource(Code("DATA"), 3), nullptr);
    EXPECT_EQ(FWRes_GetError(), kFWRes_NotFound);

    FWHandle* names = FWRes_GetResource(Code("STR#"), 128);
    int16_t id = 0;
    uint32_t type = 0;
    uint8_t name[256] = {};
    ASSERT_TRUE(FWRes_GetResourceInfo(names, &id, &type, name));
    EXPECT_EQ(id, 128);
    EXPECT_EQ(type, Code("STR#"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name), 6), "\x05" "Names");   // name offset 0
    ASSERT_TRUE(FWRes_GetResourceInfo(FWRes_GetResource(Code("PICT"), 128), &id, &type, name));
    EXPECT_EQ(name[0], 0);

    EXPECT_EQ(FWRes_CountTypesInCurrentFile(), 4);
    EXPECT_EQ(FWRes_CountResourcesInCurrentFile(Code("LIST")), 2);
    uint32_t second = 0;
    FWRes_GetIndexedTypeInCurrentFile(&second, 2);
    EXPECT_EQ(second, Code("DATA"));
}

TEST_F(ResourceFileTest, LoadedResourcesAreKeptUntilReleased) {
    ASSERT_EQ(FWRes_OpenFile(Write("one.rsrc").c_str()), 1);
    FWHandle* first = FWRes_GetResource(Code("PICT"), 128);
    EXPECT_EQ(FWRes_GetResource(Code("PICT"), 128), first);
    FWRes_ReleaseResource(first);
    FWHandle* again = FWRes_GetResource(Code("PICT"), 128);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Bytes(again), "pict-one");
    FWHandle* unrelated = FWRes_NewHandle(4);
    FWRes_DetachResource(unrelated);
    EXPECT_EQ(FWRes_GetMemError(), kFWRes_NotLoaded);
    EXPECT_FALSE(FWRes_GetResourceInfo(unrelated, nullptr, nullptr, nullptr));
    EXPECT_EQ(FWRes_GetError(), kFWRes_NotLoaded);
    FWRes_DisposeHandle(unrelated);
}

TEST_F(ResourceFileTest, ForkOffsetFollowsTheSecondaryHeaderAndDataFork) {
    const std::pair<const char*, const char*> cases[] = {
        {"a", "--data-fork 0"}, {"b", "--data-fork 1"}, {"c", "--data-fork 128"},
        {"d", "--data-fork 129 --secondary 5"}, {"e", "--applesingle"},
    };
    for (const auto& [name, arguments] : cases) {
        int16_t reference = FWRes_OpenFile(Write(name, arguments).c_str());
        EXPECT_GT(reference, 0) << arguments;
        EXPECT_EQ(Bytes(FWRes_GetResourceInCurrentFile(Code("DATA"), 2)), "xyz") << arguments;
        FWRes_CloseFile(reference);
    }
}

TEST_F(ResourceFileTest, LaterFilesHideEarlierOnesAndIndexesRunAcrossFiles) {
    ASSERT_EQ(FWRes_OpenFile(Write("one.rsrc").c_str()), 1);
    ASSERT_EQ(FWRes_OpenFile(Write("two.rsrc", "--variant 2").c_str()), 2);
    EXPECT_EQ(Bytes(FWRes_GetResource(Code("PICT"), 128)), "pict-two");
    FWRes_UseFile(1);
    EXPECT_EQ(Bytes(FWRes_GetResourceInCurrentFile(Code("PICT"), 128)), "pict-one");
    EXPECT_EQ(Bytes(FWRes_GetResourceInFile(1, Code("PICT"), 128)), "pict-one");
    EXPECT_EQ(Bytes(FWRes_GetIndexedResource(Code("ONLY"), 1)), "only");
    EXPECT_EQ(Bytes(FWRes_GetIndexedResource(Code("LIST"), 4)), "list-11");   // 2 in file 1, then file 2
    EXPECT_EQ(FWRes_GetIndexedResource(Code("LIST"), 6), nullptr);
    EXPECT_EQ(FWRes_CountResources(Code("LIST")), 5);
    EXPECT_EQ(FWRes_CountTypes(), 7);
    // A name is looked for in the lowest occupied slot only.
    EXPECT_EQ(FWRes_GetNamedResource(Code("LIST"), reinterpret_cast<const uint8_t*>("\x06Twelve")), nullptr);
    FWRes_CloseFile(1);
    EXPECT_EQ(Bytes(FWRes_GetNamedResource(Code("LIST"), reinterpret_cast<const uint8_t*>("\x06Twelve"))), "list-12");
}

TEST_F(ResourceFileTest, RefusesFilesThatAreNoResourceFiles) {
    std::string path = Write("one.rsrc");
    std::string content = ReadText(path);
    content[74] = 1;
    WriteText(folder / "flag74", content);
    EXPECT_EQ(FWRes_OpenFile((folder / "flag74").c_str()), 0);
    WriteText(folder / "text", "just some text that is long enough to be a header? no." + std::string(200, ' '));
    EXPECT_EQ(FWRes_OpenFile((folder / "text").c_str()), 0);
    EXPECT_EQ(FWRes_OpenFile((folder / "missing").c_str()), 0);
    EXPECT_EQ(FWRes_CloseFile(0), 0);
    EXPECT_EQ(FWRes_CloseFile(11), 11);
    EXPECT_EQ(FWRes_CloseFile(3), 0);
}

TEST_F(ResourceFileTest, AnEleventhFileIsRefusedWithoutEndingTheProgram) {
    std::string path = Write("one.rsrc");
    for (int16_t i = 1; i <= kFWRes_MaxFiles; ++i) ASSERT_EQ(FWRes_OpenFile(path.c_str()), i);
    EXPECT_EQ(FWRes_OpenFile(path.c_str()), 0);
    EXPECT_EQ(FWRes_GetError(), kFWRes_TooManyFiles);
    FWRes_CloseFile(4);
    EXPECT_EQ(FWRes_OpenFile(path.c_str()), 4);   // the lowest free slot
}

// Every damaged variant of a valid file must open as 0 or give only null or in-bounds handles; the
// sanitizers see any read out of bounds.
TEST_F(ResourceFileTest, DamagedFilesFailCleanly) {
    const std::string valid = ReadText(Write("one.rsrc"));
    const size_t fork = 128;
    auto big32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(valid[at])) << 24 |
               static_cast<uint32_t>(static_cast<uint8_t>(valid[at + 1])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(valid[at + 2])) << 8 | static_cast<uint8_t>(valid[at + 3]);
    };
    const size_t map = fork + big32(fork + 4);
    const size_t typeList = map + 28;
    const size_t firstRefs = typeList + 2 + 8 * 4;
    struct Damage {
        const char* what;
        size_t at;
        std::string bytes;
    };
    const Damage damages[] = {
        {"data offset past the end", fork + 0, "\x7f\xff\xff\xff"},
        {"map offset past the end", fork + 4, "\xff\xff\xff\xf0"},
        {"data length past the end", fork + 8, "\x10\0\0\0"},
        {"map length past the end", fork + 12, "\x00\x10\x00\x00"},
        {"map length too small", fork + 12, std::string("\0\0\0\x10", 4)},
        {"type-list offset past the map", map + 24, "\x7f\xf0"},
        {"name-list offset past the map", map + 26, "\x7f\xf0"},
        {"type count too large", typeList, "\x00\x40"},
        {"reference count too large", typeList + 2 + 4, "\x7f\xff"},
        {"reference-list offset past the map", typeList + 2 + 6, "\xff\xf0"},
        {"name offset past the map", firstRefs + 2, "\x7f\x00"},
        {"data offset past the data area", firstRefs + 5, "\xff\xff\xf0"},
        {"resource length past the data area", fork + 256, "\x00\x7f\xff\xff"},
        {"resource length of 8 MiB", fork + 256, std::string("\x00\x80\x00\x00", 4)},
        {"resource length 0", fork + 256, std::string("\0\0\0\0", 4)},
    };
    auto check = [&](const std::string& content, const std::string& what) {
        WriteText(folder / "damaged", content);
        int16_t reference = FWRes_OpenFile((folder / "damaged").c_str());
        if (reference == 0) return;
        for (uint32_t type : {Code("STR#"), Code("DATA"), Code("PICT"), Code("LIST")}) {
            for (int16_t index = 1; index <= 3; ++index) {
                FWHandle* handle = FWRes_GetIndexedResourceInCurrentFile(type, index);
                if (!handle) continue;
                EXPECT_LE(static_cast<size_t>(handle->size), content.size()) << what;
                uint8_t name[256];
                FWRes_GetResourceInfo(handle, nullptr, nullptr, name);
            }
        }
        FWRes_GetNamedResource(Code("DATA"), reinterpret_cast<const uint8_t*>("\x06Second"));
        FWRes_CloseFile(reference);
    };
    for (const Damage& damage : damages) {
        std::string content = valid;
        content.replace(damage.at, damage.bytes.size(), damage.bytes);
        check(content, damage.what);
    }
    for (size_t length = 0; length < valid.size(); length += 7) check(valid.substr(0, length), "cut short");
    // The damages the reader must refuse outright.
    std::string content = valid;
    content.replace(fork + 4, 4, "\xff\xff\xff\xf0");
    WriteText(folder / "damaged", content);
    EXPECT_EQ(FWRes_OpenFile((folder / "damaged").c_str()), 0);
    EXPECT_EQ(FWRes_GetError(), kFWRes_NotFound);
    content = valid;
    content.replace(firstRefs + 5, 3, "\xff\xff\xf0");
    WriteText(folder / "damaged", content);
    int16_t reference = FWRes_OpenFile((folder / "damaged").c_str());
    ASSERT_GT(reference, 0);
    EXPECT_EQ(FWRes_GetResource(Code("STR#"), 128), nullptr);
    EXPECT_EQ(FWRes_GetError(), kFWRes_LoadFailed);
}

TEST(Handles, HeaderIsNativeAndDataIsAlignedForDoubles) {
    Rsrc_Handle handle = Rsrc_NewHandle(24);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(handle->data) % alignof(double), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(handle->data) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(static_cast<char*>(handle->data) - reinterpret_cast<char*>(handle),
              static_cast<ptrdiff_t>(kFWHandleHeaderBytes));
    EXPECT_EQ(Rsrc_RecoverHandle(handle->data), handle);
    EXPECT_EQ(Rsrc_RecoverHandle(nullptr), nullptr);
    EXPECT_EQ(Rsrc_GetHandleSize(handle), 24);
    Rsrc_LockHandle(handle);
    EXPECT_EQ(Rsrc_UnlockHandle(handle), handle);
    handle = FWRes_SetHandleSize(handle, 5000);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Rsrc_RecoverHandle(handle->data), handle);
    Rsrc_DisposeHandle(handle);
    EXPECT_EQ(Rsrc_GetHandleSize(nullptr), 0);
    EXPECT_EQ(Rsrc_MemError(), kFWRes_NullHandleSize);
    Rsrc_DisposeHandle(nullptr);
    EXPECT_EQ(Rsrc_MemError(), kFWRes_NullHandleDisposed);
    EXPECT_EQ(Rsrc_NewHandle(-1), nullptr);
    EXPECT_EQ(Rsrc_MemError(), kFWRes_OutOfMemory);
}

TEST_F(ResourceFileTest, PortableCallsAndScopes) {
    StartedEnvironment environment;
    std::string one = Write("one.rsrc");
    std::string two = Write("two.rsrc", "--variant 2");
    int32_t app = Rsrc_OpenResFile(FWDynamicString(one.c_str()), 1);
    ASSERT_EQ(app, 1);
    {
        Rsrc_FileScope scope(PathOf(two));
        EXPECT_EQ(scope.reference, 2);
        EXPECT_EQ(Rsrc_CurResFile(), 2);
        EXPECT_EQ(Bytes(Rsrc_GetResource(Code("PICT"), 128)), "pict-two");
        EXPECT_EQ(Bytes(Rsrc_Get1IndResource(Code("LIST"), 3)), "list-12");
        EXPECT_EQ(Bytes(Rsrc_GetIndResource(Code("LIST"), 3)), "list-10");
        // Only the low 16 bits of an id count.
        EXPECT_EQ(Bytes(Rsrc_Get1Resource(Code("ONLY"), 0x10005)), "only");
    }
    EXPECT_EQ(Rsrc_CurResFile(), 1);
    EXPECT_EQ(Bytes(Rsrc_GetResource(Code("PICT"), 128)), "pict-one");
    {
        WriteText(folder / "plain", "no resources here");
        Rsrc_FileScope scope(PathOf(folder / "plain"));
        EXPECT_EQ(scope.reference, 0);
    }
    EXPECT_EQ(Rsrc_CurResFile(), 1);
    Rsrc_Handle handle = Rsrc_Get1Resource(Code("STR#"), 128);
    int32_t id = 0;
    uint32_t type = 0;
    uint8_t name[256];
    Rsrc_GetResInfo(handle, &id, &type, name);
    EXPECT_EQ(id, 128);
    EXPECT_EQ(name[0], 5);
    FWHandle* negative = Rsrc_Get1Resource(Code("STR#"), -1);
    EXPECT_EQ(negative, nullptr);
    EXPECT_EQ(Rsrc_ResError(), kFWRes_NotFound);
    Rsrc_ReleaseResource(handle);
    Rsrc_CloseResFile(app);
}

}  // namespace

namespace {

// A plug-in's resource file is found by its plain name in the plug-in folder beside the program; a
// name that would climb out of that folder or name another one opens nothing.
TEST_F(ResourceFileTest, PlugInFilesOpenOnlyByAPlainNameInThePlugInFolder) {
    FS_Path previous;
    FS_GetFolderPath(kFS_ProgramFolder, previous);
    FS_Path program;
    FS_SetFromNativePath(program, (folder.path + "/").c_str());
    FS_RegisterFolder(kFS_ProgramFolder, program);
    std::string plugIns = folder.path + "/OV Rivaded";
    mkdir(plugIns.c_str(), 0700);
    std::rename(Write("one.rsrc").c_str(), (plugIns + "/Lens Flare.rsrc").c_str());
    Write("x.rsrc");   // beside the program, one level above the plug-in folder

    int16_t reference = FWRes_OpenPlugInFile(reinterpret_cast<const uint8_t*>("\x0aLens Flare"), kFWRes_PlugInKind);
    EXPECT_GT(reference, 0);
    EXPECT_EQ(Bytes(FWRes_GetResourceInFile(reference, Code("DATA"), 2)), "xyz");
    for (const char* bad : {"\x04../x", "\x05sub/x", "\x04..\\x", "\x02..", "\x03" "a\0b", "\x03" "a\nb", "\x00"}) {
        SCOPED_TRACE(bad + 1);
        EXPECT_EQ(FWRes_OpenPlugInFile(reinterpret_cast<const uint8_t*>(bad), kFWRes_PlugInKind), 0);
        EXPECT_EQ(FWRes_GetError(), kFWRes_NotFound);
    }
    EXPECT_EQ(FWRes_OpenFileNamed(reinterpret_cast<const uint8_t*>("\x05/none")), 0);
    FS_RegisterFolder(kFS_ProgramFolder, previous);
}

TEST_F(ResourceFileTest, ResetClosesEveryOpenFile) {
    std::string path = Write("one.rsrc");
    int16_t first = FWRes_OpenFile(path.c_str());
    int16_t second = FWRes_OpenFile(path.c_str());
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    FWRes_GetResource(Code("DATA"), 3);
    FWRes_Reset();
    EXPECT_EQ(FWRes_GetError(), kFWRes_NoError);
    EXPECT_EQ(FWRes_CurrentFile(), 1);
    EXPECT_EQ(FWRes_CloseFile(first), 0);    // already closed
    EXPECT_EQ(FWRes_CloseFile(second), 0);
    EXPECT_EQ(FWRes_OpenFile(path.c_str()), 1);   // every slot is free again
}

}  // namespace
