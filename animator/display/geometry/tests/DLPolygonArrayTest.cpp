// Polygon arrays and link arrays: building in both storages, chain blocks, index tables, append, copy
// and the edge list.
#include "animator/display/geometry/DLPolygonArray.h"

#include <gtest/gtest.h>

#include <vector>

#include "animator/display/geometry/DLLinkArray.h"
#include "util/MemoryBlocks.h"

namespace {

struct Polygons {
    explicit Polygons(int32_t storage = kDLContiguousStorage) : p(DL_NewPolygonArray(storage)) {}
    ~Polygons() { DL_FreePolygonArray(&p); }
    DLPolygonArray* p;
};

struct Links {
    explicit Links(DLLinkArray* l) : l(l) {}
    ~Links() { DL_FreeLinkArray(&l); }
    DLLinkArray* l;
};

// Adds `count` triangles (k, k + 1, k + 2) and closes each; returns the closed records' numbers.
void AddTriangles(DLPolygonArray** array, int32_t count, int32_t first = 0) {
    for (int32_t k = first; k < first + count; ++k) {
        for (int32_t v = 0; v < 3; ++v) DL_AddPolygonVertex(array, k + v);
        ASSERT_NE(DL_ClosePolygon(array), nullptr);
    }
}

// The chain blocks of a chained array with the number of records each holds (from the index table).
std::vector<int32_t> RecordsPerBlock(const DLPolygonArray* array) {
    std::vector<int32_t> counts;
    int32_t i = 0;
    for (DLPolygonBlock* block = array->firstBlock; block; block = block->next) {
        int32_t inBlock = 0;
        const uint8_t* start = reinterpret_cast<const uint8_t*>(block);
        const uint8_t* end = start + Mem_Size(block);
        while (i < array->count) {
            const uint8_t* r = reinterpret_cast<const uint8_t*>(array->index[i]);
            if (r < start || r >= end) break;
            ++inBlock, ++i;
        }
        counts.push_back(inBlock);
    }
    return counts;
}

std::vector<int32_t> VerticesOf(const DLPolygonRecord* r) { return {r->Vertices(), r->Vertices() + r->vertexCount}; }

TEST(PolygonArray, EmptyArrayHasNoIndexAndPlacesPolygonZeroAfterTheHeader) {
    Polygons a;
    EXPECT_EQ(DL_PolygonCount(a.p), 0);
    EXPECT_EQ(a.p->index, nullptr);
    EXPECT_EQ(DL_PolygonBytes(a.p), 0);
    EXPECT_EQ(DL_PolygonAt(a.p, 0), DL_FirstPolygon(a.p));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(DL_FirstPolygon(a.p)) - reinterpret_cast<uint8_t*>(a.p), kDLPolygonArrayBytes);
    EXPECT_EQ(DL_PolygonAt(a.p, 1), nullptr);
    EXPECT_EQ(DL_PolygonAt(a.p, -1), nullptr);
}

TEST(PolygonArray, BuildsRecordsWithNumbersColoursAndIndexTable) {
    for (int32_t storage : {kDLContiguousStorage, kDLChainedStorage}) {
        SCOPED_TRACE(storage);
        Polygons a(storage);
        DL_BeginPolygons(a.p);
        for (int32_t v : {0, 1, 2, 3, 4}) DL_AddPolygonVertex(&a.p, v);
        DLPolygonRecord* r = DL_ClosePolygonColour(&a.p, 128, 10, 20, 30);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->colour[0], 10);
        EXPECT_EQ(r->colour[1], 20);
        EXPECT_EQ(r->colour[2], 30);
        EXPECT_EQ(r->colour[3], 128);
        EXPECT_EQ(DL_ClosePolygon(&a.p), nullptr) << "a second close has nothing open";
        AddTriangles(&a.p, 2, 7);
        DL_AddPolygonVertex(&a.p, 99);   // left open: End drops it
        DL_EndPolygons(&a.p);
        ASSERT_EQ(DL_PolygonCount(a.p), 3);
        EXPECT_EQ(DL_PolygonBytes(a.p), (28 + 20) + 2 * (28 + 12));
        const DLPolygonRecord* second = DL_PolygonAt(a.p, 1);
        EXPECT_EQ(second->number, 2);
        EXPECT_EQ(VerticesOf(second), (std::vector<int32_t>{7, 8, 9}));
        EXPECT_EQ(second->flags, 0);
        EXPECT_EQ(second->colour[3], 255);
        EXPECT_EQ(DL_PolygonAt(a.p, 3), DL_NextPolygon(DL_PolygonAt(a.p, 2)));
        int32_t quads, triangles, lines, points;
        DL_CountPolygonsBySize(a.p, &quads, &triangles, &lines, &points);
        EXPECT_EQ(triangles, 2);
        EXPECT_EQ(quads + lines + points, 0);
    }
}

TEST(PolygonArray, ChainedArrayStartsASecondBlockWithThe33rdPolygon) {
    Polygons a(kDLChainedStorage);
    DL_BeginPolygons(a.p);
    AddTriangles(&a.p, 32);
    DL_AddPolygonVertex(&a.p, 1);   // the 33rd polygon's first vertex
    ASSERT_NE(a.p->firstBlock->next, nullptr);
    EXPECT_EQ(Mem_Size(a.p->firstBlock->next), kDLPolygonBlockBytes);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(a.p->openRecord) - reinterpret_cast<uint8_t*>(a.p->firstBlock->next), kDLPolygonBlockLinkBytes);
    // Ending with it still open frees the block begun for it.
    DL_EndPolygons(&a.p);
    EXPECT_EQ(DL_PolygonCount(a.p), 32);
    EXPECT_EQ(a.p->firstBlock->next, nullptr);
    EXPECT_EQ(RecordsPerBlock(a.p), std::vector<int32_t>{32});
    EXPECT_EQ(Mem_Size(a.p->firstBlock), kDLPolygonBlockLinkBytes + 32 * 40);
}

TEST(PolygonArray, BuildingContinuesAfterBeginPolygonsInBothStorages) {
    for (int32_t storage : {kDLContiguousStorage, kDLChainedStorage}) {
        SCOPED_TRACE(storage);
        Polygons a(storage);
        AddTriangles(&a.p, 40);
        DL_BeginPolygons(a.p);   // the next polygon is placed after the last closed one by walking
        AddTriangles(&a.p, 30, 40);
        DL_EndPolygons(&a.p);
        ASSERT_EQ(DL_PolygonCount(a.p), 70);
        for (int32_t i = 0; i < 70; ++i) {
            ASSERT_EQ(DL_PolygonAt(a.p, i)->number, i + 1);
            ASSERT_EQ(DL_PolygonAt(a.p, i)->Vertices()[0], i);
        }
        if (storage == kDLChainedStorage) {
            EXPECT_EQ(RecordsPerBlock(a.p), (std::vector<int32_t>{32, 32, 6}));
        }
    }
}

TEST(PolygonArray, AppendFillsTheLastChainBlockThenAddsBlocksOf32) {
    Polygons destination(kDLChainedStorage), source;
    AddTriangles(&destination.p, 30);
    DL_EndPolygons(&destination.p);
    AddTriangles(&source.p, 40, 100);
    DL_EndPolygons(&source.p);
    EXPECT_EQ(DL_AppendPolygons(&destination.p, source.p, 1000), 30);
    EXPECT_EQ(destination.p->index, nullptr) << "the caller rebuilds the table";
    DL_BuildPolygonIndex(destination.p);
    ASSERT_EQ(DL_PolygonCount(destination.p), 70);
    EXPECT_EQ(RecordsPerBlock(destination.p), (std::vector<int32_t>{32, 32, 6}));
    const DLPolygonRecord* appended = DL_PolygonAt(destination.p, 30);
    EXPECT_EQ(appended->number, 31);
    EXPECT_EQ(VerticesOf(appended), (std::vector<int32_t>{1100, 1101, 1102}));
    EXPECT_EQ(DL_PolygonAt(destination.p, 69)->Vertices()[0], 1139);
}

TEST(PolygonArray, AppendToContiguousRenumbersAndOffsets) {
    Polygons destination, source;
    AddTriangles(&destination.p, 3);
    DL_EndPolygons(&destination.p);
    AddTriangles(&source.p, 2);
    DL_EndPolygons(&source.p);
    EXPECT_EQ(DL_AppendPolygons(&destination.p, source.p, 10), 3);
    DL_BuildPolygonIndex(destination.p);
    ASSERT_EQ(DL_PolygonCount(destination.p), 5);
    EXPECT_EQ(DL_PolygonAt(destination.p, 4)->number, 5);
    EXPECT_EQ(VerticesOf(DL_PolygonAt(destination.p, 4)), (std::vector<int32_t>{11, 12, 13}));
    EXPECT_EQ(DL_AppendPolygons(&destination.p, nullptr, 0), 0);
}

TEST(PolygonArray, CopyKeepsNumbersAndRefusesASmallerDestination) {
    Polygons source, big(kDLChainedStorage), small;
    AddTriangles(&source.p, 40);
    DL_EndPolygons(&source.p);
    AddTriangles(&big.p, 45);
    DL_EndPolygons(&big.p);
    DL_CopyPolygons(source.p, big.p);
    ASSERT_EQ(DL_PolygonCount(big.p), 40);
    EXPECT_EQ(RecordsPerBlock(big.p), (std::vector<int32_t>{32, 8}));
    EXPECT_EQ(DL_PolygonAt(big.p, 39)->number, 40);

    AddTriangles(&small.p, 2);
    DL_EndPolygons(&small.p);
    DL_CopyPolygons(source.p, small.p);
    EXPECT_EQ(DL_PolygonCount(small.p), 2) << "too small: unchanged";
}

TEST(PolygonArray, ClearFlagClearsOneBitOrAll) {
    Polygons a;
    AddTriangles(&a.p, 2);
    DL_EndPolygons(&a.p);
    DL_PolygonAt(a.p, 0)->flags = 3;
    DL_PolygonAt(a.p, 1)->flags = 6;
    DL_ClearPolygonFlag(a.p, 0);
    EXPECT_EQ(DL_PolygonAt(a.p, 0)->flags, 2);
    EXPECT_EQ(DL_PolygonAt(a.p, 1)->flags, 6);
    DL_ClearPolygonFlag(a.p, -1);
    EXPECT_EQ(DL_PolygonAt(a.p, 1)->flags, 0);
}

TEST(PolygonArray, RecordImagesAreCheckedBeforeTheyAreTaken) {
    // One triangle record: flags, number, normal, colour, count 3, indices.
    const std::vector<int32_t> triangle = {0, 9, 0, 0, 0, -1, 3, 0, 1, 2};
    struct Case {
        const char* what;
        std::vector<int32_t> words;
        int32_t count;
        bool good;
    };
    const Case cases[] = {
        {"one record", triangle, 1, true},
        {"count beyond the records", triangle, 2, false},
        {"bytes after the last record", [&] { auto w = triangle; w.push_back(0); return w; }(), 1, false},
        {"negative vertex count", {0, 1, 0, 0, 0, -1, -5}, 1, false},
        {"vertex count past the end", {0, 1, 0, 0, 0, -1, 4, 0, 1, 2}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            DLPolygonArray* a = DL_PolygonArrayFromRecords(c.words.data(), int64_t(c.words.size() * 4), c.count);
            EXPECT_TRUE(c.good);
            EXPECT_EQ(DL_PolygonAt(a, 0)->number, 1) << "renumbered";
            EXPECT_EQ(DL_PolygonVertices(a, 0)[2], 2);
            DL_FreePolygonArray(&a);
        } catch (const DLException& e) {
            EXPECT_FALSE(c.good);
            EXPECT_EQ(e.failure, 3);
            EXPECT_EQ(e.area, 4);
        }
    }
}

TEST(PolygonEdges, CubeOfSixQuadsHasTwelveEdgesEachSharedByTwoFaces) {
    Polygons cube;
    const int32_t faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& face : faces) {
        for (int32_t v : face) DL_AddPolygonVertex(&cube.p, v);
        DL_ClosePolygon(&cube.p);
    }
    DL_EndPolygons(&cube.p);
    Links edges(DL_PolygonEdges(cube.p, 8));
    ASSERT_NE(edges.l, nullptr);
    ASSERT_EQ(DL_LinkCount(edges.l), 12);
    EXPECT_EQ(edges.l->heads, nullptr);
    EXPECT_EQ(Mem_Size(edges.l), kDLLinkArrayBytes + 12 * kDLLinkEntryBytes);
    for (int32_t i = 0; i < 12; ++i) {
        const DLLinkEntry* e = DL_LinkAt(edges.l, i);
        EXPECT_LT(e->vertexA, e->vertexB);
        EXPECT_NE(e->firstPolygon, 0);
        EXPECT_NE(e->secondPolygon, 0);
        EXPECT_NE(e->firstPolygon, e->secondPolygon);
    }
}

TEST(PolygonEdges, PointsAndLinesGiveOneEdgeAndBadIndicesGiveNull) {
    Polygons a;
    DL_AddPolygonVertex(&a.p, 2);
    DL_ClosePolygon(&a.p);
    DL_AddPolygonVertex(&a.p, 0);
    DL_AddPolygonVertex(&a.p, 1);
    DL_ClosePolygon(&a.p);
    DL_EndPolygons(&a.p);
    Links edges(DL_PolygonEdges(a.p, 3));
    ASSERT_EQ(DL_LinkCount(edges.l), 2);
    EXPECT_EQ(DL_LinkAt(edges.l, 0)->vertexA, 2);
    EXPECT_EQ(DL_LinkAt(edges.l, 0)->vertexB, 2);
    EXPECT_EQ(DL_LinkAt(edges.l, 1)->firstPolygon, 2);

    Polygons outside;
    for (int32_t v : {3, 4, 5}) DL_AddPolygonVertex(&outside.p, v);
    DL_ClosePolygon(&outside.p);
    DL_EndPolygons(&outside.p);
    EXPECT_EQ(DL_PolygonEdges(outside.p, 3), nullptr);
    EXPECT_EQ(DL_PolygonEdges(nullptr, 3), nullptr);
}

TEST(LinkArray, AddsEdgesOnceInEitherOrderAndKeepsTwoPolygons) {
    Links links(DL_NewLinkArray(2, true));
    DL_BeginLinks(links.l, 6);
    DLLinkEntry e52{5, 2, 0, 0, 0}, e25{2, 5, 0, 0, 0};
    DLLinkEntry* first = DL_AddLink(&links.l, 6, 1, e52);
    EXPECT_EQ(first->vertexA, 2);
    EXPECT_EQ(first->vertexB, 5);
    DL_AddLink(&links.l, 6, 2, e25);
    DL_AddLink(&links.l, 6, 3, e25);   // a third polygon is not recorded
    DLLinkEntry* found = DL_FindLink(&links.l, 6, e52);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->firstPolygon, 1);
    EXPECT_EQ(found->secondPolygon, 2);
    // A second entry with the same smaller vertex joins the chain; the n-th entry grows the block.
    int32_t before = Mem_Size(links.l);
    DL_AddLink(&links.l, 6, 4, DLLinkEntry{2, 3, 0, 0, 0});
    EXPECT_GT(Mem_Size(links.l), before);
    EXPECT_EQ(DL_LinkAt(links.l, 0)->nextLink, 2);
    EXPECT_EQ(DL_LinkCount(links.l), 2);
    EXPECT_EQ(DL_LinkAt(links.l, 2), nullptr);
    for (DLLinkEntry bad : {DLLinkEntry{-1, 2, 0, 0, 0}, DLLinkEntry{6, 6, 0, 0, 0}}) {
        try {
            DL_AddLink(&links.l, 6, 5, bad);
            ADD_FAILURE() << "an edge outside the vertices was added";
        } catch (const DLException& e) {
            EXPECT_EQ(e.failure, 3);
            EXPECT_EQ(e.area, 5);
        }
    }
    EXPECT_EQ(DL_LinkCount(links.l), 2);
    DL_EndLinks(&links.l);
    EXPECT_EQ(DL_LinkBytes(links.l), 40);
}

TEST(LinkArray, CopyNeedsRoomInTheDestination) {
    Links source(DL_NewLinkArray(3, true)), shorter(DL_NewLinkArray(2, true)), longer(DL_NewLinkArray(4, false));
    source.l->Entries()[1] = {1, 2, 3, 4, -1};
    DL_CopyLinks(source.l, shorter.l);
    EXPECT_EQ(DL_LinkCount(shorter.l), 2);
    EXPECT_EQ(DL_LinkAt(shorter.l, 1)->vertexA, -1);
    DL_CopyLinks(source.l, longer.l);
    EXPECT_EQ(DL_LinkCount(longer.l), 3);
    EXPECT_EQ(DL_LinkAt(longer.l, 1)->secondPolygon, 4);
}

} // namespace
