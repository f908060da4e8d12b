// The command button: a framed face with an optional picture and one-line title that follows a
// press with the mouse and reports a hit to its window when released inside; optionally a sticky
// toggle. OK and Cancel buttons differ only in how they start out, and dialogs know them by class.
#pragma once

#include "framework/app/DiskImage.h"
#include "framework/app/FWDialogButton.h"
#include "framework/app/FWView.h"
#include "framework/controls/MouseTrack.h"
#include "framework/util/FWString.h"

#include <cstdint>
#include <cstdio>

class PushButton : public FWView {
public:
    enum FrameStyle : int32_t { kBevelled = 0, kFlat = 1 };   // any other value: no frame, no face
    // Where the title stands against the picture.
    enum Arrangement : int32_t { kImageLeft = 0, kImageAbove = 1, kTitleLeft = 2, kTitleAbove = 3 };
    // Where the picture-and-title block stands in the bounds.
    enum Alignment : int32_t { kCentred = 0, kLeft = 1, kTop = 2, kRight = 3, kBottom = 4 };

    PushButton() = default;
    // Attaches the button to the window (a new view ID), stores bounds, title and picture, lays out.
    PushButton(FWViewWindow* window, const FWRect& bounds, const FWString* title, int32_t imageId);
    ~PushButton() override;

    virtual void Init(FWViewWindow* window, const FWRect& bounds, const FWString* title, int32_t imageId);

    bool MouseDown(const FWEvent& event) override;
    // Sides narrower or lower than 7 pixels become 20; then the face is laid out again.
    void SetBounds(const FWRect& rect) override;
    void Draw(FWDrawContext& context) override;
    // A short press: drawn pressed, 6 ticks, drawn released.
    void Flash() override;
    const char* GetClassName() const override { return "PushButton"; }
    const FWString& GetName() const override;
    ImageBuffer* GetIcon() const override;
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void WriteTo(SerialStream& s) override;
    // A plain PushButton with the same title, picture and look, moved by the offset (OK and Cancel
    // buttons copy as plain buttons too).
    FWView* Duplicate(FWPoint offset) override;
    // The statements that re-create the button, the title written as a C string literal.
    void PrintSource(int32_t index, int32_t parentIndex, std::FILE* out) override;

    // Releases the current picture and looks up the new one ('argb', 'cicn', 'PICT', else the shared
    // placeholder; none for an id below 1). Neither lays out nor draws.
    void SetImage(int32_t id);
    // Places picture and title in the bounds; runs after every change of them.
    void Layout();

    bool IsPressed() const { return pressed; }
    void SetPressed(bool on) { pressed = on; }
    const FWString& GetTitle() const { return title; }
    void SetTitle(const FWString& text) { title.AssignString(text); }
    bool IsBold() const { return bold; }
    void SetBold(bool on) { bold = on; }
    int32_t GetFrameStyle() const { return frameStyle; }
    void SetFrameStyle(int32_t style) { frameStyle = style; }
    bool IsToggle() const { return toggle != 0; }
    void SetToggle(bool on) { toggle = on ? 1 : 0; }
    int32_t GetArrangement() const { return arrangement; }
    void SetArrangement(int32_t value) { arrangement = value; }
    int32_t GetAlignment() const { return alignment; }
    void SetAlignment(int32_t value) { alignment = value; }
    int32_t GetImageId() const { return imageId; }
    DiskImage* GetImage() const { return image; }
    const FWRect& GetImageRect() const { return imageRect; }
    FWPoint GetTitlePosition() const { return titlePosition; }
    int32_t GetTitleLimit() const { return titleLimit; }

private:
    void DrawFrame(FWDrawContext& context, FWRect& r);
    void DrawDefaultRing(FWDrawContext& context);
    FWFontSpec TitleFont() const;

    int32_t frameStyle = kBevelled;
    int32_t toggle = 0;
    int32_t arrangement = kImageLeft;
    int32_t alignment = kCentred;
    int32_t imageId = 0;
    DiskImage* image = nullptr;   // shared; the placeholder is never released
    FWRect imageRect;
    bool pressed = false;
    FWStr<31> title;
    bool bold = false;
    FWPoint titlePosition;
    int32_t titleLimit = 0;
};

// The button that confirms a dialog: picture 131, bold "OK", 74 x 29 unless given a size.
class OKButton : public PushButton, public FWDialogButton {
public:
    OKButton() = default;
    OKButton(FWViewWindow* window, const FWRect& bounds, const FWString* title = nullptr);
    using PushButton::Init;
    virtual void Init(FWViewWindow* window, const FWRect& bounds, const FWString* title);
    const char* GetClassName() const override { return "OKButton"; }
    const FWString& GetName() const override;
    ImageBuffer* GetIcon() const override;
    Role GetDialogRole() const override { return Role::kConfirm; }
};

// The button that abandons a dialog: picture 130, bold "Cancel", 66 x 24 unless given a size.
class CancelButton : public PushButton, public FWDialogButton {
public:
    CancelButton() = default;
    CancelButton(FWViewWindow* window, const FWRect& bounds, const FWString* title = nullptr);
    using PushButton::Init;
    virtual void Init(FWViewWindow* window, const FWRect& bounds, const FWString* title);
    const char* GetClassName() const override { return "CancelButton"; }
    const FWString& GetName() const override;
    ImageBuffer* GetIcon() const override;
    Role GetDialogRole() const override { return Role::kCancel; }
};

// Follows one press: the face shows pressed while the mouse is inside the button.
class PushButtonTracker : public MouseTrack {
public:
    // Flips the button's state and draws it, so the press shows at once.
    explicit PushButtonTracker(PushButton* button);
    bool IsInside() const { return inside; }

protected:
    void MouseMoved() override;
    void EndTracking() override;

private:
    PushButton* button;
    bool inside = true;
};

// Sets the pressed state of the window's PushButton with that ID; draws it at once when a context
// is given and the button is shown. Nothing for another kind of view or an unchanged state.
void Ctl_SetPushButton(FWViewWindow* window, int32_t id, bool pressed, FWDrawContext* context);
// The pressed state of the given view, or of the window's view with that ID; false for no button.
bool Ctl_GetPushButton(FWViewWindow* window, int32_t id, FWView* view = nullptr);
