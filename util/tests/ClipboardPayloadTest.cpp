// One payload beside one text on the clipboard.
#include "util/ClipboardPayload.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Clipboard, PayloadReplacesPayloadAndTextSurvives) {
    Clip_Clear();
    Clip_Put(FourCC("OVMA"), "material", 8);
    Clip_Put(kClipText, "hello", 5);
    Clip_Put(FourCC("OVSP"), "sp", 2);
    EXPECT_FALSE(Clip_Has(FourCC("OVMA")));
    EXPECT_TRUE(Clip_Has(FourCC("OVSP")));
    EXPECT_TRUE(Clip_Has(kClipText));
    EXPECT_EQ(Clip_GetSize(FourCC("OVMA")), 0);
    EXPECT_EQ(Clip_GetSize(FourCC("OVSP")), 2);
    EXPECT_EQ(Clip_GetSize(kClipText), 5);

    ClipboardContents text(kClipText);
    ASSERT_EQ(text.length, 5);
    EXPECT_EQ(std::memcmp(text.data, "hello", 5), 0);
    ClipboardContents payload(FourCC("OVSP"));
    ASSERT_EQ(payload.length, 2);
    EXPECT_EQ(payload.data[1], 'p');
    ClipboardContents other(FourCC("OVMA"));
    EXPECT_EQ(other.data, nullptr);

    Clip_Clear();
    ClipboardContents none(kClipText);
    EXPECT_EQ(none.length, 0);
    EXPECT_EQ(none.data, nullptr);
    EXPECT_FALSE(Clip_Has(kClipText));
}
