// The label control: one engraved line whose bounds follow its text, or a block of text wrapped
// into fixed bounds. A click on a label is reported to the window like a button's.
#pragma once

#include "framework/app/FWView.h"
#include "framework/util/FWString.h"

#include <cstdint>
#include <cstdio>

class FWDrawContext;

class StaticText : public FWView {
public:
    // 0 engraved single line, 1 wrapped in the bold application font, 2 wrapped in the context's font.
    enum Style : int32_t { kEngraved = 0, kWrappedBold = 1, kWrapped = 2 };

    StaticText() = default;
    StaticText(FWViewWindow* window, const FWRect& bounds, const FWString* text, int32_t style = kEngraved);

    virtual void Init(FWViewWindow* window, const FWRect& bounds, const FWString* text, int32_t style);

    bool MouseDown(const FWEvent& event) override;
    // An engraved label takes the width of its text and a height of 13; wrapped labels keep the bounds.
    void SetBounds(const FWRect& rect) override;
    void Draw(FWDrawContext& context) override;
    const char* GetClassName() const override { return "StaticText"; }
    const FWString& GetName() const override;
    ImageBuffer* GetIcon() const override;
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void WriteTo(SerialStream& s) override;
    FWView* Duplicate(FWPoint offset) override;
    // A label is never resized by a handle.
    int32_t AdjustMode(int32_t) const override { return 9; }
    void PrintSource(int32_t index, int32_t parentIndex, std::FILE* out) override;

    // Erases the old text when the label is shown, then takes the new text and its bounds; does not draw.
    void SetText(const FWString& text);
    const FWString& GetText() const { return text; }
    int32_t GetStyle() const { return style; }
    FWPoint GetTextOrigin() const { return textOrigin; }

private:
    int32_t style = kEngraved;
    // Not capped: an alert's message can be longer than a stored label's 255 characters.
    FWDynamicString text;
    FWPoint textOrigin;   // baseline start of an engraved line
};

// Sets the text of the window's StaticText with that ID (0 for another kind of view) and draws it
// at once when a context is given and the label is shown.
int32_t Ctl_SetStaticText(FWViewWindow* window, int32_t id, const FWString& text, FWDrawContext* context);
void Ctl_SetStaticTextNumber(FWViewWindow* window, int32_t id, int32_t number, FWDrawContext* context);
