// Serial ids and the operations on record lists.
#include "animator/scene/NodeHeader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Record {
    NodeHeader header;
    int32_t value;
};

class NodeList : public ::testing::Test {
protected:
    void SetUp() override { Node_ResetSerialCounter(); }
    void TearDown() override { Node_ResetSerialCounter(); }

    // A list of records holding the values, linked in order; returns the head.
    NodeHeader* Build(const std::vector<int32_t>& values) {
        records.assign(values.size(), Record{});
        NodeHeader* head = nullptr;
        for (size_t i = 0; i < values.size(); ++i) {
            Node_Init(&records[i].header, 12, kCategorySubRecord);
            records[i].value = values[i];
            Node_InsertAfter(i ? &records[i - 1].header : nullptr, &records[i].header);
            if (!i) head = &records[i].header;
        }
        return head;
    }
    // Values walking forward, checked against the walk backward from the last record.
    static std::vector<int32_t> Values(NodeHeader* head) {
        std::vector<int32_t> forward, backward;
        for (NodeHeader* r = head; r; r = r->next) forward.push_back(reinterpret_cast<Record*>(r)->value);
        for (NodeHeader* r = Node_GetLast(head); r; r = r->previous) backward.insert(backward.begin(), reinterpret_cast<Record*>(r)->value);
        EXPECT_EQ(forward, backward) << "links disagree";
        if (head) {
            EXPECT_EQ(head->previous, nullptr);
        }
        return forward;
    }
    NodeHeader* At(size_t i) { return &records[i].header; }
    std::vector<Record> records;
};

int16_t ByValue(const NodeHeader* a, const NodeHeader* b) {
    const int32_t x = reinterpret_cast<const Record*>(a)->value / 10, y = reinterpret_cast<const Record*>(b)->value / 10;
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

TEST_F(NodeList, SerialIdsCountDownAndSkipZero) {
    NodeHeader a{}, b{}, c{}, d{};
    Node_Init(&a, 3, kCategorySmall);
    Node_InitBare(&b);
    EXPECT_EQ(Node_GetId(&a), 2147483647);
    EXPECT_EQ(Node_GetId(&b), 2147483646);
    EXPECT_EQ(Node_GetKind(&a), 3);
    EXPECT_EQ(Node_GetCategory(&a), kCategorySmall);
    EXPECT_EQ(Node_GetKind(&b), 0);
    Node_ResetSerialCounter(1);
    Node_AssignId(&c);
    Node_AssignId(&d);
    EXPECT_EQ(Node_GetId(&c), 1);
    EXPECT_EQ(Node_GetId(&d), -1);
    Node_SetKind(&a, -2, 4);
    EXPECT_EQ(Node_GetKind(&a), -2);
    EXPECT_EQ(Node_GetCategory(&a), 4);
    EXPECT_EQ(Node_GetId(nullptr), 0);
    EXPECT_EQ(Node_GetNext(nullptr), nullptr);
}

TEST_F(NodeList, WalksAndFinds) {
    NodeHeader* head = Build({1, 2, 3});
    EXPECT_EQ(Node_GetNth(head, 0), head);
    EXPECT_EQ(Node_GetNth(head, 1), head);
    EXPECT_EQ(Node_GetNth(head, 3), At(2));
    EXPECT_EQ(Node_GetNth(head, 5), nullptr);
    EXPECT_EQ(Node_Count(At(1)), 2);
    EXPECT_EQ(Node_GetIndex(At(2)), 3);
    EXPECT_EQ(Node_GetFirst(At(2)), head);
    EXPECT_EQ(Node_FindById(head, Node_GetId(At(1))), At(1));
    EXPECT_EQ(Node_FindById(At(2), Node_GetId(At(1))), nullptr);
}

TEST_F(NodeList, RemovesMovesAndCuts) {
    NodeHeader* single = Build({7});
    EXPECT_EQ(Node_Remove(single, single), nullptr);
    EXPECT_EQ(single->next, nullptr);

    NodeHeader* head = Build({1, 2, 3, 4});
    head = Node_Remove(head, At(0));
    EXPECT_EQ(Values(head), (std::vector<int32_t>{2, 3, 4}));
    head = Node_MoveToFront(At(3), At(3));
    head = Node_MoveToFront(At(1), At(3));
    EXPECT_EQ(Values(head), (std::vector<int32_t>{4, 2, 3}));
    EXPECT_EQ(Node_MoveToFront(At(2), At(3)), At(3));   // already the head: unchanged
    EXPECT_EQ(Values(At(3)), (std::vector<int32_t>{4, 2, 3}));
    head = Node_MoveToEnd(head, At(3));
    EXPECT_EQ(Values(head), (std::vector<int32_t>{2, 3, 4}));
    head = Node_Reverse(head);
    EXPECT_EQ(Values(head), (std::vector<int32_t>{4, 3, 2}));
    Node_CutBefore(At(2));
    EXPECT_EQ(Values(head), (std::vector<int32_t>{4}));
    EXPECT_EQ(Values(At(2)), (std::vector<int32_t>{3, 2}));
    Node_InsertChainAfter(head, At(2));
    EXPECT_EQ(Values(head), (std::vector<int32_t>{4, 3, 2}));
}

TEST_F(NodeList, SwapsAdjacentAndDistantRecords) {
    struct Case { size_t a, b; std::vector<int32_t> expected; size_t newHead; } cases[] = {
        {0, 2, {3, 2, 1}, 2}, {0, 1, {2, 1, 3}, 1}, {2, 1, {1, 3, 2}, 0}, {1, 0, {2, 1, 3}, 1},
    };
    for (const Case& c : cases) {
        NodeHeader* head = Build({1, 2, 3});
        head = Node_Swap(head, At(c.a), At(c.b));
        EXPECT_EQ(head, At(c.newHead));
        EXPECT_EQ(Values(head), c.expected);
    }
}

TEST_F(NodeList, SortIsStableAndReportsOrderedLists) {
    NodeHeader* head = Build({10, 20, 30});
    NodeHeader* before = head;
    EXPECT_FALSE(Node_Sort(&head, ByValue));
    EXPECT_EQ(head, before);
    EXPECT_FALSE(Node_Sort(&head, nullptr));
    // Tens digit is the key; units tell equal records apart.
    head = Build({31, 11, 21, 12, 32, 22});
    EXPECT_TRUE(Node_Sort(&head, ByValue));
    EXPECT_EQ(Values(head), (std::vector<int32_t>{11, 12, 21, 22, 31, 32}));
}
