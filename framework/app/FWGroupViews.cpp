// Groups, the root view, branching controls, and the creators of the root and branch classes.
#include "framework/app/FWGroupViews.h"

#include "framework/app/DiskImage.h"
#include "framework/app/ObjectFactory.h"

namespace {
SubClassFactory<FWView, ParentWindow> gParentWindowFactory("ParentWindow");
SubClassFactory<FWView, BranchItem> gBranchItemFactory("BranchItem");
SubClassFactory<FWView, FWView> gViewFactory("FWView");
}  // namespace

namespace {
// The shared outline pictures, taken from the picture cache once found and kept to the end.
DiskImage* OutlinePicture(int32_t id) {
    static DiskImage* pictures[2] = {};
    DiskImage*& picture = pictures[id == 2014 ? 0 : 1];
    if (!picture) picture = DiskImage::Acquire(id, FW_FourCC("argb"));
    return picture;
}
}  // namespace

ImageBuffer* ParentWindow::GetIcon() const { return OutlinePicture(2014); }
ImageBuffer* BranchItem::GetIcon() const { return OutlinePicture(2015); }

void ParentWindow::PrintSource(int32_t index, int32_t, std::FILE* out) {
    std::fprintf(out, "\t\tviewArray[%d] = window->ViewMngr().GetViewTree();\n", index);
}

void BranchItem::PrintSource(int32_t index, int32_t parentIndex, std::FILE* out) {
    std::fprintf(out, "\t\tviewArray[%d] = viewArray[%d]->FirstChild();\n", index, parentIndex);
    for (FWView* before = GetPrevSibling(); before; before = before->GetPrevSibling())
        std::fprintf(out, "\t\tviewArray[%d] = viewArray[%d]->NextPeer();\n", index, index);
}

void FWBranchingControl::SetBranchCount(int32_t count) {
    if (count < 0) count = 0;
    int32_t have = 0;
    for (FWView* c = FirstChild(); c && dynamic_cast<BranchItem*>(c); c = c->NextPeer()) ++have;
    for (; have < count; ++have) {
        auto* branch = new BranchItem;
        branch->SetWindow(GetWindow());
        AddLastChild(branch);
    }
    if (count < have) {
        FWView* keep = count > 0 ? GetBranch(count - 1) : nullptr;
        FWView* surplus = keep ? keep->NextPeer() : FirstChild();
        while (surplus) {
            FWView* next = surplus->NextPeer();
            FWView::DeleteChildren(surplus);
            surplus->Unlink();
            delete surplus;
            surplus = next;
        }
    }
    currentBranch = dynamic_cast<BranchItem*>(FirstChild());
    branchCount = count;
    LayoutBranches();
}

BranchItem* FWBranchingControl::GetBranch(int32_t index) const {
    if (index < 0) return nullptr;
    int32_t i = 0;
    for (FWView* c = FirstChild(); c; c = c->NextPeer(), ++i) {
        auto* branch = dynamic_cast<BranchItem*>(c);
        if (!branch) return nullptr;   // only leading branch children count
        if (i == index) return branch;
    }
    return nullptr;
}

void FWBranchingControl::SelectBranch(int32_t index) {
    if (index == currentIndex) return;
    BranchItem* branch = GetBranch(index);
    if (!branch) return;
    if (currentBranch) currentBranch->SetVisible(false);
    currentBranch = branch;
    branch->SetVisible(true);
    currentIndex = index;
}

void FWBranchingControl::LayoutBranches() {
    currentIndex = -1;
    if (branchCount < 1) return;
    int32_t i = 0;
    for (FWView* c = FirstChild(); c; c = c->NextPeer(), ++i) {
        auto* branch = dynamic_cast<BranchItem*>(c);
        if (!branch) break;
        branch->SetBounds(GetBounds());
        const bool current = branch == currentBranch;
        branch->SetVisible(current);
        if (current) currentIndex = i;
    }
}

void FWBranchingControl::SetVisible(bool value) {
    FWView::SetVisible(value);
    if (currentBranch) currentBranch->SetVisible(value);
}

void FWBranchingControl::WriteTo(SerialStream& s) {
    s.WriteClassVersion("FWBranchingControl", 1);
    FWView::WriteTo(s);
    s.WriteSInt32(branchCount);
    s.WriteClassVersion("DepReference", 1);
    s.WriteObjectRef(currentBranch);
    s.EndClass("DepReference", nullptr, 0);
    s.EndClass("FWBranchingControl", nullptr, 0);
}

void FWBranchingControl::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    const uint8_t version = s.ReadClassVersion("FWBranchingControl");
    FWView::ReadFrom(s, readingWindow);
    currentBranch = nullptr;
    storedCurrentBranch = 0;
    if (version != 1) return;
    branchCount = s.ReadSInt32();
    // Layouts of format 1 stored the reference alone; format 2 put a version byte before it.
    switch (s.GetFormatVersion()) {
    case 1: storedCurrentBranch = s.ReadObjectRef(); break;
    case 2:
        s.ReadClassVersion("DepReference");
        storedCurrentBranch = s.ReadObjectRef();
        break;
    default: break;
    }
}

void FWBranchingControl::ResolveLinks(SerialStream& s) {
    FWView::ResolveLinks(s);
    if (storedCurrentBranch && s.IsObjectRef(storedCurrentBranch))
        currentBranch = dynamic_cast<BranchItem*>(s.ResolveObjectRef(storedCurrentBranch));
    storedCurrentBranch = 0;
    LayoutBranches();
}
