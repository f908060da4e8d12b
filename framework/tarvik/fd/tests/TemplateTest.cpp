// The custom area's template: bytes decoded by an independent reader, and the dialog the layer makes
// from them.
#include "ChooserFixture.h"

#include "framework/tarvik/fd/FD_Controls.h"
#include "framework/tarvik/fd/FD_DialogTemplate.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

using namespace Tarvik;

namespace {

using Fields = std::map<std::string, std::string>;

struct Decoded {
    Fields header;
    std::vector<Fields> items;
};

class TemplateTest : public ChooserTest {
protected:
    Decoded Decode(const FD_DialogTemplate& dialogTemplate) {
        auto path = folder / "template.bin";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(dialogTemplate.GetBytes().data()), std::streamsize(dialogTemplate.GetBytes().size()));
        std::string command = std::string("python3 '") + FD_TEMPLATE_READER + "' '" + path.string() + "'";
        FILE* pipe = popen(command.c_str(), "r");
        Decoded decoded;
        char line[1024];
        while (pipe && std::fgets(line, sizeof line, pipe)) {
            std::istringstream in(std::string(line, strcspn(line, "\n")));
            std::string kind, field;
            std::getline(in, kind, '\t');
            Fields fields;
            while (std::getline(in, field, '\t')) fields[field.substr(0, field.find('='))] = field.substr(field.find('=') + 1);
            if (kind == "header") decoded.header = fields;
            else decoded.items.push_back(fields);
        }
        EXPECT_EQ(pipe ? pclose(pipe) : -1, 0) << "the reader refused the template";
        return decoded;
    }

    // The item the reader decoded, against the pixel rectangle (relative to the grown area) as dialog units.
    static void ExpectItem(const FD_DialogTemplate& t, const Fields& item, int x, int y, int w, int h, const char* klass,
                           const char* style, const std::string& title) {
        int ux = x * 4 / t.GetAverageWidth(), uy = y * 8 / t.GetCharHeight();
        int ur = (x + w) * 4 / t.GetAverageWidth(), ub = (y + h) * 8 / t.GetCharHeight();
        EXPECT_EQ(item.at("x"), std::to_string(ux));
        EXPECT_EQ(item.at("y"), std::to_string(uy));
        EXPECT_EQ(item.at("cx"), std::to_string(ur - ux));
        EXPECT_EQ(item.at("cy"), std::to_string(ub - uy));
        EXPECT_EQ(item.at("klass"), klass);
        EXPECT_EQ(item.at("style"), style);
        EXPECT_EQ(item.at("title"), title);
        EXPECT_EQ(item.at("exstyle"), "0x0");
        EXPECT_EQ(item.at("extra"), "0");
    }

    static int TextWidth(const char* text) {
        HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SIZE size{};
        GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
        DeleteDC(dc);
        return size.cx;
    }

    // The child of the dialog with the item id, in the dialog's client coordinates.
    static RECT ItemRect(HWND dialog, int id) {
        HWND item = GetDlgItem(dialog, id);
        RECT r{};
        if (!item) return r;
        GetWindowRect(item, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    static void ExpectNear(const FD_DialogTemplate& t, RECT actual, int x, int y, int w, int h) {
        // Pixels to units truncate and units to pixels round: a control lands within a unit of its place.
        int dx = (t.GetAverageWidth() + 3) / 4, dy = (t.GetCharHeight() + 7) / 8;
        EXPECT_NEAR(actual.left, x, dx);
        EXPECT_NEAR(actual.top, y, dy);
        EXPECT_NEAR(actual.right, x + w, dx);
        EXPECT_NEAR(actual.bottom, y + h, dy);
    }
};

TEST_F(TemplateTest, ALoneCheckBoxSitsFivePixelsInsideItsArea) {
    FD_CheckBox box(1000, FWRect(120, 30, 320, 50), "Compute Preview Image");
    FD_ControlHandler handler;
    handler.AddControl(&box);
    FD_DialogTemplate t(box.GetBounds());
    t.AddControls(FD_LayoutOrder(handler.GetControls()));
    EXPECT_EQ(t.GetArea(), FWRect(115, 25, 325, 55));

    Decoded d = Decode(t);
    EXPECT_EQ(d.header.at("style"), "0x54000444");
    EXPECT_EQ(d.header.at("count"), "1");
    EXPECT_EQ(d.header.at("x"), "0");
    EXPECT_EQ(d.header.at("y"), "0");
    EXPECT_EQ(d.header.at("cx"), std::to_string(210 * 4 / t.GetAverageWidth()));
    EXPECT_EQ(d.header.at("cy"), std::to_string(30 * 8 / t.GetCharHeight()));
    LOGFONTA font{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    EXPECT_EQ(d.header.at("points"), std::to_string(font.lfHeight));
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    char face[64] = {};
    GetTextFaceA(dc, sizeof face, face);
    DeleteDC(dc);
    EXPECT_EQ(d.header.at("face"), face);
    ASSERT_EQ(d.items.size(), 1u);
    ExpectItem(t, d.items[0], 5, 5, 200, 20, "0x0080", "0x50010003", "Compute Preview Image");
    EXPECT_EQ(d.items[0].at("id"), std::to_string(box.GetPAC()->GetItemId()));

    HWND dialog = CreateDialogIndirectParamA(nullptr, t.GetBytes().data(), frame, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    ExpectNear(t, ItemRect(dialog, box.GetPAC()->GetItemId()), 5, 5, 200, 20);
    char className[32] = {};
    EXPECT_STREQ((GetWindowTextA(GetDlgItem(dialog, box.GetPAC()->GetItemId()), className, sizeof className), className),
                 "Compute Preview Image");
    DestroyWindow(dialog);
}

TEST_F(TemplateTest, APopupWithALabelGetsALabelItemOnItsLeft) {
    FD_PopupMenu popup(1000, FWRect(120, 0, 320, 20), "Show");
    FD_ControlHandler handler;
    handler.AddControl(&popup);
    FD_DialogTemplate t(popup.GetBounds());
    t.AddControls(FD_LayoutOrder(handler.GetControls()));
    int tw = TextWidth("Show");

    Decoded d = Decode(t);
    ASSERT_EQ(d.items.size(), 2u);
    EXPECT_EQ(d.header.at("count"), "2");
    // The label at (120, 4) of (tw, 16); the popup from 120 + tw + 5 to the same right edge, 200 high.
    ExpectItem(t, d.items[0], 5, 9, tw, 16, "0x0082", "0x50000000", "Show");
    ExpectItem(t, d.items[1], 5 + tw + 5, 5, 200 - tw - 5, 200, "0x0085", "0x50010003", "");
    EXPECT_EQ(std::stoi(d.items[1].at("id")), std::stoi(d.items[0].at("id")) + 1);
    EXPECT_EQ(d.items[1].at("id"), std::to_string(popup.GetPAC()->GetItemId()));

    HWND dialog = CreateDialogIndirectParamA(nullptr, t.GetBytes().data(), frame, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    ExpectNear(t, ItemRect(dialog, std::stoi(d.items[0].at("id"))), 5, 9, tw, 16);
    RECT combo = ItemRect(dialog, popup.GetPAC()->GetItemId());
    ExpectNear(t, RECT{combo.left, combo.top, combo.right, combo.top + 200}, 10 + tw, 5, 200 - tw - 5, 200);
    DestroyWindow(dialog);
}

TEST_F(TemplateTest, ATextFieldWithoutLabelKeepsItsRectangle) {
    FD_EditText field(1000, FWRect(0, 0, 100, 20), "");
    FD_ControlHandler handler;
    handler.AddControl(&field);
    FD_DialogTemplate t(field.GetBounds());
    t.AddControls(FD_LayoutOrder(handler.GetControls()));
    Decoded d = Decode(t);
    ASSERT_EQ(d.items.size(), 1u);
    ExpectItem(t, d.items[0], 5, 5, 100, 20, "0x0081", "0x50810080", "");

    HWND dialog = CreateDialogIndirectParamA(nullptr, t.GetBytes().data(), frame, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    ExpectNear(t, ItemRect(dialog, field.GetPAC()->GetItemId()), 5, 5, 100, 20);
    DestroyWindow(dialog);
}

TEST_F(TemplateTest, TwoRunsGiveTheirItemsDifferentIds) {
    FD_CheckBox box(1000, FWRect(0, 0, 100, 20), "A");
    FD_ControlHandler handler;
    handler.AddControl(&box);
    std::vector<int32_t> ids;
    for (int run = 0; run < 2; ++run) {
        FD_DialogTemplate t(box.GetBounds());
        t.AddControls(FD_LayoutOrder(handler.GetControls()));
        ids.push_back(box.GetPAC()->GetItemId());
    }
    EXPECT_NE(ids[0], ids[1]);
}

}  // namespace
