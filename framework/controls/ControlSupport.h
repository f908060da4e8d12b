// What every control shares beyond its view: the drawing-state savers, a drawing context placed on a
// view, the shared placeholder picture, the lookup of a control by view ID, and the picture lookup
// by resource id that buttons and picture boxes use.
#pragma once

#include "framework/app/DiskImage.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWView.h"
#include "framework/app/FWWindow.h"

#include <cstdint>
#include <cstdio>

// ---- drawing-state savers: each puts one part of a borrowed context back when it goes out of scope ----

class FWColorSaver {
public:
    enum class Keep { kBoth, kForegroundOnly };
    explicit FWColorSaver(FWDrawContext& context, Keep keep = Keep::kBoth)
        : context(context), keep(keep), foreground(context.GetForeColor()), background(context.GetBackColor()) {}
    ~FWColorSaver() {
        context.SetForeColor(foreground);
        if (keep == Keep::kBoth) context.SetBackColor(background);
    }
    FWColorSaver(const FWColorSaver&) = delete;
    FWColorSaver& operator=(const FWColorSaver&) = delete;

private:
    FWDrawContext& context;
    Keep keep;
    FWColor32 foreground;
    FWColor32 background;
};

class FWFontSaver {
public:
    explicit FWFontSaver(FWDrawContext& context) : context(context), font(context.GetFont()) {}
    ~FWFontSaver() { context.SetFont(font); }
    FWFontSaver(const FWFontSaver&) = delete;
    FWFontSaver& operator=(const FWFontSaver&) = delete;

private:
    FWDrawContext& context;
    FWFontSpec font;
};

class FWClipSaver {
public:
    explicit FWClipSaver(FWDrawContext& context) : context(context), clip(context.GetClipRect()) {}
    ~FWClipSaver() { context.SetClipRect(clip == FWRect(-30000, -30000, 30000, 30000) ? nullptr : &clip); }
    FWClipSaver(const FWClipSaver&) = delete;
    FWClipSaver& operator=(const FWClipSaver&) = delete;

private:
    FWDrawContext& context;
    FWRect clip;
};

class FWPenModeSaver {
public:
    explicit FWPenModeSaver(FWDrawContext& context) : context(context), xorMode(context.IsXorMode()) {}
    ~FWPenModeSaver() { context.SetPenMode(xorMode ? 1 : 0); }
    FWPenModeSaver(const FWPenModeSaver&) = delete;
    FWPenModeSaver& operator=(const FWPenModeSaver&) = delete;

private:
    FWDrawContext& context;
    bool xorMode;
};

// ---- windows and views ------------------------------------------------------------------------

// The framework window behind a view's window interface, or null (a view without a window, or one
// whose window has no native part).
FWWindow* FW_NativeWindowOf(const FWView& view);

// Draws the view at once into its window: origin moved, clipped to the view, Draw called. Nothing
// for a view without a window.
void FW_DrawViewNow(FWView& view);

// The view with that ID in the window's tree (pre-order from the root, first match), or null.
FWView* FW_FindViewByID(FWViewWindow* window, int32_t id);

// ---- pictures -----------------------------------------------------------------------------------

inline constexpr int32_t kFWPlaceholderImageId = 17;

// The shared placeholder ('argb' 17) that controls show when their own picture is missing: the view
// manager's shared picture, never released by the controls. Null while no view manager lives or when
// the resource file has none.
DiskImage* FW_GetPlaceholderImage();

// The control picture for an id: 'argb', then 'cicn', then 'PICT'; the placeholder when none of
// them exists; null for an id below 1. A result other than the placeholder holds one reference.
DiskImage* FW_AcquireControlImage(int32_t id);
// Gives back a picture from FW_AcquireControlImage; the placeholder and null are left alone.
void FW_ReleaseControlImage(DiskImage* image);

// The outline item picture of a control class: the 'argb' palette icon with that id, loaded on first
// use and kept to the end of the program.
DiskImage* FW_ControlIcon(int32_t id);

// ---- resizing modes ----------------------------------------------------------------------------

// A control that can only change its width keeps the horizontal part of a mode (1, 3, 5 to 5; 2, 4, 6
// to 6; 7, 8, 9 to 9); one that can only change its height the vertical part (1, 2, 7 to 7; 3, 4, 8
// to 8; 5, 6, 9 to 9). Other numbers are returned unchanged.
int32_t FW_WidthOnlyMode(int32_t mode);
int32_t FW_HeightOnlyMode(int32_t mode);

// ---- printed source ----------------------------------------------------------------

// Writes the text as a C string literal body: quotes, backslashes and control bytes escaped, so a
// title cannot change the statement it is printed into.
void FW_PrintEscaped(std::FILE* out, const FWString& text);
