// Outline items: the default answers and the walk over the rows of an outline.
#include "framework/app/FWViewableNode.h"

#include "framework/app/FWDrawContext.h"

#include <map>
#include <string>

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

const FWString& FW_ClassItemText(const char* className) {
    // Nodes of a map keep their address, so the answers stay valid as more names join.
    static std::map<std::string, FWDynamicString> texts;
    const std::string key = className ? className : "";
    auto found = texts.find(key);
    if (found == texts.end()) found = texts.emplace(key, FWDynamicString(key.c_str())).first;
    return found->second;
}

void FWViewableNode::DrawItem(FWDrawContext& context, FWPoint baseline) {
    context.MoveTo(baseline.h + 2, baseline.v);
    context.DrawString(GetName());
}

int32_t FWViewableNode::GetItemWidth(FWDrawContext& context) {
    const FWString& text = GetName();
    return FWFontSpec::TextWidth(context.GetFont(), text.GetText(), int32_t(text.GetLength())) + 2;
}

FWViewableNode* FWViewableWalk::Next() {
    if (!current) return nullptr;
    FWViewableNode* found = nullptr;
    if ((current->IsExpanded() || enterAll) && current != closed) {
        found = current->GetFirstChild();
        if (found) ++depth;
    }
    if (!found && current != root) found = current->GetNextSibling();
    for (FWViewableNode* up = current; !found && depth > 0;) {
        up = up->GetParent();
        --depth;
        if (!up) break;
        if (depth > 0) found = up->GetNextSibling();
    }
    if (!found && continueAfterRoot && root) {
        found = root->GetNextSibling();
        root = found;
        depth = 0;
    }
    current = found;
    return current;
}
