// The view manager: the tree's life, stored layouts, hit tests, the key view and Tab order, drawing.
//
// Sections: shared images; life; stored layouts; finding views and routing events; key views;
// drawing; layout editing.
#include "framework/app/FWViewMngr.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWGroupViews.h"
#include "framework/app/FWWin32App.h"
#include "framework/app/ObjectFactory.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "framework/util/FWException.h"
#include "framework/util/SerialStream.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// ---- shared images ---------------------------------------------------------------------------------

struct SharedImageId {
    int32_t id;
    uint32_t type;
};

// Title-bar icons (60-65 for most kinds, 66-71 for palettes), check boxes, radio buttons, the default
// picture of picture boxes and buttons, and two loaded with them.
constexpr SharedImageId kSharedImages[] = {
    {60, FW_FourCC("argb")},   {61, FW_FourCC("argb")},   {62, FW_FourCC("argb")},   {63, FW_FourCC("argb")},
    {64, FW_FourCC("argb")},   {65, FW_FourCC("argb")},   {66, FW_FourCC("argb")},   {67, FW_FourCC("argb")},
    {68, FW_FourCC("argb")},   {69, FW_FourCC("argb")},   {70, FW_FourCC("argb")},   {71, FW_FourCC("argb")},
    {5008, FW_FourCC("argb")}, {5010, FW_FourCC("PICT")}, {5003, FW_FourCC("argb")}, {5005, FW_FourCC("argb")},
    {5006, FW_FourCC("argb")}, {5007, FW_FourCC("argb")}, {17, FW_FourCC("argb")},   {32, FW_FourCC("argb")},
    {33, FW_FourCC("argb")},
};

int32_t gLivingManagers = 0;
DiskImage* gShared[std::size(kSharedImages)] = {};
// The manager whose layout is being read; its views keep their stored numbers.
const FWViewMngr* gReadingManager = nullptr;

void AcquireSharedImages() {
    for (size_t i = 0; i < std::size(kSharedImages); ++i)
        gShared[i] = DiskImage::Acquire(kSharedImages[i].id, kSharedImages[i].type);
}

void ReleaseSharedImages() {
    for (DiskImage*& image : gShared) {
        DiskImage::Release(image);
        image = nullptr;
    }
}

// Smallest record: a class name of one character and its 0, and the 32-bit size.
constexpr uint32_t kSmallestRecordBytes = 2 + 4;

}  // namespace

DiskImage* FW_GetSharedImage(int32_t id, uint32_t type) {
    for (size_t i = 0; i < std::size(kSharedImages); ++i)
        if (kSharedImages[i].id == id && kSharedImages[i].type == type) return gShared[i];
    return nullptr;
}

// ---- life ------------------------------------------------------------------------------------------

FWViewMngr::FWViewMngr(FWAppWindow* owner) : window(owner) {
    keyViews.SetWraps(true);
    if (gLivingManagers++ == 0) AcquireSharedImages();
}

FWViewMngr::~FWViewMngr() {
    if (gReadingManager == this) gReadingManager = nullptr;
    DeleteTree(root);
    if (--gLivingManagers == 0) ReleaseSharedImages();
    window = nullptr;
}

bool FWViewMngr::DependableChanged(Dependable* source, int32_t code) {
    Dependable::DependableChanged(source, code);
    if (code == 1 && source == this) {
        PreorderTraversal<FWView> walk;
        for (FWView* v = walk.Start(root); v; v = walk.Next()) Dependable::NotifyDependents(v, 1);
        window = nullptr;
    }
    return true;
}

// Deletes a whole tree, each child after its descendants, then the top. The views leave the key list
// of the tree they belong to as they go.
void FWViewMngr::DeleteTree(FWView*& top) {
    if (!top) return;
    if (window && window->GetPendingControl()) window->ClearPendingControl();
    FWView::DeleteChildren(top);
    delete top;
    top = nullptr;
    keyView = nullptr;
    defaultButton = cancelButton = nullptr;
    defaultLookedUp = cancelLookedUp = false;
    selectedCount = 0;
}

bool FWViewMngr::MakeEmptyRoot() {
    layoutId = kFWLayoutBuiltInCode;
    idCounter = kFWLayoutBuiltInCode;
    DeleteTree(root);
    root = new ParentWindow;
    root->SetWindow(window);
    FWRect content;
    if (window) window->GetContentRect(content);
    root->SetBounds(content);
    firstDrawPending = true;
    return true;
}

bool FWViewMngr::IsReadingLayout() const { return gReadingManager == this; }

// ---- stored layouts --------------------------------------------------------------------------------

bool FWViewMngr::ReadLayout(int32_t id) {
    layoutId = id;
    Rsrc_Handle resource = Rsrc_GetResource(FW_FourCC("WINT"), id);
    if (!resource) return false;
    Rsrc_LockHandle(resource);
    const bool read = ReadLayoutData(resource->data, uint32_t(Rsrc_GetHandleSize(resource)));
    Rsrc_UnlockHandle(resource);
    return read;
}

bool FWViewMngr::ReadLayoutData(const void* data, uint32_t size) {
    // The stream reads a copy of the bytes.
    std::unique_ptr<GlobalSerialStream> stream;
    try {
        stream = std::make_unique<GlobalSerialStream>(data, size, SerialStream::kReading);
    } catch (const FWException&) {
        return false;
    }

    std::vector<FWView*> created;
    created.reserve(400);
    FWView* newRoot = nullptr;
    int32_t storedCounter = 0;
    bool complete = false;
    gReadingManager = this;
    activeKeyList = &readingKeyViews;
    try {
        GlobalSerialStream& s = *stream;
        s.SetFormatVersion(s.ReadSInt32());
        storedCounter = s.ReadSInt32();
        const int32_t count = s.ReadSInt32();
        if (count < 1 || uint32_t(count) > (s.GetSize() - s.GetPosition()) / kSmallestRecordBytes)
            throw FWReadFailedException();
        for (int32_t i = 0; i < count; ++i) {
            FWDynamicString className;
            s.ReadString(className);
            const int32_t recordSize = s.ReadSInt32();
            const uint32_t start = s.GetPosition();
            if (recordSize < 0 || uint32_t(recordSize) > s.GetSize() - start) throw FWReadFailedException();
            ObjectFactory<FWView>* factory = ObjectFactory<FWView>::Find(className.GetText());
            if (!factory) throw FWReadFailedException();
            FWView* view = factory->Create();
            created.push_back(view);
            view->ReadFrom(s, window);
            // A record is read within its stated size; what a reader of an older class leaves is skipped.
            const uint32_t end = start + uint32_t(recordSize);
            if (s.GetPosition() > end) throw FWReadFailedException();
            s.SetPosition(end);
        }
        newRoot = created.front();
        for (size_t i = created.size(); i-- > 0;) created[i]->ResolveLinks(s);
        // Every view read must hang in the root's tree, and the root in none.
        size_t reached = 0;
        PreorderTraversal<FWView> walk(400);
        for (FWView* v = walk.Start(newRoot); v && reached <= created.size(); v = walk.Next()) ++reached;
        complete = !newRoot->GetParent() && reached == created.size();
    } catch (const FWException&) {
        complete = false;
    } catch (...) {
        // Anything else is not the layout's fault: the window is put back as it was and it goes on.
        DiscardRead(created);
        throw;
    }
    if (!complete) {
        DiscardRead(created);
        return false;
    }
    gReadingManager = nullptr;

    const bool hadTree = root != nullptr;
    activeKeyList = &keyViews;
    DeleteTree(root);
    while (ListNode<FWView>* node = readingKeyViews.GetFirst()) {
        FWView* v = node->GetOwner();
        readingKeyViews.Remove(*node);
        keyViews.Append(*node, v);
    }
    root = newRoot;
    idCounter = storedCounter;
    firstDrawPending = true;

    if (layoutOffset.h > 0 || layoutOffset.v > 0) {
        PreorderTraversal<FWView> walk;
        for (FWView* v = walk.Start(root); v; v = walk.Next()) {
            FWRect moved = v->GetBounds();
            moved.Offset(layoutOffset.h, layoutOffset.v);
            v->SetBounds(moved);
        }
    }
    SortKeyViews();
    ListNode<FWView>* first = keyViews.GetFirst();
    keyView = first ? first->GetOwner() : nullptr;
    if (keyView) keyViews.SetCurrent(*first);

    if (window) {
        FWRect bounds = root->GetBounds();
        if (!hadTree) {
            FWRect screen;
            FW_GetScreenRect(screen);
            bounds.CenterIn(screen);
            window->MoveTo(bounds.left, bounds.top);
        }
        const int32_t border = window->GetBorderWidth(), title = window->GetTitleHeight();
        window->SetSize(int16_t(bounds.Width() + 2 * border + layoutOffset.h),
                        int16_t(bounds.Height() + title + border + layoutOffset.v));
        window->RememberUnzoomedRect();
    }
    root->SetVisible(false);
    return true;
}

void FWViewMngr::DiscardRead(std::vector<FWView*>& created) {
    gReadingManager = nullptr;
    for (FWView* v : created) v->Unlink();
    for (FWView* v : created) delete v;   // each leaves the list of the layout being read
    created.clear();
    activeKeyList = &keyViews;
}

void FWViewMngr::SortKeyViews() {
    const bool wraps = keyViews.Wraps();
    keyViews.SetWraps(false);
    FWList<FWView> sorted;
    while (ListNode<FWView>* candidate = keyViews.GetFirst()) {
        for (ListNode<FWView>* n = candidate->GetNext(); n; n = n->GetNext())
            if (n->GetOwner()->GetTabNumber() < candidate->GetOwner()->GetTabNumber()) candidate = n;
        FWView* v = candidate->GetOwner();
        keyViews.Remove(*candidate);
        sorted.Append(*candidate, v);
    }
    while (ListNode<FWView>* node = sorted.GetFirst()) {
        FWView* v = node->GetOwner();
        sorted.Remove(*node);
        keyViews.Append(*node, v);
    }
    keyViews.SetWraps(wraps);
}

void FW_SkipCountedBlock(SerialStream& stream) { stream.SkipBytes(stream.ReadUInt8()); }

// ---- finding views and routing events ----------------------------------------------------------------

FWView* FWViewMngr::FindView(int32_t id) const {
    PreorderTraversal<FWView> walk;
    for (FWView* v = walk.Start(root); v; v = walk.Next())
        if (v->GetID() == id) return v;
    return nullptr;
}

FWView* FWViewMngr::FindViewAt(FWPoint point, bool includeDisabled) const {
    FWView* result = nullptr;
    FWView* v = root ? root->FirstChild() : nullptr;
    while (v) {
        FWPoint local = v->WindowToView(point);
        if (v->IsVisible() && v->IsShown() && v->Contains(local) && (includeDisabled || !v->IsDisabled())) {
            if (v->IsHitTarget()) {
                result = v;
                if (!v->FirstChild() || v->BlocksChildHits()) break;
            }
            v = v->FirstChild();
        } else {
            v = v->NextPeer();
        }
    }
    return result;
}

FWView* FWViewMngr::HandleEvent(const FWEvent& event) {
    switch (event.type) {
    case kFWMouseDownEvent:
    case kFWMouseUpEvent: {
        if (window) window->FlushDeferredHit();
        FWView* hit = FindViewAt(event.localPoint, false);
        if (!hit || (event.type == kFWMouseDownEvent && hit->keyListNode.IsLinked() && hit != keyView))
            SetKeyView(hit);
        return hit;
    }
    case kFWKeyDownEvent:
    case kFWAutoKeyEvent: {
        if (window && window->KeyHook(event)) return nullptr;
        const uint8_t c = event.GetCharCode();
        if (c == kFWCharReturn) {
            if (window) window->FlushDeferredHit();
            return keyView;
        }
        if (c == kFWCharTab && !event.IsControlDown()) {
            MoveKeyFocus(event.IsShiftDown());
            return keyView && keyView->IsVisible() && keyView->IsShown() && !keyView->IsDisabled() ? keyView : nullptr;
        }
        return keyView;
    }
    case kFWKeyUpEvent: return keyView;
    default: return nullptr;
    }
}

// ---- key views ---------------------------------------------------------------------------------------

namespace {
bool TakesFocus(const FWView* v) { return v->IsVisible() && v->IsShown() && !v->IsDisabled(); }
}  // namespace

void FWViewMngr::MoveKeyFocus(bool backward) {
    FWList<FWView>& list = keyViews;
    FWView* found = nullptr;
    if (keyView && keyView->keyListNode.IsLinked()) {
        list.SetCurrent(keyView->keyListNode);
        for (FWView* v = backward ? list.Previous() : list.Next(); v && v != keyView;
             v = backward ? list.Previous() : list.Next()) {
            if (TakesFocus(v)) {
                found = v;
                break;
            }
        }
    } else {
        ListNode<FWView>* first = list.GetFirst();
        found = first ? first->GetOwner() : nullptr;
    }
    if (found && found != keyView) SetKeyView(found);
}

void FWViewMngr::SetKeyView(FWView* view) {
    if (keyView && keyView != view) keyView->SetKeyFocus(false);
    keyView = view;
    if (view) {
        view->SetKeyFocus(true);
        if (view->keyListNode.IsLinked()) keyViews.SetCurrent(view->keyListNode);
    }
    if (window) window->KeyViewChanged(view);
}

void FWViewMngr::ValidateKeyView() {
    if (keyView && !(keyView->IsVisible() && keyView->IsShown())) keyView = nullptr;
}

FWView* FWViewMngr::GetDefaultButton() {
    if (!defaultLookedUp) {
        PreorderTraversal<FWView> walk;
        for (FWView* v = walk.Start(root); v && !defaultButton; v = walk.Next())
            if (v->IsDefaultButton()) defaultButton = v;
        defaultLookedUp = root != nullptr;
    }
    return defaultButton;
}

FWView* FWViewMngr::GetCancelButton() {
    if (!cancelLookedUp) {
        PreorderTraversal<FWView> walk;
        for (FWView* v = walk.Start(root); v && !cancelButton; v = walk.Next())
            if (v->IsCancelButton()) cancelButton = v;
        cancelLookedUp = root != nullptr;
    }
    return cancelButton;
}

bool FWViewMngr::CanEditCommand(int32_t command) {
    if (!keyView) return false;
    return keyView->CanEditCommand(command);
}

bool FWViewMngr::DoEditCommand(int32_t command, const FWEvent& event) {
    if (!keyView) return false;
    return keyView->DoEditCommand(command, event);
}

void FWViewMngr::ShowViews() {
    if (root) root->SetVisible(true);
}

void FWViewMngr::HideViews() {
    if (root) root->SetVisible(false);
}

void FWViewMngr::ResetAllValues() {
    PreorderTraversal<FWView> walk;
    for (FWView* v = walk.Start(root); v; v = walk.Next()) v->ResetValue();
}

void FWViewMngr::SetViewDisabled(int32_t id, bool disabled, FWView* view) {
    if (!view) view = FindView(id);
    if (!view || view->IsDisabled() == disabled) return;
    view->SetDisabled(disabled);
    view->Invalidate();
}

// ---- drawing -----------------------------------------------------------------------------------------

void FWViewMngr::Draw(FWDrawContext& context) {
    DrawTree(context, root);
    if (firstDrawPending) {
        firstDrawPending = false;
        if (keyView) keyView->SetKeyFocus(true);
    }
}

void FWViewMngr::DrawTree(FWDrawContext& context, FWView* first) {
    const FWColor background = context.GetBackColor();
    PreorderTraversal<FWView> walk;
    for (FWView* v = walk.Start(first); v; v = walk.Next()) {
        if (!v->IsVisible() || !v->IsShown()) {
            walk.SkipChildren();
            continue;
        }
        if (v->IsDisabled()) {
            DrawDisabledTree(context, v);
            walk.SkipChildren();
            continue;
        }
        v->DrawInWindow(context);
        if (v->IsSelected()) DrawSelectionMarks(context, v, true);
    }
    context.SetBackColor(background);
}

void FWViewMngr::DrawDisabledTree(FWDrawContext& context, FWView* view) {
    PreorderTraversal<FWView> walk;
    for (FWView* v = walk.Start(view); v; v = walk.Next()) {
        if (!v->IsVisible()) {
            walk.SkipChildren();
            continue;
        }
        const bool own = v->IsDisabled();
        v->SetDisabled(true);
        v->DrawInWindow(context);
        v->SetDisabled(own);
        if (v->IsSelected()) DrawSelectionMarks(context, v, true);
    }
}

// Four squares inside the corners of the bounds, 5 by 5 or as wide and high as the view when smaller.
void FWViewMngr::DrawSelectionMarks(FWDrawContext& context, FWView* view, bool show) {
    const FWRect r = view->GetBoundsInWindow();
    const int16_t w = std::min<int16_t>(5, r.Width()), h = std::min<int16_t>(5, r.Height());
    const FWRect marks[] = {
        FWRect(r.left, r.top, int16_t(r.left + w), int16_t(r.top + h)),
        FWRect(int16_t(r.right - w), r.top, r.right, int16_t(r.top + h)),
        FWRect(r.left, int16_t(r.bottom - h), int16_t(r.left + w), r.bottom),
        FWRect(int16_t(r.right - w), int16_t(r.bottom - h), r.right, r.bottom),
    };
    for (const FWRect& m : marks) context.FillRectWithColor(&m, show ? FW_Black : FW_GetStandardColor(0));
}

// ---- layout editing ----------------------------------------------------------------------------------

void FWViewMngr::SelectView(FWDrawContext& context, FWView* view) {
    if (!view || dynamic_cast<ParentWindow*>(view) || view->IsSelected()) return;
    view->SetSelected(true);
    DrawSelectionMarks(context, view, true);
    ++selectedCount;
}

void FWViewMngr::DeselectView(FWDrawContext& context, FWView* view) {
    if (!view || !view->IsSelected()) return;
    view->SetSelected(false);
    DrawSelectionMarks(context, view, false);
    const FWColor background = context.SetBackColor(FW_GetStandardColor(0));
    view->DrawInWindow(context);
    context.SetBackColor(background);
    --selectedCount;
}

void FWViewMngr::DeselectAll(FWDrawContext& context) {
    PreorderTraversal<FWView> walk;
    for (FWView* v = walk.Start(root); v; v = walk.Next())
        if (v->IsSelected()) DeselectView(context, v);
    selectedCount = 0;
}

void FWViewMngr::AddView(FWView* view) {
    if (!view || !root) return;
    const FWPoint corner(view->GetBounds().left, view->GetBounds().top);
    FWView* container = root;
    PreorderTraversal<FWView> walk;
    for (FWView* v = walk.Start(root); v; v = walk.Next()) {
        if (v == root || !v->IsGroupControl()) continue;
        if (v->IsVisible() && v->Contains(v->WindowToView(corner))) container = v;
        else walk.SkipChildren();
    }
    if (container->GetID() == 0) container->SetID(NextID());
    if (view->IsGroupControl()) {
        // The children move with their bounds unchanged: the new group adds no origin of its own.
        FWView* into = view;
        if (auto* branching = dynamic_cast<FWBranchingControl*>(view))
            if (FWView* panel = branching->GetCurrentBranch()) into = panel;
        for (FWView* c = container->FirstChild(); c;) {
            FWView* next = c->NextPeer();
            if (view->GetBounds().Contains(c->ViewToWindow(FWPoint(c->GetBounds().left, c->GetBounds().top)))) {
                c->Unlink();
                into->AddLastChild(c);
            }
            c = next;
        }
    }
    container->AddLastChild(view);
    FWRect local = view->GetBounds();
    const FWPoint origin = view->GetOrigin();
    local.Offset(int16_t(-origin.h), int16_t(-origin.v));
    view->SetBounds(local);
}

void FWViewMngr::RenumberViews() {
    idCounter = 1;
    PreorderTraversal<FWView> walk;
    for (FWView* v = walk.Start(root); v; v = walk.Next()) v->SetID(NextID());
}
