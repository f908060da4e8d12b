// The modeled gizmo read from chunk files in memory: parts, bounds and screen size; damaged files
// refused with the one load error; picks part by part with the arrays always given back.
#include "animator/display/primitives/DisplayPModeled.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

#include <unistd.h>

#include "animator/display/geometry/DLBounds.h"
#include "animator/display/list/DisplayList.h"
#include "animator/display/primitives/tests/ShapeTestEngine.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_MemoryStream.h"

namespace {

using namespace ShapeTest;

// Big-endian chunk writing into a byte vector.
struct Bytes {
    std::vector<uint8_t> data;
    void U32(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) data.push_back(uint8_t(v >> s));
    }
    void U16(uint16_t v) { data.push_back(uint8_t(v >> 8)), data.push_back(uint8_t(v)); }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Tag(const char* t) { data.insert(data.end(), t, t + 4); }
    void Chunk(const char* tag, const Bytes& body) { Chunk(tag, body, int32_t(body.data.size())); }
    void Chunk(const char* tag, const Bytes& body, int32_t size) {
        Tag(tag);
        U32(uint32_t(size));
        data.insert(data.end(), body.data.begin(), body.data.end());
    }
    void Form(const char* type, const Bytes& body) {
        Bytes inner;
        inner.Tag(type);
        inner.data.insert(inner.data.end(), body.data.begin(), body.data.end());
        Chunk("FORM", inner);
    }
};

// A unit square at x0 (four points) as two triangles; `maxIndex` replaces the last index.
Bytes Square(float x0, bool surfFirst = false, uint16_t lastIndex = 4) {
    Bytes cord, surf, group;
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) cord.F32(x0 + c[0]), cord.F32(c[1]), cord.F32(0);
    const uint16_t triangles[2][3] = {{1, 2, 3}, {1, 3, lastIndex}};
    for (const auto& t : triangles) {
        surf.U16(0), surf.data.push_back(0), surf.data.push_back(255), surf.data.push_back(255), surf.data.push_back(255);
        surf.U16(0), surf.U16(0);
        surf.U16(t[0]), surf.U16(t[1]), surf.U16(t[2]), surf.U16(0);
    }
    if (surfFirst) group.Chunk("SURF", surf), group.Chunk("CORD", cord);
    else group.Chunk("CORD", cord), group.Chunk("SURF", surf);
    return group;
}

Bytes Model(std::vector<Bytes> groups) {
    Bytes model, file;
    for (const Bytes& g : groups) model.Form("GRUP", g);
    Bytes junk;
    junk.U32(7);
    file.Chunk("JUNK", junk);   // skipped by its size
    file.Form("3DFL", model);
    return file;
}

struct Loaded {
    std::vector<uint8_t> bytes;
    Strm_MemoryStream stream;
    explicit Loaded(const Bytes& b) : bytes(b.data), stream(bytes.data(), bytes.size()) {}
};

TEST(DisplayPModeled, ReadsPartsBoundsAndScreenSize) {
    Loaded file(Model({Square(0), Square(5)}));
    DisplayPModeled body(file.stream, 7, true);
    ASSERT_EQ(body.parts.size(), 2u);
    EXPECT_EQ(body.screenSize, 30.0f);
    body.SetSizeFactor(2.0f);
    EXPECT_EQ(body.screenSize, 20.0f);
    EXPECT_EQ(body.boundsMin[0], 0.0f);
    EXPECT_EQ(body.boundsMax[0], 6.0f);
    EXPECT_EQ(body.points, nullptr);

    // Picks stop at the first part hit and answer its polygon; the arrays go back after each.
    ShapeEngine engine;
    engine.pickRule = [](const std::vector<Zorv_Point>& v, const Zorv_Point2D&, Zorv_Point&, float& depth) {
        depth = 0;
        return v[0].x >= 5 && v.size() == 3 && v[2].y == 1 && v[2].x == 5;   // the second triangle at x = 5
    };
    DisplayList list(&engine);
    ViewState view = FrontView(10.0f);
    double m[4][4];
    M3D_MatIdentity(m);
    EXPECT_EQ(body.PickPoint(&view, list, m, FWPoint(0, 0)), 2);
    EXPECT_EQ(body.points, nullptr);
    EXPECT_EQ(body.Distance(&view, list, m, FWPoint(0, 0)), 0.0f);

    DLBounds bounds;
    DL_BoundsInit(&bounds, 0);
    body.keepScreenSize = false;
    body.GetBounds(&view, 0, m, &bounds);
    float x0, y0, z0, x1, y1, z1;
    DL_BoundsGetBoxF(&bounds, &x0, &y0, &z0, &x1, &y1, &z1);
    EXPECT_EQ(x1, 6.0f);
    EXPECT_EQ(y1, 1.0f);
}

TEST(DisplayPModeled, AnEngineFailureDuringAPickGivesTheArraysBack) {
    Loaded file(Model({Square(0)}));
    DisplayPModeled body(file.stream, 7, true);
    struct Throwing : ShapeEngine {
        void BeginPickFrame() override { throw std::runtime_error("engine"); }
    } engine;
    DisplayList list(&engine);
    ViewState view = FrontView(10.0f);
    double m[4][4];
    M3D_MatIdentity(m);
    EXPECT_THROW(body.PickPoint(&view, list, m, FWPoint(0, 0)), std::runtime_error);
    EXPECT_EQ(body.points, nullptr);
    EXPECT_EQ(body.polygons, nullptr);
}

TEST(DisplayPModeled, DamagedFilesAreRefusedWithTheLoadError) {
    std::vector<std::pair<const char*, Bytes>> cases;
    cases.emplace_back("SURF before CORD", Model({Square(0, true)}));
    cases.emplace_back("index above the point count", Model({Square(0, false, 5)}));
    Bytes cut = Model({Square(0)});
    cut.data.resize(cut.data.size() - 10);
    cases.emplace_back("cut short", cut);
    Bytes negative;
    negative.Tag("FORM");
    negative.U32(0xFFFFFFF0u);
    negative.Tag("3DFL");
    cases.emplace_back("negative size", negative);
    Bytes larger;
    {
        Bytes group = Square(0), model;
        Bytes big;
        big.F32(0);
        group.Chunk("CORD", big, 1000);   // a sub-chunk larger than its group
        model.Form("GRUP", group);
        larger.Form("3DFL", model);
    }
    cases.emplace_back("sub-chunk larger than its parent", larger);
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Loaded file(bytes);
        try {
            DisplayPModeled body(file.stream, 7, true);
            ADD_FAILURE() << "loaded";
        } catch (const PModeledExceptionX& error) {
            EXPECT_STREQ(error.GetMessage(), "an error (-1) occurred");
        }
    }
}

TEST(DisplayPModeled, AFileWithoutModelsHasNoParts) {
    Bytes junk, file;
    junk.U32(1);
    file.Chunk("JUNK", junk);
    Loaded loaded(file);
    DisplayPModeled body(loaded.stream, 2, false);
    EXPECT_TRUE(body.parts.empty());
    ShapeEngine engine;
    DisplayList list(&engine);
    ViewState view = FrontView(10.0f);
    double m[4][4];
    M3D_MatIdentity(m);
    EXPECT_TRUE(body.Draw(&view, list, m, 0));
    DLBounds bounds;
    DL_BoundsInit(&bounds, 0);
    body.GetBounds(&view, 0, m, &bounds);
    EXPECT_EQ(bounds.dimension, -1);
}

TEST(DisplayPModeled, ReadsByNameFromTheIconModelFolder) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("icon_models_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const Bytes model = Model({Square(0)});
    {
        std::FILE* f = std::fopen((folder / "IconBody_Test").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(model.data.data(), 1, model.data.size(), f);
        std::fclose(f);
    }
    FS_Path path;
    FS_SetFromNativePath(path, folder.c_str());
    FS_RegisterFolder(kIconModelFolder, path);
    DisplayPModeled body("IconBody_Test", 7, true);
    EXPECT_EQ(body.parts.size(), 1u);
    EXPECT_EQ(body.drawMode, 7);
    EXPECT_THROW(DisplayPModeled("IconBody_Missing", false), PModeledExceptionX);
    std::filesystem::remove_all(folder);
}

}  // namespace
