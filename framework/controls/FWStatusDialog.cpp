// The status window: its frame, the list of processes, their layout and the drawing of the contents.
#include "framework/controls/FWStatusDialog.h"

#include "framework/app/FWColor.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWPlatform.h"
#include "framework/controls/ControlSupport.h"

FWStatusDialog::FWStatusDialog(const char* title, bool) : FWAppWindow(kFWDocumentWindowKind) {
    const int16_t width = int16_t(kContentWidth + 2 * GetBorderWidth());
    const int16_t height = int16_t(kHeightPerProcess + GetTitleHeight());
    FWRect screen;
    if (FWScreenDevice* device = FW_GetScreenDevices()) screen = device->bounds;
    const int16_t left = int16_t(screen.left + (screen.Width() - width) / 2);
    const int16_t top = int16_t(screen.top + (screen.Height() - height) / 2);
    const FWRect frame(left, top, int16_t(left + width), int16_t(top + height));
    OpenAt(nullptr, frame);
    FWStr<255> text(title ? title : "");
    SetTitle(text, false);
}

FWStatusDialog::~FWStatusDialog() {
    // The processes are views of the window and go with its view tree.
    while (ListNode<Process>* node = processes.GetFirst()) processes.Remove(*node);
}

void FWStatusDialog::AddProcess(Process* process) {
    if (!process || static_cast<ListNode<Process>*>(process)->IsLinked()) return;
    processes.Append(*process, process);
    if (!process->GetParent())
        if (FWView* root = GetRootView()) root->AddLastChild(process);
}

void FWStatusDialog::RemoveProcess(Process* process) {
    if (!process || static_cast<ListNode<Process>*>(process)->GetOwner() != process) return;
    for (ListNode<Process>* node = processes.GetFirst(); node; node = node->GetNext())
        if (node == static_cast<ListNode<Process>*>(process)) {
            processes.Remove(*node);
            return;
        }
}

void FWStatusDialog::Update(bool resize) {
    if (resize)
        SetSize(int16_t(kContentWidth + 2 * GetBorderWidth()),
                int16_t(processes.GetCount() * kHeightPerProcess + GetTitleHeight() + 5));
    Show();
    int16_t i = 0;
    for (ListNode<Process>* node = processes.GetFirst(); node; node = node->GetNext(), ++i)
        node->GetOwner()->SetBounds(FWRect(4, int16_t(4 + 46 * i), 191, int16_t(48 + 46 * i)));
    FWDrawContext c(this);
    FWRect content;
    GetContentRect(content);
    c.EraseRect(&content);
    DrawContents(c);
}

void FWStatusDialog::DrawContents(FWDrawContext& c) {
    DrawFrame(c);
    FWColorSaver colours(c);
    FWRect content;
    GetContentRect(content);
    c.DrawSunkenFrame(content, false);
    content.Grow(-1);
    c.SetForeColor(FW_Black);
    c.FrameRect(content);
    for (ListNode<Process>* node = processes.GetFirst(); node; node = node->GetNext()) node->GetOwner()->Draw(c);
}
