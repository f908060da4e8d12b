// Menu operations load their pictures from the resource file through the shared image cache, and
// give back the references they own, and only those.
#include "framework/app/DiskImage.h"
#include "framework/app/FWMenu.h"
#include "framework/app/tests/DiskImageTestSupport.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

using namespace diskimage_test;

namespace {

class MenuPictures : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        // A 3 x 2 opaque picture, each pixel its own colour.
        Bytes raw;
        for (int i = 0; i < 6; ++i) raw.insert(raw.end(), {uint8_t(40 * i), uint8_t(200 - 30 * i), uint8_t(7 * i), 0xFF});
        WriteFile(folder / "pic.rgba", raw);
        RunCommand("convert -size 3x2 -depth 8 'rgba:" + folder / "pic.rgba" + "' 'PNG32:" + folder / "pic.png" + "'");
        WriteText(folder / "menu.manifest", "resource 'PICT' 900 { image \"pic.png\" }\n"
                                            "resource 'PICT' 901 { image \"pic.png\" }\n");
        RunCommand("'" + ResourceCompiler() + "' '" + folder / "menu.manifest" + "' '" + folder / "menu.rsrc" + "'");
        reference = Rsrc_OpenResFile(FWDynamicString((folder / "menu.rsrc").c_str()), 0);
        ASSERT_GT(reference, 0);
        cacheAtStart = DiskImage::CacheSize();
    }
    void TearDown() override {
        EXPECT_EQ(DiskImage::CacheSize(), cacheAtStart) << "every picture reference given back";
        if (reference > 0) Rsrc_CloseResFile(reference);
        Win32Test::Reset();
    }
    TempFolder folder;
    int32_t reference = 0;
    int32_t cacheAtStart = 0;
};

}  // namespace

TEST_F(MenuPictures, ItemsLoadTheirPicturesAndShareThemThroughTheCache) {
    {
        FWOpItem item("Render", 1, 0, 900, 777, nullptr, nullptr, nullptr, 0, 0);
        DiskImage* picture = item.GetPicture1();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->bounds.Width(), 3);
        EXPECT_EQ(picture->bounds.Height(), 2);
        EXPECT_EQ(picture->Pixel(1, 2), 0xFFC83223u);   // the last pixel: red 200, green 50, blue 35
        EXPECT_EQ(item.GetPicture2(), nullptr) << "no picture 777 in the file";
        EXPECT_EQ(item.GetPictureId2(), 777);

        FWOpItem same("Again", 2, 0, 900, 900, nullptr, nullptr, nullptr, 0, 0);
        EXPECT_EQ(same.GetPicture1(), picture);
        EXPECT_EQ(same.GetPicture2(), picture);
        EXPECT_EQ(DiskImage::CacheSize(), cacheAtStart + 1);
    }
    EXPECT_EQ(DiskImage::CacheSize(), cacheAtStart);
}

TEST_F(MenuPictures, CopiesBorrowAndMenusOwnWhatTheyLoad) {
    const FWOpDescriptor table[] = {{"With", 1, 0, 900}, {"Without", 2}};
    auto* menu = new FWOpMenu("Menu", 0, 0, 901, 0, nullptr, nullptr, nullptr, table, 2);
    EXPECT_FALSE(menu->GetFlags() & kFWOpNoImages);
    FWUserOp* with = menu->GetFirstChild();
    ASSERT_NE(with->GetPicture1(), nullptr);

    // A copied item borrows the source's picture; replacing its pictures releases none of them.
    auto* copy = new FWOpItem(*with);
    EXPECT_EQ(copy->GetPicture1(), with->GetPicture1());
    EXPECT_TRUE(copy->GetFlags() & kFWOpPicturesBorrowed);

    // A menu copied from one whose pictures are borrowed loads and owns its own.
    menu->SetImages(900, with->GetPicture1(), 0, nullptr);   // gives back its own picture 901
    ASSERT_TRUE(menu->GetFlags() & kFWOpPicturesBorrowed);
    auto* menuCopy = new FWOpMenu(*menu);
    EXPECT_FALSE(menuCopy->GetFlags() & kFWOpPicturesBorrowed);
    EXPECT_NE(menuCopy->GetPicture1(), nullptr);
    delete menuCopy;
    delete copy;
    EXPECT_NE(with->GetPicture1(), nullptr);

    // An owned picture replaced by another is given back.
    FWOpItem owner("Owner", 3, 0, 901, 0, nullptr, nullptr, nullptr, 0, 0);
    owner.SetImages(900, with->GetPicture1(), 0, nullptr);
    EXPECT_EQ(owner.GetPicture1(), with->GetPicture1());
    delete menu;
}
