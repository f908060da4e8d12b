// The item interface through which an object shows as a row of an outline view, and the walk over
// such rows. Views are items of it: a plain view shows its class as text and its tree as rows.
#pragma once

#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"

#include <cstdint>

class DiskImage;
class FWDrawContext;

class FWViewableNode {
public:
    virtual ~FWViewableNode() = default;

    // The text of the row; "FWView" for a plain view.
    virtual const FWString& GetItemText() const;
    // The picture beside the text; none by default.
    virtual DiskImage* GetItemPicture() const { return nullptr; }
    // The neighbours of the item in its outline; null where there is none.
    virtual FWViewableNode* GetNextItem() const { return nullptr; }
    virtual FWViewableNode* GetPrevItem() const { return nullptr; }
    virtual FWViewableNode* GetFirstChildItem() const { return nullptr; }
    virtual FWViewableNode* GetParentItem() const { return nullptr; }
    virtual bool IsExpanded() const { return true; }
    // The item text with the pen at (row left + 2, row top).
    virtual void DrawItem(FWDrawContext& context, const FWRect& row);
    // The item text's width in the context's font, plus 2.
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
