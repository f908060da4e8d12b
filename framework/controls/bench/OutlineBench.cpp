// The outline view's costs with 10,000 and 100,000 items, scrolled to the end: a rebuild of the row
// window, a page scroll (rows shifted, pixels moved, the exposed band drawn), revealing a far item and
// toggling a parent's expansion (its rebuild; the triangle animation's fixed 9 ticks are left out).
// Run by hand (headless): fw_controls_outline_bench
#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWWin32App.h"
#include "framework/controls/FWOutlineView.h"
#include "framework/controls/Scroller.h"
#include "framework/util/FWUtilities.h"
#include "platform/win32/Win32Test.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Parents of 99 children each: the forest's items in one array, linked by index.
class BenchItem : public FWViewableNode {
public:
    const FWString& GetName() const override { return name; }
    FWViewableNode* GetNextSibling() const override { return next; }
    FWViewableNode* GetPrevSibling() const override { return prev; }
    FWViewableNode* GetFirstChild() const override { return first; }
    FWViewableNode* GetParent() const override { return parent; }
    bool IsExpanded() const override { return expanded; }
    void SetExpanded(bool on) override { expanded = on; }
    FWStr<31> name;
    BenchItem *next = nullptr, *prev = nullptr, *first = nullptr, *parent = nullptr;
    bool expanded = true;
};

struct Forest {
    explicit Forest(int count) : items(size_t(count)) {
        BenchItem* lastParent = nullptr;
        BenchItem* lastChild = nullptr;
        for (int i = 0; i < count; ++i) {
            BenchItem& item = items[size_t(i)];
            item.name = FWStr<31>(("item " + std::to_string(i)).c_str());
            if (i % 100 == 0) {
                item.prev = lastParent;
                if (lastParent) lastParent->next = &item;
                lastParent = &item;
                lastChild = nullptr;
            } else {
                item.parent = lastParent;
                item.prev = lastChild;
                if (lastChild) lastChild->next = &item;
                else lastParent->first = &item;
                lastChild = &item;
            }
        }
    }
    std::vector<BenchItem> items;
};

struct Setup {
    explicit Setup(int count) : forest(count) {
        window = new FWAppWindow(kFWDocumentWindowKind, FWRect(20, 20, 420, 620));
        outline = new FWOutlineView;
        outline->Init(window, FWRect(10, 10, 380, 560), 0);
        window->GetRootView()->AddLastChild(outline);
        window->Show();
        outline->SetRoot(&forest.items[0]);
        ScrollToEnd();
    }
    ~Setup() { delete window; }
    void ScrollToEnd() {
        Scroller* v = outline->GetVScroller();
        const int32_t old = v->position;
        v->position = v->maximum;
        outline->ScrollBy(0, v->position - old, false);
    }
    Forest forest;
    FWAppWindow* window = nullptr;
    FWOutlineView* outline = nullptr;
};

std::unique_ptr<Setup> gSetup;

Setup& SetupFor(int count) {
    if (!gSetup || int(gSetup->forest.items.size()) != count) {
        gSetup.reset();
        gSetup = std::make_unique<Setup>(count);
    }
    gSetup->ScrollToEnd();
    return *gSetup;
}

void Rebuild(benchmark::State& state) {
    Setup& s = SetupFor(int(state.range(0)));
    for (auto _ : state) s.outline->RebuildRows();
}

void PageScroll(benchmark::State& state) {
    Setup& s = SetupFor(int(state.range(0)));
    bool up = true;
    for (auto _ : state) {
        s.outline->PageScroll(up ? kFWKeyPageUp : kFWKeyPageDown);
        up = !up;
    }
}

void Reveal(benchmark::State& state) {
    Setup& s = SetupFor(int(state.range(0)));
    BenchItem* last = &s.forest.items.back();
    BenchItem* early = &s.forest.items[5];
    bool far = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.outline->RevealItem(far ? last : early, false));
        far = !far;
    }
}

void Toggle(benchmark::State& state) {
    Setup& s = SetupFor(int(state.range(0)));
    BenchItem* parent = &s.forest.items[s.forest.items.size() - 100];
    for (auto _ : state) {
        parent->SetExpanded(!parent->IsExpanded());
        s.outline->RebuildRows();
    }
    parent->SetExpanded(true);
}

BENCHMARK(Rebuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageScroll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Reveal)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Toggle)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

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
    gSetup.reset();
    (void)app;
    FW_DeleteApplication();
    return 0;
}
