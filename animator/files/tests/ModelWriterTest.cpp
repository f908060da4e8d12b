// Writing whole model files: the tree coded by child counts, skipped kinds, the safe save.
#include "animator/files/ModelWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "framework/tarvik/Strm_FileStream.h"

namespace {

class ModelWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/writerXXXXXX");
        buffer.assign(pattern.begin(), pattern.end());
        buffer.push_back(0);
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        text = std::string(buffer.data()) + "/model.fac";
        FS_SetFromNativePath(path, text.c_str());
    }
    void TearDown() override { std::system(("rm -rf '" + std::string(buffer.data()) + "'").c_str()); }

    // A group that writes its name and counts into its information block.
    static FactWriteItem Group(const char* name, int32_t parent, int32_t kind = kFactKindGroup) {
        std::string n = name;
        return {{kind, 4, 1, true, {0, 0, 0, 1, 1, 1}}, parent,
                [n](Strm_Stream& s, uint32_t children, uint32_t descendants, uint32_t) {
                    GroupInfoRecord info;
                    Prj_InitGroupInfo(info);
                    info.name[0] = uint8_t(n.size());
                    std::memcpy(info.name + 1, n.data(), n.size());
                    info.childCount = children;
                    info.descendantCount = descendants;
                    FactGroupGeometry none;
                    Fact_WriteGroup(s, info, none);
                }};
    }

    // Child counts and names of the groups in the file, in file order.
    std::vector<std::pair<std::string, uint32_t>> ReadBack() {
        std::vector<FactObjectEntry> entries;
        Fact_ListObjects(path, entries);
        Strm_FileStream stream(path, kStrm_Read);
        std::vector<std::pair<std::string, uint32_t>> result;
        for (const FactObjectEntry& e : entries) {
            GroupInfoRecord info;
            Prj_InitGroupInfo(info);
            stream.SetPosition(e.objectPosition + 20);   // FORM 'GHDR' header and type, 'GINF' header
            Prj_SerializeGroupInfo(stream, info, kGroupInfoBytes, kBlockRead);
            result.emplace_back(std::string(reinterpret_cast<char*>(info.name + 1), info.name[0]), info.childCount);
        }
        return result;
    }

    std::vector<char> buffer;
    std::string text;
    FS_Path path;
};

TEST_F(ModelWriterTest, SubtreesAreCountedOverWrittenObjectsOnly) {
    // a -> (handle, not writable) -> b; c a root.
    std::vector<FactWriteItem> items = {Group("a", -1), Group("handle", 0, 22), Group("b", 1), Group("c", -1)};
    ASSERT_TRUE(Fact_WriteObjects(path, items, FactWriteMode::WithSubtrees, 0));
    auto read = ReadBack();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], (std::pair<std::string, uint32_t>{"a", 1}));
    EXPECT_EQ(read[1].second, 0u);
    std::vector<uint32_t> counts;
    for (auto& r : read) counts.push_back(r.second);
    EXPECT_EQ(Fact_BuildTree(counts), (std::vector<int32_t>{-1, 0, -1}));

    ASSERT_TRUE(Fact_WriteObjects(path, items, FactWriteMode::AsListed, 0));
    counts.clear();
    for (auto& r : ReadBack()) counts.push_back(r.second);
    EXPECT_EQ(Fact_BuildTree(counts), (std::vector<int32_t>{-1, -1, -1}));
}

TEST_F(ModelWriterTest, NothingWritableMakesNoFileAndAFailedWriteKeepsTheOldOne) {
    EXPECT_FALSE(Fact_WriteObjects(path, {Group("handle", -1, 22)}, FactWriteMode::WithSubtrees, 0));
    EXPECT_FALSE(std::ifstream(text).good());

    ASSERT_TRUE(Fact_WriteObjects(path, {Group("old", -1)}, FactWriteMode::WithSubtrees, 0));
    FactWriteItem failing = Group("new", -1);
    failing.write = [](Strm_Stream&, uint32_t, uint32_t, uint32_t) { throw std::runtime_error("disk full"); };
    EXPECT_THROW(Fact_WriteObjects(path, {Group("new", -1), failing}, FactWriteMode::WithSubtrees, 0), std::runtime_error);
    auto read = ReadBack();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].first, "old");
}

TEST(ModelTree, DepthFirstCountsGiveParents) {
    EXPECT_EQ(Fact_BuildTree({2, 0, 1, 0, 0}), (std::vector<int32_t>{-1, 0, 0, 2, -1}));
    EXPECT_EQ(Fact_BuildTree({5, 0}), (std::vector<int32_t>{-1, 0}));   // claims more than follow
    EXPECT_TRUE(Fact_BuildTree({}).empty());
}

} // namespace
