// Measures the processor time that the modal polling loops of a popup menu and a slider use while
// the user holds the button still: the share of the wall-clock time spent on the processor, and the
// polls made per second. Run by hand (headless): fw_controls_polling_bench [polls]
#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWMenu.h"
#include "framework/app/FWWin32App.h"
#include "framework/controls/FWPopupMenu.h"
#include "framework/controls/Slider.h"
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Test.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Holds the button at the frame point for the polls, then releases it; the loop runs meanwhile.
void Measure(const char* what, int h, int v, int polls, const std::function<void()>& loop) {
    POINT p{h, v};
    ClientToScreen(FW_GetFrameWindow(), &p);
    Win32Test::InputStep hold;
    hold.x = p.x;
    hold.y = p.y;
    hold.left = true;
    hold.polls = polls;
    Win32Test::InputStep release = hold;
    release.left = false;
    release.polls = 1000000;
    Win32Test::ScriptInput({hold, release});
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = ProcessorSeconds();
    loop();
    const double cpu = ProcessorSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("%-12s %8.3f s wall  %8.3f s processor  %5.1f %% busy  %10.0f polls/s\n", what, wall, cpu,
                wall > 0 ? 100.0 * cpu / wall : 0.0, wall > 0 ? polls / wall : 0.0);
}

class LineSlider : public Slider {
public:
    float ValueFromPoint(FWPoint p) override { return float(p.h); }
};

}  // namespace

int main(int argc, char** argv) {
    const int polls = argc > 1 ? std::atoi(argv[1]) : 2000000;
    Win32Test::UseBackend(Win32Test::BackendKind::Headless);
    Win32Test::SetScreenSize(800, 600);
    const char* args[] = {argv[0]};
    FW_SetProgramArguments(1, args);
    FW_StartFramework();
    auto* app = new FWApp;
    auto* window = new FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
    window->Show();

    auto* menu = new FWOpMenu("", 0, kFWOpIsMenu, 0, 0, nullptr, nullptr, nullptr);
    for (const char* text : {"One", "Two", "Three"})
        menu->AppendOp(new FWOpItem(text, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0));
    FWPopupMenu popup(menu, true);
    Measure("popup menu", 150, 125, polls, [&] { popup.Track(FWPoint(150, 120), 0, nullptr); });

    auto* slider = new LineSlider;
    slider->SetWindow(window);
    slider->SetBounds(FWRect(10, 10, 110, 30));
    window->GetRootView()->AddLastChild(slider);
    FWPoint at(60, 20);
    window->LocalToGlobal(at);
    FWEvent down(kFWMouseDownEvent, window, 0);
    down.localPoint = FWPoint(60, 20);
    Measure("slider", at.h, at.v, polls, [&] { slider->MouseDown(down); });

    FW_DeleteApplication();
    (void)app;
    return 0;
}
