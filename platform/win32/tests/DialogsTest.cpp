// Standard controls, dialogs, message boxes and the file chooser's protocol, driven headless; the
// registry's read side, the program's path, error texts and the code page.
#include "platform/win32/tests/LayerFixture.h"

#include "platform/win32/Win32Controls.h"
#include "platform/win32/Win32Shell.h"

#include <cstring>
#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>

namespace {

class DialogsTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        Win32ShellTest::ResetShell();
        Win32Test::UseInteractiveDialogs(true);
    }
    void TearDown() override {
        Win32Test::SetDialogDriver(nullptr);
        LayerTest::TearDown();
    }
    void Drive(std::vector<std::function<void(HWND)>> steps) {
        auto queue = std::make_shared<std::deque<std::function<void(HWND)>>>(steps.begin(), steps.end());
        Win32Test::SetDialogDriver([queue](HWND dialog) {
            if (queue->empty()) return false;
            auto step = queue->front();
            queue->pop_front();
            step(dialog);
            return true;
        });
    }
    static void Click(HWND control) {
        RECT r;
        GetWindowRect(control, &r);
        Win32Test::ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

TEST_F(DialogsTest, ControlsTellTheirParentOfClicksAndChanges) {
    HWND frame = Frame();
    HWND box = CreateWindowExA(0, "BUTTON", "Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 100, 20, frame,
                               reinterpret_cast<HMENU>(7), nullptr, nullptr);
    HWND edit = CreateWindowExA(0, "edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 40, 100, 20, frame,
                                reinterpret_cast<HMENU>(8), nullptr, nullptr);
    HWND list = CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_EXTENDEDSEL, 10, 70, 100, 100,
                                frame, reinterpret_cast<HMENU>(9), nullptr, nullptr);
    ASSERT_TRUE(box && edit && list);
    Click(box);
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));

    SetFocus(edit);
    Win32Test::TypeText("abc");
    Win32Test::KeyDown(VK_LEFT);
    Win32Test::PumpUntilIdle();
    Win32Test::TypeText("X");
    Win32Test::PumpUntilIdle();
    char text[32] = {};
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "abXc");

    for (const char* item : {"one", "two", "three"}) SendMessageA(list, LB_ADDSTRING, 0, LPARAM(item));
    SendMessageA(list, LB_SETSEL, TRUE, 0);
    SendMessageA(list, LB_SETSEL, TRUE, 2);
    int rows[3] = {};
    EXPECT_EQ(SendMessageA(list, LB_GETSELITEMS, 3, LPARAM(rows)), 2);
    EXPECT_EQ(rows[1], 2);

    std::vector<std::pair<int, int>> commands;
    for (const Logged& m : MessageLog())
        if (m.message == WM_COMMAND) commands.emplace_back(LOWORD(m.wParam), HIWORD(m.wParam));
    EXPECT_EQ(commands.front(), std::make_pair(7, int(BN_CLICKED)));
    EXPECT_EQ(std::count(commands.begin(), commands.end(), std::make_pair(8, int(EN_CHANGE))), 4);
}

TEST_F(DialogsTest, AMessageBoxIsAModalDialogThatAnswersWithTheButtonPressed) {
    HWND frame = Frame(640, 480);
    Drive({[](HWND dialog) {
        char caption[32] = {};
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, "Question");
        Click(GetDlgItem(dialog, IDNO));
    }});
    EXPECT_EQ(MessageBoxA(frame, "Replace it?", "Question", MB_YESNO | MB_ICONWARNING), IDNO);
    Drive({[](HWND) { Win32Test::KeyDown(VK_RETURN); }});
    EXPECT_EQ(MessageBoxA(frame, "Replace it?", "Question", MB_YESNO), IDYES);
    Drive({});   // nobody answers: the box is cancelled rather than waiting
    EXPECT_EQ(MessageBoxA(frame, "Gone", "Note", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(Win32Test::MessageBoxTexts().back(), "Gone");
    EXPECT_EQ(GetTopWindow(frame), nullptr);   // every box went away with its answer
}

TEST_F(DialogsTest, SeveralChosenFilesComeAsTheFolderAndTheirNamesOrTheSizeTheyNeed) {
    std::ofstream(folder / "a.txt") << "a";
    std::ofstream(folder / "b.txt") << "b";
    std::ofstream(folder / "c.dat") << "c";
    HWND frame = Frame(640, 480);
    std::vector<std::string> listed;
    auto chooseBoth = [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, lst1);
        listed.clear();
        for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
            char name[64] = {};
            SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(name));
            listed.push_back(name);
        }
        SendMessageA(list, LB_SETSEL, TRUE, -1);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(lst1, LBN_SELCHANGE), LPARAM(list));
        Win32Test::KeyDown(VK_RETURN);
    };
    char buffer[512] = {};
    OPENFILENAMEA request{};
    request.lStructSize = 76;
    request.hwndOwner = frame;
    request.lpstrFilter = "Text\0*.txt\0All\0*.*\0";
    request.nFilterIndex = 1;
    request.lpstrFile = buffer;
    request.nMaxFile = sizeof buffer;
    std::string start = folder.string();
    request.lpstrInitialDir = start.c_str();
    request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT;
    Drive({chooseBoth});
    ASSERT_TRUE(GetOpenFileNameA(&request));
    EXPECT_EQ(listed, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(std::string(buffer), folder.string());
    EXPECT_EQ(request.nFileOffset, folder.string().size() + 1);
    EXPECT_STREQ(buffer + request.nFileOffset, "a.txt");
    EXPECT_STREQ(buffer + request.nFileOffset + 6, "b.txt");
    EXPECT_EQ(buffer[request.nFileOffset + 12], 0);

    char small[16] = {};
    request.lpstrFile = small;
    request.nMaxFile = sizeof small;
    Drive({chooseBoth});
    EXPECT_FALSE(GetOpenFileNameA(&request));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(std::filesystem::current_path() == folder, false);
}

TEST_F(DialogsTest, WithoutInteractiveDialogsTheChoosersAnswerFromTheQueue) {
    Win32Test::UseInteractiveDialogs(false);
    char buffer[260] = {};
    OPENFILENAMEA request{};
    request.lStructSize = 76;
    request.lpstrFile = buffer;
    request.nMaxFile = sizeof buffer;
    request.lpstrTitle = "Pick";
    Win32ShellTest::QueueFileDialogAnswer("/data/x.prj");
    ASSERT_TRUE(GetOpenFileNameA(&request));
    EXPECT_STREQ(buffer, "/data/x.prj");
    EXPECT_FALSE(GetSaveFileNameA(&request));   // nothing queued: cancelled
    Win32ShellTest::QueueFileDialogAnswer("/data/folder");
    BROWSEINFOA browse{};
    LPITEMIDLIST item = SHBrowseForFolderA(&browse);
    ASSERT_NE(item, nullptr);
    char path[260];
    ASSERT_TRUE(SHGetPathFromIDListA(item, path));
    EXPECT_STREQ(path, "/data/folder");
    IMalloc* allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    allocator->Free(item);
    allocator->Release();
    EXPECT_EQ(Win32ShellTest::FileDialogs().size(), 3u);
}

TEST_F(DialogsTest, TheRegistryReadsTheSettingsFileOverTheLayersDefaults) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::string savedText = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    const char* advanced = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
    auto read = [&](const char* name, DWORD* type) -> long long {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, advanced, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
        DWORD size = 0;
        long long result = -2;
        if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS && size == 4) {
            DWORD value = 0;
            RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(&value), &size);
            result = value;
        }
        RegCloseKey(key);
        return result;
    };
    DWORD type = 0;
    EXPECT_EQ(read("HideFileExt", &type), 0);   // extensions are shown
    EXPECT_EQ(type, REG_DWORD);
    std::filesystem::create_directories(folder / "Talvern");
    std::ofstream(folder / "Talvern" / "registry.ini")
        << "[HKEY_CURRENT_USER\\" << advanced << "]\n\"HideFileExt\"=dword:00000001\n\"Name\"=\"text\"\n";
    EXPECT_EQ(read("hidefileext", &type), 1);
    EXPECT_EQ(read("Name", &type), -2);
    EXPECT_EQ(type, REG_SZ);
    HKEY none = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nobody", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
    if (saved) setenv("XDG_CONFIG_HOME", savedText.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

TEST(SystemCalls, ProgramPathErrorTextAndCodePage) {
    char path[260];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    EXPECT_EQ(std::string(path, n), std::filesystem::read_symlink("/proc/self/exe").string());
    char tiny[4];
    EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, sizeof tiny), 4u);   // cut, and it says so
    EXPECT_EQ(std::strlen(tiny), 3u);

    char text[128] = {};
    EXPECT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 2, 0, text, sizeof text, nullptr), 0u);
    EXPECT_NE(std::string(text).find("No such file"), std::string::npos);

    EXPECT_EQ(GetACP(), 10000u);
    const char macRoman[] = "a\x8A\xA5";   // a, a with diaeresis, bullet
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, macRoman, -1, nullptr, 0), 4);
    char16_t wide[4] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, macRoman, -1, wide, 4), 4);
    EXPECT_EQ(wide[0], u'a');
    EXPECT_EQ(wide[1], u'\u00E4');
    EXPECT_EQ(wide[2], u'\u2022');
    EXPECT_EQ(wide[3], 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, macRoman, -1, wide, 2), 0);
}

}  // namespace
