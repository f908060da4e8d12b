// Writing whole model files: the tree coded by child counts, skipped kinds, the safe save, and the
// write list taken from the scene's elements and hierarchy.
#include "animator/files/ModelWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "animator/scene/ElementAccess.h"
#include "animator/scene/SceneList.h"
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

// A scene of real element records: group "outer" with child group "inner", under which an IK handle
// (a kind model files do not hold) carries group "tip"; group "other" and a camera are roots. Groups
// have a writer that stores their name and counts; cameras have none.
class SceneWriterTest : public ModelWriterTest {
protected:
    void SetUp() override {
        ModelWriterTest::SetUp();
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
        outer = Add(kKindGroup, "outer", nullptr);
        inner = Add(kKindGroup, "inner", outer);
        handle = Add(kKindIKHandle, "handle", inner);
        tip = Add(kKindGroup, "tip", handle);
        other = Add(kKindGroup, "other", nullptr);
        camera = Add(kKindCamera, "camera", nullptr);
        ASSERT_FALSE(Hier_RebuildLinks());
        static const FactElementWriter group = {
            [](const NodeHeader*, uint32_t options, FactInfoSource& info) {
                info.pointCount = 4 + options;
                info.polygonCount = 1;
            },
            [](Strm_Stream& s, NodeHeader* element, uint32_t children, uint32_t descendants, uint32_t) {
                GroupInfoRecord info;
                Prj_InitGroupInfo(info);
                Elem_GetNameCounted(element, info.name);
                info.childCount = children;
                info.descendantCount = descendants;
                FactGroupGeometry none;
                Fact_WriteGroup(s, info, none);
            }};
        Fact_SetElementWriter(kKindGroup, &group);
    }
    void TearDown() override {
        Fact_ClearElementWriters();
        Hier_FreeBottomUpList();
        Scene_FreeAll();
        Scene_Reset();
        Elem_ClearKindFunctions();
        Hier_ListFree(&list);
        ModelWriterTest::TearDown();
    }
    static NodeHeader* Add(int16_t kind, const char* name, NodeHeader* parent) {
        NodeHeader* e = Elem_CreateNamed(kind, name);
        Node_SetParent(e, parent);
        Scene_AddElement(e);
        return e;
    }
    ElementList* List(std::initializer_list<NodeHeader*> elements) {
        Stack_Clear(&list);
        for (NodeHeader* e : elements) Stack_Push(&list, e);
        return &list;
    }
    using Objects = std::vector<std::pair<std::string, uint32_t>>;
    uint32_t ObjectCount() {
        Strm_FileStream stream(path, kStrm_Read);
        FileInfoRecord info;
        Prj_InitFileInfo(info);
        EXPECT_TRUE(Fact_ReadModelFileInfo(stream, info));
        return info.objectCount;
    }

    NodeHeader *outer, *inner, *handle, *tip, *other, *camera;
    ElementList list;
};

TEST_F(SceneWriterTest, SubtreesFollowTheirRootsWithTheirChildCounts) {
    struct Case {
        const char* what;
        std::vector<NodeHeader*> listed;
        Objects expected;
        std::vector<int32_t> parents;
    };
    const std::vector<Case> cases = {
        {"every root", {}, {{"outer", 1}, {"inner", 1}, {"tip", 0}, {"other", 0}}, {-1, 0, 1, -1}},
        {"one subtree", {inner}, {{"inner", 1}, {"tip", 0}}, {-1, 0}},
        // listed under an ancestor that is listed too, and listed twice: written once, in place
        {"nested", {inner, other, outer, other}, {{"other", 0}, {"outer", 1}, {"inner", 1}, {"tip", 0}}, {-1, -1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElementList* elements = List({});
        for (NodeHeader* e : c.listed) Stack_Push(elements, e);
        ASSERT_TRUE(Fact_WriteElements(path, c.listed.empty() ? nullptr : elements, FactWriteMode::WithSubtrees, 0));
        const Objects read = ReadBack();
        EXPECT_EQ(read, c.expected);
        std::vector<uint32_t> counts;
        for (const auto& r : read) counts.push_back(r.second);
        EXPECT_EQ(Fact_BuildTree(counts), c.parents);
        EXPECT_EQ(ObjectCount(), c.expected.size());
    }
}

TEST_F(SceneWriterTest, AsListedWritesNoChildren) {
    ASSERT_TRUE(Fact_WriteElements(path, List({inner, outer, camera}), FactWriteMode::AsListed, 0));
    EXPECT_EQ(ReadBack(), (Objects{{"inner", 0}, {"outer", 0}}));
    EXPECT_EQ(ObjectCount(), 2u);
}

TEST_F(SceneWriterTest, NothingToWriteMakesNoFile) {
    EXPECT_FALSE(Fact_WriteElements(path, List({camera}), FactWriteMode::WithSubtrees, 0));
    EXPECT_FALSE(Fact_WriteElements(path, List({camera, handle}), FactWriteMode::AsListed, 0));
    EXPECT_FALSE(Fact_WriteElements(path, nullptr, FactWriteMode::AsListed, 0));
    EXPECT_FALSE(Fact_WriteElements(path, List({outer}), FactWriteMode(3), 0));
    EXPECT_FALSE(std::ifstream(text).good());
}

TEST(ModelTree, DepthFirstCountsGiveParents) {
    EXPECT_EQ(Fact_BuildTree({2, 0, 1, 0, 0}), (std::vector<int32_t>{-1, 0, 0, 2, -1}));
    EXPECT_EQ(Fact_BuildTree({5, 0}), (std::vector<int32_t>{-1, 0}));   // claims more than follow
    EXPECT_TRUE(Fact_BuildTree({}).empty());
}

} // namespace
