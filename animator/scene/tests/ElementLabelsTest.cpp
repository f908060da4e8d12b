// Label names and colours from resources.
#include "animator/scene/ElementLabels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/util/FWString.h"
#include "util/ResourceData.h"

namespace {

class Labels : public ::testing::Test {
protected:
    void SetUp() override {
        Elem_ClearLabels();
        std::vector<uint8_t> unselected, selected;
        for (int i = 0; i < 10; ++i)
            for (int c = 0; c < 3; ++c) {
                const uint16_t v = uint16_t((i * 16 + c) << 8 | 0x7f);
                unselected.push_back(uint8_t(v >> 8));
                unselected.push_back(uint8_t(v));
                selected.push_back(0xff);
                selected.push_back(uint8_t(i));
            }
        resources.Add(FourCC("LCOL"), 128, unselected);
        resources.Add(FourCC("LCOL"), 129, selected);
        resources.Add(FourCC("LCOL"), 130, unselected);
        Rsrc_SetSource(&resources);
    }
    void TearDown() override {
        Rsrc_SetSource(nullptr);
        Elem_ClearLabels();
    }
    MemoryResourceSource resources;
};

}  // namespace

TEST_F(Labels, ColoursComeFromTheHighBytesInBlueGreenRedOrderAndClamp) {
    EXPECT_TRUE(Elem_LoadLabelColours(128));
    EXPECT_TRUE(Elem_LoadLabelColours(129));
    EXPECT_FALSE(Elem_LoadLabelColours(130));   // not a label table
    uint8_t bgra[4];
    Elem_GetLabelColour(2, false, bgra);
    EXPECT_EQ(bgra[0], 34);   // blue of label 2: 2 * 16 + 2
    EXPECT_EQ(bgra[1], 33);
    EXPECT_EQ(bgra[2], 32);
    EXPECT_EQ(bgra[3], 255);
    Elem_GetLabelColour(12, false, bgra);
    EXPECT_EQ(bgra[2], 144);   // label 9
    Elem_GetLabelColour(-3, false, bgra);
    EXPECT_EQ(bgra[2], 0);     // label 0
    uint16_t rgb[3];
    Elem_GetLabelColourRGB(4, true, rgb);
    EXPECT_EQ(rgb[0], 0xff04);
}

TEST_F(Labels, ShortOrMissingTableIsRefused) {
    resources.Add(FourCC("LCOL"), 128, std::vector<uint8_t>(59, 1));
    EXPECT_FALSE(Elem_LoadLabelColours(128));
    resources.Remove(FourCC("LCOL"), 129);
    EXPECT_FALSE(Elem_LoadLabelColours(129));
}

TEST_F(Labels, NamesAreCutAt31AndOutOfRangeIgnored) {
    Elem_SetLabelName(3, FWStr<63>(std::string(40, 'n').c_str()));
    FWStr<63> out("unchanged");
    EXPECT_EQ(Elem_GetLabelName(3, out).GetLength(), 31u);
    Elem_SetLabelName(10, FWStr<63>("x"));
    FWStr<63> other("unchanged");
    Elem_GetLabelName(10, other);
    EXPECT_EQ(other.GetLength(), 9u);
}
