// A popup menu built from a menu record answers the chosen item's command number.
#include "animator/layout/MenuResources.h"

#include "framework/app/FWApp.h"
#include "framework/app/FWMenu.h"
#include "framework/app/FWWin32App.h"
#include "framework/controls/FWPopupMenu.h"
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Test.h"
#include "util/ResourceData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kH = 150, kV = 120;

Win32Test::InputStep AtFrame(int h, int v, bool left, int polls, int msPerPoll = 0) {
    POINT p{h, v};
    ClientToScreen(FW_GetFrameWindow(), &p);
    Win32Test::InputStep step;
    step.x = p.x;
    step.y = p.y;
    step.left = left;
    step.polls = polls;
    step.msPerPoll = msPerPoll;
    return step;
}

// Once the menu is built: press at the opening point, drag onto the third item and release there.
void DragToThirdItem(FWPopupMenu* popup) {
    int top = kV;
    FWUserOp* op = popup->GetOpMenu()->GetFirstChild();
    for (int i = 0; i < 2; ++i, op = op->GetNextSibling()) top += popup->GetItemHeight(op);
    const int middle = top + popup->GetItemHeight(op) / 2;
    POINT p{kH, kV};
    ClientToScreen(FW_GetFrameWindow(), &p);
    Win32Test::MoveMouse(p.x, p.y);
    Win32Test::PressButton(VK_LBUTTON);
    MSG m;
    while (PeekMessageA(&m, nullptr, WM_MOUSEMOVE, WM_RBUTTONDBLCLK, PM_REMOVE)) {
    }
    Win32Test::ScriptInput({AtFrame(kH, kV, true, 2), AtFrame(kH + 20, middle, true, 30, 5),
                            AtFrame(kH + 20, middle, false, 100000, 1)});
}

std::vector<uint8_t> Item(const char* text) {
    std::vector<uint8_t> b = {0, 0, 0, 0, 0, 0, 0, 0, 's', 't', 'n', 'd', uint8_t(std::strlen(text))};
    b.insert(b.end(), text, text + std::strlen(text));
    return b;
}

class PopupFromRecord : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Win32Test::SetScreenSize(800, 600);
        Win32Test::FreezeClock(true);
        folder = std::filesystem::temp_directory_path() / ("popup-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(WINDOWS_TEST_RSRC, folder / "prog.rsrc");
        const std::string program = (folder / "prog").string();
        const char* argv[] = {program.c_str()};
        FW_SetProgramArguments(1, argv);
        FW_StartFramework();
        app = new FWApp;
        window = new FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
        window->Show();
        std::vector<uint8_t> menu = {0, 0, 0, 0, 0, 0, 0, 4};
        for (const char* text : {"Alpha", "Beta", "Gamma", "Delta"}) {
            const std::vector<uint8_t> item = Item(text);
            menu.insert(menu.end(), item.begin(), item.end());
        }
        memory.Add(FourCC("FMNU"), 250, menu);
        Rsrc_SetSource(&memory);
    }
    void TearDown() override {
        Rsrc_SetSource(nullptr);
        delete window;
        FW_DeleteApplication();
        Win32Test::Reset();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    FWApp* app = nullptr;
    FWAppWindow* window = nullptr;
    MemoryResourceSource memory;
};
}  // namespace

TEST_F(PopupFromRecord, ChosenItemAnswersItsDerivedCommandNumber) {
    const FWPoint at(kH, kV);
    EXPECT_EQ(Popup_ShowWithSetup(250, 0, 2, &at, DragToThirdItem), 0x00FA0003);
}
