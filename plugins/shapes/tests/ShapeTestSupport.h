// Shared set-up of the shape plug-in tests: the library loaded into the plug-in test host, parameter edits, and
// the mesh checker run on the model written as OBJ.
#pragma once

#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/testhost/PlugTestHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace shapetest {

inline std::string TempPath(const std::string& name) {
    return "/tmp/shapetest-" + std::to_string(getpid()) + "-" + name;
}

// A host with the plug-in loaded and initialised (default parameters).
struct LoadedShape {
    PlugTestHost host;
    LoadedShape() {
        EXPECT_TRUE(host.Load(SHAPE_PLUGIN));
        EXPECT_EQ(host.Send(PlugCode("INIT")), 0);
    }
    template <typename T>
    void Set(size_t offset, T value) {
        shape::SetField<T>(host.Control(), offset, value);
    }
    // SETM then GENM on an emptied model; the answer of GENM.
    int32_t Generate() {
        host.model = TestModel{};
        ++host.frame;   // a new frame, so that the host's model is reset as in a program
        int32_t setm = host.Send(PlugCode("SETM"));
        if (setm != 0) return setm;
        return host.Send(PlugCode("GENM"));
    }
    // The mesh checker's verdict line on the model; passed is set when the surface is closed and outward.
    std::string Check(bool& passed, const std::string& name) {
        std::string path = TempPath(name + ".obj");
        EXPECT_TRUE(host.WriteObj(path));
        std::string command = std::string("python3 '") + MESH_CHECKER + "' '" + path + "'";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[512];
        while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        int status = pipe != nullptr ? pclose(pipe) : -1;
        passed = status == 0;
        std::remove(path.c_str());
        return out;
    }
};

}  // namespace shapetest
