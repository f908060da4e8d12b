// The refresh after loading and the default views of a new project.
#include "animator/files/session/Refresh.h"

#include "animator/files/ProgressTexts.h"
#include "animator/files/project/PreferenceChunks.h"
#include "animator/files/session/LayoutPanelChunks.h"
#include "animator/files/session/WindowChunks.h"
#include "animator/scene/CurrentTime.h"
#include "animator/scene/Notifications.h"
#include "animator/windows/OVWindow.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "util/NumText.h"
#include "util/UserFeedback.h"

namespace {
constexpr int32_t kBusyCursor = 4000;
constexpr int32_t kProjectWindowIds[] = {kWindowWorldA, kWindowWorldB, kWindowWorldC, kWindowCamera, kWindowLayout,
                                         kWindowProject};

void Post(int32_t code, intptr_t argument, uint32_t mask) {
    try {
        Notify_Post(code, argument, mask);
    } catch (...) {
        // A notification that cannot be queued only costs a redraw.
    }
}
}  // namespace

void Prj_RefreshAfterLoad() {
    Num_SetFormatDefaults(Prj_Preferences().decimalPlaces, 0);
    {
        User_Progress section(ListString(25107, 9), 60);
        User_ProgressStep step(ListString(25109, 15), ListString(25108, 11), 1, 9);
        User_Cursor cursor(kBusyCursor, 0);
        User_SpinCursor();
        User_StepProgress();
        // Panels read from the file are arranged as stored, and only once; otherwise the layout
        // window builds its rows itself once it keeps them.
        if (LayoutPanelsData* panels = Prj_LayoutPanelsData(); panels && panels->panelsRestored)
            panels->panelsRestored = false;
        Post(47, 140, 0x7fffffff);
        Post(47, 145, 0x7fffffff);
        Time_ClampCurrentTime();
    }
    if (FW_FindApp()) {
        for (int32_t id : kProjectWindowIds) {
            if (!Prj_IsRefreshPending(id)) continue;
            Prj_SetRefreshPending(id, false);
            if (OVWindow* w = OVWindow::Find(id)) w->Show();
        }
    }
    for (int32_t code : {1000, 1001, 1004, 1100, 1101, 1102, 1103, 1104}) {
        PrjPaletteEntry* palette = Pal_FindPalette(code);
        if (!palette || !palette->refreshPending) continue;
        palette->refreshPending = false;
        palette->window->Show();
    }
    Post(38, 0, 0x7fffff00);
    Notify_PostTimeChanged(0);
    Post(44, 0, 0x3fffffff);
    Post(6, 4, 0x7ffff000);
    Post(5, 4, 0x7ffff000);
    Post(1, 0, 0x7ffff000);
    Post(4, 0, 0x7fffff00);
    Post(41, 0, 0x7fffffff);
    Post(8, 0, 0x7fffff00);
    Post(46, 0, 0x7fffffff);
}

void Prj_ResetViews(bool placeCamera, bool placeLight) {
    (void)placeCamera;
    (void)placeLight;
    if (FW_FindApp()) {
        OVWindow::PlaceAll(0);
        for (int32_t id : kProjectWindowIds) Prj_SetRefreshPending(id, id <= 100 || id > 102);
    }
    Prj_RefreshAfterLoad();
    Post(4, 0, 0x7fffff00);
    Post(5, 0, 0x7ffff000);
    Post(1, 4, 0x7ffff000);
}
