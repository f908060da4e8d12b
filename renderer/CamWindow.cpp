// The renderer's window: a live picture of the render drawn from the engine's parameter block (status lines,
// counts, the frame's progress box, the animation's counter bar, the preview and the statistics panel).
#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/FWAppWindow.h"
#include "framework/app/FWColor.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/DiskImage.h"
#include "framework/app/FWView.h"
#include "framework/app/ImageBuffer.h"
#include "renderer/CamApp.h"

namespace {

struct StatusItem {
    std::string text;
    FWRect rect;
    int32_t alignment;   // 0 left, 1 right, 2 centred
};

enum : int32_t { kLeft = 0, kRight = 1, kCentred = 2 };

FWRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return FWRect(int16_t(left), int16_t(top), int16_t(right), int16_t(bottom));
}

std::string NumberText(int32_t value) { return value == INT32_MIN ? std::string() : std::to_string(value); }
std::string Counted(const unsigned char* counted) {
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

constexpr int32_t kGridACols[8][2] = {{0, 100}, {103, 80}, {183, 77}, {263, 60}, {323, 77}, {403, 60}, {463, 102},
                                      {568, 60}};
FWRect GridA(int32_t row, int32_t col) {
    return Rect(kGridACols[col][0], 125 + 12 * row, kGridACols[col][0] + kGridACols[col][1], 137 + 12 * row);
}
FWRect GridBC(bool c, int32_t row, int32_t col) {
    static const int32_t b[2][2] = {{318, 70}, {391, 97}}, cc[2][2] = {{483, 70}, {556, 97}};
    const auto& cols = c ? cc : b;
    return Rect(cols[col][0], 40 + 12 * row, cols[col][0] + cols[col][1], 52 + 12 * row);
}

const char* const kPanelLabels[9][4] = {
    {"Max Memory:", "Perspective:", "Lights:", "Inactive Groups:"},
    {"Free Memory:", "Fog/Depth Cue:", "Groups:", "Bent Facets:"},
    {"Image Resolution:", "Background:", "Coordinates:", "Purged Facets:"},
    {"Antialiasing:", "Ambient:", "Elements:", "XY Clipped Facets:"},
    {"Sampling Level:", "Color Blending:", "Points:", "Z Clipped Facets:"},
    {"Pixel H/V Ratio:", "Transparencies:", "Lines:", "Added Coords:"},
    {"Field Interlace:", "Shadows:", "Triangles:", "Added Facets:"},
    {"Image Type:", "Textures:", "Quadrangles:", "Active Coords:"},
    {"Rendering Level:", "Reflections:", "Complex:", "Active Facets:"},
};
const char* const kTimeLabels[6] = {"Previous:", "Difference:", "Average:", "Total:", "Remaining:", "Completion:"};
const char* const kSizeLabels[6] = {"Previous:", "Difference:", "Average:", "Total:", "Remaining:", "Free:"};

// The frames the status and counter items sit on.
const FWRect kProgressFrame = Rect(30, 264, 290, 364);
const FWRect kCounterFrame = Rect(30, 406, 290, 418);
const FWRect kPreviewAt = Rect(375, 266, 615, 446);

FWColor Colour(uint8_t red, uint8_t green, uint8_t blue) { return FWColor32{blue, green, red, 255}; }

// The colour of the background picture's panels, under every text.
const FWColor kPanelColour = Colour(0xF4, 0xF6, 0xF9);

// A colour of the block: the high byte of each 16-bit channel.
FWColor ChannelColour(const int16_t c[3]) {
    return Colour(uint8_t(uint16_t(c[0]) >> 8), uint8_t(uint16_t(c[1]) >> 8), uint8_t(uint16_t(c[2]) >> 8));
}

class Cam_InterfaceRecView : public FWView {
public:
    Cam_InterfaceRecView();
    ~Cam_InterfaceRecView() override { DiskImage::Release(background_); }
    void Draw(FWDrawContext& context) override;
    void Update();

private:
    void DrawItem(FWDrawContext& context, const StatusItem& item);
    void DrawCounterBar(FWDrawContext& context);
    void DrawProgressBox(FWDrawContext& context);
    void DrawPreview(FWDrawContext& context, const FWRect& part);

    std::unique_ptr<ImageBuffer> preview_;
    DiskImage* background_ = nullptr;          // null when the resource is missing: nothing is drawn
    std::unique_ptr<ImageBuffer> textBuffer_;  // every text is drawn here first, then copied into place
    std::vector<StatusItem> labels_;
    std::map<int32_t, StatusItem> info_;
    std::map<int32_t, StatusItem> status_;
    std::map<int32_t, StatusItem> counters_;
};

Cam_InterfaceRecView::Cam_InterfaceRecView() {
    preview_ = std::make_unique<ImageBuffer>(Rect(0, 0, 240, 180), 32, 0);
    preview_->Fill(FWColor32{0, 0, 0, 255});
    CameraParamBlock& b = gCamParamBlock;
    const int32_t whole[4] = {0, 0, 240, 180};
    std::copy(whole, whole + 4, b.previewRect);
    std::copy(whole, whole + 4, b.previewDirty);
    b.previewPixels = preview_->pixels;
    b.previewRowBytes = preview_->rowBytes;
    background_ = DiskImage::Acquire(128, FW_FourCC("PICT"));
    textBuffer_ = std::make_unique<ImageBuffer>(Rect(0, 0, 350, 20), 32, 0);

    for (int32_t row = 0; row < 9; ++row)
        for (int32_t k = 0; k < 4; ++k) {
            labels_.push_back({kPanelLabels[row][k], GridA(row, 2 * k), kRight});
            const int32_t item = 6 + 9 * k + row;
            info_[item] = {Counted(b.infoText[item - 1]), GridA(row, 2 * k + 1), kLeft};
        }
    for (int32_t row = 0; row < 6; ++row) {
        labels_.push_back({kTimeLabels[row], GridBC(false, row, 0), kRight});
        info_[45 + row] = {Counted(b.infoText[44 + row]), GridBC(false, row, 1), kLeft};
        labels_.push_back({kSizeLabels[row], GridBC(true, row, 0), kRight});
        info_[51 + row] = {Counted(b.infoText[50 + row]), GridBC(true, row, 1), kLeft};
    }
    labels_.push_back({"Estimated Animation Time", Rect(318, 28, 488, 40), kCentred});
    labels_.push_back({"Estimated Animation Size", Rect(483, 28, 653, 40), kCentred});
    labels_.push_back({"File:", Rect(320, 10, 350, 22), kLeft});
    info_[44] = {Counted(b.infoText[43]), Rect(350, 10, 450, 22), kLeft};
    info_[43] = {Counted(b.infoText[42]), Rect(450, 10, 590, 22), kLeft};
    info_[1] = {Counted(b.infoText[0]), Rect(15, 85, 335, 97), kLeft};
    labels_.push_back({"Version: ", Rect(115, 97, 160, 109), kLeft});
    info_[3] = {Counted(b.infoText[2]), Rect(160, 97, 195, 109), kLeft};
    labels_.push_back({"Created: ", Rect(195, 97, 245, 109), kLeft});
    info_[4] = {Counted(b.infoText[3]), Rect(245, 97, 330, 109), kLeft};

    // Status items above and below the progress box, counters and their labels on the counter bar.
    auto place = [](const FWRect& f, int part, bool above) {
        const int32_t L = f.left, R = f.right, W = R - L;
        int32_t left = L, right = R;
        switch (part) {
            case 0: right = L + W / 2; break;                               // left half
            case 1: left = R - W / 2; break;                                // right half
            case 2: right = L + W / 3; break;                               // left third
            case 3: left = L + W / 3; right = R - (R - (L + W / 3)) / 2; break;   // middle third
            case 4: left = R - W / 3; break;                                // right third
        }
        return above ? Rect(left, f.top - 16, right, f.top - 4) : Rect(left, f.bottom + 4, right, f.bottom + 16);
    };
    status_[1] = {Counted(b.statusText), place(kProgressFrame, 0, true), kLeft};
    status_[5] = {NumberText(b.countCurrent), place(kProgressFrame, 1, true), kRight};
    status_[3] = {NumberText(b.countFirst), place(kProgressFrame, 2, false), kLeft};
    status_[2] = {Counted(b.countLabel), place(kProgressFrame, 3, false), kCentred};
    status_[4] = {NumberText(b.countLast), place(kProgressFrame, 4, false), kRight};
    labels_.push_back({"Animating", place(kCounterFrame, 0, true), kLeft});
    counters_[0] = {NumberText(b.frameCurrent), place(kCounterFrame, 1, true), kRight};
    counters_[1] = {NumberText(b.frameFirst), place(kCounterFrame, 2, false), kLeft};
    labels_.push_back({"Frame", place(kCounterFrame, 3, false), kCentred});
    counters_[2] = {NumberText(b.frameLast), place(kCounterFrame, 4, false), kRight};
}

// Each text is drawn into the text buffer and copied into its rectangle, so it never flickers and never
// reaches past its rectangle (or 350 pixels).
void Cam_InterfaceRecView::DrawItem(FWDrawContext& context, const StatusItem& item) {
    FWStr<256> text;
    text.AssignCString(item.text.c_str());
    const FWFontSpec font;
    const int32_t width = std::min<int32_t>(item.rect.right - item.rect.left, 350);
    const int32_t height = std::min<int32_t>(item.rect.bottom - item.rect.top, 20);
    if (width <= 0 || height <= 0) return;
    const int32_t textWidth = FWFontSpec::TextWidth(font, item.text.c_str(), int32_t(item.text.size()));
    int32_t x = item.alignment == kLeft ? 0 : item.alignment == kRight ? width - textWidth : (width - textWidth) / 2;
    if (x < 0) x = 0;
    const FWRect box = Rect(0, 0, width, height);
    FWDrawContext& buffer = textBuffer_->GetDrawContext();
    buffer.FillRectWithColor(&box, kPanelColour);
    buffer.MoveTo(x, 9);
    buffer.DrawStringFitted(text, width - x, false);
    textBuffer_->ReleaseDrawContext();
    context.DrawImage(textBuffer_.get(), box, Rect(item.rect.left, item.rect.top, item.rect.left + width,
                                                    item.rect.top + height));
}

void Cam_InterfaceRecView::DrawCounterBar(FWDrawContext& context) {
    const CameraParamBlock& b = gCamParamBlock;
    context.FrameRect(kCounterFrame);
    const FWRect in = Rect(kCounterFrame.left + 1, kCounterFrame.top + 1, kCounterFrame.right - 1, kCounterFrame.bottom - 1);
    if (b.frameLast == b.frameFirst || b.frameLast == INT32_MIN) return;
    const int64_t span = int64_t(b.frameLast) - b.frameFirst;
    const int32_t x = int32_t(in.left + int64_t(in.right - in.left) * (int64_t(b.frameCurrent) - b.frameFirst) / span);
    const FWRect done = Rect(in.left, in.top, std::clamp<int32_t>(x, in.left, in.right), in.bottom);
    context.FillRectWithColor(&done, Colour(0, 0, 0));
    if (x < in.right) {
        const FWRect rest = Rect(std::max<int32_t>(x, in.left), in.top, in.right, in.bottom);
        context.EraseRect(&rest);
    }
}

void Cam_InterfaceRecView::DrawProgressBox(FWDrawContext& context) {
    const CameraParamBlock& b = gCamParamBlock;
    context.FrameRect(kProgressFrame);
    const int32_t L = kProgressFrame.left + 1, T = kProgressFrame.top + 1, R = kProgressFrame.right - 1,
                  B = kProgressFrame.bottom - 1;
    const int32_t h = B - T, w = R - L;
    const FWRect P = Rect(L, T, R, T + int32_t(h * b.bandTop));
    const FWRect Q = Rect(L, P.bottom, R, T + int32_t(h * b.bandBottom));
    const FWRect D = Rect(L, Q.top, L + int32_t(w * b.stageProgress), T + int32_t(h * b.bandProgress));
    const FWRect S = Rect(L, Q.bottom, R, B);
    auto empty = [](const FWRect& r) { return r.left >= r.right || r.top >= r.bottom; };
    auto paint = [&](const FWRect& r, int colour) {
        if (!empty(r)) context.FillRectWithColor(&r, ChannelColour(b.progressColors[colour]));
    };
    paint(P, 2);
    if (!empty(Q)) {
        if (!empty(D)) {
            paint(D, 0);
            if (D.right < Q.right) paint(Rect(D.right, Q.top, Q.right, D.bottom), 1);
            paint(Rect(L, D.bottom, Q.right, Q.bottom), 1);
        } else {
            paint(Q, 1);
        }
    }
    paint(S, 3);
}

void Cam_InterfaceRecView::DrawPreview(FWDrawContext& context, const FWRect& part) {
    if (!preview_) return;
    const FWRect to = Rect(kPreviewAt.left + part.left, kPreviewAt.top + part.top, kPreviewAt.left + part.right,
                           kPreviewAt.top + part.bottom);
    context.DrawImage(preview_.get(), part, to);
}

void Cam_InterfaceRecView::Draw(FWDrawContext& context) {
    if (background_ != nullptr)
        context.DrawImage(background_, background_->bounds,
                          Rect(10, 10, 10 + background_->Width(), 10 + background_->Height()));
    for (const StatusItem& item : labels_) DrawItem(context, item);
    for (const auto& [key, item] : info_) DrawItem(context, item);
    for (const auto& [key, item] : status_) DrawItem(context, item);
    for (const auto& [key, item] : counters_) DrawItem(context, item);
    DrawPreview(context, Rect(0, 0, 240, 180));
    DrawCounterBar(context);
    DrawProgressBox(context);
}

void Cam_InterfaceRecView::Update() {
    CameraParamBlock& b = gCamParamBlock;
    FWDrawContext context(this);
    const int32_t* d = b.previewDirty;
    if (preview_ && d[0] < d[2] && d[1] < d[3]) {
        for (int32_t y = std::max(d[1], 0); y < std::min(d[3], 180); ++y) {
            for (int32_t x = std::max(d[0], 0); x < std::min(d[2], 240); ++x) preview_->PixelAt(y, x)[3] = 255;
        }
        DrawPreview(context, Rect(d[0], d[1], d[2], d[3]));
    }
    for (auto& [t, item] : info_) {
        if (b.infoFlags[t] == 0) continue;
        item.text = Counted(b.infoText[t - 1]);
        DrawItem(context, item);
        b.infoFlags[t] = 0;
    }
    if (b.statusFlags != 0) {
        const uint32_t bits = b.statusFlags;
        if ((bits & 0x2) != 0) status_[1].text = Counted(b.statusText);
        if ((bits & 0x4) != 0) status_[2].text = Counted(b.countLabel);
        if ((bits & 0x8) != 0) status_[3].text = NumberText(b.countFirst);
        if ((bits & 0x10) != 0) status_[4].text = NumberText(b.countLast);
        if ((bits & 0x20) != 0) status_[5].text = NumberText(b.countCurrent);
        for (int32_t key = 1; key <= 5; ++key)
            if ((bits & (1u << key)) != 0) DrawItem(context, status_[key]);
        if ((bits & 0x1) != 0) DrawProgressBox(context);
        b.statusFlags = 0;
    }
    if (b.frameFlags != 0) {
        const uint32_t bits = b.frameFlags;
        if ((bits & 0x1) != 0) counters_[0].text = NumberText(b.frameCurrent);
        if ((bits & 0x2) != 0) counters_[1].text = NumberText(b.frameFirst);
        if ((bits & 0x4) != 0) counters_[2].text = NumberText(b.frameLast);
        for (int32_t key = 0; key <= 2; ++key)
            if ((bits & (1u << key)) != 0) DrawItem(context, counters_[key]);
        b.frameFlags = 0;
        DrawCounterBar(context);
    }
}

// Closing the window only hides it; the menu shows it again.
class Cam_FWWindow : public FWAppWindow {
public:
    Cam_FWWindow() : FWAppWindow(kFWDocumentWindowKind) { SetFrameColor(FWColor32{150, 100, 50, 255}); }
    bool CanClose() override {
        Hide();
        return false;
    }
};

Cam_FWWindow* gWindow = nullptr;
Cam_InterfaceRecView* gView = nullptr;

}  // namespace

void Cam_CreateWindow() {
    gWindow = new Cam_FWWindow;
    if (!gWindow->OpenAt(nullptr, Rect(50, 50, 690, 530))) return;
    FWStr<64> title;
    title.AssignCString("Talvern Zedivu");
    gWindow->SetTitle(title, false);
    gWindow->Show();
    gView = new Cam_InterfaceRecView;
    const FWRect client = static_cast<const FWAppWindow*>(gWindow)->GetClientRect();
    gView->SetBounds(Rect(0, 0, client.right - client.left, client.bottom - client.top));
    gView->SetWindow(gWindow);
    gWindow->ViewMngr().AddView(gView);
}

bool Cam_IsWindowShown() { return gWindow != nullptr && gWindow->IsShown(); }

void Cam_ToggleWindow() {
    if (gWindow == nullptr) return;
    if (gWindow->IsShown()) gWindow->Hide();
    else gWindow->Show();
}

void Cam_UpdateView() {
    if (gView != nullptr) gView->Update();
}

void Cam_DestroyWindow() {
    gCamParamBlock.previewPixels = nullptr;
    gCamParamBlock.previewRowBytes = 0;
    gView = nullptr;   // the window's view tree owns the view
    delete gWindow;
    gWindow = nullptr;
}
