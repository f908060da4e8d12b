// The choosers' information panel on a movie made by ffmpeg, the dialog preview's idle loading, and
// shader libraries recognised without being loaded.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "animator/dialogs/ImagePreviews.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/ImageBuffer.h"

namespace {

constexpr uint32_t kMovieType = 0x4D6F6F56;   // 'MooV'
constexpr uint32_t kShaderType = 0x73686C62;  // 'shlb'

class Previews : public DialogsTest {
protected:
    // A 25-frame 320 x 240 movie with 32 bits per pixel and 8 alpha bits.
    FS_Path MakeMovie() {
        const std::string path = (folder / "m.mov").string();
        const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 -frames:v 25 "
                                    "-pix_fmt argb -c:v qtrle '" + path + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        FS_Path file;
        FS_SetFromNativePath(file, path.c_str());
        file.SetFileType(kMovieType);
        return file;
    }
    FS_Path Shader() {
        FS_Path file;
        FS_SetFromNativePath(file, DIALOGS_CTOR_SHADER);
        file.SetFileType(kShaderType);
        return file;
    }
};

TEST_F(Previews, TheInfoPageOfAMovie) {
    ImageInfoPanel panel(true);
    panel.Mode().SetSelection(2);
    panel.SelectionChanged({MakeMovie()});
    const std::vector<std::string>& t = panel.DrawnTexts();
    ASSERT_GE(t.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + 5),
              (std::vector<std::string>{"Movie", "Size: 320 x 240", "Color: 32", "Alpha: 8", "Total: 25 frames"}));
    EXPECT_FALSE(t[5].empty()) << "the format's name follows";

    panel.SelectionChanged({MakeMovie(), MakeMovie()});
    EXPECT_TRUE(panel.DrawnTexts().empty()) << "two files erase the preview";
}

TEST_F(Previews, ColourNeedsTheComputeBoxAndTheWorkingImageIsDroppedAfterARun) {
    ImageInfoPanel panel(false);
    const FS_Path movie = MakeMovie();
    panel.SelectionChanged({movie});
    EXPECT_EQ(panel.WorkingImage(), nullptr) << "compute off: only erased";
    panel.Compute().SetValue(true);
    panel.ControlChanged(&panel.Compute());
    ASSERT_NE(panel.WorkingImage(), nullptr);
    EXPECT_EQ(panel.WorkingImage()->Width(), 320);
    ImageBuffer* working = panel.WorkingImage();
    panel.Mode().SetSelection(1);
    panel.ControlChanged(&panel.Mode());
    EXPECT_EQ(panel.WorkingImage(), working) << "the same size reuses the working image";
    panel.DropWorkingImage();
    EXPECT_EQ(panel.WorkingImage(), nullptr);
}

TEST_F(Previews, ScanningTurnsIntoThePictureAfterOneIdleStep) {
    const FWRect pictureArea(0, 0, 160, 120), alphaArea(170, 0, 330, 120);
    OVDialogImagePreview preview(&pictureArea, &alphaArea);
    ImageBuffer canvas(FWRect(0, 0, 340, 130), 32, 0);
    FWDrawContext context(&canvas);
    const FS_Path movie = MakeMovie();

    EXPECT_TRUE(preview.SetFile(&movie));
    EXPECT_FALSE(preview.SetFile(&movie)) << "the file shown already";
    preview.DrawThumbnail(context, 1);
    EXPECT_EQ(preview.LastShown(), "Scanning...");
    EXPECT_TRUE(preview.Idle(nullptr));
    preview.DrawThumbnail(context, 1);
    EXPECT_EQ(preview.LastShown(), "picture");
    preview.DrawThumbnail(context, 2);
    EXPECT_EQ(preview.LastShown(), "Scanning...");
    EXPECT_TRUE(preview.Idle(nullptr)) << "the second step makes the alpha picture";
    preview.DrawThumbnail(context, 2);
    EXPECT_EQ(preview.LastShown(), "picture");
    EXPECT_FALSE(preview.Idle(nullptr));

    preview.Clear();
    EXPECT_FALSE(preview.SetFile(nullptr)) << "null on an empty preview";
}

TEST_F(Previews, AShaderLibraryIsRecognisedWithoutRunningIt) {
    const std::string marker = (folder / "loaded").string();
    setenv("DIALOGS_SHADER_MARKER", marker.c_str(), 1);
    const FS_Path shader = Shader();

    ImageInfoPanel texturePanel(true), imagePanel(false);
    texturePanel.Mode().SetSelection(2);
    texturePanel.SelectionChanged({shader});
    imagePanel.SelectionChanged({shader});
    OVDialogImagePreview preview(nullptr, nullptr);
    preview.SetFile(&shader);

    EXPECT_EQ(texturePanel.DrawnTexts(), (std::vector<std::string>{"Procedural Shader"}));
    EXPECT_EQ(imagePanel.DrawnTexts(), (std::vector<std::string>{"Not an Image file."}));
    EXPECT_TRUE(preview.IsShader());
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the library's constructor ran";
    unsetenv("DIALOGS_SHADER_MARKER");
}

}  // namespace
