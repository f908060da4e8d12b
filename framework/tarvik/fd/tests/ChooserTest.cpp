// The open, save and folder choosers driven headless through the layer's real dialogs.
#include "ChooserFixture.h"

#include "framework/app/ImageBuffer.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/fd/FD_Choosers.h"
#include "framework/tarvik/fd/FD_Controls.h"

#include <cstring>

using namespace Tarvik;

namespace {

constexpr uint32_t kPrj = 0x70726A20;   // 'prj '
constexpr uint32_t kImg = 0x696D6720;   // 'img '

std::string Native(const FS_Path& path) {
    FWDynamicString text;
    FS_GetNativePath(path, text);
    return text.GetText();
}

struct Recorder : FD_ControlHandler {
    std::vector<std::vector<std::string>> selections;
    std::vector<std::string> folders;
    std::vector<int32_t> changed;
    void ControlChanged(FD_Control* control) override { changed.push_back(control->GetItemNumber()); }
    void SelectionChanged(const std::vector<FS_Path>& selection) override {
        std::vector<std::string> names;
        for (const FS_Path& path : selection) names.push_back(Native(path));
        selections.push_back(names);
    }
    void FolderChanged(const FS_Path& folder) override {
        FWDynamicString text;
        FS_GetNativeDirectoryPath(folder, text);
        folders.push_back(text.GetText());
    }
};

// Accepts texts made of digits only (and the empty text).
struct Digits : FD_TextFilter {
    std::vector<std::string> offered;
    bool Accept(const FWString& candidate) override {
        offered.push_back(candidate.GetText());
        for (const char* p = candidate.GetText(); *p; ++p)
            if (*p < '0' || *p > '9') return false;
        return true;
    }
};

class OpenChooserTest : public ChooserTest {
protected:
    void SetUp() override {
        ChooserTest::SetUp();
        FS_RegisterFileType(kPrj, FWDynamicString("prj"), 0);
        FS_RegisterFileType(kImg, FWDynamicString("img"), 0);
        Touch(folder / "a.prj");
        Touch(folder / "b c.prj");
        Touch(folder / "other.img");
        FS_SetFromNativePath(start, (folder.string() + "/").c_str());
    }
    void TearDown() override {
        FS_UnregisterFileType(kPrj);
        FS_UnregisterFileType(kImg);
        ChooserTest::TearDown();
    }
    FS_Path start;
};

TEST_F(OpenChooserTest, TypedNamesAreTakenInTheShownFolderAndTheHandlerFollowsEveryChange) {
    Recorder handler;
    FD_CheckBox box(1000, FWRect(10, 0, 200, 20), "Compute Preview Image");
    FD_PopupMenu show(1001, FWRect(10, 30, 200, 50), "Show");
    FD_EditText number(1002, FWRect(10, 60, 200, 80), "Frame");
    FD_ImagePreview preview(1003, FWRect(220, 0, 284, 48));
    preview.GetImage().Fill(FWColor32::FromARGB(0xFFC81E1E));
    for (const char* item : {"None", "Small", "Large"}) show.AddItem(item);
    show.SetSelection(2);
    number.SetText("12");
    Digits digits;
    number.SetFilter(&digits);
    for (FD_Control* control : std::initializer_list<FD_Control*>{&box, &show, &number, &preview}) handler.AddControl(control);

    FD_PickFileDialog chooser;
    uint32_t prj[] = {kPrj};
    chooser.filters.AddFilter("Projects", prj, 1);
    chooser.SetControlHandler(&handler);
    chooser.SetFolder(start);
    int beeps = Win32Test::BeepCount();
    std::string fieldAfterFilter;
    int popupAtStart = -2;
    uint32_t previewPixel = 0;
    Drive({
        [&](HWND dialog) {
            popupAtStart = int(SendMessageA(show.GetPAC()->GetWindow(), CB_GETCURSEL, 0, 0));
            previewPixel = Win32Test::BackingPixel(preview.GetPAC()->GetWindow(), 10, 10);
            Type(GetDlgItem(dialog, edt1), "\"a.prj\" \"b c.prj\"");
        },
        [&](HWND) { Click(box.GetPAC()->GetWindow()); },
        [&](HWND) {
            SetFocus(show.GetPAC()->GetWindow());
            Win32Test::KeyDown(VK_DOWN);   // the same (last) item again: no change
            Win32Test::KeyUp(VK_DOWN);
        },
        [&](HWND) {
            Win32Test::KeyDown(VK_UP);
            Win32Test::KeyUp(VK_UP);
        },
        [&](HWND) {
            HWND field = number.GetPAC()->GetWindow();
            SetFocus(field);
            SendMessageA(field, EM_SETSEL, 2, 2);
            Win32Test::TypeText("a");
        },
        [&](HWND) {
            fieldAfterFilter = Text(number.GetPAC()->GetWindow());
            Win32Test::KeyDown(VK_RETURN);
        },
    });
    std::vector<FS_Path> results;
    ASSERT_TRUE(chooser.RunMultiple("Open Projects", results));

    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(Native(results[0]), (folder / "a.prj").string());
    EXPECT_EQ(Native(results[1]), (folder / "b c.prj").string());
    EXPECT_EQ(results[0].GetFileType(), kPrj);
    EXPECT_EQ(results[1].GetFileType(), kPrj);
    ASSERT_FALSE(handler.folders.empty());
    EXPECT_EQ(handler.folders.front(), folder.string() + "/");
    ASSERT_FALSE(handler.selections.empty());
    EXPECT_EQ(handler.selections.back(), (std::vector<std::string>{(folder / "a.prj").string(), (folder / "b c.prj").string()}));
    EXPECT_EQ(popupAtStart, 2);
    // The picture once the chooser is up, the check box once, the popup once (choosing the selected
    // item again is no change).
    EXPECT_EQ(handler.changed, (std::vector<int32_t>{1003, 1000, 1001}));
    EXPECT_EQ(previewPixel & 0xFFFFFF, 0xC81E1Eu);   // the program's picture, drawn by the preview procedure
    EXPECT_TRUE(box.GetValue());
    EXPECT_EQ(show.GetSelection(), 1);
    EXPECT_EQ(fieldAfterFilter, "12");
    EXPECT_EQ(digits.offered.back(), "12a");
    EXPECT_EQ(Win32Test::BeepCount(), beeps + 1);
    FWDynamicString kept;
    number.GetText(kept);
    EXPECT_STREQ(kept.GetText(), "12");
    EXPECT_EQ(box.GetPAC()->GetWindow(), nullptr);
    // The process's current folder is not where the names were looked up, and it did not change.
    EXPECT_NE(std::filesystem::current_path(), folder);
}

TEST_F(OpenChooserTest, ANameThatIsNotAFileEmptiesTheSelectionAndOkKeepsTheChooserOpen) {
    struct Case {
        const char* typed;
        bool layerRefuses;   // the chooser itself says the file is missing
    };
    for (const Case& c : {Case{"missing.prj", true}, Case{"\"a.prj\"  \"b c.prj\"", false}, Case{"\"a.prj", false}}) {
        SCOPED_TRACE(c.typed);
        Recorder handler;
        FD_CheckBox box(1000, FWRect(0, 0, 100, 20), "Option");
        handler.AddControl(&box);
        FD_PickFileDialog chooser;
        chooser.SetControlHandler(&handler);
        chooser.SetFolder(start);
        Win32Test::QueueMessageBoxAnswer(IDOK);
        size_t textsBefore = Win32Test::MessageBoxTexts().size();
        bool stillOpen = false;
        Drive({
            [&](HWND dialog) {
                Type(GetDlgItem(dialog, edt1), "a.prj");
            },
            [&](HWND dialog) {
                SetWindowTextA(GetDlgItem(dialog, edt1), "");
                Type(GetDlgItem(dialog, edt1), c.typed);
            },
            [&](HWND) { Win32Test::KeyDown(VK_RETURN); },
            [&](HWND dialog) { stillOpen = IsWindow(dialog) && IsWindowVisible(dialog); },
        });
        std::vector<FS_Path> results;
        EXPECT_FALSE(chooser.RunMultiple("Open", results));
        EXPECT_TRUE(results.empty());
        EXPECT_TRUE(stillOpen);
        ASSERT_FALSE(handler.selections.empty());
        EXPECT_TRUE(handler.selections.back().empty());
        bool sawOne = false;
        for (const auto& s : handler.selections) sawOne = sawOne || s.size() == 1;
        EXPECT_TRUE(sawOne);
        auto texts = Win32Test::MessageBoxTexts();
        EXPECT_EQ(texts.size() > textsBefore && texts.back().find("File not found") != std::string::npos, c.layerRefuses);
    }
}

TEST_F(OpenChooserTest, ASingleChoiceComesBackWithItsTypeAndTheFiltersShowOnlyTheirTypes) {
    FD_PickFileDialog chooser;
    uint32_t prj[] = {kPrj};
    chooser.filters.AddFilter("Projects", prj, 1);
    chooser.SetFolder(start);
    std::vector<std::string> listed;
    Drive({
        [&](HWND dialog) {
            HWND list = GetDlgItem(dialog, lst1);
            for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
                char text[260] = {};
                SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
                listed.push_back(text);
            }
            SendMessageA(list, LB_SETCURSEL, 0, 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(lst1, LBN_SELCHANGE), LPARAM(list));
        },
        [&](HWND) { Win32Test::KeyDown(VK_RETURN); },
    });
    FS_Path result;
    ASSERT_TRUE(chooser.Run("Open", result));
    EXPECT_EQ(listed, (std::vector<std::string>{"a.prj", "b c.prj"}));
    EXPECT_EQ(Native(result), (folder / "a.prj").string());
    EXPECT_EQ(result.GetFileType(), kPrj);
}

TEST(FilterStringTest, PatternsFollowTheRegisteredExtensions) {
    FS_RegisterFileType(kPrj, FWDynamicString("prj"), 0);
    FS_RegisterFileType(kImg, FWDynamicString("img"), 0);
    FS_RegisterFileType(kImg, FWDynamicString("pic"), 0);
    FD_FileFilterList filters;
    uint32_t both[] = {kPrj, kImg};
    uint32_t all[] = {kFD_AllFiles};
    uint32_t unknown[] = {0x7A7A7A7A};
    filters.AddFilter("Both", both, 2);
    filters.AddFilter("All Files", all, 1);
    filters.AddFilter("Unknown", unknown, 1);
    std::vector<char> text = FD_BuildFilterString(filters);
    std::string expected("Both\0*.prj;*.img;*.pic\0All Files\0*.*\0Unknown\0*.*\0\0", 50);
    EXPECT_EQ(std::string(text.begin(), text.end()), expected);
    EXPECT_EQ(FD_BuildFilterString(FD_FileFilterList()), std::vector<char>{'\0'});
    FS_UnregisterFileType(kPrj);
    FS_UnregisterFileType(kImg);
}

TEST_F(ChooserTest, TheSaveChooserCutsNamesThatMakeThePathTooLong) {
    // A folder whose path is 250 characters long.
    std::string base = folder.string() + "/";
    auto longFolder = std::filesystem::path(base + std::string(250 - base.size(), 'f'));
    std::filesystem::create_directories(longFolder);
    ASSERT_EQ(longFolder.string().size(), 250u);
    FS_Path where;
    FS_SetFromNativePath(where, (longFolder.string() + "/").c_str());
    FD_SaveFileDialog chooser;
    chooser.SetDirectory(where);
    for (int i = 0; i < 3; ++i) Win32Test::QueueMessageBoxAnswer(IDOK);
    int beeps = Win32Test::BeepCount();
    std::string afterNine, afterMore;
    Drive({
        [&](HWND dialog) { Type(GetDlgItem(dialog, edt1), "abcdefghi"); },
        [&](HWND dialog) {
            afterNine = Text(GetDlgItem(dialog, edt1));
            Win32Test::TypeText("xy");
        },
        [&](HWND dialog) { afterMore = Text(GetDlgItem(dialog, edt1)); },
    });
    FS_Path result;
    EXPECT_FALSE(chooser.Run("Save", 0, result));
    // Folder text and name with their terminating zeros may take 259 bytes: past 7 characters every
    // typed one is cut again. The first cut shows the message, each later one only beeps.
    EXPECT_EQ(afterNine, "abcdefg");
    EXPECT_EQ(afterMore, "abcdefg");
    auto texts = Win32Test::MessageBoxTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("The file name is too long!")), 1);
    EXPECT_EQ(Win32Test::BeepCount(), beeps + 3);
}

TEST_F(ChooserTest, TheSaveChooserGivesTheTypedNameWithTheTypesExtension) {
    constexpr uint32_t kDoc = 0x646F6320;   // 'doc '
    FS_RegisterFileType(kDoc, FWDynamicString("doc"), 0);
    FS_Path where;
    FS_SetFromNativePath(where, (folder.string() + "/").c_str());
    FD_SaveFileDialog chooser;
    chooser.SetDirectory(where);
    chooser.SetDefaultName("proposed");
    std::string proposed;
    Drive({
        [&](HWND dialog) {
            proposed = Text(GetDlgItem(dialog, edt1));
            SetWindowTextA(GetDlgItem(dialog, edt1), "");
            Type(GetDlgItem(dialog, edt1), "scene");
        },
        [&](HWND) { Win32Test::KeyDown(VK_RETURN); },
    });
    FS_Path result;
    ASSERT_TRUE(chooser.Run("Save", kDoc, result));
    EXPECT_EQ(proposed, "proposed");
    EXPECT_EQ(Native(result), (folder / "scene.doc").string());
    EXPECT_EQ(result.GetFileType(), kDoc);
    FS_UnregisterFileType(kDoc);
}

TEST_F(ChooserTest, TheFolderChooserReturnsTheChosenFolderAndFalseOnCancel) {
    std::filesystem::create_directories(folder / "inner");
    FS_Path where;
    FS_SetFromNativePath(where, (folder.string() + "/").c_str());
    FD_PickFolderDialog chooser;
    chooser.SetFolder(where);
    std::string shown;
    Drive({
        [&](HWND dialog) {
            shown = Text(GetDlgItem(dialog, stc4));
            HWND list = GetDlgItem(dialog, lst1);
            SendMessageA(list, LB_SETCURSEL, 0, 0);
            Click(GetDlgItem(dialog, IDOK));
        },
    });
    FS_Path result;
    ASSERT_TRUE(chooser.Run("Choose a folder", result));
    EXPECT_EQ(shown, folder.string());
    FWDynamicString text;
    FS_GetNativeDirectoryPath(result, text);
    EXPECT_EQ(std::string(text.GetText()), (folder / "inner").string() + "/");

    FS_Path untouched = result;
    Drive({});
    EXPECT_FALSE(chooser.Run("Choose a folder", result));
    EXPECT_TRUE(FS_Path::IsEqual(result, untouched));
}

TEST_F(ChooserTest, ChoosersAreCentredOverTheFrameAndKeptOnTheDesktop) {
    SetWindowPos(frame, nullptr, 100, 0, 600, 400, SWP_NOZORDER);
    HWND chooser = CreateWindowExA(0, "TestFrame", "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, frame, nullptr, nullptr, nullptr);
    FD_CenterOverFrame(chooser);
    RECT r;
    GetWindowRect(chooser, &r);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 50);
    // Wider than the room to the desktop's right edge: pulled back so its right edge meets it.
    SetWindowPos(frame, nullptr, 700, 0, 300, 400, SWP_NOZORDER);
    SetWindowPos(chooser, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    FD_CenterOverFrame(chooser);
    GetWindowRect(chooser, &r);
    EXPECT_EQ(r.right, 1024);
}

// A text field with its filter, outside any chooser: what the filter is offered for each change.
TEST_F(ChooserTest, TheFilterIsOfferedTheTextAfterEachChange) {
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, frame, nullptr, nullptr, nullptr);
    FD_EditText field(1000, FWRect(0, 0, 200, 20), "");
    struct Offered : FD_TextFilter {
        std::vector<std::string> texts;
        bool Accept(const FWString& candidate) override {
            texts.push_back(candidate.GetText());
            return true;
        }
    } offered;
    field.SetFilter(&offered);
    field.GetPAC()->SetWindow(edit);
    field.GetPAC()->Attach(nullptr);
    struct Case {
        const char* text;
        int from, to;
        UINT message;
        WPARAM wParam;
        const char* candidate;
    };
    const Case cases[] = {
        {"12", 2, 2, WM_CHAR, '.', "12."},
        {"12", 0, 0, WM_CHAR, 8, "12"},             // Backspace at the very start
        {"12", 2, 2, WM_KEYDOWN, VK_DELETE, "12"},  // Delete at the very end
        {"123", 1, 1, WM_KEYDOWN, VK_DELETE, "13"},
        {"123", 1, 2, WM_PASTE, 0, "13453"},        // "345" over the selected "2"
        {"123", 0, 2, WM_CUT, 0, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.candidate);
        OpenClipboard(nullptr);
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GHND, 4);
        std::memcpy(GlobalLock(block), "345", 4);
        GlobalUnlock(block);
        SetClipboardData(CF_TEXT, block);
        CloseClipboard();
        SetWindowTextA(edit, c.text);
        SendMessageA(edit, EM_SETSEL, WPARAM(c.from), LPARAM(c.to));
        offered.texts.clear();
        SendMessageA(edit, c.message, c.wParam, 0);
        ASSERT_EQ(offered.texts.size(), 1u);
        EXPECT_EQ(offered.texts[0], c.candidate);
        EXPECT_EQ(Text(edit), c.candidate);   // accepted: the field made the change itself
    }
    field.GetPAC()->Detach();
    FWDynamicString kept;
    field.GetText(kept);
    EXPECT_STREQ(kept.GetText(), "3");
}

}  // namespace
