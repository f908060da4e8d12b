// A passive separator: an engraved line two pixels thick, horizontal or vertical by the shape of its
// bounds. No value, no clicks, no notices.
#pragma once

#include "framework/app/FWView.h"

#include <cstdint>
#include <cstdio>

class Divider : public FWView {
public:
    Divider() = default;
    Divider(FWViewWindow* window, const FWRect& bounds);

    virtual void Init(FWViewWindow* window, const FWRect& bounds);
    // True when the point lies strictly inside the bounds grown by 1 across the line.
    virtual bool HitTest(FWPoint p) const;
    bool IsHorizontal() const { return horizontal; }

    FWView* Duplicate(FWPoint offset) override;
    // Lower than wide: horizontal, 2 high and at least 10 long; otherwise vertical, 2 wide, at least 10 high.
    void SetBounds(const FWRect& rect) override;
    void PrintSource(int32_t index, int32_t parentIndex, std::FILE* out) override;
    void Draw(FWDrawContext& context) override;
    const char* GetClassName() const override { return "Divider"; }
    const FWString& GetName() const override;
    ImageBuffer* GetIcon() const override;
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void WriteTo(SerialStream& s) override;
    int32_t AdjustMode(int32_t mode) const override;

private:
    bool horizontal = false;
};
