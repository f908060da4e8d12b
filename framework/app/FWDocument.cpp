// The least document: joins the application, knows its path and whether it changed.
#include "framework/app/FWDocument.h"

#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "framework/util/FWException.h"

#include <cstdio>
#include <vector>

FWDocument::FWDocument() {
    FWApp* app = FW_GetApp();
    app->AddDocument(this);
    app->SetCurrentDocument(this);
}

FWDocument::~FWDocument() {
    FWApp* app = FW_FindApp();
    if (!app) return;
    std::vector<FWAppWindow*> windows = app->GetWindows();
    for (FWAppWindow* window : windows)
        if (window->GetDocument() == this) delete window;
    app->RemoveDocument(this);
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
    if (path.IsEmpty()) {
        title.AssignCString("Untitled");
        return;
    }
    FWDynamicString name;
    path.GetName(name);
    title.AssignString(name);
}

FWEventHandler* FWDocument::GetNextHandlerFor(const FWEvent&) { return FW_FindApp(); }
