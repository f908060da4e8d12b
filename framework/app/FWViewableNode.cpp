// Outline items: the default answers and the walk over the rows of an outline.
#include "framework/app/FWViewableNode.h"

#include "framework/app/FWDrawContext.h"

const FWString& FW_ViewItemText() {
    static const FWStr<255> text("FWView");
    return text;
}

const FWString& FW_WindowItemText() {
    static const FWStr<255> text("Window");
    return text;
}

const FWString& FW_BranchItemText() {
    static const FWStr<255> text("Branch");
    return text;
}

const FWString& FWViewableNode::GetItemText() const { return FW_ViewItemText(); }

void FWViewableNode::DrawItem(FWDrawContext& context, const FWRect& row) {
    context.MoveTo(row.left + 2, row.top);
    context.DrawString(GetItemText());
}

int32_t FWViewableNode::GetItemWidth(FWDrawContext& context) {
    const FWString& text = GetItemText();
    return FWFontSpec::TextWidth(context.GetFont(), text.GetText(), int32_t(text.GetLength())) + 2;
}

FWViewableNode* FWViewableWalk::Next() {
    if (!current) return nullptr;
    FWViewableNode* found = nullptr;
    if ((current->IsExpanded() || enterAll) && current != closed) {
        found = current->GetFirstChildItem();
        if (found) ++depth;
    }
    if (!found && current != root) found = current->GetNextItem();
    for (FWViewableNode* up = current; !found && depth > 0;) {
        up = up->GetParentItem();
        --depth;
        if (!up) break;
        if (depth > 0) found = up->GetNextItem();
    }
    if (!found && continueAfterRoot && root) {
        found = root->GetNextItem();
        root = found;
        depth = 0;
    }
    current = found;
    return current;
}
