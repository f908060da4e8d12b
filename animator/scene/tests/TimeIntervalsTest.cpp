// Interval lists: insertion with cutting, splitting and merging; span removal; queries and brackets.
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementIntervals.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeIntervals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Span {
    double start, end;
    char element;   // 'X', 'Y', 'Z'
    bool operator==(const Span&) const = default;
};

class Intervals : public ::testing::Test {
protected:
    void SetUp() override {
        for (NodeHeader*& e : elements) e = Elem_CreateRecord(kKindGroup);
    }
    void TearDown() override {
        Ivl_FreeList(&list);
        for (NodeHeader*& e : elements) Elem_FreeRecord(&e);
    }
    NodeHeader* E(char name) { return elements[name - 'X']; }
    char Name(const NodeHeader* e) {
        for (int i = 0; i < 3; ++i)
            if (elements[i] == e) return char('X' + i);
        return '?';
    }
    std::vector<Span> Spans() {
        std::vector<Span> out;
        for (int32_t i = 1; i <= Ivl_Count(list); ++i) {
            IntervalRecord* r = Ivl_GetNth(list, i);
            out.push_back({r->start, r->end, Name(r->element)});
        }
        return out;
    }
    void Fill(const std::vector<Span>& spans) {
        for (const Span& s : spans) {
            IntervalRecord* r = Ivl_NewRecord(kAttachList);
            r->element = E(s.element);
            r->start = s.start;
            r->end = s.end;
            Ivl_AppendRecord(&list, kAttachList, r);
        }
    }
    NodeHeader* elements[3] = {};
    IntervalRecord* list = nullptr;
};

struct InsertCase {
    const char* name;
    std::vector<Span> before;
    Span inserted;
    std::vector<Span> after;
    int32_t resultIndex;   // position of the returned interval
};

const InsertCase kInsertCases[] = {
    {"IntoEmpty", {}, {1, 2, 'X'}, {{1, 2, 'X'}}, 1},
    {"BeforeFirst", {{4, 6, 'Y'}}, {1, 4, 'X'}, {{1, 4, 'X'}, {4, 6, 'Y'}}, 1},
    {"AfterLast", {{1, 2, 'Y'}}, {3, 4, 'X'}, {{1, 2, 'Y'}, {3, 4, 'X'}}, 2},
    {"SplitsContainingInterval", {{0, 10, 'Y'}}, {2, 4, 'X'}, {{0, 2, 'Y'}, {2, 4, 'X'}, {4, 10, 'Y'}}, 2},
    {"MergesWithTouchingSameElement", {{2, 4, 'X'}}, {4, 6, 'X'}, {{2, 6, 'X'}}, 1},
    {"MergesOnBothSides", {{0, 2, 'X'}, {4, 6, 'X'}}, {2, 4, 'X'}, {{0, 6, 'X'}}, 1},
    {"CoversAndRemoves", {{2, 3, 'Y'}, {5, 6, 'Z'}}, {0, 10, 'X'}, {{0, 10, 'X'}}, 1},
    {"CutsOverlapsAtBothEnds", {{0, 3, 'Y'}, {5, 9, 'Z'}}, {2, 6, 'X'}, {{0, 2, 'Y'}, {2, 6, 'X'}, {6, 9, 'Z'}}, 2},
    {"GapBetweenKeepsBoth", {{0, 1, 'Y'}, {5, 6, 'Z'}}, {2, 3, 'X'}, {{0, 1, 'Y'}, {2, 3, 'X'}, {5, 6, 'Z'}}, 2},
    {"SameElementNotTouchingStaysApart", {{0, 1, 'X'}, {5, 6, 'Y'}}, {2, 3, 'X'}, {{0, 1, 'X'}, {2, 3, 'X'}, {5, 6, 'Y'}}, 2},
    {"SplitOfSameElementMergesBack", {{0, 10, 'X'}}, {2, 4, 'X'}, {{0, 10, 'X'}}, 1},
};

class InsertTable : public Intervals, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertTable, KeepsListSortedWithoutOverlaps) {
    const InsertCase& c = GetParam();
    Fill(c.before);
    IntervalRecord* result = Ivl_Add(&list, kAttachList, E(c.inserted.element), c.inserted.start, c.inserted.end);
    EXPECT_EQ(Spans(), c.after);
    EXPECT_EQ(result, Ivl_GetNth(list, c.resultIndex));
}

INSTANTIATE_TEST_SUITE_P(Cases, InsertTable, ::testing::ValuesIn(kInsertCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RemoveCase {
    const char* name;
    std::vector<Span> before;
    double s, e;
    std::vector<Span> after;
};

const RemoveCase kRemoveCases[] = {
    {"Everything", {{0, 2, 'X'}, {3, 5, 'Y'}}, 0, 100, {}},
    {"CutsEnds", {{0, 4, 'X'}, {6, 9, 'Y'}}, 3, 7, {{0, 3, 'X'}, {7, 9, 'Y'}}},
    {"SplitsContaining", {{0, 10, 'X'}}, 2, 4, {{0, 2, 'X'}, {4, 10, 'X'}}},
    {"Untouched", {{0, 1, 'X'}}, 2, 3, {{0, 1, 'X'}}},
};

class RemoveTable : public Intervals, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveTable, ClearsSpanAndKeepsHead) {
    const RemoveCase& c = GetParam();
    Fill(c.before);
    Ivl_Add(&list, kAttachList, nullptr, c.s, c.e);   // a null element removes the span
    EXPECT_EQ(Spans(), c.after);
    EXPECT_NE(list, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveTable, ::testing::ValuesIn(kRemoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Intervals, AddRefusesElementsThatAreNotFull) {
    NodeHeader* sound = Elem_CreateRecord(kKindSound);
    EXPECT_EQ(Ivl_Add(&list, kLookAtList, sound, 0, 1), nullptr);
    EXPECT_EQ(list, nullptr);
    Elem_FreeRecord(&sound);
}

TEST_F(Intervals, RemovingLastIntervalFreesHead) {
    Fill({{0, 1, 'X'}, {2, 3, 'Y'}});
    Ivl_RemoveNth(&list, 5);
    EXPECT_EQ(Ivl_Count(list), 2);
    Ivl_RemoveNth(&list, 1);
    EXPECT_EQ(Spans(), (std::vector<Span>{{2, 3, 'Y'}}));
    Ivl_RemoveNth(&list, 1);
    EXPECT_EQ(list, nullptr);
}

TEST_F(Intervals, FindAtHonoursHalfOpenAndPointIntervals) {
    Fill({{2, 5, 'X'}, {5, 5, 'Y'}, {7, 7, 'Z'}});
    EXPECT_EQ(Ivl_FindAt(list, 2), 1);
    EXPECT_EQ(Ivl_FindAt(list, 4.999), 1);
    EXPECT_EQ(Ivl_FindAt(list, 5), 2);
    EXPECT_EQ(Ivl_FindAt(list, 7), 3);
    EXPECT_EQ(Ivl_FindAt(list, 6), 0);
    EXPECT_EQ(Ivl_FindAt(nullptr, 2), 0);
}

TEST_F(Intervals, FindByTargetUsesPositionInKindChain) {
    Scene_RegisterStandardKinds();
    Scene_AddElement(E('X'));
    Scene_AddElement(E('Y'));
    Fill({{0, 1, 'X'}, {2, 3, 'Y'}});
    EXPECT_EQ(Ivl_FindByTarget(list, kKindGroup, 2), 2);
    EXPECT_EQ(Ivl_FindByTarget(list, kKindGroup, 1), 1);
    EXPECT_EQ(Ivl_FindByTarget(list, kKindCamera, 1), 0);
    Scene_RemoveElement(E('X'));
    Scene_RemoveElement(E('Y'));
    Scene_Reset();
}

TEST_F(Intervals, ClipShiftAndScale) {
    Fill({{0, 2, 'X'}, {3, 6, 'Y'}, {8, 9, 'Z'}});
    Ivl_Clip(&list, 1, 5);
    EXPECT_EQ(Spans(), (std::vector<Span>{{1, 2, 'X'}, {3, 5, 'Y'}}));
    Ivl_Shift(list, 1);
    EXPECT_EQ(Spans(), (std::vector<Span>{{2, 3, 'X'}, {4, 6, 'Y'}}));
    Ivl_Scale(Ivl_GetNth(list, 2), 4, 2);
    EXPECT_EQ(Spans(), (std::vector<Span>{{2, 3, 'X'}, {4, 8, 'Y'}}));
}

TEST_F(Intervals, CopyIsIndependentWithFreshHead) {
    Fill({{0, 2, 'X'}, {3, 6, 'Y'}});
    list->currentIndex = 2;
    reinterpret_cast<AttachInterval*>(Ivl_GetNth(list, 1))->offset[1] = 7.5;
    IntervalRecord* copy = nullptr;
    Ivl_CopyList(list, &copy, kAttachList);
    Ivl_FreeList(&list);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->currentIndex, 0);
    EXPECT_EQ(Ivl_Count(copy), 2);
    EXPECT_EQ(reinterpret_cast<AttachInterval*>(Ivl_GetNth(copy, 1))->offset[1], 7.5);
    list = copy;
}

TEST(IntervalRecords, InitialValuesPerListType) {
    IntervalRecord* a = Ivl_NewRecord(kAttachList);
    IntervalRecord* r = Ivl_NewRecord(kAutoRollList);
    auto* attach = reinterpret_cast<AttachInterval*>(a);
    auto* roll = reinterpret_cast<AutoRollInterval*>(r);
    EXPECT_EQ(attach->block.pres[0], 1.0);
    EXPECT_EQ(attach->rotation[3][3], 1.0);
    EXPECT_EQ(roll->size, 100.0);
    EXPECT_EQ(roll->gravity, 1.0);
    EXPECT_EQ(roll->angle, 90.0);
    Ivl_FreeRecord(a);
    Ivl_FreeRecord(r);
}

TEST_F(Intervals, AttachBaseSavedAndRestored) {
    NodeHeader* e = E('X');
    ElementRecord* f = Elem_AsFull(e);
    Node_SetParent(e, E('Z'));
    f->transformParams.loff[0] = 3;
    Ivl_Add(&f->attachList, kAttachList, E('Y'), 0, 10);
    Elem_SaveAttachBase(e);

    Elem_ApplyAttachInterval(e, 1, false);
    EXPECT_EQ(Node_GetParent(e), E('Y'));
    EXPECT_TRUE(Node_GetLinkFlags(e) >> kLinkAttachParentPlaced & 1u);
    EXPECT_TRUE(Elem_IsAttachApplied(e));
    f->transformParams.loff[0] = 99;

    Elem_RestoreAttachBase(e);
    EXPECT_EQ(Node_GetParent(e), E('Z'));
    EXPECT_EQ(Node_GetLinkFlags(e), 0u);
    EXPECT_EQ(f->transformParams.loff[0], 3);
    EXPECT_FALSE(Elem_IsAttachApplied(e));
}

TEST_F(Intervals, KeepInPlaceUnderTranslatedParentStoresOffset) {
    NodeHeader* e = E('X');
    ElementRecord* f = Elem_AsFull(e);
    ElementRecord* p = Elem_AsFull(E('Y'));
    Xform_MatrixNumber(f->transform, 6)[3][0] = 5;    // element at x = 5 in the world
    Xform_MatrixNumber(p->transform, 6)[3][0] = 2;    // parent at x = 2
    Xform_MatrixNumber(f->transform, 3)[1][1] = 7;    // matrix 3 is reset
    Ivl_Add(&f->attachList, kAttachList, E('Y'), 0, 10);
    Elem_ApplyAttachInterval(e, 1, true);
    EXPECT_DOUBLE_EQ(f->transformParams.poff[0], 3);
    EXPECT_DOUBLE_EQ(Xform_MatrixNumber(f->transform, 3)[1][1], 1);
    EXPECT_EQ(f->attachList->currentIndex, 1);
}

TEST_F(Intervals, LookAtPutsTargetUnderAimKey) {
    NodeHeader* e = E('X');
    Ivl_Add(&Elem_AsFull(e)->lookAtList, kLookAtList, E('Z'), 1, 2);
    Elem_ApplyLookAtInterval(e, 1);
    EXPECT_EQ(Node_GetAttachment(e, kAttachAimTarget), E('Z'));
    Elem_ClearLookAt(e);
    EXPECT_EQ(Node_GetAttachment(e, kAttachAimTarget), nullptr);
}

TEST_F(Intervals, SavedListBracketRestoresOrDiscards) {
    NodeHeader* e = E('X');
    ElementRecord* f = Elem_AsFull(e);
    Ivl_Add(&f->autoRollList, kAutoRollList, e, 0, 1);
    Ivl_Add(&f->autoRollList, kAutoRollList, e, 3, 4);   // both sets are kept
    EXPECT_EQ(Ivl_Count(Elem_GetIntervalList3(e)), 2);

    Elem_SaveIntervalList(e, kAutoRollList);
    IntervalRecord* saved = Elem_GetSavedIntervalList(e, kAutoRollList);
    EXPECT_NE(saved, f->autoRollList);
    Ivl_RemoveSpan(&f->autoRollList, kAutoRollList, 0, 10);
    Elem_RestoreIntervalList(e, kAutoRollList, true);
    EXPECT_EQ(f->autoRollList, saved);
    EXPECT_EQ(Ivl_Count(f->autoRollList), 2);

    Elem_SaveIntervalList(e, kAutoRollList);
    Elem_RestoreIntervalList(e, kAutoRollList, false);
    EXPECT_EQ(Elem_GetSavedIntervalList(e, kAutoRollList), nullptr);
    EXPECT_EQ(Ivl_Count(f->autoRollList), 2);

    Elem_SaveParent(e);
    Elem_SaveTransformRecord(e);
    f->transform.accumulatedScale[0] = 9;
    Elem_RestoreTransformRecord(e);
    EXPECT_EQ(f->transform.accumulatedScale[0], 1);
    EXPECT_EQ(Elem_GetSavedTransformRecord(e), nullptr);
    Elem_RestoreParent(e, false);
    EXPECT_EQ(Elem_GetSavedParent(e), nullptr);
}

}  // namespace
