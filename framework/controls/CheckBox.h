// The two-state control: a 12 x 12 box followed by a one-line title. Up to six other views of the
// window, named by view ID, are enabled or disabled as its value changes.
#pragma once

#include "framework/app/FWView.h"
#include "framework/controls/MouseTrack.h"
#include "framework/util/FWString.h"

#include <cstdint>
#include <cstdio>

class CheckBox : public FWView {
public:
    static constexpr int32_t kDependentCount = 6;

    CheckBox() = default;
    CheckBox(FWViewWindow* window, const FWPoint& topLeft, const FWString* title);

    virtual void Init(FWViewWindow* window, const FWPoint& topLeft, const FWString* title);

    // Stores the value and enables or disables the dependents; does not redraw the box.
    void SetValue(bool value);
    bool GetValue() const { return value; }
    // Takes the text and widens the box to fit it.
    void SetTitle(const FWString& text);
    const FWString& GetTitle() const { return title; }
    // Draws only the box frame: yellow while pressed, black otherwise.
    void Hilite(bool on);

    // Dependent view IDs; 0 marks an empty entry. Invert: dependents are enabled while unchecked.
    int32_t GetDependent(int32_t index) const { return dependents[index]; }
    void SetDependent(int32_t index, int32_t id) { dependents[index] = id; }
    bool invertDependents = false;
    bool lightLabel = false;

    bool MouseDown(const FWEvent& event) override;
    FWView* Duplicate(FWPoint offset) override;
    // Keeps top and left: 16 high, 16 plus the title's width wide.
    void SetBounds(const FWRect& rect) override;
    // Unchecks the box (a new box starts checked).
    void ResetValue() override;
    void PrintSource(int32_t index, int32_t parentIndex, std::FILE* out) override;
    void Draw(FWDrawContext& context) override;
    const char* GetClassName() const override { return "CheckBox"; }
    const FWString& GetName() const override;
    ImageBuffer* GetIcon() const override;
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void WriteTo(SerialStream& s) override;
    int32_t AdjustMode(int32_t) const override { return 9; }

private:
    FWRect BoxRect() const;

    FWStr<255> title;
    int32_t dependents[kDependentCount] = {};
    bool value = true;
};

// Follows one click: the box frame shows pressed while the mouse is inside the box.
class CheckBoxTracker : public MouseTrack {
public:
    explicit CheckBoxTracker(CheckBox* box);
    bool IsInside() const { return inside; }

protected:
    void MouseMoved() override;
    void EndTracking() override;

private:
    CheckBox* box;
    bool startingValue;
    bool inside = true;
};

// Sets the value of the window's check box with that ID (dependents follow); draws it at once when a
// context is given and the box is shown. Nothing for another kind of view.
void Ctl_SetCheckBox(FWViewWindow* window, int32_t id, bool value, FWDrawContext* context);
// The value of the given view, or of the window's view with that ID; false for no check box.
bool Ctl_GetCheckBox(FWViewWindow* window, int32_t id, FWView* view = nullptr);
