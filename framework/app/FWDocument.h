// The framework's document: the data behind one file and the windows that show it. It stands in the
// event chain between its windows and the application; programs derive their documents from it and
// fill in making windows, reading and writing.
#pragma once

#include "framework/app/Dependable.h"
#include "framework/app/FWEvent.h"
#include "framework/util/FWFilePath.h"
#include "framework/util/FWString.h"

#include <vector>

class FWApp;
class FWAppWindow;

class FWDocument : public Dependable, public FWEventHandler {
public:
    // The new document joins the application that is current now and becomes its current document.
    FWDocument();
    // Leaves the application's list, then deletes its windows: a window with an owner object through
    // that owner, any other window directly.
    ~FWDocument() override;
    FWDocument(const FWDocument&) = delete;
    FWDocument& operator=(const FWDocument&) = delete;

    // After passing the notice on: when the document announces its own going away, each of its
    // windows announces its going away too (a window with an owner object through that owner).
    bool DependableChanged(Dependable* source, int32_t code) override;

    virtual void MakeWindows() {}
    virtual void InitNew() {}
    virtual void InitForOpen() {}
    // Told when the document becomes the current one (true) and when it stops being it (false).
    virtual void Activate(bool) {}
    virtual void WriteTo(const FWString& path);     // throws on failure
    virtual void ReadFrom(const FWString& path);    // throws on failure

    // The window joins the document's windows and, when it is not there yet, the application's.
    void AddWindow(FWAppWindow* window);
    // The window leaves both lists.
    void RemoveWindow(FWAppWindow* window);
    // The window leaves the document's list only (a window that goes away or changes document).
    void ForgetWindow(FWAppWindow* window);
    const std::vector<FWAppWindow*>& GetWindows() const { return windows; }
    // Asks every window of the document but the given one whether it updates itself; true when any
    // did. Every window is asked, also after a true answer.
    bool AskOtherWindows(FWAppWindow* except);

    // The file name of the path when that file exists, else "Untitled".
    virtual void GetTitle(FWString& title) const;
    const FWFilePath& GetPath() const { return path; }
    void SetPath(const FWString& text) { path.AssignString(text); }
    bool IsModified() const { return modified; }
    void SetModified(bool on) { modified = on; }
    FWApp* GetApplication() const { return application; }

    // Events that no window takes go on to the application.
    FWEventHandler* GetNextHandlerFor(const FWEvent&) override;

private:
    std::vector<FWAppWindow*> windows;
    FWApp* application;
    bool modified = false;
    FWFilePath path;
};
