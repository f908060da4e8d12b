// The object dialog base.
#include "animator/dialogs/OVDialog.h"

#include <algorithm>
#include <vector>

#include "framework/app/FWApp.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWPlatform.h"

namespace {

// The live object dialogs, in the order they were built: the lookups by id and the operations over
// all of them walk this list.
std::vector<OVDialog*>& LiveDialogs() {
    static std::vector<OVDialog*> dialogs;
    return dialogs;
}

template <class F>
void ForEachDialog(F&& f) {
    const std::vector<OVDialog*> dialogs = LiveDialogs();   // a call may build or delete dialogs
    for (OVDialog* d : dialogs)
        if (std::find(LiveDialogs().begin(), LiveDialogs().end(), d) != LiveDialogs().end()) f(*d);
}

}  // namespace

OVDialog::OVDialog(int32_t dialogId, bool resizable, FWDocument* document)
    : OVDialog(dialogId, dialogId, resizable, document) {}

OVDialog::OVDialog(int32_t dialogId, int32_t layoutId, bool resizable, FWDocument* document)
    : FWModelessDialog(FWRect(50, 50, 100, 100)), dialogId(dialogId) {
    if (!document) document = FW_GetApp()->GetCurrentDocument();
    if (!Open(document, layoutId)) throw OVDialogLayoutX{layoutId};
    SetResizable(resizable, nullptr, 255);
    LiveDialogs().push_back(this);
}

OVDialog::~OVDialog() { std::erase(LiveDialogs(), this); }

bool OVDialog::CanClose() {
    Hide();
    return false;
}

void OVDialog::SetSize(int16_t width, int16_t height) {
    if (minWidth && width < minWidth) width = int16_t(minWidth);
    if (minHeight && height < minHeight) height = int16_t(minHeight);
    FWWindow::SetSize(width, height);
}

void OVDialog::KeepOnScreen() {
    int32_t h = 0, v = 0;
    GetPosition(h, v);
    if (!IsMovedFromHome(h, v)) return;
    FWRect desktop;
    FWU_GetDesktopBounds(desktop);
    if (!desktop.Contains(h, v)) MoveTo(homeH, homeV);
}

void OVDialog::RestoreFrame() {
    FWWindow::SetSize(int16_t(minWidth), int16_t(minHeight));
    MoveTo(homeH, homeV);
}

void OVDialog::StoreInitialFrame() {
    const FWRect& client = GetClientRect();
    minWidth = client.right - client.left;
    minHeight = client.bottom - client.top;
    GetPosition(homeH, homeV);
}

void OVDialog::BringToFront() {
    Show();
    Select();
    if (FWEventDispatcher* dispatcher = FW_GetEventDispatcher()) dispatcher->SetTargetHandler(this);
}

bool OVDialog::IsDoubleClick() {
    const int32_t now = FW_TickCount();
    if (now - lastClickTicks < FW_GetDoubleClickTicks()) return true;
    lastClickTicks = now;
    return false;
}

void OVDialog::SetDropRect(const FWRect& rect) {
    hasDropRect = true;
    dropRect = rect;
}

bool OVDialog::DropRectContains(FWPoint point) const { return hasDropRect && dropRect.Contains(point); }

OVDialog* OVDialog::Find(int32_t dialogId) {
    for (OVDialog* d : LiveDialogs())
        if (d->dialogId == dialogId) return d;
    return nullptr;
}

bool OVDialog::IsShownById(int32_t dialogId) {
    const OVDialog* d = Find(dialogId);
    return d && d->IsShown();
}

void ObjDlg_RestoreAllFrames() { ForEachDialog([](OVDialog& d) { d.RestoreFrame(); }); }
void ObjDlg_KeepAllOnScreen() { ForEachDialog([](OVDialog& d) { d.KeepOnScreen(); }); }
void ObjDlg_SetAllPreviewFlag(uint8_t flag) { ForEachDialog([flag](OVDialog& d) { d.SetPreviewFlag(flag); }); }
void ObjDlg_SetAllPreviewMode(int32_t mode) { ForEachDialog([mode](OVDialog& d) { d.SetPreviewMode(mode); }); }
void ObjDlg_SetAllPreviewEngineType(int32_t type) {
    ForEachDialog([type](OVDialog& d) { d.SetPreviewEngineType(type); });
}
