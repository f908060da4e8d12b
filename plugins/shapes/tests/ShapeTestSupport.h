// Shared set-up of the shape plug-in tests: the library loaded into the plug-in test host, parameter edits, and
// the mesh checker run on the model written as OBJ.
#pragma once

#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/testhost/PlugTestHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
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
    // Writes the model as OBJ for CheckMeshes.
    std::string WriteModel(const std::string& name) {
        std::string path = TempPath(name + ".obj");
        EXPECT_TRUE(host.WriteObj(path));
        return path;
    }
    // The mesh checker's verdict on the model; passed is set when the surface is closed and outward.
    std::string Check(bool& passed, const std::string& name);
};

// Runs the mesh checker once over the files (vertices welded within 1e-5 of the largest coordinate) and
// removes them; one verdict line per file, in order, each starting with "ok " or "bad ".
inline std::vector<std::string> CheckMeshes(const std::vector<std::string>& paths) {
    std::string command = std::string("python3 '") + MESH_CHECKER + "' --tolerance 1e-5";
    for (const std::string& path : paths) command += " '" + path + "'";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[1024];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) lines.emplace_back(buffer);
    if (pipe != nullptr) pclose(pipe);
    for (const std::string& path : paths) std::remove(path.c_str());
    lines.resize(paths.size());
    return lines;
}

inline std::string LoadedShape::Check(bool& passed, const std::string& name) {
    std::vector<std::string> verdict = CheckMeshes({WriteModel(name)});
    passed = verdict[0].rfind("ok ", 0) == 0;
    return verdict[0];
}

}  // namespace shapetest
