// A dialog compiled from one layout holding every basic control: the tree and each control's fields
// equal the layout's source, writing it and reading it back gives the same bytes, and the drawn
// dialog matches the kept screenshot.
#include "ControlsFixture.h"

#include "framework/app/FWViewMngr.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/Divider.h"
#include "framework/controls/EditText.h"
#include "framework/controls/FWUserControl.h"
#include "framework/controls/Group.h"
#include "framework/controls/PictureBox.h"
#include "framework/controls/RadioButtonSet.h"
#include "framework/controls/Scroller.h"
#include "framework/controls/StaticText.h"
#include "framework/controls/TabControl.h"
#include "framework/util/FWValueScanners.h"
#include "platform/win32/tests/LayerFixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <filesystem>

namespace {

std::vector<FWView*> PreOrder(FWView* root) {
    std::vector<FWView*> out;
    PreorderTraversal<FWView> walk;
    for (FWView* v = walk.Start(root); v; v = walk.Next()) out.push_back(v);
    return out;
}

// The layout as the window's views write it: format, counter, then each view's record.
std::vector<unsigned char> WriteLayout(FWViewMngr& manager, const std::string& path) {
    {
        GlobalSerialStream out(FWStr<255>(path.c_str()), SerialStream::kWriting, 0);
        std::vector<FWView*> views = PreOrder(manager.GetViewTree());
        out.WriteSInt32(2);
        out.WriteSInt32(manager.GetIDCounter());
        out.WriteSInt32(int32_t(views.size()));
        for (FWView* v : views) {
            out.WriteString(FWStr<255>(v->GetClassName()));
            const uint32_t size = out.WriteSizePlaceholder();
            v->WriteTo(out);
            out.PatchBlockSize(size);
        }
        out.FinishWriting();
    }
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

struct Entry {
    const char* className;
    int32_t id;
    int32_t parent;
};

const std::vector<Entry> kSource = {
    {"ParentWindow", 1001, 0}, {"EditText", 1002, 1001},   {"EditText", 1003, 1001},   {"CheckBox", 1004, 1001},
    {"RadioButtonSet", 1005, 1001}, {"Divider", 1006, 1001}, {"Group", 1007, 1001},    {"PictureBox", 1008, 1007},
    {"TabControl", 1010, 1001}, {"BranchItem", 1011, 1010}, {"CheckBox", 1013, 1011},  {"BranchItem", 1012, 1010},
    {"StaticText", 1014, 1012}, {"Scroller", 1009, 1001},   {"FWUserControl", 1015, 1001},
};

template <typename T> T& ViewOf(FWAppWindow& w, int32_t id) {
    T* view = dynamic_cast<T*>(w.ViewMngr().FindView(id));
    EXPECT_NE(view, nullptr) << id;
    if (!view) throw std::runtime_error("missing view");
    return *view;
}

void ExpectTreeAndFields(FWAppWindow& w) {
    std::vector<FWView*> views = PreOrder(w.ViewMngr().GetViewTree());
    ASSERT_EQ(views.size(), kSource.size());
    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(kSource[i].id);
        EXPECT_STREQ(views[i]->GetClassName(), kSource[i].className);
        EXPECT_EQ(views[i]->GetID(), kSource[i].id);
        EXPECT_EQ(views[i]->GetParent() ? views[i]->GetParent()->GetID() : 0, kSource[i].parent);
    }
    const FWFontMetrics m = FWFontSpec::GetMetrics(w.textFont);
    const int16_t lineHeight = int16_t(m.ascent + m.descent + 6);

    auto& name = ViewOf<EditText>(w, 1002);
    EXPECT_STREQ(name.GetLabel().GetText(), "Name:");
    EXPECT_EQ(name.GetFrame(), FWRect(60, 10, 200, int16_t(10 + lineHeight)));
    EXPECT_FALSE(name.IsNumericEntry());
    auto& count = ViewOf<EditText>(w, 1003);
    EXPECT_TRUE(count.IsNumericEntry());
    EXPECT_EQ(count.GetValueKind(), kFWSignedInteger);
    EXPECT_EQ(count.GetScanner(), FWU_GetValueScanner(kFWSignedInteger, false));
    EXPECT_EQ(count.GetStoredNumber(), 4);

    auto& limit = ViewOf<CheckBox>(w, 1004);
    EXPECT_STREQ(limit.GetTitle().GetText(), "Limit count");
    EXPECT_EQ(limit.GetDependent(0), 1003);
    EXPECT_TRUE(limit.GetValue());
    EXPECT_EQ(limit.GetBounds(), FWRect(10, 60, 110, 76)) << "stored bounds are kept";

    auto& quality = ViewOf<RadioButtonSet>(w, 1005);
    ASSERT_EQ(quality.GetCount(), 3);
    EXPECT_EQ(quality.GetSelected(), 1);
    EXPECT_EQ(quality.GetLabelWidth(), 60);
    EXPECT_EQ(quality.GetBounds(), FWRect(10, 84, 86, 126));
    EXPECT_EQ(quality.GetButton(1).imageRect, FWRect(11, 99, 23, 111));
    EXPECT_EQ(quality.GetButton(2).hitRect, FWRect(10, 112, 87, 127));
    EXPECT_STREQ(quality.GetLabel(2).text.GetText(), "High");
    EXPECT_EQ(quality.GetLabel(2).position, FWPoint(26, 123));

    auto& divider = ViewOf<Divider>(w, 1006);
    EXPECT_TRUE(divider.IsHorizontal());
    EXPECT_EQ(divider.GetBounds(), FWRect(10, 132, 200, 134));

    auto& group = ViewOf<Group>(w, 1007);
    EXPECT_EQ(group.GetStyle(), Group::kEngraved);
    EXPECT_STREQ(group.GetTitle().GetText(), "Picture");
    EXPECT_EQ(group.GetFrameRect(), FWRect(10, 145, 200, 250));
    EXPECT_EQ(group.GetTitlePosition(), FWPoint(22, 150));

    auto& picture = ViewOf<PictureBox>(w, 1008);
    EXPECT_EQ(picture.GetImageId(), 2008);
    EXPECT_NE(picture.GetImage(), nullptr);
    EXPECT_NE(picture.GetImage(), FW_GetPlaceholderImage());
    EXPECT_EQ(picture.GetImageRect(), FWRect(21, 161, 37, 177));

    auto& tabs = ViewOf<TabControl>(w, 1010);
    ASSERT_EQ(tabs.GetTabCount(), 2);
    EXPECT_STREQ(tabs.GetTitle(0).GetText(), "Shading");
    EXPECT_STREQ(tabs.GetTitle(1).GetText(), "Output");
    EXPECT_EQ(tabs.GetCurrentIndex(), 0);
    EXPECT_EQ(tabs.GetPanelRect(), FWRect(210, 28, 380, 130));
    EXPECT_EQ(tabs.GetTab(0).rect.left, 220);
    EXPECT_TRUE(ViewOf<CheckBox>(w, 1013).IsShown());
    EXPECT_FALSE(ViewOf<StaticText>(w, 1014).IsShown());

    auto& scroller = ViewOf<Scroller>(w, 1009);
    EXPECT_EQ(scroller.visible, 20);
    EXPECT_EQ(scroller.total, 50);
    EXPECT_EQ(scroller.position, 10);
    EXPECT_EQ(scroller.maximum, 30);
    EXPECT_EQ(scroller.thumbLength, 44);
    EXPECT_EQ(scroller.trackLength, 66);

    EXPECT_EQ(ViewOf<FWUserControl>(w, 1015).GetBounds(), FWRect(220, 200, 380, 240));
}

using EveryControlLayoutTest = ControlsTest;

TEST_F(EveryControlLayoutTest, TreeAndFieldsEqualTheSourceAndSurviveWritingAndReadingBack) {
    FWAppWindow w(kFWDocumentWindowKind);
    ASSERT_TRUE(w.Open(nullptr, 310));
    w.Show();
    ExpectTreeAndFields(w);

    const std::vector<unsigned char> written = WriteLayout(w.ViewMngr(), Path("first.wint"));
    FWAppWindow again(kFWDocumentWindowKind);
    ASSERT_TRUE(again.OpenAt(nullptr, FWRect(10, 10, 60, 60)));
    ASSERT_TRUE(again.ViewMngr().ReadLayoutData(written.data(), uint32_t(written.size())))
        << "a layout holding a user control reads back";
    again.Show();
    ExpectTreeAndFields(again);
    EXPECT_EQ(WriteLayout(again.ViewMngr(), Path("second.wint")), written);
}

TEST_F(EveryControlLayoutTest, ImplausibleCountsAreRefusedBeforeAllocating) {
    FWAppWindow w(kFWDocumentWindowKind);
    ASSERT_TRUE(w.Open(nullptr, 310));
    w.Show();
    std::vector<unsigned char> bytes = WriteLayout(w.ViewMngr(), Path("layout.wint"));
    // The radio set's count follows its FWView record; find the record by its first label.
    const std::string low = "Low";
    auto at = std::search(bytes.begin(), bytes.end(), low.begin(), low.end());
    ASSERT_NE(at, bytes.end());
    const size_t countOffset = size_t(at - bytes.begin()) - 4 - 20 - 4;
    ASSERT_EQ(bytes[countOffset + 3], 3);
    for (uint32_t bad : {0x7FFFFFFFu, 0xFFFFFFFFu}) {
        std::vector<unsigned char> damaged = bytes;
        for (int i = 0; i < 4; ++i) damaged[countOffset + size_t(i)] = uint8_t(bad >> (24 - 8 * i));
        FWAppWindow reader(kFWDocumentWindowKind);
        ASSERT_TRUE(reader.OpenAt(nullptr, FWRect(10, 10, 60, 60)));
        EXPECT_FALSE(reader.ViewMngr().ReadLayoutData(damaged.data(), uint32_t(damaged.size()))) << std::hex << bad;
    }
}

TEST_F(EveryControlLayoutTest, OlderAndUnknownRecordVersionsRead) {
    FWAppWindow w(kFWDocumentWindowKind);
    ASSERT_TRUE(w.Open(nullptr, 311));
    auto& old = ViewOf<EditText>(w, 1002);
    const int32_t labelWidth = FWFontSpec::TextWidth(w.textFont, "Old:", 4);
    EXPECT_EQ(old.GetFrame().left, 10 + labelWidth + 2) << "version 1 lays out from the stored bounds";
    EXPECT_TRUE(old.IsNumericEntry());
    EXPECT_TRUE(old.IsRelativeAllowed());
    EXPECT_EQ(old.GetScanner(), FWU_GetValueScanner(kFWUnsignedInteger, true));
    EXPECT_EQ(old.GetStoredNumber(), 9);
    old.SetText("12");
    EXPECT_EQ(old.GetLength(), 2) << "the field has its engine";
    auto& none = ViewOf<RadioButtonSet>(w, 1003);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.GetBounds().Height(), 0);
    EXPECT_FALSE(ViewOf<Divider>(w, 1004).IsHorizontal()) << "an unknown version keeps the defaults";
}

TEST_F(EveryControlLayoutTest, ControlsWorkTogetherInTheDialog) {
    FWAppWindow w(kFWDocumentWindowKind);
    ASSERT_TRUE(w.Open(nullptr, 310));
    w.Show();
    Ctl_SetCheckBox(&w, 1004, false, nullptr);
    EXPECT_TRUE(w.ViewMngr().FindView(1003)->IsDisabled()) << "the count follows its check box";
    Ctl_SetCheckBox(&w, 1004, true, nullptr);
    EXPECT_FALSE(w.ViewMngr().FindView(1003)->IsDisabled());
    EXPECT_EQ(Ctl_GetRadioButtonSet(&w, 1005), 1);
    EXPECT_EQ(Ctl_GetTabControl(&w, 1010), 0);
    EXPECT_EQ(Ctl_GetTabControl(&w, 1004), 0) << "a check box is no tab control";
}

TEST_F(EveryControlLayoutTest, DrawnDialogMatchesTheKeptScreenshot) {
    FWAppWindow w(kFWDocumentWindowKind);
    ASSERT_TRUE(w.Open(nullptr, 310));
    Ctl_SetEditText(&w, 1002, std::make_unique<FWStr<31>>("Spot light").get(), nullptr);
    Ctl_SetEditTextInteger(&w, 1003, 128, nullptr);
    w.Show();
    w.Select();
    Deliver();
    Win32Test::PumpUntilIdle();
    const std::string shot = Path("every-control.png");
    ASSERT_TRUE(Win32Test::Screenshot(FW_GetFrameWindow(), shot));
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    const std::string golden =
        std::string(source ? source : ".") + "/framework/controls/tests/data/every-control-golden.png";
    if (std::getenv("SUITE_UPDATE_GOLDEN"))
        std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
    RgbImage got = ReadImage(shot), want = ReadImage(golden);
    ASSERT_GT(want.width, 0) << "no golden image at " << golden;
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    EXPECT_TRUE(got.rgb == want.rgb) << "the screenshot differs from " << golden << "; see " << shot;
}

}  // namespace
