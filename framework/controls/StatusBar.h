// The progress bar and the progress entry built on it. A StatusBar is a 14-pixel-high sunken track
// whose filled part grows with value / maximum (the minimum only clamps, it does not shift the
// proportion). A Process is a raised panel with a centred title above its bar, a message below it, the
// count at the bar's left and the total at its right; status windows list processes.
#pragma once

#include "framework/app/FWView.h"
#include "framework/util/BSPTree.h"
#include "framework/util/FWList.h"
#include "framework/util/FWString.h"

#include <cstdint>

class FWDrawContext;

class StatusBar : public FWView {
public:
    explicit StatusBar(FWViewWindow* window);
    StatusBar(FWViewWindow* window, int32_t minimum, int32_t maximum);

    // The bottom is always top + 14; the filled length follows the new width.
    void SetBounds(const FWRect& r) override;
    // Clamped to [minimum, maximum]; with a maximum other than 0 the filled length becomes
    // trunc(track width x value / maximum), and the changed part of the bar is invalidated.
    void SetValue(int32_t v);
    void SetMinimum(int32_t m) { minimum = m; }
    void SetMaximumAndValue(int32_t v, int32_t m);
    int32_t GetValue() const { return value; }
    int32_t GetMinimum() const { return minimum; }
    int32_t GetMaximum() const { return maximum; }
    int32_t GetFilledLength() const { return filledLength; }
    int32_t GetTrackWidth() const { return GetBounds().Width() - 4; }

    void ResetValue() override { value = 0; }
    FWView* Duplicate(FWPoint offset) override;
    int32_t AdjustMode(int32_t mode) const override;
    void Draw(FWDrawContext& context) override;
    const FWString& GetName() const override;
    ImageBuffer* GetIcon() const override;

protected:
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t value = 0;
    int32_t filledLength = 0;
};

class Process : public StatusBar, public ListNode<Process>, public BSPProgress {
public:
    Process(FWViewWindow* window, const char* title, int32_t minimum, int32_t maximum, const char* message);

    // r is the whole entry: the bar sits 8 right and 15 down, 165 wide; the texts are laid out again.
    void SetBounds(const FWRect& r) override;
    void SetTitle(const char* text);
    void SetMessage(const char* text);
    // Sets the bar's value and draws the count and then the whole entry at once.
    void SetCount(int32_t v);
    // The bar is not recomputed until the next value is set.
    void SetTotal(int32_t m);
    void Increment() { SetCount(value + 1); }
    // A percentage shown as a count out of a total of 100.
    void SetPercent(int32_t percent) override;
    void Draw(FWDrawContext& context) override;

    const FWRect& GetFrameRect() const { return frameRect; }
    const FWString& GetTitle() const { return title; }
    const FWString& GetMessage() const { return message; }
    const FWString& GetCountText() const { return countText; }
    const FWString& GetTotalText() const { return totalText; }
    const FWRect& GetTitleRect() const { return titleRect; }
    const FWRect& GetMessageRect() const { return messageRect; }
    const FWRect& GetCountRect() const { return countRect; }
    const FWRect& GetTotalRect() const { return totalRect; }

private:
    // A text centred in the entry with its bottom at frame top + bottomOffset; the old rectangle is erased.
    void PlaceCentred(FWDrawContext& c, FWRect& rect, const FWString& text, int32_t bottomOffset);

    FWRect frameRect;
    FWStr<31> title;
    FWStr<31> message;
    FWStr<31> countText;
    FWStr<31> totalText;
    FWRect titleRect;
    FWRect messageRect;
    FWRect countRect;
    FWRect totalRect;
};
