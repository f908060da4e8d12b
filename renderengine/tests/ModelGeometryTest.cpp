// Model geometry: a group's vertices and elements read from its model file into a render group, the facet
// intake (splitting, wireframe edges, outlines), morph targets, deformation blobs and the damaged files the
// reader must refuse with its error codes.
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/Rastrel.h"
#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/scene/Clip.h"
#include "renderengine/scene/Deform.h"
#include "animator/deform/DeformKernels.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/scene/Occlude.h"
#include "renderengine/control/Rec.h"
#include "renderengine/scene/Rfac.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/services/Stat.h"
#include "renderengine/scene/Surface.h"
#include "renderengine/control/World.h"
#include "renderengine/tests/ControlFileBuilder.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Big-endian bytes of a model file, written field by field.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes& U8(uint32_t v) {
        data.push_back(uint8_t(v));
        return *this;
    }
    Bytes& U32(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) data.push_back(uint8_t(v >> s));
        return *this;
    }
    Bytes& Tag(const char* t) { return U32(FourCC(*reinterpret_cast<const char(*)[5]>(t))); }
    Bytes& F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    Bytes& Chunk(const char* tag, const Bytes& body) {
        Tag(tag).U32(uint32_t(body.data.size()));
        data.insert(data.end(), body.data.begin(), body.data.end());
        return *this;
    }
};

Bytes Points(const std::vector<std::array<float, 3>>& points) {
    Bytes b;
    for (const auto& p : points) b.F32(p[0]).F32(p[1]).F32(p[2]);
    return b;
}

const std::vector<std::array<float, 3>> kCube = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

// Kind-0 records with one-byte indices (1-based; 0 an empty slot).
Bytes Facets(const std::vector<std::array<uint32_t, 4>>& facets, uint8_t split = 0) {
    Bytes b;
    for (const auto& f : facets) {
        b.U8(split).U8(0).U8(255).U8(10).U8(20).U8(30);
        for (uint32_t i : f) b.U8(i);
    }
    return b;
}

const std::vector<std::array<uint32_t, 4>> kCubeFaces = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 6, 5},
                                                         {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};

// A closed (kind 1) or open (kind 2) outline record with one-byte indices and no facets after it.
Bytes Outline(uint8_t kind, const std::vector<uint32_t>& indices) {
    Bytes b;
    b.U8(0).U8(kind).U32(uint32_t(8 + indices.size()));
    b.U8(30).U8(20).U8(10).U8(255).U32(0);   // blue, green, red, fourth; no facets follow
    for (uint32_t i : indices) b.U8(i);
    return b;
}

// FORM 'GRUP' around the chunks; the group's offset is where the FORM starts.
Bytes GroupForm(const Bytes& chunks) {
    Bytes b;
    b.Tag("FORM").U32(uint32_t(chunks.data.size() + 4)).Tag("GRUP");
    b.data.insert(b.data.end(), chunks.data.begin(), chunks.data.end());
    return b;
}

class ModelGeometryTest : public enginetest::EngineJobTest {
protected:
    void SetUp() override {
        EngineJobTest::SetUp();
        Rec_BuildDefaultRecords();
        GRPR_ResetGroups();
        RFAC_ResetCounters();
        gWorld.greatestDepth = 0.0;
        // The groups here carry no extents: group culling (tested with the facet checks) stays out of the way.
        savedCullGroups = gSettings.cullGroupsAllowed;
        gSettings.cullGroupsAllowed = false;
    }
    void TearDown() override {
        gSettings.cullGroupsAllowed = savedCullGroups;
        GRPR_FreeAllGroups();
        if (model != nullptr) {
            BFIO_Close(model);
            ANIO_DisposeFile(model);
        }
        if (gCtrl.stream != nullptr) ANIO_DisposeFile(gCtrl.stream);
        gCtrl.stream = nullptr;
        EngineJobTest::TearDown();
    }

    EngineFile* Open(const std::string& name, const Bytes& bytes) {
        enginetest::WriteAllBytes(folder / name, bytes.data);
        bool exists = false;
        EngineFile* file = ANIO_OpenByName((folder / name).c_str(), &exists);
        EXPECT_TRUE(exists);
        EXPECT_TRUE(BFIO_Open(file));
        return file;
    }

    // A fresh group with the given flags, its geometry read from a group form holding chunks (not finished yet:
    // camera-space vertices and the facets as read).
    RenderGroup* Read(const Bytes& chunks, uint32_t flags = 0, uint32_t mapFlags = 0) {
        RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
        EXPECT_NE(g, nullptr);
        g->renderFlags |= kGroupVisible | flags;
        g->mapFlags |= mapFlags;
        model = Open("model.viru", GroupForm(chunks));
        BFIO_Seek(model, 12);
        RFAC_ReadChunks(model, g, int64_t(chunks.data.size()));
        return g;
    }

    const double* PositionOf(RenderGroup* g, uint32_t index) {
        return static_cast<const double*>(CLCS_VertexAt(g, index));
    }

    EngineFile* model = nullptr;
    bool savedCullGroups = false;
};

TEST_F(ModelGeometryTest, CubeBecomesOneGroupOfEightCameraSpaceVerticesAndSixQuads) {
    RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
    g->renderFlags |= kGroupVisible;
    g->transform[14] = 10.0;   // object space moved 10 units along the view
    Bytes chunks;
    chunks.Chunk("GINF", Bytes().U32(7)).Chunk("CORD", Points(kCube)).Chunk("ELEM", Facets(kCubeFaces));
    model = Open("cube.viru", GroupForm(chunks));
    BFIO_Seek(model, 12);
    RFAC_ReadChunks(model, g, int64_t(chunks.data.size()));
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_EQ(gGroupList.count, 1u);
    EXPECT_EQ(g->vertexCount, 8u);
    EXPECT_EQ(g->facetCount, 6u);
    FacetRecord* f = CLCS_FacetAt(g, 2);
    EXPECT_EQ(f->flags & 3, 3u);
    EXPECT_EQ(f->colour[0], 255);
    EXPECT_EQ(f->colour[3], 30);
    EXPECT_EQ(CLCS_VertexIndex(g, f->vertices[2]), 5u);
    EXPECT_EQ(PositionOf(g, 6)[2], 11.0);
    EXPECT_EQ(gWorld.greatestDepth, 11.0);
    // The finished group's counts, after its surface steps, are shown by the scene statistics test below.
}

TEST_F(ModelGeometryTest, DamagedGeometryIsRefusedWithItsErrorCode) {
    auto colours = [](int n) {
        Bytes b;
        for (int i = 0; i < n; ++i) b.U32(0xFF102030u);
        return b;
    };
    struct Case {
        const char* what;
        Bytes chunks;
        int32_t number;
        const char* value;
    };
    std::vector<Case> cases = {
        {"elements before coordinates", Bytes().Chunk("ELEM", Facets(kCubeFaces)).Chunk("CORD", Points(kCube)), 6,
         "20"},
        {"index above the vertex count", Bytes().Chunk("CORD", Points(kCube)).Chunk("ELEM", Facets({{1, 2, 9, 0}})),
         7, "9"},
        {"colour count mismatch", Bytes().Chunk("CORD", Points(kCube)).Chunk("CVRT", colours(7)), 1, "7"},
        {"colours before coordinates", Bytes().Chunk("CVRT", colours(8)).Chunk("CORD", Points(kCube)), 1, "8"},
        {"outline index above the vertex count",
         Bytes().Chunk("CORD", Points(kCube)).Chunk("ELEM", Outline(1, {1, 2, 12})), 13, "12"},
    };
    // A group keeps its vertex-colour slot only when the frame blends colours.
    const bool blending = gFrame.colorBlending;
    gFrame.colorBlending = true;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Err_ResetJobErrors();
        GRPR_FreeAllGroups();
        GRPR_ResetGroups();
        if (model != nullptr) {
            BFIO_Close(model);
            ANIO_DisposeFile(model);
        }
        RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
        g->renderFlags |= kGroupVisible | (1u << 25) | kGroupColourSlot;
        g->outline.flags = 1u << 31;
        model = Open("damaged.viru", GroupForm(c.chunks));
        BFIO_Seek(model, 12);
        RFAC_ReadChunksInto(model, g, int64_t(c.chunks.data.size()));
        ASSERT_TRUE(Err_Aborted());
        EXPECT_EQ(gJobErrors.libraryCode, kRfacCode);
        EXPECT_EQ(gJobErrors.number, c.number);
        EXPECT_NE(enginetest::KeptMessage().find(c.value), std::string::npos) << enginetest::KeptMessage();
    }
    gFrame.colorBlending = blending;
}

TEST_F(ModelGeometryTest, GroupOffsetMustHoldAGroupForm) {
    Bytes file = GroupForm(Bytes().Chunk("CORD", Points(kCube)));
    file.Tag("FORM").U32(4).Tag("CAMR").Tag("JUNK");
    model = Open("entry.viru", file);
    uint32_t camera = uint32_t(file.data.size()) - 16;
    struct Case {
        uint32_t offset;
        int32_t number;
    } cases[] = {{uint32_t(file.data.size()), kRfacOffsetOutside}, {camera + 12, kRfacNoForm},
                 {camera, kRfacNotGroup}};
    for (const Case& c : cases) {
        Err_ResetJobErrors();
        RFAC_ReadModelGeometry(model, 0, c.offset);
        ASSERT_TRUE(Err_Aborted());
        EXPECT_EQ(gJobErrors.libraryCode, kRfacCode);
        EXPECT_EQ(gJobErrors.number, c.number);
    }
    EXPECT_EQ(gGroupList.count, 0u);
}

TEST_F(ModelGeometryTest, QuadsSplitAndWireframeEdges) {
    // Split mode 1 keeps the fourth vertex; group bit 19 forces mode 2 with the fourth slot cleared. The
    // group settles bit 19 itself from its map needs (map-flag bit 29) or its deformation.
    RenderGroup* g = Read(Bytes().Chunk("CORD", Points(kCube)).Chunk("ELEM", Facets({{1, 2, 3, 4}}, 1)));
    ASSERT_EQ(g->facetCount, 2u);
    EXPECT_EQ(gGeometryCounters.splitQuads, 1u);
    FacetRecord* first = CLCS_FacetAt(g, 0);
    EXPECT_EQ(CLCS_VertexIndex(g, first->vertices[0]), 2u);
    EXPECT_EQ(CLCS_VertexIndex(g, first->vertices[3]), 1u);
    EXPECT_EQ(first->flags & 3, 2u);

    GRPR_ResetGroups();
    BFIO_Close(model);
    ANIO_DisposeFile(model);
    g = Read(Bytes().Chunk("CORD", Points(kCube)).Chunk("ELEM", Facets({{1, 2, 3, 4}})), 0, 1u << 29);
    ASSERT_NE(g->renderFlags & (1u << 19), 0u);
    ASSERT_EQ(g->facetCount, 2u);
    EXPECT_EQ(CLCS_FacetAt(g, 0)->vertices[3], nullptr);
    EXPECT_EQ(CLCS_FacetAt(g, 1)->vertices[3], nullptr);

    GRPR_ResetGroups();
    BFIO_Close(model);
    ANIO_DisposeFile(model);
    g = Read(Bytes().Chunk("CORD", Points(kCube)).Chunk("ELEM", Facets({{1, 2, 3, 4}})), kGroupWireframe);
    ASSERT_EQ(g->facetCount, 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        FacetRecord* edge = CLCS_FacetAt(g, i);
        EXPECT_EQ(edge->flags & 3, 1u);
        EXPECT_EQ(CLCS_VertexIndex(g, edge->vertices[0]), i);
        EXPECT_EQ(CLCS_VertexIndex(g, edge->vertices[1]), (i + 1) % 4);
    }
}

TEST_F(ModelGeometryTest, OutlinesDrawEachEdgeOnceAndNoBridge) {
    // A closed outline with a bridge into a hole: (1,2,3,1,4,5,6,4,1) draws the two rings, not the bridge.
    Bytes elements = Outline(1, {1, 2, 3, 1, 4, 5, 6, 4, 1});
    RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
    g->renderFlags |= kGroupVisible;
    g->outline.flags = 1u << 31;
    g->outline.width[0] = 3.0f;
    Bytes chunks = Bytes().Chunk("CORD", Points(kCube)).Chunk("ELEM", elements);
    model = Open("outline.viru", GroupForm(chunks));
    BFIO_Seek(model, 12);
    RFAC_ReadChunks(model, g, int64_t(chunks.data.size()));
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    ASSERT_EQ(g->facetCount, 6u);
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    for (uint32_t i = 0; i < g->facetCount; ++i) {
        FacetRecord* e = CLCS_FacetAt(g, i);
        edges.emplace_back(CLCS_VertexIndex(g, e->vertices[0]) + 1, CLCS_VertexIndex(g, e->vertices[1]) + 1);
        float width;
        std::memcpy(&width, &e->vertices[2], 4);
        EXPECT_EQ(width, 3.0f);
    }
    std::vector<std::pair<uint32_t, uint32_t>> expected = {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}};
    EXPECT_EQ(edges, expected);
    EXPECT_EQ(gGeometryCounters.outlineRecords, 1u);

    // In wireframe an open outline takes the record's colour, given as blue, green, red, fourth.
    GRPR_ResetGroups();
    BFIO_Close(model);
    ANIO_DisposeFile(model);
    g = Read(Bytes().Chunk("CORD", Points(kCube)).Chunk("ELEM", Outline(2, {1, 2, 3})), kGroupWireframe);
    ASSERT_EQ(g->facetCount, 2u);
    const uint8_t* colour = CLCS_FacetAt(g, 0)->colour;
    EXPECT_EQ(colour[0], 255);
    EXPECT_EQ(colour[1], 10);
    EXPECT_EQ(colour[3], 30);
}

TEST_F(ModelGeometryTest, MorphTargetWithoutNormalsMovesItsVerticesAndKeepsTheNormals) {
    // The target model has four points (fewer than the group's eight) and no normal chunk: its normal
    // offset is 0, which must not fail the job.
    std::vector<std::array<float, 3>> moved(kCube.begin(), kCube.begin() + 4);
    for (auto& p : moved) p[0] += 2.0f;
    Bytes target;
    target.Tag("FORM").U32(4).Tag("GRUP").Chunk("CORD", Points(moved));
    enginetest::WriteAllBytes(folder / "target.viru", target.data);
    enginetest::ControlFileBuilder builder(folder);
    builder.Code(ctl::kDelt).Ref(folder / "target.viru");
    enginetest::WriteAllBytes(folder / "Zedivu.ccn", builder.Finish());
    bool exists = false;
    gCtrl.stream = ANIO_OpenByName((folder / "Zedivu.ccn").c_str(), &exists);
    ASSERT_TRUE(ANIO_LoadControlTable(gCtrl.stream));

    RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
    g->renderFlags |= kGroupVisible | (1u << 26) | kGroupNormalSlot;
    auto* entry = static_cast<MorphEntry*>(Arena_Allocate(sizeof(MorphEntry)));
    float w = 0.5f;
    std::memcpy(&entry->words[0], &w, 4);
    entry->words[1] = 0;
    entry->words[2] = 0;    // the target's file-table entry
    entry->words[3] = 12;   // its coordinate chunk
    entry->words[4] = 0;    // no normal chunk
    g->morphCount = 1;
    g->morphTargets = entry;
    Bytes normals;
    for (int i = 0; i < 8; ++i) normals.F32(0).F32(0).F32(1);
    Bytes chunks = Bytes().Chunk("CORD", Points(kCube)).Chunk("NVRT", normals).Chunk("ELEM", Facets(kCubeFaces));
    model = Open("morphed.viru", GroupForm(chunks));
    BFIO_Seek(model, 12);
    RFAC_ReadChunks(model, g, int64_t(chunks.data.size()));
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_EQ(g->morphTargets, nullptr);
    EXPECT_EQ(PositionOf(g, 0)[0], 0.0);   // -1 moved half way to 1
    EXPECT_EQ(PositionOf(g, 3)[0], 0.0);
    EXPECT_EQ(PositionOf(g, 4)[0], -1.0);  // beyond the target's points: unmoved
    const float* normal = reinterpret_cast<const float*>(
        reinterpret_cast<const uint8_t*>(CLCS_VertexAt(g, 2)) + g->normalOffset);
    EXPECT_EQ(normal[2], 1.0f);
}

TEST_F(ModelGeometryTest, BlurPositionLiesTheMotionScaleTowardsTheBlurStart) {
    gCamera.motionScale = 0.5;
    RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
    g->renderFlags |= kGroupVisible | kGroupBlurStreak | kGroupBlurSlot;
    g->blurTransform[12] = 4.0;   // at the blur start the group stood 4 units along x
    Bytes chunks = Bytes().Chunk("CORD", Points(kCube)).Chunk("ELEM", Facets(kCubeFaces));
    model = Open("blurred.viru", GroupForm(chunks));
    BFIO_Seek(model, 12);
    RFAC_ReadChunks(model, g, int64_t(chunks.data.size()));
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    const float* blur = reinterpret_cast<const float*>(
        reinterpret_cast<const uint8_t*>(CLCS_VertexAt(g, 1)) + g->blurOffset);
    EXPECT_EQ(blur[0], 3.0f);
    EXPECT_EQ(blur[1], -1.0f);
    EXPECT_EQ(PositionOf(g, 1)[0], 1.0);
}

TEST_F(ModelGeometryTest, DeformationBlobIsCheckedAndUnknownChunksFailTheGroup) {
    // An empty deformation (the header alone) is sound; a chunk other than an object is refused.
    auto blob = [](const char* tag, uint32_t version) {
        Bytes b;
        if (*tag == 0) b.U32(version).U32(0).U32(16).U32(0);
        else b.U32(version).U32(0).U32(24).U32(0).Tag(tag).U32(0);
        void* block = Arena_Allocate(b.data.size());
        std::memcpy(block, b.data.data(), b.data.size());
        return block;
    };
    struct Case {
        const char* tag;
        uint32_t version;
        int32_t result;
    } cases[] = {{"", 4, 0}, {"XXXX", 4, 7}, {"DFRM", 4, 7}, {"", 3, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Err_ResetJobErrors();
        GRPR_FreeAllGroups();
        GRPR_ResetGroups();
        if (model != nullptr) {
            BFIO_Close(model);
            ANIO_DisposeFile(model);
        }
        RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
        g->renderFlags |= kGroupVisible;
        g->deformBlob = blob(c.tag, c.version);
        Bytes chunks = Bytes().Chunk("CORD", Points(kCube)).Chunk("ELEM", Facets(kCubeFaces));
        model = Open("deformed.viru", GroupForm(chunks));
        BFIO_Seek(model, 12);
        RFAC_ReadChunks(model, g, int64_t(chunks.data.size()));
        if (c.result == 0) {
            ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
            EXPECT_EQ(PositionOf(g, 6)[2], 1.0);
            EXPECT_EQ(g->facetCount, 12u);   // a deformed group splits its quads into triangles
        } else {
            ASSERT_TRUE(Err_Aborted());
            EXPECT_EQ(gJobErrors.libraryCode, kRrtnCode);
            EXPECT_EQ(gJobErrors.number, kRrtnDeformPoint);
            EXPECT_EQ(g->facetCount, 0u);
        }
    }
}

// A Bend blob as the animation program writes it (big-endian): one region, the cube's box, identity
// matrices, bending along x toward y with every side of the box open.
std::vector<uint8_t> BendBlob(double amount, int16_t type = 4, uint8_t axis = 0, uint32_t dclsLength = 544) {
    Bytes b;
    auto f64 = [&](double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        b.U32(uint32_t(bits >> 32)).U32(uint32_t(bits));
    };
    auto zeros = [&](int n) {
        for (int i = 0; i < n; ++i) b.U8(0);
    };
    b.U32(4).U32(0).U32(1072).U32(0);
    b.Tag("OBCT").U32(1048).Tag("HEAD").U32(1032);
    b.Tag("HCLS").U32(32).U32(4).U32(0);
    zeros(24);
    b.Tag("REGN").U32(976).Tag("RCLS").U32(392).U32(0);
    zeros(36 + 48);                                  // name, position, angles
    f64(-1), f64(-1), f64(-1), f64(1), f64(1), f64(1);
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 16; ++i) f64(i % 5 == 0 ? 1.0 : 0.0);
    b.Tag("DFRM").U32(560).Tag("DCLS").U32(dclsLength).U32(0).U32(0).U8(uint32_t(type) >> 8).U8(uint32_t(type) & 0xFF);
    zeros(6);
    f64(amount);
    b.U8(axis).U8(0).U8(1).U8(0).U32(0);
    zeros(508 + 4);
    b.Tag("DPRC").U32(0).Tag("RPRC").U32(0).Tag("HPRC").U32(0).Tag("OPRC").U32(0);
    return b.data;
}

void* ArenaCopy(const std::vector<uint8_t>& bytes) {
    void* block = Arena_Allocate(bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// The render engine bends a cube through a blob patched for the frame, to the same vertices as the
// deformer kernel the animation program runs; damaged blobs and patches fail the group with no geometry.
TEST_F(ModelGeometryTest, BendBlobPatchedForTheFrameBendsTheCube) {
    const std::vector<uint8_t> reference = BendBlob(45.0), frame = BendBlob(90.0);
    ASSERT_EQ(reference.size(), 1072u);
    // The frame's patch list: one record for the run of changed amount bytes.
    Bytes patches;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        if (reference[i] == frame[i]) continue;
        std::size_t end = i;
        while (end < reference.size() && reference[end] != frame[end]) ++end;
        uint32_t n = uint32_t(end - i);
        patches.U32(uint32_t(i)).U32(n);
        for (std::size_t k = i; k < end; ++k) patches.U8(frame[k]);
        for (uint32_t k = 0; k < 8 - n % 8; ++k) patches.U8(0);
        i = end;
    }
    ASSERT_EQ(patches.data.size(), 16u);

    struct Case {
        const char* what;
        std::vector<uint8_t> blob;
        bool patch;
    };
    std::vector<uint8_t> pastParent = reference;
    pastParent[484 + 2] = 0x08;   // the DFRM chunk claims more than its region holds
    const Case cases[] = {
        {"sound blob and patch", reference, true},
        {"chunk past its parent", pastParent, false},
        {"short DCLS", BendBlob(90.0, 4, 0, 536), false},
        {"type -1", BendBlob(90.0, -1), false},
        {"axis 7", BendBlob(90.0, 4, 7), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Err_ResetJobErrors();
        GRPR_FreeAllGroups();
        GRPR_ResetGroups();
        if (model != nullptr) {
            BFIO_Close(model);
            ANIO_DisposeFile(model);
        }
        RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
        g->renderFlags |= kGroupVisible;
        g->deformBlob = ArenaCopy(c.blob);
        if (c.patch)
            ASSERT_EQ(DEFM_ApplyPatchList(g->deformBlob, Arena_BlockSize(g->deformBlob), patches.data.data(),
                                          patches.data.size()), 0);
        Bytes chunks = Bytes().Chunk("CORD", Points(kCube)).Chunk("ELEM", Facets(kCubeFaces));
        model = Open("bent.viru", GroupForm(chunks));
        BFIO_Seek(model, 12);
        RFAC_ReadChunks(model, g, int64_t(chunks.data.size()));
        if (!c.patch) {
            ASSERT_TRUE(Err_Aborted());
            EXPECT_EQ(gJobErrors.libraryCode, kRrtnCode);
            EXPECT_EQ(gJobErrors.number, kRrtnDeformPoint);
            EXPECT_EQ(g->facetCount, 0u);
            continue;
        }
        ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
        DeformerSettings settings{};
        settings.type = 4, settings.amount = 90.0, settings.axis = 0, settings.enable[1] = 1;
        DeformRegionData region{};
        for (int i = 0; i < 3; ++i) region.low[i] = -1.0, region.high[i] = 1.0;
        for (std::size_t v = 0; v < kCube.size(); ++v) {
            double expected[3] = {kCube[v][0], kCube[v][1], kCube[v][2]};
            DeformPointRecord record{{nullptr, nullptr, 4}, &settings, &region, expected, nullptr};
            Deform_BendPoint(record);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(PositionOf(g, uint32_t(v))[i], expected[i], 1e-12) << v;
        }
        // A quarter bend lays the far end of the box onto the arc's end.
        EXPECT_NEAR(PositionOf(g, 1)[0], 4.0 / 3.141592653589793, 1e-12);
    }
    // A patch record with a negative offset is refused and changes nothing.
    std::vector<uint8_t> copy = reference;
    Bytes bad;
    bad.U32(0xFFFFFFF8u).U32(4).U32(0).U32(0);
    EXPECT_EQ(DEFM_ApplyPatchList(copy.data(), copy.size(), bad.data.data(), bad.data.size()), 7);
    EXPECT_EQ(copy, reference);
}

TEST_F(ModelGeometryTest, PointStreakRunsToTheBlurPositionAndThinsItsColour) {
    FrameCamera saved = gCamera;
    gCamera.nearDistance = 1.0;
    gCamera.parallel = false;
    gCamera.projectionScale = gCamera.blurProjectionScale = 10.0;
    gCamera.blurPerspectiveOn = true;
    gCamera.generalProjection = gCamera.blurGeneralProjection = false;
    RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
    g->renderFlags |= kGroupVisible | kGroupBlurStreak | kGroupBlurSlot | (1u << 24);
    g->lineFactor = 1.0f;
    GRPR_SettleGroup(g, 1);
    void* v = RRTN_AddVertex(g, 0.0, 0.0, 10.0);
    float* blur = reinterpret_cast<float*>(static_cast<uint8_t*>(v) + g->blurOffset);
    blur[0] = 2.0f, blur[1] = 0.0f, blur[2] = 10.0f;   // 2 pixels away on screen
    FacetRecord t{};
    t.group = g;
    t.vertices[0] = v;
    float width = 1.0f;
    std::memcpy(&t.vertices[2], &width, 4);
    std::memcpy(&t.vertices[3], &width, 4);
    uint8_t colour[4] = {255, 255, 100, 50};
    int count = 1;
    // e = 2, L = 2, k = 1: f = 0.5, the widths stay and each channel is halved.
    RRTN_StreakPoint(g, &t, &count, colour);
    gCamera = saved;
    ASSERT_EQ(count, 2);
    EXPECT_NE(t.flags & kFacetStreak, 0u);
    ASSERT_EQ(g->vertexCount, 2u);
    EXPECT_EQ(PositionOf(g, 1)[0], 2.0);
    EXPECT_TRUE(std::isnan(reinterpret_cast<float*>(static_cast<uint8_t*>(CLCS_VertexAt(g, 1)) + g->blurOffset)[0]));
    std::memcpy(&width, &t.vertices[2], 4);
    EXPECT_EQ(width, 1.0f);
    EXPECT_EQ(colour[1], 128);
    EXPECT_EQ(colour[2], 50);
    EXPECT_EQ(colour[3], 25);
}

// A plug-in vertex arrives in camera space: it is taken back through the source group's inverse, deformed there
// and brought out again, its normal and blur position with it.
TEST_F(ModelGeometryTest, PluginVertexIsDeformedInTheSourceGroupsObjectSpace) {
    auto blob = [](const char* tag) {
        Bytes b;
        if (*tag == 0) b.U32(4).U32(0).U32(16).U32(0);
        else b.U32(4).U32(0).U32(24).U32(0).Tag(tag).U32(0);
        void* block = Arena_Allocate(b.data.size());
        std::memcpy(block, b.data.data(), b.data.size());
        return block;
    };
    for (const char* tag : {"", "XXXX"}) {
        SCOPED_TRACE(tag);
        Err_ResetJobErrors();
        GRPR_FreeAllGroups();
        GRPR_ResetGroups();
        gWorld.greatestDepth = 0.0;
        RenderGroup* p = GRPR_NewGroup(-1, nullptr, false);
        // Object space turned a quarter about z and moved 10 along the view; at the blur start moved 12.
        const double turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
        const double back[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
        std::memcpy(p->transform, turn, sizeof turn);
        std::memcpy(p->inverseTransform, back, sizeof back);
        p->blurTransform[14] = 12.0;
        p->inverseBlurTransform[14] = -12.0;
        p->deformBlob = blob(tag);
        p->deformBlob2 = blob("");
        RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
        g->renderFlags |= kGroupVisible | (1u << 26) | kGroupNormalSlot | kGroupBlurSlot;
        GRPR_SettleGroup(g, 1);
        ASSERT_NE(g->renderFlags & kGroupNormalSlot, 0u);
        void* v = RRTN_AddVertex(g, 1.0, 2.0, 15.0);
        ASSERT_NE(v, nullptr);
        auto* normal = reinterpret_cast<float*>(static_cast<uint8_t*>(v) + g->normalOffset);
        auto* blur = reinterpret_cast<float*>(static_cast<uint8_t*>(v) + g->blurOffset);
        normal[0] = 0.0f, normal[1] = 1.0f, normal[2] = 0.0f;
        blur[0] = 1.0f, blur[1] = 2.0f, blur[2] = 16.0f;
        RRTN_TransformPluginVertex(p, g, v);
        // The empty deformation leaves every value where it was, through both matrices and back.
        EXPECT_EQ(PositionOf(g, 0)[0], 1.0);
        EXPECT_EQ(PositionOf(g, 0)[1], 2.0);
        EXPECT_EQ(PositionOf(g, 0)[2], 15.0);
        EXPECT_EQ(normal[1], 1.0f);
        EXPECT_EQ(blur[2], 16.0f);
        EXPECT_EQ(gWorld.greatestDepth, 15.0);
        if (*tag == 0) {
            EXPECT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
        } else {
            ASSERT_TRUE(Err_Aborted());
            EXPECT_EQ(gJobErrors.libraryCode, kRrtnCode);
            EXPECT_EQ(gJobErrors.number, kRrtnDeformPointNormal);
        }
    }
}

TEST_F(ModelGeometryTest, PluginBlurPositionFollowsTheMotionKind) {
    gCamera.motionScale = 0.5;
    struct Case {
        const char* what;
        uint32_t flags;
        float blur[3];
        float expected[3];
    } cases[] = {
        {"streak: the motion scale towards the blur start", kGroupBlurStreak, {4, 0, 10}, {2, 0, 10}},
        // With the forward matrix the identity, q = 2p - r = (-4, 0, 10): g = r - q = (8, 0, 0), |p - q| = 4,
        // s = 4 * 0.5 / 8, and r' = p + g / 4.
        {"following: along the extrapolated path", 1u << 23, {4, 0, 10}, {2, 0, 10}},
        {"following with no motion: the vertex itself", 1u << 23, {0, 0, 10}, {0, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GRPR_FreeAllGroups();
        GRPR_ResetGroups();
        RenderGroup* p = GRPR_NewGroup(-1, nullptr, false);
        RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
        g->renderFlags |= kGroupVisible | kGroupBlurSlot | c.flags;
        GRPR_SettleGroup(g, 1);
        void* v = RRTN_AddVertex(g, 0.0, 0.0, 10.0);
        ASSERT_NE(v, nullptr);
        auto* blur = reinterpret_cast<float*>(static_cast<uint8_t*>(v) + g->blurOffset);
        std::memcpy(blur, c.blur, sizeof c.blur);
        RRTN_SetPluginBlurPosition(p, g, v);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(blur[i], c.expected[i]) << i;
    }
}

// The scene statistics the host shows come from the counts the reading, facet checks, clipping and surface
// passes keep: a cube in view, and one across the near plane.
TEST_F(ModelGeometryTest, SceneStatisticsShowTheGeometryCounts) {
    struct Case {
        const char* what;
        double depth;
        std::vector<std::pair<int, std::string>> items;
    } cases[] = {
        {"in view", 10.0, {{25, "1"}, {26, "8"}, {27, "6"}, {31, "6"}, {35, "0"}, {36, "0"}, {37, "0"}}},
        // The face nearest the camera lies wholly beyond the near plane; the four sides cross it.
        {"across the near plane", 0.5, {{25, "1"}, {26, "8"}, {35, "1"}, {37, "4"}}},
    };
    auto block = std::make_unique<CameraParamBlock>();
    FrameCamera savedCamera = gCamera;
    RenderWindow savedWindow = gRenderWindow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Err_ResetJobErrors();
        GRPR_FreeAllGroups();
        GRPR_ResetGroups();
        CLCS_ResetSurfaceStatistics();
        CLCS_ResetFrameClipping();
        if (model != nullptr) {
            BFIO_Close(model);
            ANIO_DisposeFile(model);
            model = nullptr;
        }
        gCamera.nearDistance = 1.0;
        gCamera.parallel = false;
        gCamera.generalProjection = true;   // centres the view in the window
        gCamera.projectionScale = 100.0;
        gCamera.centreX = gCamera.centreY = 50.0;
        gCamera.pixelRatio = 1.0;
        gRenderWindow = {0, 0, 100, 100};
        RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
        g->renderFlags |= kGroupVisible;
        g->shadingLevel = 2;
        g->transform[14] = c.depth;
        Bytes chunks = Bytes().Chunk("CORD", Points(kCube)).Chunk("ELEM", Facets(kCubeFaces));
        model = Open("cube.viru", GroupForm(chunks));
        BFIO_Seek(model, 12);
        RFAC_ReadChunksInto(model, g, int64_t(chunks.data.size()));
        ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
        gBlock = block.get();
        Stat_SetReporting(true);
        Stat_Event(kStatShowSceneStatistics);
        Stat_SetReporting(false);
        gBlock = nullptr;
        for (const auto& [item, text] : c.items) {
            const unsigned char* shown = block->infoText[item - 1];
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown + 1), shown[0]), text) << "item " << item;
            EXPECT_EQ(block->infoFlags[item], 1) << "item " << item;
        }
    }
    gCamera = savedCamera;
    gRenderWindow = savedWindow;
}

}  // namespace
