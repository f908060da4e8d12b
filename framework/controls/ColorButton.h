// The colour button: a push button whose face shows a colour. A click opens the colour picker for
// it; it is also a drag source and drop target for colours, carried as a ColorScrap.
#pragma once

#include "framework/app/FWColor.h"
#include "framework/app/FWShell.h"
#include "framework/controls/PushButton.h"
#include "framework/util/FWString.h"

#include <cstdint>

// The payload of a colour drag: four bytes alpha, red, green, blue, of type 'ARGB'.
inline constexpr uint32_t kColorScrapType = 0x41524742;   // 'ARGB'

class ColorScrap : public FWDragScrap {
public:
    explicit ColorScrap(FWColor32 colour);
    uint32_t GetType() const override { return kColorScrapType; }
    void GetData(const void*& data, int32_t& byteCount) const override;

private:
    uint8_t bytes[4];
};

class ColorButton : public PushButton, public FWDragReceiver {
public:
    ColorButton() = default;
    ColorButton(FWViewWindow* window, const FWRect& bounds, FWColor32 colour);
    // Takes the drop area away.
    ~ColorButton() override;

    using PushButton::Init;
    // A button without title or picture; a side below 10 pixels becomes 15. Nothing is drawn.
    virtual void Init(FWViewWindow* window, const FWRect& bounds, FWColor32 colour);

    // Store only: neither redraw nor notify.
    void SetColor(const FWColor32& colour) { this->colour = colour; }
    FWColor32 GetColor() const { return colour; }
    bool IsAlphaShown() const { return alphaShown; }
    void SetAlphaShown(bool shown) { alphaShown = shown; }
    const FWDynamicString& GetPrompt() const { return prompt; }
    void SetPrompt(const FWString& text) { prompt = text; }

    // A press that leaves the bounds drags the colour; otherwise (or when nothing took the drop) the
    // colour picker runs for the button and the button announces a hit.
    bool MouseDown(const FWEvent& event) override;
    FWView* Duplicate(FWPoint offset) override;
    void SetBounds(const FWRect& rect) override;
    void SetVisible(bool value) override;
    void VisibilityChanged() override;
    // Standard interface colour 0.
    void ResetValue() override;
    void PrintSource(int32_t index, int32_t parentIndex, std::FILE* out) override;
    void Draw(FWDrawContext& context) override;
    const char* GetClassName() const override { return "ColorButton"; }
    const FWString& GetName() const override;
    ImageBuffer* GetIcon() const override;
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void WriteTo(SerialStream& s) override;

    void DragEnter(FWPoint where, FWDragItem* drag) override;
    void DragLeave(FWPoint where, FWDragItem* drag) override;
    void Drop(FWDragItem* drag) override;

    // A two-pixel groove just inside the face frame, in a light and a dark colour.
    void DrawDropHighlight(FWColor32 light, FWColor32 dark);

    // The button a colour drag is running from; null at all other times.
    static ColorButton* GetDragSource() { return dragSource; }

private:
    void UpdateDropArea();
    bool AcceptsDrag(FWDragItem* drag) const;

    FWColor32 colour;
    bool alphaShown = true;
    FWDynamicString prompt;
    static ColorButton* dragSource;
};

// The colour picker dialog opened for a button: shows the button's prompt and alpha setting, repaints
// the button live while the user picks and puts the exact colour back on Cancel. Answers true on OK.
// Until a dialog is installed (FW_SetButtonColorPicker) it opens nothing and answers false, leaving
// the colour as it was.
bool FW_PickButtonColor(ColorButton* button);
using FWButtonColorPicker = bool (*)(ColorButton* button);
// The dialog installs itself here; returns the previous one (null: none).
FWButtonColorPicker FW_SetButtonColorPicker(FWButtonColorPicker picker);

void Ctl_SetColorButton(FWViewWindow* window, int32_t id, FWColor32 colour, FWDrawContext* context);
// The colour of the window's ColorButton with that ID; black when the view is no ColorButton.
FWColor32 Ctl_GetColorButton(FWViewWindow* window, int32_t id);
