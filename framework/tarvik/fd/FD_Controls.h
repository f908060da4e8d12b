// The program's own controls in the file choosers: a popup menu, a check box, a picture area and a
// text field at pixel rectangles of the chooser's custom area, and the handler that hears of changes.
// Each portable control owns its platform implementation, which keeps the value while no chooser
// window exists, lays the control into the chooser's template and drives its window while it is open.
#pragma once

#include "framework/tarvik/FS_Path.h"
#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"
#include "platform/win32/Win32.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class ImageBuffer;

namespace Tarvik {

class FD_DialogTemplate;
class FD_LayoutOrder;

// ---- platform implementations ----

class FD_ControlPAC {
public:
    FD_ControlPAC(int32_t itemNumber, const FWRect& bounds) : itemNumber(itemNumber), bounds(bounds) {}
    virtual ~FD_ControlPAC() = default;
    FD_ControlPAC(const FD_ControlPAC&) = delete;
    FD_ControlPAC& operator=(const FD_ControlPAC&) = delete;

    virtual void AddToLayoutOrder(FD_LayoutOrder& order);
    virtual void Layout(FD_DialogTemplate& dialogTemplate, bool startsGroup) = 0;
    // The chooser's window exists and the control's window is set: the stored value goes into it.
    virtual void Attach(void* unused);
    // After a command from the window: true when the handler must hear of a change.
    virtual bool ReadValue();
    virtual int32_t GetItemId() const = 0;
    virtual void Detach();

    HWND GetWindow() const { return window; }
    void SetWindow(HWND hwnd) { window = hwnd; }
    int32_t GetItemNumber() const { return itemNumber; }
    const FWRect& GetBounds() const { return bounds; }

protected:
    int32_t itemNumber;
    FWRect bounds;
    HWND window = nullptr;
};

class FD_PopupMenuPAC : public FD_ControlPAC {
public:
    FD_PopupMenuPAC(int32_t itemNumber, const FWRect& bounds, const char* label);
    void Layout(FD_DialogTemplate& dialogTemplate, bool startsGroup) override;
    void Attach(void* unused) override;
    bool ReadValue() override;
    int32_t GetItemId() const override { return itemId; }

    void AddItem(const char* text);
    int32_t GetSelection() const { return selection; }
    void SetSelection(int32_t index);

private:
    FWDynamicString label;
    std::vector<FWStr<255>> items;
    int32_t itemCount = 0;
    int32_t selection = -1;
    int32_t itemId = -1;
};

class FD_CheckBoxPAC : public FD_ControlPAC {
public:
    FD_CheckBoxPAC(int32_t itemNumber, const FWRect& bounds, const char* label);
    void Layout(FD_DialogTemplate& dialogTemplate, bool startsGroup) override;
    void Attach(void* unused) override;
    bool ReadValue() override;
    int32_t GetItemId() const override { return itemId; }

    void SetValue(bool on);
    bool GetValue() const { return value; }

private:
    FWDynamicString label;
    bool value = false;
    int32_t itemId = -1;
};

class FD_ImagePreviewPAC : public FD_ControlPAC {
public:
    FD_ImagePreviewPAC(int32_t itemNumber, const FWRect& bounds);
    ~FD_ImagePreviewPAC() override;
    void Layout(FD_DialogTemplate& dialogTemplate, bool startsGroup) override;
    void Attach(void* unused) override;
    int32_t GetItemId() const override { return itemId; }

    ImageBuffer& GetImage() { return *image; }
    void Refresh();
    WNDPROC GetReplacedProc() const { return replacedProc; }

private:
    std::unique_ptr<ImageBuffer> image;
    int32_t itemId = -1;
    WNDPROC replacedProc = nullptr;
};

class FD_TextFilter;

class FD_EditTextPAC : public FD_ControlPAC {
public:
    FD_EditTextPAC(int32_t itemNumber, const FWRect& bounds, const char* label);
    void Layout(FD_DialogTemplate& dialogTemplate, bool startsGroup) override;
    void Attach(void* unused) override;
    int32_t GetItemId() const override { return itemId; }
    void Detach() override;

    void GetText(FWString& text);
    void SetText(const char* text);
    void SetFilter(FD_TextFilter* filter) { this->filter = filter; }

private:
    void ReadWindowText();

    int32_t itemId = -1;
    FWDynamicString text;
    FD_TextFilter* filter = nullptr;
    FWDynamicString label;
};

// ---- portable controls ----

class FD_Control {
public:
    virtual ~FD_Control() = default;
    virtual FD_ControlPAC* GetPAC() const = 0;
    int32_t GetItemNumber() const { return GetPAC()->GetItemNumber(); }
    const FWRect& GetBounds() const { return GetPAC()->GetBounds(); }
};

class FD_PopupMenu : public FD_Control {
public:
    FD_PopupMenu(int32_t itemNumber, const FWRect& bounds, const char* label) : pac(itemNumber, bounds, label) {}
    FD_ControlPAC* GetPAC() const override { return const_cast<FD_PopupMenuPAC*>(&pac); }
    void AddItem(const char* text) { pac.AddItem(text); }
    int32_t GetSelection() const { return pac.GetSelection(); }
    void SetSelection(int32_t index) { pac.SetSelection(index); }

private:
    FD_PopupMenuPAC pac;
};

class FD_CheckBox : public FD_Control {
public:
    FD_CheckBox(int32_t itemNumber, const FWRect& bounds, const char* label) : pac(itemNumber, bounds, label) {}
    FD_ControlPAC* GetPAC() const override { return const_cast<FD_CheckBoxPAC*>(&pac); }
    void SetValue(bool on) { pac.SetValue(on); }
    bool GetValue() const { return pac.GetValue(); }

private:
    FD_CheckBoxPAC pac;
};

class FD_ImagePreview : public FD_Control {
public:
    FD_ImagePreview(int32_t itemNumber, const FWRect& bounds) : pac(itemNumber, bounds) {}
    FD_ControlPAC* GetPAC() const override { return const_cast<FD_ImagePreviewPAC*>(&pac); }
    ImageBuffer& GetImage() { return pac.GetImage(); }
    bool IsAvailable() const { return true; }   // the choosers here always show pictures
    void Refresh() { pac.Refresh(); }

private:
    FD_ImagePreviewPAC pac;
};

class FD_EditText : public FD_Control {
public:
    FD_EditText(int32_t itemNumber, const FWRect& bounds, const char* label) : pac(itemNumber, bounds, label) {}
    FD_ControlPAC* GetPAC() const override { return const_cast<FD_EditTextPAC*>(&pac); }
    void GetText(FWString& text) { pac.GetText(text); }
    void SetText(const char* text) { pac.SetText(text); }
    void SetFilter(FD_TextFilter* filter) { pac.SetFilter(filter); }   // not owned; takes effect at the next run

private:
    FD_EditTextPAC pac;
};

// Judges the text a field would hold after a keystroke, cut or paste.
class FD_TextFilter {
public:
    virtual ~FD_TextFilter() = default;
    virtual bool Accept(const FWString& candidate) { (void)candidate; return true; }
};

class FD_ControlHandler {
public:
    virtual ~FD_ControlHandler() = default;
    virtual void ControlChanged(FD_Control* control) { (void)control; }
    // The chooser's selection as full file references.
    virtual void SelectionChanged(const std::vector<FS_Path>& selection) { (void)selection; }
    virtual void FolderChanged(const FS_Path& folder) { (void)folder; }

    void AddControl(FD_Control* control) { controls.push_back(control); }   // not owned
    const std::deque<FD_Control*>& GetControls() const { return controls; }

private:
    std::deque<FD_Control*> controls;
};

// The window procedure that every filtered text field calls on (the layer's edit procedure), saved by
// the first text field attached in the run of the program.
WNDPROC FD_SavedEditProc();

}  // namespace Tarvik
