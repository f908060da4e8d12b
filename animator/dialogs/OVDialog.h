// The base of every object dialog: a modeless dialog built from the layout numbered by its dialog id,
// that hides instead of closing, never gets smaller than the frame it was built with, remembers its home
// position, detects double clicks and knows its drop area; and the operations over all object dialogs.
#pragma once
#include <cstdint>

#include "framework/app/FWModalDialog.h"
#include "framework/util/FWRect.h"

class FWDocument;

class OVDialog : public FWModelessDialog {
public:
    // Opens the window for the document (null: the application's current document) with the layout
    // numbered dialogId; throws OVDialogLayoutX when the layout cannot be built. Derived constructors
    // build their controls and end with StoreInitialFrame.
    OVDialog(int32_t dialogId, bool resizable, FWDocument* document = nullptr);
    // The same with a layout of another number (dialogs that share a layout).
    OVDialog(int32_t dialogId, int32_t layoutId, bool resizable, FWDocument* document);
    ~OVDialog() override;

    int32_t GetDialogId() const { return dialogId; }

    // A close request only hides the dialog: the object lives from start-up to exit.
    bool CanClose() override;
    // Raises a size below the remembered minimum to it (a zero minimum lets everything through).
    void SetSize(int16_t width, int16_t height);

    // Back home when the top-left corner lies on no screen (the edge counts as off screen).
    virtual void KeepOnScreen();
    virtual void RestoreFrame();   // the built size at the home position
    // Dialogs with a 3D preview override these; nothing here.
    virtual void SetPreviewFlag(uint8_t) {}
    virtual void SetPreviewMode(int32_t) {}
    virtual void SetPreviewEngineType(int32_t) {}

    void StoreInitialFrame();
    void BringToFront();   // show, select, and make it the dispatcher's target
    // True when the previous click that did not complete a double click lies within the system's
    // double-click interval; a click that completes one does not restart the interval.
    bool IsDoubleClick();
    bool IsMovedFromHome(int32_t h, int32_t v) const { return h != homeH || v != homeV; }
    bool IsResizedFromMinimum(int32_t width, int32_t height) const {
        return width != minWidth || height != minHeight;
    }
    void SetDropRect(const FWRect& rect);
    bool DropRectContains(FWPoint point) const;   // strictly inside; false without a drop rectangle

    int32_t GetMinWidth() const { return minWidth; }
    int32_t GetMinHeight() const { return minHeight; }
    void GetHome(int32_t& h, int32_t& v) const { h = homeH; v = homeV; }

    // The first live object dialog with the id, or null; whether it is shown (false when none).
    static OVDialog* Find(int32_t dialogId);
    static bool IsShownById(int32_t dialogId);

private:
    int32_t dialogId;
    int32_t lastClickTicks = 0;
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t homeH = 0;
    int32_t homeV = 0;
    bool hasDropRect = false;
    FWRect dropRect;
};

// A dialog layout that is missing or cannot be read.
struct OVDialogLayoutX {
    int32_t layout;
};

// Over every live object dialog, in the order they were built.
void ObjDlg_RestoreAllFrames();
void ObjDlg_KeepAllOnScreen();
void ObjDlg_SetAllPreviewFlag(uint8_t flag);
void ObjDlg_SetAllPreviewMode(int32_t mode);
void ObjDlg_SetAllPreviewEngineType(int32_t type);
