// One payload beside one text on the clipboard.
#include "util/ClipboardPayload.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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

TEST(Clipboard, ValueTravelsAsMarkerThenBigEndianValue) {
    Clip_Clear();
    Clip_PutValue(1000000);
    ClipboardContents item(kClipValue);
    ASSERT_EQ(item.length, 8);
    uint32_t marker = 0;
    std::memcpy(&marker, item.data, 4);
    EXPECT_EQ(marker, 100u) << "the marker is in the machine's own order";
    const uint8_t value[4] = {0x00, 0x0F, 0x42, 0x40};   // 1000000, most significant first
    EXPECT_EQ(std::memcmp(item.data + 4, value, 4), 0);
    int32_t out = 0;
    EXPECT_TRUE(Clip_GetValue(&out));
    EXPECT_EQ(out, 1000000);

    Clip_PutValue(-2);
    EXPECT_TRUE(Clip_GetValue(&out));
    EXPECT_EQ(out, -2);
}

TEST(Clipboard, ValueIsRefusedWithoutAWellFormedItem) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;   // empty: only a text on the clipboard
    };
    const uint32_t m = kClipValueMarker;
    std::vector<uint8_t> wrongMarker(8, 0), shortItem(7, 0);
    std::memcpy(shortItem.data(), &m, 4);
    const Case cases[] = {{"text only", {}}, {"marker not 100", wrongMarker}, {"seven bytes", shortItem}};
    for (const Case& c : cases) {
        Clip_Clear();
        if (c.bytes.empty()) Clip_Put(kClipText, "1000000", 7);
        else Clip_Put(kClipValue, c.bytes.data(), int32_t(c.bytes.size()));
        int32_t out = 7;
        EXPECT_FALSE(Clip_GetValue(&out)) << c.what;
        EXPECT_EQ(out, 7) << c.what;
    }
    Clip_Clear();
}
