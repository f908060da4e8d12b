// The progress stack and its window, and the status window.
#include "util/ui/ProgressStack.h"

#include "framework/app/Dependable.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWPlatform.h"
#include "framework/controls/FWStatusDialog.h"
#include "framework/controls/StatusBar.h"
#include "framework/util/FWRect.h"

#include <memory>
#include <vector>

namespace {

struct ProgressStep {
    FWStr<255> first;
    FWStr<255> second;
    int32_t start = 0;
    int32_t end = 0;
    int32_t position = 0;
    int32_t interval = 0;   // least ticks between two redraws of the bar
};

struct ProgressSection {
    FWStr<255> title;
    int32_t nextRefresh = 0;
    std::vector<ProgressStep> steps;   // the last one is current
};

// Process-wide, user-interface thread only.
std::vector<ProgressSection> gSections;
int32_t gDeadline = 0;
FWStatusDialog* gDialog = nullptr;
Process* gEntry = nullptr;   // a view of gDialog: it goes with the dialog

ProgressStep* CurrentStep() {
    if (gSections.empty() || gSections.back().steps.empty()) return nullptr;
    return &gSections.back().steps.back();
}

void UpdateContent() {
    if (!gEntry || gSections.empty()) return;
    gDialog->SetTitle(gSections.back().title, false);
    static const ProgressStep kNoStep;
    const ProgressStep* step = CurrentStep();
    if (!step) step = &kNoStep;
    gEntry->SetTitle(step->first.GetText());
    gEntry->SetMessage(step->second.GetText());
    gEntry->SetMinimum(step->start);
    gEntry->SetTotal(step->end);
    gDialog->Update(true);
}

void DeleteWindow() {
    delete gDialog;   // the entry is one of its views
    gDialog = nullptr;
    gEntry = nullptr;
}

void CreateWindow() {
    if (!gDialog) {
        gDialog = new FWStatusDialog("", false);
        int32_t h = 0, v = 0;
        gDialog->GetPosition(h, v);
        if (const FWScreenDevice* screen = FWU_GetMainDevice())
            v = screen->bounds.top + (screen->bounds.bottom - screen->bounds.top) / 4;
        gDialog->MoveTo(h, v);
    }
    if (!gEntry) {
        gEntry = new Process(gDialog, "", 0, 0, "");
        gDialog->AddProcess(gEntry);
        gDialog->Update(true);
    }
    UpdateContent();
    gDialog->Show();
}

void RefreshWhenDue() {
    if (gSections.empty()) return;
    const int32_t now = FW_TickCount();
    if (!gDialog && gDeadline < now) CreateWindow();
    ProgressSection& section = gSections.back();
    if (section.nextRefresh >= now) return;
    const ProgressStep* step = CurrentStep();
    if (gEntry && step) gEntry->SetCount(step->position);
    section.nextRefresh = now + (step ? step->interval : 0);
}

}  // namespace

void Progress_Push(const FWString& title, int32_t delay) {
    if (gSections.empty()) gDeadline = FW_TickCount() + delay;
    gSections.emplace_back();
    gSections.back().title = title;
}

void Progress_Pop() {
    if (gSections.empty()) return;
    gSections.pop_back();
    if (gSections.empty()) {
        DeleteWindow();
        return;
    }
    if (!gDialog) return;
    UpdateContent();
    if (const ProgressStep* step = CurrentStep(); step && gEntry) gEntry->SetCount(step->position);
}

void Progress_Reset() {
    gSections.clear();
    DeleteWindow();
}

void Progress_AddStep(const FWString& first, const FWString& second, int32_t start, int32_t end, int32_t interval) {
    if (gSections.empty()) return;
    ProgressSection& section = gSections.back();
    ProgressStep step;
    step.first = first;
    step.second = second;
    step.start = start;
    step.end = end;
    step.interval = interval;
    section.steps.push_back(step);
    UpdateContent();
    section.nextRefresh = FW_TickCount() + interval;
}

void Progress_EndStep() {
    const ProgressStep* step = CurrentStep();
    if (!step) return;
    UpdateContent();
    gSections.back().nextRefresh = FW_TickCount() + step->interval;
}

void Progress_Set(int32_t position) {
    ProgressStep* step = CurrentStep();
    if (!step) return;
    step->position = position;
    RefreshWhenDue();
}

void Progress_SetRange(int32_t position, int32_t end) {
    ProgressStep* step = CurrentStep();
    if (!step) return;
    step->position = position;
    step->end = end;
    UpdateContent();
    RefreshWhenDue();
}

void Progress_Step() {
    ProgressStep* step = CurrentStep();
    if (!step) return;
    ++step->position;
    RefreshWhenDue();
}

int32_t Progress_Depth() { return int32_t(gSections.size()); }
FWStatusDialog* Progress_Window() { return gDialog; }
Process* Progress_Entry() { return gEntry; }

// ---- the status window ---------------------------------------------------------------------------------

namespace {

// Two lines of text in a small fixed window; each line is erased and drawn on its own.
class StatusWindow final : public FWAppWindow {
public:
    StatusWindow() : FWAppWindow(kFWDocumentWindowKind) {}

    static FWRect TitleRect() { return FWRect(5, 5, 390, 20); }
    static FWRect StatusRect() { return FWRect(5, 21, 390, 36); }

    void DrawLine(const FWRect& rect, const FWString& text) {
        FWDrawContext c(this);
        c.EraseRect(&rect);
        c.DrawTextInRect(rect, text);
    }

    void Draw(const FWEvent& event, FWDrawContext& context) override {
        FWAppWindow::Draw(event, context);
        context.DrawTextInRect(TitleRect(), title);
        context.DrawTextInRect(StatusRect(), status);
    }

    FWStr<255> title;
    FWStr<255> status;
};

struct StatusRecord {
    FWStr<255> title;
    FWStr<255> status;
    StatusWindow* window = nullptr;
};
std::unique_ptr<StatusRecord> gStatus;

// Failures while opening are swallowed: the texts are then not shown.
bool OpenStatusWindow() {
    if (gStatus->window) return true;
    try {
        auto window = std::make_unique<StatusWindow>();
        FWApp* app = FW_FindApp();
        window->OpenAt(app ? app->GetCurrentDocument() : nullptr, FWRect(100, 100, 400, 165));
        window->SetResizable(false, nullptr, 0);
        window->SetZoomable(false);
        window->SetClosable(false);
        window->SetFrameColor(FWColor32::FromARGB(0xFF0000FF));
        window->title = gStatus->title;
        window->status = gStatus->status;
        window->Show();
        gStatus->window = window.release();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

void Status_ShowTitle(const FWString& title) {
    if (!gStatus) {
        gStatus = std::make_unique<StatusRecord>();
        gStatus->title = title;
        return;
    }
    gStatus->title = title;
    if (!OpenStatusWindow()) return;
    gStatus->window->title = title;
    gStatus->window->DrawLine(StatusWindow::TitleRect(), gStatus->title);
}

void Status_ShowText(const FWString& text) {
    if (!gStatus) return;
    gStatus->status = text;
    if (!OpenStatusWindow()) return;
    gStatus->window->status = text;
    gStatus->window->DrawLine(StatusWindow::TitleRect(), gStatus->title);
    gStatus->window->DrawLine(StatusWindow::StatusRect(), gStatus->status);
}

void Status_Close() {
    if (!gStatus) return;
    if (StatusWindow* window = gStatus->window) {
        window->Hide();
        Dependable::NotifyDependents(window, 1);
        delete window;
    }
    gStatus.reset();
}

FWAppWindow* Status_Window() { return gStatus ? gStatus->window : nullptr; }
