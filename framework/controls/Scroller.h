// The scroll bar: a sunken track with a proportional thumb and no arrow buttons. Its model is a
// visible and a total amount in the owner's units; the position runs from 0 to total - visible.
// Vertical when higher than wide.
#pragma once

#include "framework/app/FWView.h"

#include <cstdint>
#include <cstdio>

class Scroller;

// Called after each position change of a drag, once the scroller is redrawn; with it no tracking codes
// and no hit are sent.
using ScrollerCallback = void (*)(int32_t change, void* userData, Scroller* scroller);

class Scroller : public FWView {
public:
    Scroller() = default;
    Scroller(FWViewWindow* window, const FWRect* bounds);

    // Attaches to the window, sets the bounds when given, then the range (20, 50).
    virtual void Init(FWViewWindow* window, const FWRect* bounds);

    // Nothing when unchanged; a position above the new maximum comes down to it. No redraw.
    void SetRange(int32_t visible, int32_t total);
    // Visible a tenth of the total (at least 1 when that is below 2).
    void SetTotal(int32_t total);
    void ComputeThumb();
    int32_t GetLongSide() const;
    bool IsVertical() const;
    void GetThumbRect(FWRect& out) const;
    // The scroller keeps no offscreen image: false, nothing changes.
    bool SetBuffered(bool) { return false; }
    // Follows a press at a window point: a press in the track jumps the thumb's centre there, then the
    // thumb follows the mouse; from outside the bounds the content follows the mouse one unit per pixel.
    void Track(FWPoint windowPoint, ScrollerCallback callback, void* userData);

    int32_t visible = 0;
    int32_t total = 0;
    int32_t position = 0;    // owners may write it directly and redraw
    int32_t maximum = 0;
    int32_t lastChange = 0;
    int32_t thumbLength = 0;
    int32_t trackLength = 0;

    bool MouseDown(const FWEvent& event) override;
    void SetBounds(const FWRect& rect) override;
    void PrintSource(int32_t index, int32_t parentIndex, std::FILE* out) override;
    void Draw(FWDrawContext& context) override;
    const char* GetClassName() const override { return "Scroller"; }
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void WriteTo(SerialStream& s) override;
};
