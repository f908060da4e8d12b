// File references: native text in both forms, stored paths from other systems, and the file-type registry.
#include "framework/tarvik/FS_Path.h"

#include "framework/tarvik/tests/TarvikTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kPRJ = 0x50524A20;   // 'PRJ '
constexpr uint32_t kTIFF = 0x54494646;  // 'TIFF'
constexpr uint32_t kTEXT = 0x54455854;  // 'TEXT'

std::string Native(const FS_Path& path) {
    FWDynamicString text;
    FS_GetNativePath(path, text);
    return text.GetText();
}

class FSPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        FS_RegisterFileType(kPRJ, FWDynamicString("prj"), 0x54414C56);
        FS_RegisterFileType(kTIFF, FWDynamicString("tif"), 0);
        FS_RegisterFileType(kTIFF, FWDynamicString("tiff"), 0);
    }
    tarvik_test::StartedEnvironment environment;
};

TEST_F(FSPathTest, FileNameGetsThePrimaryExtensionUnlessItHasOneOfTheTypes) {
    struct Case {
        const char* name;
        uint32_t type;
        const char* expected;
    };
    const Case cases[] = {
        {"scene", kPRJ, "scene.prj"},   {"scene.PRJ", kPRJ, "scene.PRJ"}, {"scene.old", kPRJ, "scene.old.prj"},
        {"scene.", kPRJ, "scene..prj"}, {"x.tiff", kTIFF, "x.tiff"},      {"x.jpg", kTIFF, "x.jpg.tif"},
        {"notes", 0, "notes"},          {"a.b", kTEXT, "a.b"},
    };
    for (const Case& c : cases) {
        FS_Path path;
        path.AppendCName(c.name);
        path.SetFileType(c.type);
        FWDynamicString name;
        FS_GetFileName(path, name);
        EXPECT_STREQ(name.GetText(), c.expected) << c.name;
        EXPECT_EQ(Native(path), c.expected);   // one name: no separator
    }
}

TEST_F(FSPathTest, NativeTextRoundTripsWithTypes) {
    FS_Path path;
    FS_SetFromNativePath(path, "/home/user/Projects/scene.PRJ");
    ASSERT_EQ(path.GetNumNames(), 5u);
    EXPECT_STREQ(path.GetName(0).GetText(), "");
    EXPECT_STREQ(path.LastName().GetText(), "scene.PRJ");
    EXPECT_STREQ(path.GetName(99).GetText(), "scene.PRJ");
    EXPECT_EQ(path.GetFileType(), kPRJ);
    EXPECT_EQ(Native(path), "/home/user/Projects/scene.PRJ");
    FWDynamicString folder;
    FS_GetNativeDirectoryPath(path, folder);
    EXPECT_STREQ(folder.GetText(), "/home/user/Projects/scene.PRJ/");

    FS_SetFromNativePath(path, "/home/user/");
    EXPECT_EQ(path.GetNumNames(), 3u);
    EXPECT_EQ(path.GetFileType(), 0u);
    FS_SetFromNativePath(path, "relative/name.txt");
    EXPECT_EQ(Native(path), "relative/name.txt");
}

TEST_F(FSPathTest, StoredWindowsPathsBecomeHostPaths) {
    FS_Path path;
    FS_SetFromNativePath(path, "C:\\Projects\\scene.prj");
    EXPECT_EQ(Native(path), "/Projects/scene.prj");
    EXPECT_EQ(path.GetFileType(), kPRJ);
    FS_SetFromNativePath(path, "d:/Models\\chair.obj");
    EXPECT_EQ(Native(path), "/Models/chair.obj");
    FS_SetFromNativePath(path, "Textures\\wood.tif");
    EXPECT_EQ(Native(path), "Textures/wood.tif");
    EXPECT_EQ(path.GetFileType(), kTIFF);
}

TEST_F(FSPathTest, EqualityComparesNamesByteForByteNotTypes) {
    FS_Path a, b;
    a.AppendCName("C:");
    a.AppendCName("a");
    b.AppendCName("c:");
    b.AppendCName("a");
    EXPECT_FALSE(FS_Path::IsEqual(a, b));
    FS_Path c = a;
    c.SetFileType(kPRJ);
    EXPECT_TRUE(FS_Path::IsEqual(a, c));
    FS_Path prefix;
    prefix.AppendCName("C:");
    EXPECT_TRUE(FS_Path::IsLess(prefix, a));
    EXPECT_FALSE(FS_Path::IsLess(a, prefix));
    EXPECT_TRUE(FS_Path::IsLess(b, a) != FS_Path::IsLess(a, b));
}

TEST_F(FSPathTest, RegistryStoresLowerCaseAndLaterTypeWinsAnExtension) {
    FS_RegisterFileType(kTEXT, FWDynamicString("TXT"), 0x74747874);
    std::vector<FWDynamicString> extensions;
    FS_GetExtensionsOfType(kTEXT, extensions);
    ASSERT_EQ(extensions.size(), 1u);
    EXPECT_STREQ(extensions[0].GetText(), "txt");
    EXPECT_EQ(FS_GetFileTypeOfExtension(FWDynamicString("Txt")), kTEXT);
    EXPECT_EQ(FS_GetCreatorOfType(kTEXT), 0x74747874u);

    FS_RegisterFileType(kPRJ, FWDynamicString("txt"), 0);
    EXPECT_EQ(FS_GetFileTypeOfExtension(FWDynamicString("txt")), kPRJ);
    FS_GetExtensionsOfType(kTEXT, extensions);
    EXPECT_EQ(extensions.size(), 1u);

    FS_UnregisterExtension(kTIFF, FWDynamicString("tiff"));
    EXPECT_EQ(FS_GetFileTypeOfExtension(FWDynamicString("tiff")), 0u);
    EXPECT_EQ(FS_GetFileTypeOfExtension(FWDynamicString("tif")), kTIFF);
    FS_UnregisterExtension(kTIFF, FWDynamicString("tif"));   // the last one: the type goes
    FWDynamicString primary("x");
    FS_GetPrimaryExtension(kTIFF, primary);
    EXPECT_TRUE(primary.IsEmpty());
    EXPECT_EQ(FS_GetCreatorOfType(kTIFF), 0u);
    EXPECT_EQ(FS_GetCreatorOfType(0x3F3F3F3F), 0u);

    FS_Path path;
    path.AppendCName("a.PRJ");
    EXPECT_EQ(FS_GetFileTypeOfName(path), kPRJ);
    path.RemoveLastName();
    EXPECT_EQ(FS_GetFileTypeOfName(path), 0u);
}

}  // namespace
