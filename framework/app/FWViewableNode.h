// The item interface through which an object shows as a row of an outline view, and the walk over
// such rows. Views are items of it: a view shows its class as text and its tree as rows.
//
// The outline view owns no item: it asks the items for their tree links, names, states and styles and
// tells them of the user's actions. Every answer has a default here, so an item overrides only what
// it offers (a name is the one thing every item must give).
#pragma once

#include "framework/app/FWColor.h"
#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"

#include <cstdint>

class ImageBuffer;
class FWDrawContext;

class FWViewableNode {
public:
    virtual ~FWViewableNode() = default;

    // ---- name ----
    virtual const FWString& GetName() const = 0;
    virtual bool CanRename() const { return false; }
    // The edited name, NUL-terminated.
    virtual void SetName(const char* /*text*/) {}

    // ---- tree links: null where there is none ----
    virtual FWViewableNode* GetNextSibling() const { return nullptr; }
    virtual FWViewableNode* GetPrevSibling() const { return nullptr; }
    virtual FWViewableNode* GetFirstChild() const { return nullptr; }
    virtual FWViewableNode* GetParent() const { return nullptr; }

    // ---- icon: shown left of the name; not owned by the outline ----
    virtual ImageBuffer* GetIcon() const { return nullptr; }
    virtual void SetIcon(ImageBuffer* /*icon*/) {}

    // ---- box columns ----
    virtual bool HasCheck1() const { return false; }
    virtual bool GetCheck1() const { return false; }
    // A box that is on but not enabled is drawn faded; a click still toggles it.
    virtual bool IsCheck1Enabled() const { return true; }
    virtual void SetCheck1(bool) {}
    virtual bool HasCheck2() const { return false; }
    virtual bool GetCheck2() const { return false; }
    virtual bool IsCheck2Enabled() const { return true; }
    virtual void SetCheck2(bool) {}

    // ---- states ----
    virtual bool IsExpanded() const { return true; }
    virtual void SetExpanded(bool) {}
    virtual bool IsSelected() const { return false; }
    virtual void SetSelected(bool) {}
    // A plain click on a row that is already selected, and the arrow keys' stop.
    virtual void Pick() {}
    // A double click on a selected row.
    virtual void Open() {}

    // ---- style of the name ----
    virtual bool IsDimmed() const { return false; }
    virtual bool IsBold() const { return false; }
    virtual bool IsItalic() const { return false; }
    virtual FWColor32 GetTextColor() const { return FW_Black; }

    // ---- the exclusive mark ----
    virtual bool HasMark() const { return false; }
    virtual bool IsMarked() const { return false; }
    virtual void SetMarked(bool) {}

    // ---- moving: the outline changes the tree only through these ----
    virtual bool CanDrag() const { return false; }
    // Whether the item takes the given item (or, asked with null, any item) as a child.
    virtual bool CanAdopt(FWViewableNode* /*item*/) const { return false; }
    virtual void Unlink() {}
    virtual void AddToParent(FWViewableNode* /*parent*/) {}
    virtual void InsertAfter(FWViewableNode* /*sibling*/) {}
    virtual void InsertBefore(FWViewableNode* /*sibling*/) {}

    virtual bool CanDelete() const { return false; }
    virtual bool HasIconAction() const { return false; }
    virtual void DoIconAction() {}

    // The text cell: the pen moves to (baseline.h + 2, baseline.v) and the name is drawn.
    virtual void DrawItem(FWDrawContext& context, FWPoint baseline);
    // The name's width in the context's font, plus 2.
    virtual int32_t GetItemWidth(FWDrawContext& context);
};

// Walks the rows of an outline: an item's children follow it while it is expanded (or every item's
// children with `enterAll`), except those of `closed`. At the end of the root's subtree the walk stops
// or, with `continueAfterRoot`, goes on at the root's next sibling, which becomes the new root.
class FWViewableWalk {
public:
    FWViewableWalk(FWViewableNode* root, bool enterAll, bool continueAfterRoot, FWViewableNode* closed = nullptr)
        : root(root), current(root), enterAll(enterAll), continueAfterRoot(continueAfterRoot), closed(closed) {}

    FWViewableNode* Current() const { return current; }
    int32_t Depth() const { return depth; }
    // The next row, or null at the end.
    FWViewableNode* Next();

private:
    FWViewableNode* root;
    FWViewableNode* current;
    bool enterAll;
    bool continueAfterRoot;
    FWViewableNode* closed;
    int32_t depth = 0;
};

// The texts of the framework's own items.
const FWString& FW_ViewItemText();     // "FWView"
const FWString& FW_WindowItemText();   // "Window"
const FWString& FW_BranchItemText();   // "Branch"
// A class name as an item text, made once per name and kept to the end of the program.
const FWString& FW_ClassItemText(const char* className);
