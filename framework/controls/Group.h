// The group box: a frame around other controls in one of six styles, with an optional title set into
// the frame. Its children can be alternative panels (branches), one shown at a time.
#pragma once

#include "framework/app/FWGroupViews.h"
#include "framework/util/FWString.h"

#include <cstdint>
#include <cstdio>

class Group : public FWBranchingControl {
public:
    enum LabelPosition : int32_t { kTopLeft = 0, kTopCentre = 1, kTopRight = 2, kBottomLeft = 3, kBottomCentre = 4, kBottomRight = 5 };
    enum Style : int32_t {
        kRaised = 0,
        kSunken = 1,
        kEngraved = 2,        // frame with title
        kEmbossed = 3,        // frame with title
        kSunkenFramed = 4,    // sunken bevel with a black inner frame
        kDrawnByWindow = 5,   // the window's DrawUserItem draws it
    };

    Group() = default;
    Group(FWViewWindow* window, const FWRect& bounds, const FWString* title, LabelPosition position, Style style);

    virtual void Init(FWViewWindow* window, const FWRect* bounds, const FWString* title, int32_t position, int32_t style);

    // Takes the text and places the label anew.
    void SetTitle(const FWString& text);
    const FWString& GetTitle() const { return title; }
    int32_t GetPanel() const { return GetCurrentIndex(); }
    void SetPanel(int32_t index) { SelectBranch(index); }
    int32_t GetLabelPosition() const { return labelPosition; }
    int32_t GetStyle() const { return style; }
    const FWRect& GetContentRect() const { return contentRect; }
    const FWRect& GetLabelRect() const { return labelRect; }
    const FWRect& GetFrameRect() const { return frameRect; }
    FWPoint GetTitlePosition() const { return titlePosition; }

    bool MouseDown(const FWEvent& event) override;
    FWView* Duplicate(FWPoint offset) override;
    // Sides below 10 become 60; places the title and the content; after the first call also lays the
    // panels out.
    void SetBounds(const FWRect& rect) override;
    void PrintSource(int32_t index, int32_t parentIndex, std::FILE* out) override;
    void Draw(FWDrawContext& context) override;
    const char* GetClassName() const override { return "Group"; }
    const FWString& GetName() const override;
    ImageBuffer* GetIcon() const override;
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void WriteTo(SerialStream& s) override;

private:
    int32_t labelPosition = kTopLeft;
    int32_t style = kRaised;
    FWRect contentRect;
    FWRect labelRect;
    FWRect frameRect;
    FWPoint titlePosition;
    FWDynamicString title;
    bool firstLayout = true;
};
