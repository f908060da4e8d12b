// The pop-up menu control: a labelled box that shows the selected item of a menu and opens the menu
// when clicked; its value is the zero-based index of the selected item (-1 for none). Without "show
// selection" it is a menu button that opens its menu beside itself and only reports the choice.
#pragma once

#include "framework/app/FWView.h"
#include "framework/util/FWString.h"

#include <cstdint>
#include <cstdio>

class DiskImage;
class FWDrawContext;
class FWOpMenu;
class FWPopupMenu;

// Items with this flag perform a command and never become the selection.
inline constexpr uint32_t kFWOpCommandItem = 0x400;

class Popup : public FWView {
public:
    Popup() = default;
    // The printed constructor: Init with index 0 and the selection shown.
    Popup(FWViewWindow* window, const FWRect& bounds, const FWString* title);
    ~Popup() override;

    virtual void Init(FWViewWindow* window, const FWRect& bounds, const FWString* title, int32_t selectedIndex,
                      bool showSelection);
    // Attaches to the window and gives the control a popup menu for the menu (none for null). A popup
    // menu the control made before is deleted.
    virtual void InitWithMenu(FWViewWindow* window, FWOpMenu* menu, bool ownsMenu);
    virtual void SetTitle(const FWString& text);
    // Replaces the menu; the selection becomes 0 and shows the first item's text.
    void SetMenu(FWOpMenu* menu, bool ownsMenu);

    const FWDynamicString& GetTitle() const { return title; }
    int32_t GetSelected() const { return selected; }
    // Null when nothing is selected or the index names no item.
    const FWDynamicString* GetSelectedText() const;
    int32_t GetItemCount() const;
    FWPopupMenu* GetPopupMenu() const { return popupMenu; }
    void SetHitOnEveryChoice(bool on) { hitOnEveryChoice = on; }
    bool GetHitOnEveryChoice() const { return hitOnEveryChoice; }
    bool GetShowSelection() const { return showSelection; }
    const FWDynamicString& GetDisplayedText() const { return displayedText; }
    int16_t GetLabelWidth() const { return labelWidth; }
    FWPoint GetLabelPosition() const { return labelPosition; }

    // A negative index becomes -1 and one past the items the last item; a control without a menu has
    // no items, so every index becomes -1.
    void SetSelected(int32_t index);
    void SetDisplayedText(const FWString& text);
    void LoadArrow();

    bool MouseDown(const FWEvent& event) override;
    FWView* Duplicate(FWPoint offset) override;
    void SetBounds(const FWRect& r) override;
    void PrintSource(int32_t index, int32_t parentIndex, std::FILE* out) override;
    void Draw(FWDrawContext& context) override;
    const char* GetClassName() const override { return "Popup"; }
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void WriteTo(SerialStream& s) override;
    int32_t AdjustMode(int32_t mode) const override;
    const FWString& GetName() const override;
    ImageBuffer* GetIcon() const override;

private:
    void LayoutLabel();
    void DrawBox(FWDrawContext& c);
    void ReplacePopupMenu(FWPopupMenu* menu);

    DiskImage* arrowImage = nullptr;
    FWPoint labelPosition;
    FWDynamicString title;
    int16_t labelWidth = 0;
    FWPopupMenu* popupMenu = nullptr;   // always deleted by the control; it deletes the menu when owning it
    bool ownsMenu = false;
    bool showSelection = true;
    int32_t selected = -1;
    bool hitOnEveryChoice = false;
    FWDynamicString displayedText;
};

// The selected index of the view (or of the view with that ID); -1 when it is no Popup.
int32_t Ctl_GetPopup(FWViewWindow* window, int32_t id, FWView* view = nullptr);
void Ctl_SetPopup(FWViewWindow* window, int32_t id, int32_t index, FWDrawContext* context);
