// Image previews in dialogs and choosers: the preview of an object dialog that loads its file in two
// idle steps ("Scanning..." until the picture is read), and the preview and information panel beside
// the image, projection and texture choosers' file lists. Shader libraries are recognised by reading
// their symbol table, never by loading them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/fd/FD_Controls.h"
#include "framework/util/FWRect.h"

class FWDrawContext;
class FWWindow;
class ImageBuffer;

class OVDialogImagePreview {
public:
    enum StateBit : uint32_t {
        kOpened = 1u << 0,
        kHasAlphaRect = 1u << 1,
        kHasAlpha = 1u << 2,
        kAlphaMade = 1u << 30,
        kPictureRead = 1u << 31,
    };

    OVDialogImagePreview() = default;
    OVDialogImagePreview(const FWRect* picture, const FWRect* alpha);
    ~OVDialogImagePreview();
    OVDialogImagePreview(const OVDialogImagePreview&) = delete;
    OVDialogImagePreview& operator=(const OVDialogImagePreview&) = delete;

    // False (nothing done) when the file is the one shown; null stands for no file.
    bool SetFile(const FS_Path* file);
    void LoadFile(const FS_Path* file);
    void Clear() { LoadFile(nullptr); }
    // One loading step: the picture, then the alpha picture; true when something must be redrawn (its
    // rectangle is then marked in the window, when one is given).
    bool Idle(FWWindow* window);
    // Which 1: the picture; 2: the alpha picture.
    void Draw(FWDrawContext& context, const FWRect& rect, int32_t which);
    void DrawThumbnail(FWDrawContext& context, int32_t which);

    uint32_t GetState() const { return state; }
    bool IsShader() const { return shader; }
    ImageBuffer* GetPicture() const { return picture.get(); }
    ImageBuffer* GetAlphaPicture() const { return alphaPicture.get(); }
    // What the last Draw showed: "Scanning...", "Not Available", "picture", or empty (erased only).
    const std::string& LastShown() const { return lastShown; }

private:
    void DrawMessage(FWDrawContext& context, const FWRect& rect, const FWRect& clip, const char* text);

    FS_Path file;
    uint32_t state = 0;
    FWRect imageBounds;
    FWRect pictureRect;
    FWRect alphaRect;
    bool shader = false;
    std::unique_ptr<ImageBuffer> picture;
    std::unique_ptr<ImageBuffer> alphaPicture;
    std::string lastShown;
};

// The panel beside the image (texture: true for the texture chooser) choosers: preview 1000, mode popup
// 1001 ("Color", "Alpha", "Info"), check box 1002 "Compute Preview Image".
class ImageInfoPanel : public Tarvik::FD_ControlHandler {
public:
    explicit ImageInfoPanel(bool texture);
    ~ImageInfoPanel() override;

    void ControlChanged(Tarvik::FD_Control* control) override;
    void SelectionChanged(const std::vector<FS_Path>& selection) override;
    void Draw(const FS_Path& file, int32_t mode);
    void DropWorkingImage();

    Tarvik::FD_ImagePreview& Preview() { return preview; }
    Tarvik::FD_PopupMenu& Mode() { return mode; }
    Tarvik::FD_CheckBox& Compute() { return compute; }
    ImageBuffer* WorkingImage() const { return working.get(); }
    // The texts of the last drawing, in the order drawn.
    const std::vector<std::string>& DrawnTexts() const { return texts; }

private:
    bool EnsureWorkingImage(int32_t width, int32_t height);
    void Text(FWDrawContext& context, int32_t h, int32_t v, const std::string& text);
    void WrappedText(FWDrawContext& context, const FWRect& rect, const std::string& text);

    bool texture;
    Tarvik::FD_ImagePreview preview;
    Tarvik::FD_PopupMenu mode;
    Tarvik::FD_CheckBox compute;
    FS_Path lastFile;
    std::unique_ptr<ImageBuffer> working;
    bool readinessKnown = false;
    bool readiness = false;
    std::vector<std::string> texts;
};

// The persistent image and texture choosers with their panels; any file the dialog returns is taken.
bool FileGet_Image(FS_Path& file);
bool FileGet_Texture(FS_Path& file);
ImageInfoPanel* FileGet_TexturePanel();   // null before the texture chooser's first use
ImageInfoPanel* FileGet_ImagePanel();
void FileGet_ReleaseChoosers();           // at exit
