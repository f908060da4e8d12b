// Image previews in dialogs, the choosers' preview and information panel, and the image and texture
// choosers.
#include "animator/dialogs/ImagePreviews.h"

#include <cmath>

#include "animator/media/ImageFile.h"
#include "animator/textures/TexMapFiles.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWWindow.h"
#include "framework/app/ImageBuffer.h"
#include "framework/tarvik/fd/FD_Choosers.h"
#include "util/StringLists.h"
#include "util/UserFeedback.h"

namespace {

FWRect Fitted(const FWRect& image, const FWRect& into) {
    FWRect r = image;
    r.FitAspect(into, 0);
    return r;
}

FWRect Inset(FWRect r, int16_t by) {
    r.left = int16_t(r.left + by);
    r.top = int16_t(r.top + by);
    r.right = int16_t(r.right - by);
    r.bottom = int16_t(r.bottom - by);
    return r;
}

}  // namespace

// ---- Dialog image preview -------------------------------------------------------------------------------

OVDialogImagePreview::OVDialogImagePreview(const FWRect* pictureArea, const FWRect* alphaArea) {
    if (pictureArea) {
        pictureRect = *pictureArea;
        state |= kOpened;
    }
    if (alphaArea) {
        alphaRect = *alphaArea;
        state |= kHasAlphaRect;
    }
}

OVDialogImagePreview::~OVDialogImagePreview() = default;

bool OVDialogImagePreview::SetFile(const FS_Path* newFile) {
    const bool hadFile = file.GetNumNames() > 0;
    if (!newFile || newFile->GetNumNames() == 0) {
        if (!hadFile) return false;
    } else if (hadFile && FS_Path::IsEqual(*newFile, file)) {
        return false;
    }
    LoadFile(newFile);
    return true;
}

void OVDialogImagePreview::LoadFile(const FS_Path* newFile) {
    picture.reset();
    alphaPicture.reset();
    if (!newFile || newFile->GetNumNames() == 0) {
        file.Clear();
        state &= ~(kPictureRead | kAlphaMade | kHasAlpha);
        shader = false;
        return;
    }
    file = *newFile;
    if (Shader_IsShaderLibrary(file)) {
        // The library's own preview picture (resource 21000 of the resource file beside it) is not
        // read yet: the preview shows "Not Available" for a shader.
        shader = true;
        state &= ~(kPictureRead | kOpened | kAlphaMade | kHasAlpha);
        return;
    }
    shader = false;
    try {
        ImageFile image(file);
        state |= kOpened;
        state &= ~(kPictureRead | kAlphaMade);
        if (image.GetAlphaDepth() > 0) state |= kHasAlpha;
        else state &= ~kHasAlpha;
        image.GetBounds(imageBounds);
        picture = std::make_unique<ImageBuffer>(imageBounds, 32, 0);
        if ((state & kHasAlphaRect) && (state & kHasAlpha)) alphaPicture = std::make_unique<ImageBuffer>(imageBounds, 32, 0);
    } catch (...) {
        picture.reset();
        alphaPicture.reset();
        file.Clear();
        state &= ~(kPictureRead | kAlphaMade | kHasAlpha);
    }
}

bool OVDialogImagePreview::Idle(FWWindow* window) {
    if (file.GetNumNames() == 0) return false;
    if (!shader && !(state & kPictureRead)) {
        try {
            ImageFile image(file);
            if (picture) image.ReadFrame(0, *picture);
        } catch (...) {
            LoadFile(nullptr);
            return true;
        }
        if (window) window->InvalidateRect(&pictureRect);
        state |= kPictureRead;
        return true;
    }
    if ((state & kHasAlpha) && (state & kHasAlphaRect) && !(state & kAlphaMade) && picture && alphaPicture) {
        // The alpha channel as grey: every byte of the alpha pixel takes the picture pixel's alpha.
        for (int32_t row = 0; row < alphaPicture->Height(); ++row)
            for (int32_t column = 0; column < alphaPicture->Width(); ++column) {
                const uint8_t alpha = picture->PixelAt(row, column)[3];
                uint8_t* out = alphaPicture->PixelAt(row, column);
                out[0] = out[1] = out[2] = out[3] = alpha;
            }
        if (window) window->InvalidateRect(&alphaRect);
        state |= kAlphaMade;
        return true;
    }
    return false;
}

void OVDialogImagePreview::DrawMessage(FWDrawContext& context, const FWRect& rect, const FWRect& clip,
                                       const char* text) {
    context.EraseRect(&rect);
    const FWRect previous = context.SetClipRect(&clip);
    context.DrawEngravedText(clip.left + 3, (clip.top + clip.bottom) / 2, FWStr<31>(text), false, 0, false);
    context.SetClipRect(&previous);
    lastShown = text;
}

void OVDialogImagePreview::Draw(FWDrawContext& context, const FWRect& rect, int32_t which) {
    if (which != 1 && which != 2) return;
    if (file.GetNumNames() == 0) {
        context.EraseRect(&rect);
        lastShown.clear();
        return;
    }
    ImageBuffer* shown = which == 1 ? picture.get() : alphaPicture.get();
    const bool available = which == 1 ? (state & kOpened) != 0 : (state & kHasAlpha) && (state & kHasAlphaRect);
    const bool ready = which == 1 ? (state & kPictureRead) != 0 : (state & kAlphaMade) != 0;
    if (!available || (ready && !shown)) {
        DrawMessage(context, rect, rect, "Not Available");
    } else if (ready) {
        const FWRect into = Inset(Fitted(shown->bounds, rect), 1);
        context.EraseRect(&rect);
        context.DrawImage(shown, into);
        lastShown = "picture";
    } else {
        DrawMessage(context, rect, Inset(Fitted(imageBounds, rect), 1), "Scanning...");
    }
}

void OVDialogImagePreview::DrawThumbnail(FWDrawContext& context, int32_t which) {
    if (which == 1) Draw(context, pictureRect, 1);
    else if (which == 2) Draw(context, alphaRect, 2);
}

// ---- Chooser panel --------------------------------------------------------------------------------------

ImageInfoPanel::ImageInfoPanel(bool isTexture)
    : texture(isTexture),
      preview(1000, FWRect(0, 0, 110, 110)),
      mode(1001, FWRect(120, 0, 320, 20), "Show"),
      compute(1002, FWRect(120, 30, 320, 50), "Compute Preview Image") {
    mode.AddItem("Color");
    mode.AddItem("Alpha");
    mode.AddItem("Info");
    mode.SetSelection(0);
    AddControl(&preview);
    AddControl(&mode);
    AddControl(&compute);
}

ImageInfoPanel::~ImageInfoPanel() = default;

void ImageInfoPanel::DropWorkingImage() { working.reset(); }

bool ImageInfoPanel::EnsureWorkingImage(int32_t width, int32_t height) {
    if (working && working->Width() == width && working->Height() == height) return true;
    working.reset();
    try {
        working = std::make_unique<ImageBuffer>(FWRect(0, 0, int16_t(width), int16_t(height)), 32, 0);
    } catch (...) {
        working.reset();
    }
    return working != nullptr;
}

void ImageInfoPanel::Text(FWDrawContext& context, int32_t h, int32_t v, const std::string& text) {
    context.MoveTo(h, v);
    context.DrawString(FWStr<255>(text.c_str()));
    texts.push_back(text);
}

void ImageInfoPanel::WrappedText(FWDrawContext& context, const FWRect& rect, const std::string& text) {
    context.DrawTextInRect(rect, FWStr<255>(text.c_str()));
    texts.push_back(text);
}

void ImageInfoPanel::Draw(const FS_Path& file, int32_t drawMode) {
    texts.clear();
    ImageBuffer& image = preview.GetImage();
    FWDrawContext context(&image);
    const FWRect r = image.bounds;
    context.EraseRect(&r);
    if (file.GetNumNames() == 0 || !preview.IsAvailable()) return;
    const FWRect below(3, 10, r.right, r.bottom);
    if (texture && Shader_IsShaderLibrary(file)) {
        WrappedText(context, below, "Procedural Shader");
        return;
    }
    if (!Image_IsImageFile(file)) {
        WrappedText(context, below, "Not an Image file.");
        return;
    }
    ImageFile source(file);
    const int32_t width = source.GetWidth(), height = source.GetHeight();
    if (texture && (width == 0 || height == 0)) {
        WrappedText(context, below, "Not an Image file.");
        return;
    }
    switch (drawMode) {
    case 0:
    case 1:
        if (!compute.GetValue() || !EnsureWorkingImage(width, height)) break;
        source.ReadFrame(0, *working);
        if (drawMode == 1) VideoImage::Image_ConvertRows(working->pixels, working->rowBytes, working->Width(), working->Height(), 6);
        context.DrawImage(working.get(), Fitted(working->bounds, r));
        break;
    case 2: {
        const int32_t frames = source.GetFrameCount();
        const int32_t alpha = source.GetAlphaDepth();
        Text(context, 3, 10, frames == 1 ? "Image" : "Movie");
        Text(context, 3, 25, "Size: " + std::to_string(width) + " x " + std::to_string(height));
        Text(context, 3, 40, "Color: " + std::to_string(source.GetDepth()));
        Text(context, 3, 55, "Alpha: " + (alpha == 0 ? std::string("None") : std::to_string(alpha)));
        Text(context, 3, 70, frames == 1 ? std::string("Still Frame") : "Total: " + std::to_string(frames) + " frames");
        FWStr<255> format;
        source.GetFormatName(format);
        WrappedText(context, FWRect(3, 80, r.right, r.bottom), format.GetText());
        break;
    }
    default: break;
    }
}

void ImageInfoPanel::SelectionChanged(const std::vector<FS_Path>& selection) {
    FS_Path chosen;
    if (selection.size() == 1) chosen = selection.front();
    if (FS_Path::IsEqual(chosen, lastFile) && chosen.GetNumNames() == lastFile.GetNumNames()) return;
    lastFile = chosen;
    Draw(lastFile, mode.GetSelection());
    preview.Refresh();
}

void ImageInfoPanel::ControlChanged(Tarvik::FD_Control* control) {
    if (!control) return;
    switch (control->GetItemNumber()) {
    case 1000: {
        const bool ready = preview.IsAvailable();
        if (!readinessKnown) {
            readinessKnown = true;
            readiness = ready;
            return;
        }
        if (ready == readiness) return;
        readiness = ready;
        [[fallthrough]];
    }
    case 1001:
    case 1002:
        Draw(lastFile, mode.GetSelection());
        preview.Refresh();
        break;
    default: break;
    }
}

// ---- Image and texture choosers ----------------------------------------------------------------------

namespace {

struct ChooserRecord {
    explicit ChooserRecord(bool texture) : panel(texture) {}
    FWStr<255> prompt;
    Tarvik::FD_PickFileDialog dialog;
    ImageInfoPanel panel;
};

std::unique_ptr<ChooserRecord> gImage, gTexture;

constexpr uint32_t kAll = Tarvik::kFD_AllFiles;
constexpr uint32_t kOVDI = 0x4F564449, kOVPS = 0x4F565053, kShlb = 0x73686C62, kMooV = 0x4D6F6F56,
                   kPICT = 0x50494354, kJPEG = 0x4A504547, kBMP = 0x424D5020, kIFF = 0x49464620,
                   kTEXT = 0x54455854;

ChooserRecord& Record(std::unique_ptr<ChooserRecord>& slot, bool texture, int32_t prompt) {
    if (slot) return *slot;
    slot = std::make_unique<ChooserRecord>(texture);
    MacRes_GetString(slot->prompt, 25126, prompt);
    auto add = [&](const char* name, std::initializer_list<uint32_t> types) {
        const std::vector<uint32_t> list(types);
        slot->dialog.filters.AddFilter(name, list.data(), int32_t(list.size()));
    };
    if (texture) {
        add("Native Image/Shader Files", {kOVDI, kOVPS, kShlb});
        add("QuickTime Files", {kMooV, kPICT, kJPEG, kBMP});
        add("IFF Image Files", {kIFF, kTEXT});
        add("All Files", {kAll});
    } else {
        add("All Files", {kAll});
        add("Native Image Files", {kOVDI});
        add("QuickTime Files", {kMooV, kPICT, kJPEG, kBMP});
        add("IFF Image Files", {kIFF, kTEXT});
    }
    slot->dialog.SetControlHandler(&slot->panel);
    return *slot;
}

bool RunRecord(std::unique_ptr<ChooserRecord>& slot, bool texture, int32_t prompt, FS_Path& file) {
    try {
        User_Cursor arrow(1);
        ChooserRecord& record = Record(slot, texture, prompt);
        const bool ok = record.dialog.Run(record.prompt.GetText(), file);
        record.panel.DropWorkingImage();
        return ok;
    } catch (...) {
        slot.reset();   // built anew on the next call
        return false;
    }
}

}  // namespace

bool FileGet_Image(FS_Path& file) { return RunRecord(gImage, false, 1, file); }
bool FileGet_Texture(FS_Path& file) { return RunRecord(gTexture, true, 2, file); }
ImageInfoPanel* FileGet_TexturePanel() { return gTexture ? &gTexture->panel : nullptr; }
ImageInfoPanel* FileGet_ImagePanel() { return gImage ? &gImage->panel : nullptr; }

void FileGet_ReleaseChoosers() {
    gImage.reset();
    gTexture.reset();
}
