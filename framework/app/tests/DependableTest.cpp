// Dependency notices and deferred deletion.
#include "framework/app/Dependable.h"
#include "framework/app/IdleDeleter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Notice {
    std::string receiver, source;
    int32_t code;
    bool operator==(const Notice&) const = default;
};

std::vector<Notice> gNotices;

// Records what it is told; answers `pass`; removes itself when an object it depends on goes away.
class Recorder : public Dependable {
public:
    explicit Recorder(std::string name, bool pass = true, bool removesItself = true)
        : name(std::move(name)), pass(pass), removesItself(removesItself) {}
    bool DependableChanged(Dependable* source, int32_t code) override {
        auto* from = dynamic_cast<Recorder*>(source);
        gNotices.push_back(Notice{name, from ? from->name : "?", code});
        if (code == 1 && source != this && removesItself) RemoveDependent(source, this);
        Dependable::DependableChanged(source, code);
        return pass;
    }
    std::string name;
    bool pass, removesItself;
};

class DependableTest : public ::testing::Test {
protected:
    void SetUp() override { gNotices.clear(); }
};

TEST_F(DependableTest, ChangeReachesDependentsInPreOrderWithTheirDirectSource) {
    Recorder x("X"), d1("D1"), d2("D2"), e("E");
    x.AddDependent(&d1);
    x.AddDependent(&d2);
    d1.AddDependent(&e);
    Dependable::NotifyDependents(&x, 0);
    // E is told again by D1's own pass of the notice through the base.
    std::vector<Notice> expected{{"X", "X", 0}, {"D1", "X", 0}, {"E", "D1", 0}, {"E", "D1", 0}, {"D2", "X", 0}};
    EXPECT_EQ(gNotices, expected);
}

TEST_F(DependableTest, ADependentAnsweringFalseShieldsItsOwnDependents) {
    Recorder x("X"), d1("D1", false), d2("D2"), e("E");
    x.AddDependent(&d1);
    x.AddDependent(&d2);
    d1.AddDependent(&e);
    Dependable::NotifyDependents(&x, 0);
    std::vector<Notice> throughX;
    for (const Notice& n : gNotices)
        if (n.receiver == "E") throughX.push_back(n);
    // E hears only D1's own pass, not X's walk.
    EXPECT_EQ(throughX.size(), 1u);
    EXPECT_EQ(gNotices.back(), (Notice{"D2", "X", 0}));
}

TEST_F(DependableTest, GoingAwayTellsEachDependentUntilNoneIsLeft) {
    Recorder x("X"), d1("D1"), d2("D2"), stubborn("S", true, false);
    x.AddDependent(&d1);
    x.AddDependent(&d2);
    x.AddDependent(&stubborn);   // does not remove itself: its node is taken away for it
    Dependable::NotifyDependents(&x, 1);
    std::vector<Notice> expected{{"X", "X", 1}, {"D1", "X", 1}, {"D2", "X", 1}, {"S", "X", 1}};
    EXPECT_EQ(gNotices, expected);
    EXPECT_EQ(x.GetNode().OwnFirstChild(), nullptr);
}

TEST_F(DependableTest, RemoveTakesOnlyTheFirstOfTwoNodes) {
    Recorder x("X"), d("D");
    x.AddDependent(&d);
    x.AddDependent(&d);
    Dependable::RemoveDependent(&x, &d);
    Dependable::NotifyDependents(&x, 0);
    EXPECT_EQ(gNotices.size(), 2u);   // X itself, then D once
    Dependable::RemoveDependent(&x, &d);
    EXPECT_EQ(x.GetNode().OwnFirstChild(), nullptr);
}

TEST_F(DependableTest, StoredIdsAndNestedAnnouncementsDoNothing) {
    Recorder x("X"), d("D");
    x.AddDependent(&d);
    auto* stored = reinterpret_cast<Dependable*>(uintptr_t(0x41));
    Dependable::NotifyDependents(stored, 0);
    Dependable::RemoveDependent(stored, &d);
    Dependable::RemoveDependent(&x, stored);
    EXPECT_TRUE(gNotices.empty());
    EXPECT_NE(x.GetNode().OwnFirstChild(), nullptr);

    // A code-1 notice about another object does nothing in the base.
    EXPECT_TRUE(x.Dependable::DependableChanged(&d, 1));
    EXPECT_NE(x.GetNode().OwnFirstChild(), nullptr);
}

class Reentrant : public Recorder {
public:
    Reentrant() : Recorder("R") {}
    bool DependableChanged(Dependable* source, int32_t code) override {
        ++calls;
        NotifyDependents(this, code);   // dropped: this object's notice is running
        return Recorder::DependableChanged(source, code);
    }
    int calls = 0;
};

TEST_F(DependableTest, AnObjectCannotAnnounceAgainWhileItsAnnouncementRuns) {
    Reentrant r;
    Dependable::NotifyDependents(&r, 0);
    EXPECT_EQ(r.calls, 1);
    EXPECT_FALSE(r.IsBusy());
}

TEST_F(DependableTest, ADependencyCycleEndsTheWalk) {
    Recorder a("A"), b("B");
    a.AddDependent(&b);
    b.AddDependent(&a);
    a.pass = false;   // A's own reaction passes nothing on, so only X's walk is measured
    b.pass = true;
    Dependable::NotifyDependents(&a, 0);
    EXPECT_LE(gNotices.size(), 10u);
    EXPECT_EQ(gNotices[1], (Notice{"B", "A", 0}));
}

TEST_F(DependableTest, ReferenceLinksHearTheGoingAwayFirst) {
    Recorder owner("O"), target("T");
    DepReference<Dependable> link(&owner, true);
    link.Set(&target);
    Dependable::NotifyDependents(&target, 1);   // the owner, as T's dependent, lets go
    EXPECT_EQ(target.GetNode().OwnFirstChild(), nullptr);
    Dependable::NotifyDependents(&owner, 1);     // O's link passes O's notice on to T first
    ASSERT_GE(gNotices.size(), 3u);
    EXPECT_EQ(gNotices[2], (Notice{"O", "O", 1}));
    EXPECT_EQ(gNotices[3], (Notice{"T", "O", 1}));
}

// ---- deferred deletion ----

std::vector<int> gDeleted;

struct Doomed {
    explicit Doomed(int id, Doomed* next = nullptr) : id(id), next(next) {}
    ~Doomed() {
        gDeleted.push_back(id);
        if (next) new DeletePtr<Doomed>(next);   // queues another deletion while the pass runs
    }
    int id;
    Doomed* next;
};

TEST(IdleDeleterTest, DeletesInQueuingOrderAtIdleTimeThenStops) {
    gDeleted.clear();
    new DeletePtr<Doomed>(new Doomed(1));
    new DeletePtr<Doomed>(new Doomed(2, new Doomed(3)));
    new DeletePtr<Doomed>(nullptr);
    EXPECT_TRUE(FW_GetIdleDeleter().IsActive());
    EXPECT_TRUE(gDeleted.empty());
    FW_RunIdleProcesses();
    EXPECT_EQ(gDeleted, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(FW_GetIdleDeleter().IsActive());
    EXPECT_EQ(FW_GetIdleDeleter().GetCount(), 0u);
    FW_FlushDeletes();   // empty: nothing
    EXPECT_FALSE(FW_GetIdleDeleter().IsActive());
}

}  // namespace
