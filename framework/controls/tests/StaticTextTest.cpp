// Labels: an engraved line takes its text's width, wrapped labels keep their bounds, the stored
// record, and setting texts by view ID.
#include "framework/controls/StaticText.h"

#include "framework/app/ObjectFactory.h"
#include "framework/controls/PushButton.h"
#include "ControlsFixture.h"

#include <cstring>
#include <memory>

namespace {

using StaticTextTest = ControlsTest;

int32_t WidthOf(const char* text) { return FWFontSpec::TextWidth(FWFontSpec(), text, int32_t(std::strlen(text))); }

TEST_F(StaticTextTest, EngravedLineTakesItsTextsWidth) {
    FWStr<31> text("Frames per second");
    StaticText label(nullptr, FWRect(30, 20, 500, 400), &text);
    EXPECT_EQ(label.GetBounds(), FWRect(30, 20, int16_t(30 + WidthOf("Frames per second")), 33));
    EXPECT_EQ(label.GetTextOrigin(), FWPoint(30, 30));

    label.SetText(FWStr<31>("Fps"));
    EXPECT_EQ(label.GetBounds().right, 30 + WidthOf("Fps"));
}

TEST_F(StaticTextTest, WrappedLabelsKeepTheirBounds) {
    FWDynamicString longText("A text far longer than the label is wide, which wraps onto further lines.");
    for (int32_t style : {StaticText::kWrappedBold, StaticText::kWrapped}) {
        StaticText label(nullptr, FWRect(10, 10, 60, 30), &longText, style);
        EXPECT_EQ(label.GetBounds(), FWRect(10, 10, 60, 30));
    }
}

TEST_F(StaticTextTest, SetTextErasesOnlyAShownLabel) {
    FWAppWindow window(kFWDocumentWindowKind, FWRect(20, 20, 320, 220));
    window.Show();
    FWStr<31> text("Wide enough text");
    auto* label = new StaticText(&window, FWRect(10, 10, 0, 0), &text);
    window.GetRootView()->AddLastChild(label);
    FWDrawContext context(&window);
    const FWRect bounds = label->GetBoundsInWindow();
    context.FillRectWithColor(&bounds, FW_Red);
    const uint32_t red = Win32Test::BackingPixel(window.GetHandle(), window.GetBorderWidth() + bounds.left + 2,
                                                 window.GetTitleHeight() + bounds.top + 2);
    auto pixel = [&] {
        return Win32Test::BackingPixel(window.GetHandle(), window.GetBorderWidth() + bounds.left + 2,
                                       window.GetTitleHeight() + bounds.top + 2);
    };
    label->SetVisible(false);
    label->SetText(FWStr<31>("Other"));
    EXPECT_EQ(pixel(), red) << "a hidden label erases nothing";
    EXPECT_EQ(label->GetBounds().right, 10 + WidthOf("Other")) << "but takes the new text";
    label->SetVisible(true);
    label->SetText(FWStr<31>("Wide enough text"));
    EXPECT_NE(pixel(), red);
}

TEST_F(StaticTextTest, SettersByIDChangeOnlyLabels) {
    FWAppWindow window(kFWDocumentWindowKind, FWRect(20, 20, 320, 220));
    FWStr<31> text("Count");
    auto* label = new StaticText(&window, FWRect(10, 10, 0, 0), &text);
    auto* button = new PushButton(&window, FWRect(10, 40, 80, 60), &text, 0);
    window.GetRootView()->AddLastChild(label);
    window.GetRootView()->AddLastChild(button);
    EXPECT_EQ(Ctl_SetStaticText(&window, button->GetID(), FWStr<31>("Changed"), nullptr), 0);
    EXPECT_STREQ(button->GetTitle().GetText(), "Count");
    Ctl_SetStaticTextNumber(&window, label->GetID(), -12, nullptr);
    EXPECT_STREQ(label->GetText().GetText(), "-12");
}

TEST_F(StaticTextTest, StoredRecordRoundTripAndUnknownVersion) {
    FWStr<63> text("Title of the wrapped label");
    StaticText original(nullptr, FWRect(5, 6, 200, 40), &text, StaticText::kWrappedBold);
    original.SetVisible(false);
    const std::string path = Path("label.bin");
    {
        GlobalSerialStream out(FWDynamicString(path.c_str()), SerialStream::kWriting, 0);
        original.WriteTo(out);
        out.FinishWriting();
    }
    std::vector<unsigned char> bytes = ReadBytes(path);
    {
        GlobalSerialStream in(bytes.data(), uint32_t(bytes.size()), SerialStream::kReading);
        std::unique_ptr<FWView> made(ObjectFactory<FWView>::Find("StaticText")->Create());
        made->ReadFrom(in, nullptr);
        auto* read = dynamic_cast<StaticText*>(made.get());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetStyle(), StaticText::kWrappedBold);
        EXPECT_STREQ(read->GetText().GetText(), "Title of the wrapped label");
        EXPECT_EQ(read->GetBounds(), FWRect(5, 6, 200, 40));
        EXPECT_TRUE(read->IsVisible()) << "stored invisible, read visible";
    }
    bytes[5] = 2;   // the label's own class version, right after the stream frame
    GlobalSerialStream in(bytes.data(), uint32_t(bytes.size()), SerialStream::kReading);
    StaticText read;
    read.ReadFrom(in, nullptr);
    EXPECT_EQ(read.GetStyle(), StaticText::kEngraved);
    EXPECT_EQ(read.GetTextOrigin(), FWPoint(0, 0));
    EXPECT_EQ(read.GetText().GetLength(), 0u);
    EXPECT_EQ(read.GetBounds(), FWRect(5, 6, 200, 40)) << "the view part is still read";
}

}  // namespace
