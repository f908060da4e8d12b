// Exception reports: the exact sentences, cut at 255 characters, shown once.
#include "framework/util/FWException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gShown;
void Capture(const char* sentence) { gShown.emplace_back(sentence); }

class Reports : public ::testing::Test {
protected:
    void SetUp() override { gShown.clear(); FW_SetAlertFunction(Capture); }
    void TearDown() override { FW_SetAlertFunction(nullptr); }
};

TEST_F(Reports, SorryIsShownOnce) {
    FWException e("the disk is full");
    e.ReportSorry();
    e.ReportSorry();
    e.ReportFailure("save");
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], "Sorry, the disk is full.");
    EXPECT_TRUE(e.IsReported());
}

TEST_F(Reports, FailureSentenceKeepsPercentSigns) {
    FWException e("the file is locked");
    e.ReportFailure("open the document \"100%s done\"");
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], "Could not open the document \"100%s done\" because the file is locked.");
}

TEST_F(Reports, LongSentencesAreCutAt255) {
    std::string action(300, 'a');
    FWU_ReportFailure("x", action.c_str());
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].size(), 255u);
}

TEST(FWExceptionThrow, IsCaughtByValueWithItsMessage) {
    try {
        throw FWException("boom");
    } catch (FWException& e) {
        EXPECT_STREQ(e.GetMessage(), "boom");
        EXPECT_FALSE(e.IsReported());
    }
}

}  // namespace
