// A column of radio buttons with text labels keeping one selected index. Its geometry follows from
// its top-left corner, the number of buttons and the widest label.
#pragma once

#include "framework/app/FWView.h"
#include "framework/controls/MouseTrack.h"
#include "framework/util/FWString.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class RadioButtonSet : public FWView {
public:
    // One button: where its 12 x 12 image is drawn and where a click selects it. Stored as 20 raw
    // bytes in little-endian order (two rectangles of four int16, then a reserved int32).
    struct Button {
        FWRect imageRect;
        FWRect hitRect;
        int32_t reserved = 0;
    };
    struct Label {
        FWPoint position;   // pen position of the text
        FWDynamicString text;
    };
    static constexpr uint32_t kButtonRecordBytes = 8 + 8 + 4;
    static constexpr int16_t kRowHeight = 14;

    RadioButtonSet() = default;
    RadioButtonSet(FWViewWindow* window, const FWPoint& topLeft, int32_t count, const FWStr<31>* labels);

    // Labels: an array of `count` texts, or null for a set without labels.
    virtual void Init(FWViewWindow* window, const FWPoint& topLeft, int32_t count, const FWStr<31>* labels);

    int32_t GetSelected() const { return selected; }
    // An index above the last becomes the last; a negative one means none. No redraw.
    void SetSelected(int32_t index);
    int32_t GetCount() const { return int32_t(buttons.size()); }
    const Button& GetButton(int32_t i) const { return buttons[size_t(i)]; }
    bool HasLabels() const { return labels != nullptr; }
    const Label& GetLabel(int32_t i) const { return (*labels)[size_t(i)]; }
    int32_t GetLabelWidth() const { return labelWidth; }
    // The first button whose hit rectangle holds the point (set coordinates); -1 for none.
    int32_t HitButton(FWPoint p) const;
    // Draws one button's image: 5005 selected, 5006 not, 5007 pressed, 5003 disabled.
    void DrawButtonImage(FWDrawContext& context, int32_t index, int32_t imageId);

    bool MouseDown(const FWEvent& event) override;
    FWView* Duplicate(FWPoint offset) override;
    // Keeps top and left; everything else follows from the count and the label width.
    void SetBounds(const FWRect& rect) override;
    void ResetValue() override { SetSelected(0); }
    void PrintSource(int32_t index, int32_t parentIndex, std::FILE* out) override;
    void Draw(FWDrawContext& context) override;
    const char* GetClassName() const override { return "RadioButtonSet"; }
    const FWString& GetName() const override;
    ImageBuffer* GetIcon() const override;
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void WriteTo(SerialStream& s) override;
    int32_t AdjustMode(int32_t) const override { return 9; }

private:
    std::vector<Button> buttons;
    std::unique_ptr<std::vector<Label>> labels;   // null for a set made without labels
    int32_t selected = 0;
    int32_t spare = 0;
    int32_t labelWidth = 0;
};

// Follows a press on one button: pressed image while inside, selection on a release inside.
class RadioTracker : public MouseTrack {
public:
    explicit RadioTracker(RadioButtonSet* set) : set(set) {}
    ~RadioTracker() override;
    // Finds the hit button; tracking starts only for a button other than the selected one.
    void SetStart(FWWindow* window, const FWPoint& where) override;
    bool IsStarted() const { return started; }
    bool IsInside() const { return inside; }

protected:
    void MouseMoved() override;
    void EndTracking() override;

private:
    RadioButtonSet* set;
    FWDrawContext* context = nullptr;
    int32_t hit = -1;
    int32_t previous = -1;
    bool started = false;
    bool inside = true;
};

void Ctl_SetRadioButtonSet(FWViewWindow* window, int32_t id, int32_t index, FWDrawContext* context);
// The selected index of the given view or of the window's view with that ID; 0 for no radio set.
int32_t Ctl_GetRadioButtonSet(FWViewWindow* window, int32_t id, FWView* view = nullptr);
