// The plug-in's forwarders of the host functions, and the library's single export.
#include "plugins/particles/Source/HostBinding.h"

#include "framework/plugin_api/PlugInABI.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <string>

using namespace spindrel;

namespace {

std::map<std::string, int> gLookups;

void* CountingResolver(const char* name) {
    ++gLookups[name];
    return MainProgramSymbol(name);
}

void* MissingResolver(const char* name) {
    ++gLookups[name];
    return nullptr;
}

class Binding : public ::testing::Test {
protected:
    void SetUp() override {
        gLookups.clear();
        ResetHostBinding();
    }
    void TearDown() override {
        SetHostResolver(nullptr);
        ResetHostBinding();
    }
};

}  // namespace

TEST_F(Binding, ForwardersReachTheProgramsExportsAndLookUpOnce) {
    SetHostResolver(&CountingResolver);
    EXPECT_EQ(host::OV_GetAPIVersion(), ::OV_GetAPIVersion());
    EXPECT_EQ(host::OV_GetAPIVersion(), 1);
    OV_Rect r{};
    EXPECT_EQ(host::OV_SetRect(&r, 1, 2, 11, 22), &r);
    EXPECT_EQ(host::OV_GetRectWidth(&r), 10);
    EXPECT_EQ(gLookups["OV_GetAPIVersion"], 1);
    EXPECT_EQ(gLookups["OV_SetRect"], 1);
    EXPECT_EQ(gLookups.size(), 3u);
}

TEST_F(Binding, AMissingNameFailsWithoutACall) {
    SetHostResolver(&MissingResolver);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(host::OV_GetAPIVersion(), -2);
    EXPECT_EQ(host::OV_GetAPIVersion(), -2);
    EXPECT_EQ(host::OV_MakeDirectoryRef(), nullptr);
    host::OV_DestroyDirectoryRef(nullptr);
    EXPECT_EQ(host::OV_GetFileRefType(nullptr), 0u);
    double value = 7;
    EXPECT_EQ(host::OV_ReadFloat64(nullptr, &value), -2);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(OpenPlugInResourceFile("SpindrelBasic.rsc"), nullptr);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(gLookups["OV_GetAPIVersion"], 1);   // reported and looked up once
    EXPECT_NE(said.find("OV_GetAPIVersion"), std::string::npos);
    EXPECT_EQ(said.find("OV_GetAPIVersion"), said.rfind("OV_GetAPIVersion"));
}

TEST(ParticlePlugIn, ExportsOnlyMainAndAnswersUnsupported) {
    FILE* pipe = popen("nm -D --defined-only '" PARTICLES_PLUGIN "'", "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char line[512];
    while (fgets(line, sizeof line, pipe)) listing += line;
    pclose(pipe);
    EXPECT_NE(listing.find(" T MAIN\n"), std::string::npos) << listing;
    EXPECT_EQ(listing.find('\n'), listing.size() - 1) << listing;   // one line only

    void* module = dlopen(PARTICLES_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto entry = reinterpret_cast<PlugEntryPoint>(dlsym(module, "MAIN"));
    ASSERT_NE(entry, nullptr);
    int32_t dummy = 0;
    EXPECT_EQ(entry(PlugCode("INIT"), 4, &dummy), 2);
    dlclose(module);
}
