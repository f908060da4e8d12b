// One step of a colour-slider drag with five pickers installed: the ARGB picker's red slider moves, the
// picker renews its text and the other gradients, and the manager passes the colour to the before/after,
// HSV, CMYK (four gradients repainted) and mixer pickers. A frame is 16 ms.
// Run by hand (headless): fw_controls_picker_bench
#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWWin32App.h"
#include "framework/controls/ARGBPicker.h"
#include "framework/controls/ColorSlider.h"
#include "framework/controls/FWColorPickerManager.h"
#include "platform/win32/Win32Test.h"

#include <benchmark/benchmark.h>

namespace {

void SliderDragStep(benchmark::State& state) {
    auto* window = new FWAppWindow(kFWDocumentWindowKind, FWRect(20, 20, 520, 420));
    window->Show();
    auto* manager = new FWColorPickerManager;
    int16_t v = 0;
    for (FWColorPicker* picker : manager->GetPickers()) {
        picker->Install(window, 10, int16_t(v + 40));
        v = int16_t(v + 100);
    }
    ColorARGB start;
    start.Set(1.0f, 0.2f, 0.4f, 0.6f);
    manager->SetColor(start);
    auto* argb = static_cast<ARGBPicker*>(manager->FindPicker(ARGBPicker::kId));
    ColorSlider* red = argb->Slider(1);
    FWEvent step;
    step.message = kPickerTrackChange;
    float value = 0.0f;
    for (auto _ : state) {
        value = value >= 1.0f ? 0.0f : value + 0.01f;
        red->SetValue(value);
        argb->HandleControlTracking(red, step);
    }
    delete manager;
    delete window;
}

BENCHMARK(SliderDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Win32Test::UseBackend(Win32Test::BackendKind::Headless);
    Win32Test::SetScreenSize(800, 700);
    const char* args[] = {argv[0]};
    FW_SetProgramArguments(1, args);
    FW_StartFramework();
    auto* app = new FWApp;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    (void)app;
    FW_DeleteApplication();
    return 0;
}
