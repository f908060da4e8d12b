// Views that structure a window's view tree without drawing: groups, the root of every window's
// tree, and branching controls whose branch panels are shown one at a time.
#pragma once

#include "framework/app/FWView.h"

#include <cstdint>

// A view whose children form a group: a view added inside its area goes into it.
class FWGroupControl : public FWView {
public:
    bool IsGroupControl() const override { return true; }
    bool IsBranchingControl() const override { return false; }
};

// The root of every window's view tree.
class ParentWindow : public FWGroupControl {
public:
    const char* GetClassName() const override { return "ParentWindow"; }
    const FWString& GetName() const override { return FW_WindowItemText(); }
    ImageBuffer* GetIcon() const override;
    void PrintSource(int32_t index, int32_t parentIndex, std::FILE* out) override;
};

// One panel of a branching control. A click never selects the panel itself: the hit test goes on
// into its children.
class BranchItem : public FWGroupControl {
public:
    const char* GetClassName() const override { return "BranchItem"; }
    const FWString& GetName() const override { return FW_BranchItemText(); }
    ImageBuffer* GetIcon() const override;
    bool IsHitTarget() const override { return false; }
    // Branches are reached through the tree, not made: the branching control makes them itself.
    void PrintSource(int32_t index, int32_t parentIndex, std::FILE* out) override;
};

// Holds alternative panels, its leading BranchItem children, of which only the current one is shown.
class FWBranchingControl : public FWView {
public:
    bool IsGroupControl() const override { return true; }
    bool IsBranchingControl() const override { return true; }

    int32_t GetBranchCount() const { return branchCount; }
    // Grows with new branches at the end, or deletes the surplus ones with their contents; then the
    // first branch becomes current.
    void SetBranchCount(int32_t count);
    // The index-th leading BranchItem child, or null.
    BranchItem* GetBranch(int32_t index) const;
    // Nothing for the current index or an index without a branch.
    void SelectBranch(int32_t index);
    int32_t GetCurrentIndex() const { return currentIndex; }
    BranchItem* GetCurrentBranch() const { return currentBranch; }
    // Gives every branch the control's bounds and shows only the current one.
    void LayoutBranches();

    // The control's own flag, then the current branch's; the other branches stay hidden.
    void SetVisible(bool value) override;

    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void ResolveLinks(SerialStream& s) override;
    void WriteTo(SerialStream& s) override;

private:
    int32_t branchCount = 0;
    int32_t currentIndex = -1;
    BranchItem* currentBranch = nullptr;
    uintptr_t storedCurrentBranch = 0;   // the stored reference until the links are resolved
};
