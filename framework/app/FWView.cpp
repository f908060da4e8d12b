#include "framework/app/FWView.h"

#include "framework/app/FWDrawContext.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWPopupInfo.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWWindow.h"
#include "framework/util/FWStream.h"

FWView::FWView() = default;

FWView::~FWView() {
    if (FWEventDispatcher* dispatcher = FW_FindEventDispatcher()) dispatcher->ViewGoing(this);
    if (window && keyListNode.IsLinked()) {
        if (window->GetKeyView() == this) window->SetKeyView(nullptr);
        window->GetKeyViewList().Remove(keyListNode);
    }
    if (action) action->Release();
    delete helpText;
}

void FWView::SetAction(FWViewAction* newAction) {
    if (action && action != newAction) action->Release();
    action = newAction;
}

bool FWView::NotifyHit() {
    if (action) action->ViewHit(this);
    FWEventHandler* next = GetNextHandler();
    return next ? next->HandleControlHit(this) : false;
}

bool FWView::NotifyTracking(int32_t code) {
    FWEventHandler* next = GetNextHandler();
    if (!next) return false;
    FWEvent event;
    event.message = code;
    return next->HandleControlTracking(this, event);
}

bool FWView::MouseDown(const FWEvent& e) { return eventHook ? eventHook->MouseDown(e) : false; }
bool FWView::MouseUp(const FWEvent& e) { return eventHook ? eventHook->MouseUp(e) : false; }
bool FWView::KeyDown(const FWEvent& e) { return eventHook ? eventHook->KeyDown(e) : false; }
bool FWView::AutoKey(const FWEvent& e) { return eventHook ? eventHook->AutoKey(e) : false; }
bool FWView::KeyUp(const FWEvent& e) { return eventHook ? eventHook->KeyUp(e) : false; }

void FWView::SetWindow(FWViewWindow* w) {
    window = w;
    if (!w) return;
    if (!w->IsReadingLayout()) {
        tabNumber = w->NextViewNumber();
        id = tabNumber + 1;
    }
    SetNextHandler(w->GetEventHandlerPart());
}

void FWView::SetVisible(bool value) {
    if (value == visible) return;
    visible = value;
    for (FWView* c = FirstChild(); c; c = c->NextPeer()) c->VisibilityChanged();
}

void FWView::VisibilityChanged() {
    if (!visible) return;
    for (FWView* c = FirstChild(); c; c = c->NextPeer()) c->VisibilityChanged();
}

bool FWView::IsShown() const {
    if (!window || !window->IsWindowShown()) return false;
    for (const FWView* a = GetParent(); a; a = a->GetParent())
        if (!a->visible) return false;
    return true;
}

FWPoint FWView::GetOrigin() const {
    FWPoint sum;
    for (const FWView* a = GetParent(); a; a = a->GetParent()) sum.Offset(a->origin.h, a->origin.v);
    return sum;
}

FWPoint FWView::WindowToView(FWPoint p) const {
    FWPoint o = GetOrigin();
    p.Offset(static_cast<int16_t>(-o.h), static_cast<int16_t>(-o.v));
    return p;
}

FWPoint FWView::ViewToWindow(FWPoint p) const {
    FWPoint o = GetOrigin();
    p.Offset(o.h, o.v);
    return p;
}

FWRect FWView::WindowToView(FWRect r) const {
    FWPoint o = GetOrigin();
    r.Offset(static_cast<int16_t>(-o.h), static_cast<int16_t>(-o.v));
    return r;
}

FWRect FWView::ViewToWindow(FWRect r) const {
    FWPoint o = GetOrigin();
    r.Offset(o.h, o.v);
    return r;
}

FWRect FWView::GetVisibleRect() const {
    FWRect visibleRect = window ? window->GetClientRect() : FWRect();
    for (const FWView* a = GetParent(); a && a->GetParent(); a = a->GetParent()) {
        FWRect cut;
        if (!visibleRect.Intersect(a->GetBoundsInWindow(), &cut)) cut = FWRect();
        visibleRect = cut;
    }
    return visibleRect;
}

void FWView::Invalidate() {
    if (window) window->InvalidateRect(GetBoundsInWindow());
}

namespace {
// The window's frame offsets: border width and title strip height, 0 while it draws its own frame.
void FrameOffsets(const FWWindow* w, int32_t& h, int32_t& v) {
    h = w && !w->drawingFrame ? w->borderWidth : 0;
    v = w && !w->drawingFrame ? w->titleHeight : 0;
}
}  // namespace

void FWView::DrawInWindow(FWDrawContext& context) {
    FWWindow* w = context.GetWindow();
    const FWPoint origin = GetOrigin();
    int32_t frameH = 0, frameV = 0;
    FrameOffsets(w, frameH, frameV);
    const FWRect visibleRect = GetVisibleRect();
    const FWRect previousClip = context.SetClipRect(&visibleRect);
    if (w) {
        w->SetOriginH(frameH + origin.h);
        w->SetOriginV(frameV + origin.v);
    }
    Draw(context);
    if (w) {
        w->SetOriginH(frameH);
        w->SetOriginV(frameV);
    }
    context.SetClipRect(&previousClip);
}

void FWView::EnterLocalCoordinates(FWDrawContext& context) {
    FWWindow* w = context.GetWindow();
    if (!w) return;
    int32_t frameH = 0, frameV = 0;
    FrameOffsets(w, frameH, frameV);
    const FWPoint origin = GetOrigin();
    w->SetOriginH(frameH + origin.h);
    w->SetOriginV(frameV + origin.v);
}

void FWView::LeaveLocalCoordinates(FWDrawContext& context) {
    FWWindow* w = context.GetWindow();
    if (!w) return;
    // Back to the frame offsets, where Enter started from: a bracket leaves the origin as it found it.
    int32_t frameH = 0, frameV = 0;
    FrameOffsets(w, frameH, frameV);
    w->SetOriginH(frameH);
    w->SetOriginV(frameV);
}

void FWView::AddToKeyViewList() {
    inKeyList = true;
    if (window && !keyListNode.IsLinked()) window->GetKeyViewList().Append(keyListNode, this);
}

void FWView::ClearFlagInTree(bool FWView::*flag) {
    FWView* root = window ? window->GetRootView() : nullptr;
    if (!root) {
        root = this;
        while (root->GetParent()) root = root->GetParent();
    }
    PreorderTraversal<FWView> walk;
    for (FWView* v = walk.Start(root); v; v = walk.Next()) v->*flag = false;
}

void FWView::MakeDefaultButton() {
    ClearFlagInTree(&FWView::defaultButton);
    defaultButton = true;
}

void FWView::MakeCancelButton() {
    ClearFlagInTree(&FWView::cancelButton);
    cancelButton = true;
}

FWView* FWView::FindHit(FWPoint p) {
    if (!visible || !Contains(p)) return nullptr;
    if (!BlocksChildHits()) {
        FWPoint inner = p;
        inner.Offset(static_cast<int16_t>(-origin.h), static_cast<int16_t>(-origin.v));
        // Later siblings lie on top of earlier ones.
        for (FWView* c = GetLastChild(); c; c = c->GetPrevSibling())
            if (FWView* hit = c->FindHit(inner)) return hit;
    }
    return IsHitTarget() ? this : nullptr;
}

void FWView::WriteTo(SerialStream& s) {
    s.WriteClassVersion("FWView", 1);
    s.WriteUInt8(1);   // tree part
    if (dependableMark != static_cast<int16_t>(s.GetGeneration())) {
        dependableMark = static_cast<int16_t>(s.GetGeneration());
        s.RegisterObject(this);
        std::vector<SerialObject*> dependents;
        for (DNode* n = GetNode().OwnFirstChild(); n; n = n->NextPeer())
            if (auto* d = dynamic_cast<SerialObject*>(n->GetOwner())) dependents.push_back(d);
        s.WriteClassVersion("Dependable", 1);
        s.WriteSInt32(serialId);
        s.WriteSInt32(static_cast<int32_t>(dependents.size()));
        for (SerialObject* d : dependents) s.WriteObjectRef(d);
    }
    s.WriteObjectRef(GetParent());
    s.WriteObjectRef(FirstChild());
    s.WriteObjectRef(GetPrevSibling());
    s.WriteObjectRef(NextPeer());
    s.WriteUInt8(disabled);
    s.WriteSInt16(origin.v);
    s.WriteSInt16(origin.h);
    s.WriteSInt16(bounds.top);
    s.WriteSInt16(bounds.left);
    s.WriteSInt16(bounds.bottom);
    s.WriteSInt16(bounds.right);
    s.WriteUInt8(defaultButton);
    s.WriteUInt8(cancelButton);
    s.WriteUInt8(visible);
    s.WriteString(name);
    s.WriteSInt32(id);
    s.WriteSInt32(tabNumber);
    s.WriteUInt8(inKeyList);
}

void FWView::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    uint8_t version = s.ReadClassVersion("FWView");
    window = readingWindow;
    SetNextHandler(readingWindow ? readingWindow->GetEventHandlerPart() : nullptr);
    s.ReadUInt8();   // tree part
    if (dependableMark != static_cast<int16_t>(s.GetGeneration())) {
        dependableMark = static_cast<int16_t>(s.GetGeneration());
        s.ReadClassVersion("Dependable");
        serialId = s.ReadSInt32();
        int32_t count = s.ReadSInt32();
        if (count < 0 || static_cast<uint32_t>(count) > (s.GetSize() - s.GetPosition()) / 4)
            throw FWReadFailedException();
        storedDependents.clear();
        for (int32_t i = 0; i < count; ++i) storedDependents.push_back(s.ReadObjectRef());
        s.RegisterObject(this);
    }
    // Links stay as stored references until ResolveLinks.
    uintptr_t links[4];
    for (uintptr_t& link : links) link = s.ReadObjectRef();
    storedLinks.assign(links, links + 4);
    if (version == 1) {
        disabled = s.ReadUInt8() != 0;
        origin.v = s.ReadSInt16();
        origin.h = s.ReadSInt16();
        bounds.top = s.ReadSInt16();
        bounds.left = s.ReadSInt16();
        bounds.bottom = s.ReadSInt16();
        bounds.right = s.ReadSInt16();
        defaultButton = s.ReadUInt8() != 0;
        cancelButton = s.ReadUInt8() != 0;
        s.ReadUInt8();   // visibility: a view read from a layout always starts visible
        s.ReadString(name);
        id = s.ReadSInt32();
        tabNumber = s.ReadSInt32();
        inKeyList = s.ReadUInt8() != 0;
    }
    visible = true;
    eventHook = nullptr;
    delete helpText;
    helpText = nullptr;
    SetAction(nullptr);
    selected = false;
    if (readingWindow && inKeyList && !keyListNode.IsLinked())
        readingWindow->GetKeyViewList().Append(keyListNode, this);
}

void FWView::ResolveLinks(SerialStream& s) {
    // The parent links its children, walking the stored sibling chain from the stored first child,
    // so the order holds whichever view is resolved first. A view already in a tree ends the walk,
    // which also stops a damaged chain that runs in a circle.
    auto resolve = [&s](uintptr_t ref) -> FWView* {
        return s.IsObjectRef(ref) ? dynamic_cast<FWView*>(s.ResolveObjectRef(ref)) : nullptr;
    };
    if (storedLinks.size() == 4) {
        for (FWView* c = resolve(storedLinks[1]); c && c != this && !c->GetParent() && c->storedLinks.size() == 4;
             c = resolve(c->storedLinks[3]))
            AddLastChild(c);
    }
    for (uintptr_t ref : storedDependents) {
        // A dependent that does not resolve is dropped.
        auto* d = s.IsObjectRef(ref) ? dynamic_cast<Dependable*>(s.ResolveObjectRef(ref)) : nullptr;
        if (d) AddDependent(d);
    }
    storedDependents.clear();
    SetNextHandler(window ? window->GetEventHandlerPart() : nullptr);
}

void FWView::DeleteChildren(FWView* view) {
    if (!view) return;
    while (FWView* child = view->GetLastChild()) {
        DeleteChildren(child);
        child->Unlink();
        delete child;
    }
}

bool FWView::HasDisabledAncestor(const FWView* view) {
    for (const FWView* a = view ? view->GetParent() : nullptr; a; a = a->GetParent())
        if (a->disabled) return true;
    return false;
}

bool FWView::IsActive(const FWView* view) {
    return view && view->IsVisible() && view->IsShown() && !view->disabled && !HasDisabledAncestor(view);
}

bool FWView::MouseLeave() {
    FW_SetStandardCursor(0);
    return true;
}

FWEventHandler* FWView::GetNextHandlerFor(const FWEvent&) {
    return window ? window->GetEventHandlerPart() : nullptr;
}

bool FWView::ContextMouseDown(const FWEvent&) {
    if (FWEventHandler* next = GetNextHandler()) next->HandleControlContextHit(this);
    return true;
}

void FWView::WriteCountedString(SerialStream& s, const FWString* text) {
    uint32_t length = text ? text->GetLength() : 0;
    if (length > 255) throw FWWriteFailedException();
    s.WriteUInt8(static_cast<uint8_t>(length));
    if (length) s.WriteBytes(text->GetText(), length);
}

void FWView::ReadCountedString(SerialStream& s, FWString& text) {
    char buffer[255];
    uint8_t length = s.ReadUInt8();
    s.ReadBytes(buffer, length);
    text.Assign(buffer, length);
}

void FWView::WritePositionedText(SerialStream& s, FWPoint at, const FWString& text) {
    s.WriteSInt16(at.v);
    s.WriteSInt16(at.h);
    s.WriteString(text);
}

void FWView::ReadPositionedText(SerialStream& s, FWPoint& at, FWString& text) {
    at.v = s.ReadSInt16();
    at.h = s.ReadSInt16();
    s.ReadString(text);
}

bool FWView::ShowHelpTip() { return helpText && FW_ShowPopupInfo(*helpText); }

void FWView::SetHelpText(const FWString* text) {
    delete helpText;
    helpText = nullptr;
    if (text) {
        auto* copy = new FWDynamicString;
        copy->AssignString(*text);
        helpText = copy;
    }
}
