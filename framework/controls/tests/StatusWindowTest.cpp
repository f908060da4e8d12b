// Progress bars, progress entries and the status window: fill proportions, the entry's layout, the
// window's size and entry bounds, and a BSP tree build reporting into an entry.
#include "framework/controls/FWStatusDialog.h"
#include "framework/controls/StatusBar.h"

#include "framework/util/BSPTree.h"
#include "ControlsFixture.h"

#include <array>
#include <memory>
#include <random>

namespace {

// Builds a tree over 300 small scattered triangles, reporting to the progress receiver.
void BuildScatteredTree(BSPProgress& progress) {
    std::vector<std::array<float, 3>> positions;
    extent3<float> box;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(0, 10);
    for (int i = 0; i < 300; ++i) {
        const float x = place(random), y = place(random), z = place(random);
        for (const std::array<float, 3>& p : {std::array<float, 3>{x - 0.2f, y - 0.2f, z},
                                              std::array<float, 3>{x + 0.2f, y - 0.2f, z},
                                              std::array<float, 3>{x, y + 0.2f, z}}) {
            positions.push_back(p);
            box.Extend(p[0], p[1], p[2]);
        }
    }
    std::vector<std::array<float, 3>> normals(positions.size(), {0, 0, 1});
    BSPMesh mesh;
    mesh.positions = reinterpret_cast<const float(*)[3]>(positions.data());
    mesh.normals = reinterpret_cast<const float(*)[3]>(normals.data());
    std::vector<std::unique_ptr<BSPTriangle>> triangles;
    std::vector<BSPItem*> items;
    for (size_t i = 0; i < positions.size(); i += 3) {
        auto t = std::make_unique<BSPTriangle>();
        BSP_MakeTriangle(*t, mesh, int32_t(i), int32_t(i + 1), int32_t(i + 2));
        items.push_back(t.get());
        triangles.push_back(std::move(t));
    }
    BSPTriangleTree tree(box, items, mesh);
    tree.Build(4, 12, &progress);
}

using StatusWindowTest = ControlsTest;

TEST_F(StatusWindowTest, FilledLengthIsValueOverMaximumOfTheTrack) {
    FWAppWindow window(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
    struct Case {
        int32_t minimum, maximum, value;
        int32_t filled;
        int32_t kept;   // the value after clamping
    } const cases[] = {
        {0, 50, 25, 50, 25},      // half of 100 pixels
        {0, 50, 60, 100, 50},     // clamped to the maximum
        {10, 20, 10, 50, 10},     // the proportion ignores the minimum
        {10, 20, 3, 50, 10},      // clamped up to the minimum
    };
    for (const Case& c : cases) {
        StatusBar bar(&window, c.minimum, c.maximum);
        bar.SetBounds(FWRect(0, 0, 104, 40));
        EXPECT_EQ(bar.GetBounds().Height(), 14);
        bar.SetValue(c.value);
        EXPECT_EQ(bar.GetValue(), c.kept);
        EXPECT_EQ(bar.GetFilledLength(), c.filled) << c.value;
    }
    StatusBar idle(&window);
    idle.SetBounds(FWRect(0, 0, 104, 14));
    idle.SetValue(5);
    EXPECT_EQ(idle.GetFilledLength(), 0) << "with maximum 0 the length never changes";
}

TEST_F(StatusWindowTest, ProcessLaysOutItsBarAndTexts) {
    FWAppWindow window(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
    window.Show();
    Process process(&window, "Writing", 0, 10, "frame 3");
    process.SetBounds(FWRect(0, 0, 200, 60));
    EXPECT_EQ(process.GetBounds(), FWRect(8, 15, 173, 29));
    EXPECT_EQ(process.GetTitleRect().bottom - 1, 12);
    EXPECT_EQ(process.GetMessageRect().bottom - 1, 38);
    EXPECT_EQ(process.GetCountRect().bottom - 1, 38);
    EXPECT_EQ(process.GetTotalRect().bottom - 1, 38);
    EXPECT_EQ(process.GetTotalRect().right, 173) << "the total is right-aligned at the bar's end";
    EXPECT_STREQ(process.GetTotalText().GetText(), "10");
    const FWRect title = process.GetTitleRect();
    EXPECT_NEAR((title.left + title.right) / 2, 100, 1) << "the title is centred";
    process.SetCount(4);
    EXPECT_STREQ(process.GetCountText().GetText(), "4");
    EXPECT_EQ(process.GetCountRect().left, 8);
}

TEST_F(StatusWindowTest, WindowWithTwoProcessesHasItsSizeAndEntryBounds) {
    auto* dialog = new FWStatusDialog("Verifying Output Files", false);
    const int16_t border = dialog->GetBorderWidth(), title = dialog->GetTitleHeight();
    FWRect frame = dialog->GetFrameRect();
    EXPECT_EQ(frame.Width(), 195 + 2 * border);
    EXPECT_EQ(frame.Height(), 48 + title);
    auto* first = new Process(dialog, "One", 0, 5, nullptr);
    auto* second = new Process(dialog, "Two", 0, 5, nullptr);
    dialog->AddProcess(first);
    dialog->AddProcess(second);
    dialog->AddProcess(first);   // already listed: nothing changes
    EXPECT_EQ(dialog->GetProcesses().GetCount(), 2);

    dialog->Update(false);
    EXPECT_EQ(dialog->GetFrameRect().Height(), 48 + title) << "no resize asked";
    dialog->Update(true);
    frame = dialog->GetFrameRect();
    EXPECT_EQ(frame.Width(), 195 + 2 * border);
    EXPECT_EQ(frame.Height(), 2 * 48 + title + 5);
    EXPECT_EQ(first->GetFrameRect(), FWRect(4, 4, 191, 48));
    EXPECT_EQ(second->GetFrameRect(), FWRect(4, 50, 191, 94));
    EXPECT_TRUE(dialog->IsShown());
    // The content's border: black one pixel inside the sunken bevel.
    const uint32_t pixel = Win32Test::BackingPixel(dialog->GetHandle(), border + 1, title + 1);
    EXPECT_EQ(pixel & 0xFFFFFF, 0u);

    dialog->RemoveProcess(first);
    EXPECT_EQ(dialog->GetProcesses().GetCount(), 1);
    delete dialog;
}

TEST_F(StatusWindowTest, BspTreeBuildReportsPercentagesIntoAProcess) {
    FWAppWindow window(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
    window.Show();
    auto* process = new Process(&window, "Shadows", 0, 7, nullptr);
    window.GetRootView()->AddLastChild(process);
    process->SetBounds(FWRect(0, 0, 200, 60));
    // Percentages arrive as counts out of a total of 100.
    process->SetPercent(40);
    EXPECT_EQ(process->GetMaximum(), 100);
    EXPECT_EQ(process->GetValue(), 40);
    EXPECT_STREQ(process->GetTotalText().GetText(), "100");

    process->SetCount(0);
    BSPProgress& progress = *process;
    BuildScatteredTree(progress);
    EXPECT_GT(process->GetValue(), 0);
    EXPECT_LE(process->GetValue(), 100);
}

}  // namespace
