// Framework windows: opening, the view tree, routing, activation, deferred control notices and the
// handler chain. The frame, its icons and the tracking of the frame are in FWWindowFrame.cpp.
#include "framework/app/FWAppWindow.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWDocument.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWPlatform.h"
#include "framework/util/FWUtilities.h"

namespace {
int32_t gDeferralDelay = 30;

// Each channel c + (0 - c) x 30 / 100, truncated toward zero; alpha kept.
FWColor32 TowardBlack(FWColor32 c) {
    auto mix = [](uint8_t v) { return uint8_t(v + (0 - int(v)) * 30 / 100); };
    return FWColor32{mix(c.blue), mix(c.green), mix(c.red), c.alpha};
}
}  // namespace

FWAppWindow* FW_AppWindowFromHandle(HWND hwnd) {
    return hwnd ? dynamic_cast<FWAppWindow*>(FW_WindowFromHandle(hwnd)) : nullptr;
}

FWAppWindow::FWAppWindow(int32_t kind) : FWWindow(kind == 6 ? 3 : kind), viewMngr(this) {
    wasKindSix = kind == 6;
    Initialise(GetKind());
}

FWAppWindow::FWAppWindow(FWWindowKind kind, const FWRect& bounds, FWDocument* newDocument)
    : FWWindow(kind), viewMngr(this) {
    Initialise(kind);
    CreateNativeWindow(bounds);
    JoinDocumentOrApplication(newDocument);
    viewMngr.MakeEmptyRoot();
}

void FWAppWindow::Initialise(int32_t kind) {
    typeName.Set("FWWindow");
    growBoxPicture = DiskImage::Acquire(300, FW_FourCC("PICT"));
    sizeLimits = FWRect(80, 3 * kFWDefaultTitleHeight, 10000, 10000);
    titleFont.style.Set(0, true);
    titleHeight = kFWDefaultTitleHeight;
    borderWidth = 3;
    frameColor = FWColor32{224, 163, 178, 255};
    contentColor = FW_GetStandardColor(0);
    titleTextColor = FWColor32{51, 51, 51, 255};
    secondColor = FW_Black;
    if (FWU_GetAlternateLook()) {
        titleFont = FWFontSpec{0, 12, {}};
        titleHeight = 26;
        if (kind == kFWPopupWindowKind) textFont = FWFontSpec{0, 12, {}};
    }
    // Windows without a framework-drawn frame have no content offsets.
    if (kind == kFWPopupWindowKind || kind == 5) titleHeight = borderWidth = 0;
    originH = borderWidth;
    originV = titleHeight;
    activeFrameColor = TowardBlack(frameColor);
    if (!wasKindSix) CreateStandardIcons();
    Start();
}

FWAppWindow::~FWAppWindow() {
    if (FWEventDispatcher* dispatcher = FW_FindEventDispatcher()) dispatcher->WindowGoing(this);
    Stop();
    if (document) document->ForgetWindow(this);
    // The views still ask their window about the key view while they go.
    viewMngr.DeleteViewTree();
    if (FWApp* app = FW_FindApp()) app->RemoveWindow(this);
    DestroyNativePart();
    DiskImage::Release(growBoxPicture);
    for (int32_t i = 0; i < iconCount; ++i) {
        DiskImage::Release(icons[i].normal);
        DiskImage::Release(icons[i].pressed);
    }
    if (FWEventDispatcher* dispatcher = FW_GetEventDispatcher()) dispatcher->WindowListChanged();
}

// ---- opening -------------------------------------------------------------------------------------

bool FWAppWindow::Open(FWDocument* newDocument, int32_t layoutId) {
    return OpenWithLayout(newDocument, FWRect(50, 50, 100, 100), layoutId);
}

bool FWAppWindow::OpenAt(FWDocument* newDocument, const FWRect& rect) { return OpenWithLayout(newDocument, rect, 0); }

bool FWAppWindow::OpenWithLayout(FWDocument* newDocument, const FWRect& rect, int32_t layoutId) {
    if (GetNativeHandle()) {
        // Opened once already (the constructor that takes bounds makes the native window): it moves.
        MoveTo(rect.left, rect.top);
        SetSize(rect.Width(), rect.Height());
    } else {
        CreateNativeWindow(rect);
    }
    JoinDocumentOrApplication(newDocument);
    unzoomedRect = GetFrameRect();
    if (layoutId < 1) return viewMngr.MakeEmptyRoot();
    if (viewMngr.ReadLayout(layoutId)) return true;
    // The window stays usable: with no tree of its own yet, it gets an empty one.
    if (!viewMngr.GetViewTree()) {
        const int32_t id = viewMngr.GetLayoutId();
        viewMngr.MakeEmptyRoot();
        viewMngr.SetLayoutId(id);
    }
    return false;
}

void FWAppWindow::JoinDocumentOrApplication(FWDocument* newDocument) {
    if (newDocument) SetDocument(newDocument);
    else if (FWApp* app = FW_FindApp(); app && !inApplicationList) {
        app->AddWindow(this);
        inApplicationList = true;
    }
}

void FWAppWindow::SetDocument(FWDocument* newDocument) {
    if (document && document != newDocument) document->ForgetWindow(this);
    document = newDocument;
    if (document) {
        // The document joins the window to its own list and to the application's.
        document->AddWindow(this);
        inApplicationList = true;
    } else if (FWApp* app = FW_FindApp(); app && !inApplicationList) {
        app->AddWindow(this);
        inApplicationList = true;
    }
}

// ---- routing and activation --------------------------------------------------------------------------

FWEventHandler* FWAppWindow::GetTarget(const FWEvent& event) {
    if (viewMngr.GetRouteEvents())
        if (FWView* view = viewMngr.HandleEvent(event)) return view;
    return this;
}

FWEventHandler* FWAppWindow::GetNextHandlerFor(const FWEvent&) {
    if (parentWindow) return parentWindow;
    if (document) return document;
    FWApp* app = FW_FindApp();
    if (app && app->GetCurrentDocument()) return app->GetCurrentDocument();
    return app;
}

void FWAppWindow::Activate(bool on) {
    const bool changed = activeWindow != on;
    activeWindow = on;
    if (changed && IsShown() && GetNativeHandle()) DrawFrame();
    if (FWView* key = viewMngr.GetKeyView()) key->SetKeyFocus(on);
}

void FWAppWindow::MouseOver() { FW_SetStandardCursor(0); }
void FWAppWindow::MouseLeave() { FW_SetStandardCursor(0); }

void FWAppWindow::ShowRootView(bool on) {
    if (on) viewMngr.ShowViews();
    else viewMngr.HideViews();
}

FWAppWindow* FWAppWindow::NextShown() const {
    for (FWWindow* w = NextVisibleWindow(); w; w = w->NextVisibleWindow())
        if (auto* app = dynamic_cast<FWAppWindow*>(w)) return app;
    return nullptr;
}

FWRect FWAppWindow::GetClientRect() const { return const_cast<FWAppWindow*>(this)->FWWindow::GetClientRect(); }

bool FWAppWindow::ShouldSelectOnClick() { return selectable && FW_GetModalCount() == 0; }

bool FWAppWindow::DependableChanged(Dependable* source, int32_t code) {
    Dependable::DependableChanged(source, code);
    if (code != 1) return true;
    if (source == this) {
        Dependable::NotifyDependents(&viewMngr, 1);
        if (ownerObject) ownerObject->DependableChanged(this, 1);
        parentWindow = nullptr;
    } else if (source == parentWindow) {
        parentWindow = nullptr;
    }
    return true;
}

// ---- deferred control notices --------------------------------------------------------------------------

void FWAppWindow::SetPendingControl(FWView* view) {
    // Only another control's waiting hit goes out first: a field typed into again just waits longer.
    if (pendingControl && pendingControl != view) FlushDeferredHit();
    pendingControl = view;
    pendingSince = FW_TickCount();
}

void FWAppWindow::FlushDeferredHit() {
    if (!pendingControl) return;
    FWView* view = pendingControl;
    pendingControl = nullptr;
    ControlHit(view);
}

void FWAppWindow::FlushAllDeferredHits() {
    FWApp* app = FW_FindApp();
    if (!app) return;
    std::vector<FWAppWindow*> windows = app->GetWindows();
    for (FWAppWindow* w : windows) w->FlushDeferredHit();
}

void FWAppWindow::SetDeferralDelay(int32_t ticks) { gDeferralDelay = ticks; }
int32_t FWAppWindow::GetDeferralDelay() { return gDeferralDelay; }

void FWAppWindow::Idle() {
    if (pendingControl && FW_TickCount() - pendingSince > gDeferralDelay) FlushDeferredHit();
}

// ---- settings ------------------------------------------------------------------------------------------

void FWAppWindow::SetOwnerObject(Dependable* owner) {
    ownerObject = owner;
    SetIconVisible(kFWOwnerIcon, owner != nullptr);
}

void FWAppWindow::ClearOwnerObject() {
    ownerObject = nullptr;
    SetIconVisible(kFWOwnerIcon, false);
}

void FWAppWindow::OwnerIconClicked() {
    if (auto* owner = dynamic_cast<FWWindowOwner*>(ownerObject)) owner->OwnerIconClicked(this);
}

void FWAppWindow::SetZoomable(bool on) {
    zoomable = on;
    SetIconVisible(kFWZoomIcon, on);
}

void FWAppWindow::SetClosable(bool on) {
    closable = on;
    SetIconVisible(kFWCloseIcon, on);
}

void FWAppWindow::SetResizable(bool on, const FWRect* limits, int32_t edgeBits) {
    resizable = on;
    if (limits) sizeLimits = *limits;
    resizeEdges = edgeBits;
}

void FWAppWindow::SetFrameColors(FWColor32 colour, FWColor32 active) {
    frameColor = colour;
    activeFrameColor = active;
}

void FWAppWindow::SetFrameColor(FWColor32 colour) {
    frameColor = colour;
    activeFrameColor = TowardBlack(colour);
}

void FWAppWindow::SetSunkenContentFrame(bool on) {
    if (on == sunkenContentFrame) return;
    sunkenContentFrame = on;
    borderWidth = on ? 5 : 1;
    titleHeight = on ? 24 : 20;
    originH = borderWidth;
    originV = titleHeight;
    FWRect content;
    GetContentRect(content);
    content.Grow(2);
    FWWindow::InvalidateRect(&content);
}
