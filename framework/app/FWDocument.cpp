// Documents: joining the application, the document's windows, going away, and the title.
#include "framework/app/FWDocument.h"

#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "framework/util/FWException.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

FWDocument::FWDocument() : application(FW_GetApp()) {
    typeName.Set("FWDocument");
    application->SetCurrentDocument(this);
    application->AddDocument(this);
}

FWDocument::~FWDocument() {
    // The application may already be going away itself (it deletes its documents last).
    FWApp* app = FW_FindApp() == application ? application : nullptr;
    if (app) app->RemoveDocument(this);
    while (!windows.empty()) {
        FWAppWindow* window = windows.front();
        if (Dependable* owner = window->GetOwnerObject()) delete owner;
        else delete window;
        // A window destructor unlinks the window; an owner that kept its window must not stall this.
        if (!windows.empty() && windows.front() == window) {
            windows.erase(windows.begin());
            if (app) app->RemoveWindow(window);
        }
    }
}

bool FWDocument::DependableChanged(Dependable* source, int32_t code) {
    Dependable::DependableChanged(source, code);
    if (code == 1 && source == this) {
        const std::vector<FWAppWindow*> announced = windows;
        for (FWAppWindow* window : announced) {
            if (Dependable* owner = window->GetOwnerObject()) Dependable::NotifyDependents(owner, 1);
            else Dependable::NotifyDependents(window, 1);
        }
    }
    return true;
}

void FWDocument::AddWindow(FWAppWindow* window) {
    if (!window) return;
    if (std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
    if (FWApp* app = FW_FindApp()) {
        const auto& all = app->GetWindows();
        if (std::find(all.begin(), all.end(), window) == all.end()) app->AddWindow(window);
    }
}

void FWDocument::RemoveWindow(FWAppWindow* window) {
    ForgetWindow(window);
    if (FWApp* app = FW_FindApp()) app->RemoveWindow(window);
}

void FWDocument::ForgetWindow(FWAppWindow* window) { std::erase(windows, window); }

bool FWDocument::AskOtherWindows(FWAppWindow* except) {
    bool any = false;
    const std::vector<FWAppWindow*> asked = windows;
    for (FWAppWindow* window : asked)
        if (window != except && window->UpdateSelf()) any = true;
    return any;
}

void FWDocument::WriteTo(const FWString& target) {
    std::FILE* file = std::fopen(target.GetText(), "wb");
    if (!file) throw FWException("the file could not be written");
    std::fclose(file);
}

void FWDocument::ReadFrom(const FWString& source) {
    std::FILE* file = std::fopen(source.GetText(), "rb");
    if (!file) throw FWException("the file could not be read");
    std::fclose(file);
}

void FWDocument::GetTitle(FWString& title) const {
    struct stat status;
    if (path.IsEmpty() || ::stat(path.GetText(), &status) != 0) {
        title.AssignCString("Untitled");
        return;
    }
    FWDynamicString name;
    path.GetName(name);
    title.AssignString(name);
}

FWEventHandler* FWDocument::GetNextHandlerFor(const FWEvent&) {
    return FW_FindApp() == application ? application : nullptr;
}
