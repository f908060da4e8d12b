// The least of a framework document that the application's standard commands need: a title, a path,
// a modified flag and the operations that make, read and write it.
#pragma once

#include "framework/app/FWEvent.h"
#include "framework/util/FWFilePath.h"
#include "framework/util/FWString.h"

class FWDocument : public FWEventHandler {
public:
    // The new document joins the application's list and becomes the current document.
    FWDocument();
    // Deletes the document's windows and leaves the application's list.
    ~FWDocument() override;
    FWDocument(const FWDocument&) = delete;
    FWDocument& operator=(const FWDocument&) = delete;

    virtual void MakeWindows() {}
    virtual void InitNew() {}
    virtual void InitForOpen() {}
    virtual void Activate(bool) {}
    virtual void WriteTo(const FWString& path);     // throws on failure
    virtual void ReadFrom(const FWString& path);    // throws on failure

    // The file name of the path, or "Untitled" for a document that has none.
    virtual void GetTitle(FWString& title) const;
    const FWFilePath& GetPath() const { return path; }
    void SetPath(const FWString& text) { path.AssignString(text); }
    bool IsModified() const { return modified; }
    void SetModified(bool on) { modified = on; }

    FWEventHandler* GetNextHandlerFor(const FWEvent&) override;

private:
    FWFilePath path;
    bool modified = false;
};
