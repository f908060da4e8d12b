// Push, OK and Cancel buttons: sizes, pictures, layout of the title, copies, the stored record and
// the registered creators.
#include "framework/controls/PushButton.h"

#include "framework/app/ImageBuffer.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"
#include "ControlsFixture.h"

#include <memory>
#include <tuple>

namespace {

using ButtonTest = ControlsTest;

TEST_F(ButtonTest, SidesBelowSevenPixelsBecomeTwenty) {
    struct Case {
        FWRect given, expected;
    };
    const Case cases[] = {
        {FWRect(10, 10, 16, 40), FWRect(10, 10, 30, 40)},
        {FWRect(10, 10, 60, 16), FWRect(10, 10, 60, 30)},
        {FWRect(10, 10, 17, 17), FWRect(10, 10, 17, 17)},
        {FWRect(), FWRect(0, 0, 20, 20)},
    };
    for (const Case& c : cases) {
        PushButton button(nullptr, c.given, nullptr, 0);
        EXPECT_EQ(button.GetBounds(), c.expected);
    }
}

TEST_F(ButtonTest, DialogButtonsTakeTheirDefaults) {
    FWAppWindow window(kFWDocumentWindowKind, FWRect(10, 10, 100, 100));
    struct Case {
        std::unique_ptr<PushButton> button;
        FWRect expected;
        const char* title;
        int32_t image;
    };
    Case cases[] = {
        {std::make_unique<OKButton>(nullptr, FWRect(5, 5, 13, 13)), FWRect(5, 5, 79, 34), "OK", 131},
        {std::make_unique<CancelButton>(nullptr, FWRect(5, 5, 13, 13)), FWRect(5, 5, 71, 29), "Cancel", 130},
        {std::make_unique<OKButton>(nullptr, FWRect()), FWRect(0, 0, 20, 20), "OK", 131},
        {std::make_unique<CancelButton>(nullptr, FWRect()), FWRect(0, 0, 20, 20), "Cancel", 130},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.button->GetBounds(), c.expected) << c.title;
        EXPECT_STREQ(c.button->GetTitle().GetText(), c.title);
        EXPECT_TRUE(c.button->IsBold());
        EXPECT_EQ(c.button->GetImageId(), c.image);
        ASSERT_NE(c.button->GetImage(), nullptr);
        EXPECT_NE(c.button->GetImage(), FW_GetPlaceholderImage()) << "the resource file has the picture";
    }
    FWStr<31> apply("Apply");
    OKButton titled(nullptr, FWRect(0, 0, 80, 24), &apply);
    EXPECT_STREQ(titled.GetTitle().GetText(), "Apply");
}

TEST_F(ButtonTest, PicturesFallBackThroughTheTypesToThePlaceholder) {
    EXPECT_EQ(FW_GetPlaceholderImage(), nullptr) << "the placeholder is the view managers' shared picture";
    FWAppWindow window(kFWDocumentWindowKind, FWRect(10, 10, 100, 100));
    ASSERT_NE(FW_GetPlaceholderImage(), nullptr);
    PushButton missing(nullptr, FWRect(0, 0, 40, 30), nullptr, 999);
    EXPECT_EQ(missing.GetImage(), FW_GetPlaceholderImage());
    PushButton pictureOnly(nullptr, FWRect(0, 0, 40, 30), nullptr, 301);
    ASSERT_NE(pictureOnly.GetImage(), nullptr);
    EXPECT_NE(pictureOnly.GetImage(), FW_GetPlaceholderImage()) << "found as 'PICT' after 'argb' and 'cicn'";
    missing.SetImage(0);
    EXPECT_EQ(missing.GetImage(), nullptr);
    EXPECT_NE(FW_GetPlaceholderImage(), nullptr) << "the button never releases the shared placeholder";
}

TEST_F(ButtonTest, LowButtonsSetTheirTitleOnePixelLower) {
    FWStr<31> title("Go");
    PushButton low(nullptr, FWRect(0, 0, 80, 15), &title, 0);
    PushButton tall(nullptr, FWRect(0, 0, 80, 30), &title, 0);
    for (PushButton* b : {&low, &tall}) {
        b->SetAlignment(PushButton::kTop);   // the same text rectangle in both
        b->Layout();
    }
    EXPECT_EQ(low.GetTitlePosition().h, tall.GetTitlePosition().h);
    EXPECT_EQ(low.GetTitlePosition().v, tall.GetTitlePosition().v + 1);
}

TEST_F(ButtonTest, PictureLeftOfTitleIsCentredAsOneBlock) {
    FWStr<31> title("Go");
    PushButton button(nullptr, FWRect(0, 0, 100, 40), &title, 131);
    const FWRect image = button.GetImageRect();
    EXPECT_EQ(image.Width(), 14);
    EXPECT_EQ(image.top, (40 - 14) / 2);
    const int32_t titleWidth = FWFontSpec::TextWidth(FWFontSpec(), "Go", 2);
    const int32_t block = 14 + 4 + titleWidth;
    EXPECT_EQ(image.left, (100 - block) / 2);
    EXPECT_EQ(button.GetTitlePosition().h, image.right + 4);
    EXPECT_EQ(button.GetTitleLimit(), image.right + 4 + titleWidth);
}

TEST_F(ButtonTest, CopyOfAnOKButtonIsAPlainButton) {
    OKButton ok(nullptr, FWRect(10, 10, 90, 40));
    ok.SetFrameStyle(PushButton::kFlat);
    ok.SetToggle(true);
    ok.SetArrangement(PushButton::kImageAbove);
    ok.SetAlignment(PushButton::kLeft);
    ok.Layout();
    std::unique_ptr<FWView> copy(ok.Duplicate(FWPoint(5, 7)));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetClassName(), "PushButton");
    EXPECT_EQ(dynamic_cast<OKButton*>(copy.get()), nullptr);
    auto* button = dynamic_cast<PushButton*>(copy.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetBounds(), FWRect(15, 17, 95, 47));
    EXPECT_STREQ(button->GetTitle().GetText(), "OK");
    EXPECT_EQ(button->GetImageId(), 131);
    EXPECT_EQ(button->GetFrameStyle(), PushButton::kFlat);
    EXPECT_TRUE(button->IsToggle());
    EXPECT_EQ(button->GetArrangement(), PushButton::kImageAbove);
    EXPECT_EQ(button->GetAlignment(), PushButton::kLeft);
    EXPECT_TRUE(button->IsBold());
    FWRect moved = ok.GetImageRect();
    moved.Offset(5, 7);
    EXPECT_EQ(button->GetImageRect(), moved) << "laid out like the original";
}

TEST_F(ButtonTest, StoredRecordRestoresEveryField) {
    FWStr<31> title("Render");
    CancelButton original(nullptr, FWRect(20, 30, 120, 60), &title);
    original.SetFrameStyle(-1);   // stored as one signed byte
    original.SetToggle(true);
    original.SetPressed(true);
    original.SetAlignment(PushButton::kRight);
    original.Layout();
    const std::string path = Path("button.bin");
    {
        GlobalSerialStream out(FWDynamicString(path.c_str()), SerialStream::kWriting, 0);
        original.WriteTo(out);
        out.FinishWriting();
    }
    GlobalSerialStream in(FWDynamicString(path.c_str()), SerialStream::kReading, 0);
    std::unique_ptr<FWView> made(ObjectFactory<FWView>::Find("CancelButton")->Create());
    made->ReadFrom(in, nullptr);
    auto* read = dynamic_cast<CancelButton*>(made.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetBounds(), original.GetBounds());
    EXPECT_EQ(read->GetFrameStyle(), -1);
    EXPECT_TRUE(read->IsToggle());
    EXPECT_TRUE(read->IsPressed());
    EXPECT_EQ(read->GetAlignment(), PushButton::kRight);
    EXPECT_EQ(read->GetArrangement(), PushButton::kImageLeft);
    EXPECT_STREQ(read->GetTitle().GetText(), "Render");
    EXPECT_TRUE(read->IsBold());
    EXPECT_EQ(read->GetImageId(), 130);
    EXPECT_EQ(read->GetImage(), original.GetImage()) << "the same shared picture";
    EXPECT_EQ(read->GetImageRect(), original.GetImageRect());
    EXPECT_EQ(read->GetTitlePosition(), original.GetTitlePosition());
    EXPECT_EQ(read->GetTitleLimit(), original.GetTitleLimit());
}

TEST_F(ButtonTest, CreatorsAreRegisteredByExactClassName) {
    for (const char* name : {"PushButton", "OKButton", "CancelButton", "StaticText"}) {
        ObjectFactory<FWView>* factory = ObjectFactory<FWView>::Find(name);
        ASSERT_NE(factory, nullptr) << name;
        std::unique_ptr<FWView> view(factory->Create());
        EXPECT_STREQ(view->GetClassName(), name);
    }
    EXPECT_EQ(ObjectFactory<FWView>::Find("okbutton"), nullptr);
}

TEST_F(ButtonTest, PrintedSourceEscapesTheTitle) {
    FWStr<31> title("Say \"hi\" \\ now");
    PushButton button(nullptr, FWRect(1, 2, 41, 32), &title, 7);
    const std::string path = Path("source.txt");
    std::FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    button.PrintSource(3, 0, out);
    std::fclose(out);
    std::vector<unsigned char> bytes = ReadBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "\t\trect.Set(1, 2, 41, 32);\n"
              "\t\tstring.Set(\"Say \\\"hi\\\" \\\\ now\");\n"
              "\t\tviewArray[3] = new PushButton(window, rect, &string, 7);\n");
}

}  // namespace

namespace {

// The red, green and blue of an image pixel as 0xRRGGBB.
uint32_t RGB(const ImageBuffer& image, int h, int v) {
    const uint8_t* p = image.PixelAt(v, h);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

uint32_t RGB(FWColor32 c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; }

TEST_F(ButtonTest, FacesAreDrawnInTheStandardColours) {
    struct Case {
        const char* name;
        int32_t style;
        bool pressed, disabled, isDefault;
        std::vector<std::tuple<int, int, uint32_t>> pixels;   // h, v, colour
    };
    auto standard = [](int32_t i) { return RGB(FW_GetStandardColor(i)); };
    const uint32_t black = 0, untouched = 0;
    const std::vector<Case> cases = {
        {"bevelled", PushButton::kBevelled, false, false, false,
         {{30, 15, standard(0)}, {5, 0, black}, {2, 1, standard(1)}, {0, 0, untouched}}},
        {"bevelled pressed", PushButton::kBevelled, true, false, false,
         {{30, 15, standard(5)}, {5, 0, black}, {2, 1, standard(2)}}},
        {"bevelled disabled", PushButton::kBevelled, false, true, false, {{5, 0, standard(10)}}},
        {"flat", PushButton::kFlat, false, false, false, {{30, 15, standard(0)}, {5, 0, black}, {0, 0, untouched}}},
        {"default ring", PushButton::kBevelled, false, false, true,
         {{0, 15, standard(1)}, {59, 15, standard(2)}, {58, 15, standard(5)}, {8, 3, black}, {30, 15, standard(0)}}},
        {"no frame", 2, false, false, false, {{30, 15, untouched}, {5, 0, untouched}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PushButton button(nullptr, FWRect(0, 0, 60, 30), nullptr, 0);
        button.SetFrameStyle(c.style);
        button.SetPressed(c.pressed);
        button.SetDisabled(c.disabled);
        if (c.isDefault) button.MakeDefaultButton();
        ImageBuffer image(FWRect(0, 0, 60, 30), 32, 0);
        FWDrawContext context(&image);
        const FWColor32 before = context.GetForeColor();
        button.Draw(context);
        EXPECT_EQ(context.GetForeColor(), before) << "the context's colours are put back";
        for (const auto& [h, v, colour] : c.pixels) EXPECT_EQ(RGB(image, h, v), colour) << "at " << h << ", " << v;
    }
}

}  // namespace
