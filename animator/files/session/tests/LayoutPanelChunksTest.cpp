// The layout window's panels in project files: rows and pools as their little-endian images with
// elements as kind and position, the pool compacted on writing, damaged pools and rows refused, and the
// groups of other versions and formats.
#include "animator/files/session/LayoutPanelChunks.h"

#include <gtest/gtest.h>

#include "animator/files/MaterialElements.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"
#include "framework/tarvik/Strm_MemoryStream.h"

using namespace prj_test;

namespace {

int gReleasedEntries = 0;

std::vector<uint8_t> WritePanels(LayoutPanelsData& data) {
    Strm_MemoryStream out;
    Prj_WriteLayoutPanels(out, data);
    return StreamBytes(out);
}

// Reads a 'prol' group as the project reader would hand it over; false when refused.
bool ReadPanels(const std::vector<uint8_t>& bytes, LayoutPanelsData& data, bool* restored = nullptr) {
    return Prj_ReadGroupBytes(bytes.data(), bytes.size(), "panels", [&](Strm_Stream& body, uint32_t, int64_t size) {
        const bool r = Prj_ReadLayoutPanels(body, data, size);
        if (restored) *restored = r;
    });
}

class LayoutPanels : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
        Material_RegisterRecordKind();
        for (const char* name : {"a", "b"}) {
            materials.push_back(Elem_CreateNamed(kKindMaterial, name));
            Scene_AddElement(materials.back());
        }
    }
    void TearDown() override { Scene_FreeAll(); }
    std::vector<NodeHeader*> materials;
};

TEST_F(LayoutPanels, RowsAndPoolsRoundTripWithElementsAsKindAndPosition) {
    LayoutPanelsData data;
    data.header[0] = 11;
    data.header[2] = 40;
    LayoutPanelData panel;
    panel.id = 1;
    panel.kindWord = 2;
    panel.rowCount = 1;
    panel.headerWords[0] = 17;
    panel.hasRows = true;
    LayoutRow row;
    row.header[0] = 0x5A;
    row.entries.push_back({2, materials[1], 99, 5, 6, 0, FWRect(1, 2, 3, 4)});
    row.entries.push_back({3, materials[1], 99, 7, 8, 0, FWRect(5, 6, 7, 8)});   // type 3 keeps no W3
    row.entries.push_back({1000, nullptr, 0, 9, 10, 0, FWRect()});
    panel.rows.push_back(row);
    panel.hasPool = true;
    panel.pool.slotSize = 2;
    panel.pool.capacity = 3;
    panel.pool.handleCount = 3;
    panel.pool.usedCount = 2;
    panel.pool.handles = {1, -1, 3};
    panel.pool.storage = {'a', 'a', 'x', 'x', 'c', 'c'};
    data.panels.push_back(panel);

    const std::vector<uint8_t> bytes = WritePanels(data);
    // Written compacted: capacity 2, handles (1, 0, 2), the two used slots packed.
    EXPECT_EQ(data.panels[0].pool.capacity, 2);
    EXPECT_EQ(data.panels[0].pool.handles, (std::vector<int32_t>{1, 0, 2}));
    EXPECT_EQ(data.panels[0].pool.storage, (std::vector<uint8_t>{'a', 'a', 'c', 'c'}));

    LayoutPanelsData read;
    read.panels.push_back(LayoutPanelData{});
    read.panels[0].id = 1;
    read.panels[0].kindWord = 2;
    read.panels[0].hasRows = true;
    read.panels[0].rows.push_back(row);
    gReleasedEntries = 0;
    read.releaseEntry = [](LayoutPanelData&, LayoutEntry&) { ++gReleasedEntries; };
    bool restored = false;
    ASSERT_TRUE(ReadPanels(bytes, read, &restored)) << Prj_LastReadError();
    EXPECT_TRUE(restored);
    EXPECT_EQ(gReleasedEntries, 3);   // the open panel's old entries
    EXPECT_EQ(read.mainRangePosition, 39);
    EXPECT_EQ(read.panels[0].rangePosition, 17);
    ASSERT_EQ(read.panels[0].rows.size(), 1u);
    const std::vector<LayoutEntry>& e = read.panels[0].rows[0].entries;
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(read.panels[0].rows[0].header[0], 0x5A);
    EXPECT_EQ(e[0].element, nullptr);
    EXPECT_EQ(e[0].w1, kKindMaterial);
    EXPECT_EQ(e[0].storedPosition, 2);
    EXPECT_EQ(e[0].w3, 6);
    EXPECT_EQ(e[1].w3, 0);
    EXPECT_EQ(e[1].rect, FWRect(5, 6, 7, 8));
    EXPECT_EQ(e[2].w1, 0);
    EXPECT_EQ(read.panels[0].pool.storage, (std::vector<uint8_t>{'a', 'a', 'c', 'c'}));
    // Read entries write back the same bytes.
    EXPECT_EQ(FirstDifference(WritePanels(read), bytes), "");
}

TEST_F(LayoutPanels, DamagedPoolsAndRowsAreRefused) {
    auto group = [](Bytes panl) {
        return Bytes().Form("prol", Bytes().Chunk("vrsn", Bytes().U32(7)).Form("panl", panl)).data;
    };
    auto pool = [](int32_t slot, int32_t capacity, int32_t handles, Bytes regy, Bytes data) {
        return Bytes().Form("pool", Bytes()
                                        .Chunk("head", Bytes().U32(uint32_t(slot)).U32(uint32_t(capacity)).U32(uint32_t(handles)).U32(1).U32(0).U32(0))
                                        .Chunk("regy", regy)
                                        .Chunk("data", data));
    };
    Bytes tooFewBytes;
    tooFewBytes.U32(1).U32(0);   // a 32-byte row header cut short
    const std::vector<std::vector<uint8_t>> bad = {
        group(pool(4, 2, 1, Bytes().U32(1), Bytes().U32(0))),                         // storage of 4 bytes, slots of 8
        group(pool(4, 1, 1, Bytes().U32(2), Bytes().U32(0))),                         // a handle past the slots
        group(pool(4, 1, 2, Bytes().U32(1), Bytes().U32(0))),                         // two handles announced, one stored
        group(pool(0x40000000, 0x40, 1, Bytes().U32(1), Bytes())),                    // a huge pool
        group(Bytes().Chunk("line", tooFewBytes)),
        group(Bytes().Chunk("line", Bytes().U8(9).U8(0).U8(0).U8(0).Raw(Bytes().U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0)))),   // 9 entries, none there
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        LayoutPanelsData data;
        data.panels.push_back(LayoutPanelData{});
        EXPECT_FALSE(ReadPanels(bad[i], data)) << i;
    }
}

TEST_F(LayoutPanels, OtherVersionsAndFormatsRestoreNothing) {
    struct Case {
        uint32_t format, version;
        bool answer;
    } cases[] = {{0, 6, true}, {1, 7, false}};
    for (const Case& c : cases) {
        LayoutPanelsData data;
        data.panels.push_back(LayoutPanelData{});
        data.panels[0].rowCount = 5;
        Bytes panelHeader;
        panelHeader.U32(9);
        for (int w = 0; w < 12; ++w) panelHeader.U32(0);
        const Bytes body = Bytes()
                               .Chunk("pfrm", Bytes().U32(c.format))
                               .Chunk("vrsn", Bytes().U32(c.version))
                               .Chunk("hder", Bytes().U32(1).U32(2).U32(3))
                               .Form("panl", Bytes().Chunk("hder", panelHeader));
        const std::vector<uint8_t> bytes = Bytes().Form("prol", body).data;
        bool restored = !c.answer;
        ASSERT_TRUE(ReadPanels(bytes, data, &restored));
        EXPECT_EQ(restored, c.answer);
        EXPECT_EQ(data.header[0], 0);
        EXPECT_EQ(data.panels[0].rowCount, 5);
    }
}

}  // namespace
