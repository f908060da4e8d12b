// The renderer exports the plug-in interface, so that a plug-in the engine loads binds it from the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

TEST(ZedivuExports, TheProgramExportsTheWholeInterfaceAndTheDestroyNamesShareOneAddress) {
    const std::string program = std::string(std::getenv("SUITE_BINARY_DIR")) + "/renderer/Zedivu";
    FILE* pipe = popen(("nm -D --defined-only '" + program + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    std::map<std::string, std::string> exported;
    std::istringstream lines(output);
    std::string address, kind, name;
    while (lines >> address >> kind >> name)
        if (name.rfind("OV_", 0) == 0) exported[name] = address;
    EXPECT_EQ(exported.size(), 207u);
    EXPECT_EQ(exported.count("OV_GetAPIVersion"), 1u);
    EXPECT_EQ(exported.count("OV_GetHomeDirectory"), 1u);
    EXPECT_EQ(exported["OV_DestroyDialog"], exported["OV_DestroyContext"]);
    EXPECT_EQ(exported["OV_DestroyImageBuffer"], exported["OV_DestroyContext"]);
    EXPECT_EQ(exported["OV_CloseStream"], exported["OV_DestroyContext"]);
}
