// The services on the program's real framework: the clipboard value through the framework clipboard,
// the icon cache, the small font, and a chunk file read with the cancel key held or an empty group.
#include "FeedbackFixture.h"
#include "framework/app/DiskImage.h"
#include "framework/tarvik/Strm_MemoryStream.h"
#include "util/ChunkFile.h"
#include "util/ClipboardPayload.h"
#include "util/UserFeedback.h"
#include "util/ui/CursorStack.h"
#include "util/ui/FrameworkClipboard.h"
#include "util/ui/IconCache.h"
#include "util/ui/MessageBoxes.h"
#include "util/ui/ProgressStack.h"
#include "util/ui/SmallFont.h"

#include <string>
#include <vector>

namespace {

class ResourcesAndReadersTest : public FeedbackTest {};

TEST_F(ResourcesAndReadersTest, ClipboardValueLivesOnTheFrameworkClipboard) {
    Clip_PutValue(1000000);
    FWClipboard* clipboard = FW_GetClipboard();
    EXPECT_TRUE(clipboard->HasData(typeid(OVClipboardItem)));
    int32_t value = 0;
    EXPECT_TRUE(Clip_GetValue(&value));
    EXPECT_EQ(value, 1000000);

    Clip_Clear();
    EXPECT_EQ(clipboard->GetCount(), 0);
    Clip_Put(kClipText, "1000000", 7);
    EXPECT_TRUE(clipboard->HasData(typeid(FWClipboardText)));
    EXPECT_FALSE(Clip_GetValue(&value));
    EXPECT_EQ(Clip_GetSize(kClipText), 7);
}

TEST_F(ResourcesAndReadersTest, IconCacheKeepsRecordsEvenWithoutAnImage) {
    ASSERT_TRUE(Icon_Load(30000));
    ASSERT_TRUE(Icon_Load(12345));   // neither 'cicn' nor 'PICT'
    ASSERT_TRUE(Icon_Load(30000));
    EXPECT_EQ(Icon_Count(), 3);
    EXPECT_EQ(Icon_GetImage(12345), nullptr);
    FWRect bounds(1, 2, 3, 4);
    Icon_GetBounds(12345, bounds);
    EXPECT_EQ(bounds, FWRect());
    Icon_GetBounds(99, bounds);
    EXPECT_EQ(bounds, FWRect()) << "an id not cached";

    DiskImage* icon = Icon_GetImage(30000);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(Icon_Find(30000), Icon_Find(30000));
    Icon_GetBounds(30000, bounds);
    EXPECT_EQ(bounds.Width(), 32);
    EXPECT_EQ(bounds.Height(), 32);
    EXPECT_EQ(Icon_GetImage(0), nullptr);
    Icon_FreeAll();
    EXPECT_EQ(Icon_Count(), 0);
    EXPECT_EQ(Icon_Find(30000), nullptr);
}

TEST_F(ResourcesAndReadersTest, SmallFontMeasuresFromItsMetrics) {
    const FWFontMetrics m = FWFontSpec::GetMetrics(Font_Small());
    ASSERT_GT(m.ascent, 0);
    EXPECT_EQ(Font_SmallLineHeight(), m.ascent + m.descent);
    EXPECT_EQ(Font_SmallAscent(), m.ascent - 1);
    EXPECT_EQ(Font_SmallDescent(), m.descent + 1);
    EXPECT_EQ(Font_SmallCenterOffset(), (m.ascent + m.descent) / 2 - m.descent);
    const PStr wide[] = {4, 'W', 'W', 'W', 'W'};
    const PStr narrow[] = {1, 'i'};
    const PStr empty[] = {0};
    EXPECT_GT(Str_SmallTextWidth(wide), Str_SmallTextWidth(narrow));
    EXPECT_EQ(Str_SmallTextWidth(empty), 0);
}

// A small file from the suite's own chunk writer: a group of three chunks.
std::vector<uint8_t> WriteSample() {
    Strm_MemoryStream out;
    Chunk_ResetFormStack();
    ChunkWriter form;
    form.OpenForm(out, FourCC("PROJ"));
    for (int i = 0; i < 3; ++i) {
        ChunkWriter chunk;
        chunk.OpenChunk(out, FourCC("DATA"));
        const uint32_t word = uint32_t(i);
        out.Write(&word, 4);
        chunk.Close();
    }
    form.Close();
    std::vector<uint8_t> bytes(out.GetSize());
    out.SetPosition(0);
    out.Read(bytes.data(), bytes.size());
    return bytes;
}

TEST_F(ResourcesAndReadersTest, EscapeHeldStopsTheReaderAndTakesTheProgressWindowAway) {
    std::vector<uint8_t> file = WriteSample();
    Strm_MemoryStream in(file.data(), file.size());
    User_AddCursorSet(4000);
    FreezeOnTick();
    bool cancelled = false;
    try {
        User_Cursor cursor(4000, 0);
        User_Progress section(FWStr<255>("Reading"), 0);
        User_ProgressStep step(FWStr<255>("sample"), FWStr<255>("chunks"), 0, int32_t(file.size()));
        AdvanceTicks(1);
        ChunkIterator top(file.size());
        ASSERT_TRUE(top.Next(in));
        EXPECT_NE(Progress_Window(), nullptr) << "the reader reports its progress";
        Win32Test::KeyDown(VK_ESCAPE);
        ChunkIterator members(uint64_t(top.size));
        while (members.Next(in)) Chunk_Skip(in, members.size);
    } catch (const User_KeyCancelX&) {
        cancelled = true;
    }
    Win32Test::KeyUp(VK_ESCAPE);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Progress_Window(), nullptr);
    EXPECT_EQ(Progress_Depth(), 0);
    EXPECT_EQ(Cursor_Depth(), 0);
    EXPECT_EQ(Win32Test::ShownCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(ResourcesAndReadersTest, EmptyGroupAsksInADecisionBox) {
    const std::vector<uint8_t> nothing(8, 0);
    Strm_MemoryStream in(const_cast<uint8_t*>(nothing.data()), nothing.size());
    Chunk_LastTag = kChunkForm;
    Chunk_LastFormType = FourCC("CAMR");
    std::string question;
    for (int32_t button : {2, 3}) {
        ChunkIterator empty(0);
        bool stopped = false;
        WhileBoxIsUp<FWModalDecision>({[&](FWModalDecision& b) {
                                          question = b.GetMessage().GetText();
                                          ClickView(b, button);
                                      }},
                                      [&] {
                                          try {
                                              return empty.Next(in);
                                          } catch (const User_KeyCancelX&) {
                                              stopped = true;
                                              return false;
                                          }
                                      });
        EXPECT_EQ(stopped, button == 3) << "Yes goes on, No stops the reading";
    }
    EXPECT_EQ(question, "The group FORM of type CAMR is empty. Go on reading?");
}

}  // namespace
