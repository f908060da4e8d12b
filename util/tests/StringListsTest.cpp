// Resource data, 'STR#' strings, the string list and the error-message tables.
#include "util/StringLists.h"

#include <gtest/gtest.h>

#include "util/ResourceData.h"
#include "util/tests/ResourceFixture.h"

using StringListTest = ResourceTest;

namespace {
std::string S(const PStr* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }
}

TEST_F(StringListTest, ResourceDataCopiesBytes) {
    resources.Add(FourCC("DATA"), 5, {1, 2, 3, 4, 5}, "five");
    ResourceData missing(FourCC("DATA"), 6);
    EXPECT_EQ(missing.GetLength(), 0);
    EXPECT_EQ(missing.GetData(), nullptr);
    uint8_t buffer[3] = {};
    ResourceData r(FourCC("DATA"), 5, buffer, 3);
    EXPECT_EQ(r.GetLength(), 5);
    EXPECT_EQ(buffer[2], 3);
    resources.Add(FourCC("DATA"), 128, {1});
    resources.Add(FourCC("DATA"), 130, {1});
    EXPECT_EQ(Rsrc_CountInRange(FourCC("DATA"), 130, 128), 2);
    FWStr<255> name("old");
    Rsrc_GetName(FourCC("DATA"), 5, name);
    EXPECT_STREQ(name.GetText(), "five");
    Rsrc_GetName(FourCC("DATA"), 99, name);
    EXPECT_STREQ(name.GetText(), "five");
}

TEST_F(StringListTest, ReadsStringsOfStrListsWithLongStrings) {
    const std::string long1(200, 'L'), long2(255, 'M');
    resources.Add(FourCC("STR#"), 1, StrList({long1, "short", long2}));
    EXPECT_EQ(MacRes_CountStrings(1), 3);
    EXPECT_EQ(MacRes_CountStrings(2), 0);
    PStr p[256];
    MacRes_GetPascalString(p, 1, 3);
    EXPECT_EQ(S(p), long2);
    MacRes_GetPascalString(p, 1, 2);
    EXPECT_EQ(S(p), "short");
    for (int n : {0, 4}) {
        MacRes_GetPascalString(p, 1, n);
        EXPECT_EQ(p[0], 0) << n;
    }
    // A resource whose count promises more than its bytes hold gives nothing past its end.
    std::vector<uint8_t> cut = StrList({"abc", long1});
    cut.resize(cut.size() - 10);
    resources.Add(FourCC("STR#"), 2, cut);
    MacRes_GetPascalString(p, 2, 2);
    EXPECT_EQ(p[0], 0);
    FWStr<255> s;
    MacRes_GetString(s, 2, 1);
    EXPECT_STREQ(s.GetText(), "abc");
}

TEST_F(StringListTest, StringListFindsAddsAndReusesSlots) {
    const std::string long1(200, 'x');
    resources.Add(FourCC("STR#"), 26000, StrList({"Position", long1, "Scale"}));
    StringList list(26000);
    EXPECT_EQ(list.CountResourcePart(), 3);
    FWStr<255> s;
    list.GetString(2, s);
    EXPECT_EQ(std::string(s.GetText()), long1);
    EXPECT_EQ(list.FindOrAddString(FWStr<255>("Scale")), 3);
    EXPECT_EQ(list.FindOrAddString(FWStr<255>("Roll")), 4);
    list.GetString(4, s);
    EXPECT_STREQ(s.GetText(), "Roll");

    EXPECT_EQ(list.AddString(FWStr<255>("one")), 1);
    EXPECT_EQ(list.AddString(FWStr<255>("two")), 2);
    EXPECT_EQ(list.AddString(FWStr<255>("three")), 3);
    list.ReleaseAdded(-1);
    list.GetString(-1, s);
    EXPECT_STREQ(s.GetText(), "one");   // a released slot keeps its text until reused
    EXPECT_EQ(list.AddString(FWStr<255>("uno")), 1);
    list.GetString(-1, s);
    EXPECT_STREQ(s.GetText(), "uno");
    list.SetAddedString(-2, FWStr<255>("dos"));
    PStr p[256];
    list.GetPascalString(-2, p);
    EXPECT_EQ(S(p), "dos");
    s = "kept";
    for (int n : {0, -5, 5}) {
        list.GetString(n, s);
        EXPECT_STREQ(s.GetText(), "kept") << n;
        list.GetPascalString(n, p);
        EXPECT_EQ(p[0], 0);
    }
    StringList_OpenShared();
    ASSERT_NE(StringList_Shared(), nullptr);
    EXPECT_EQ(StringList_Shared()->CountResourcePart(), 3);
    StringList_CloseShared();
    EXPECT_EQ(StringList_Shared(), nullptr);

    StringList missing(1234);
    EXPECT_EQ(missing.CountResourcePart(), 0);
    EXPECT_EQ(missing.FindOrAddPascal(p), 1);
}

TEST_F(StringListTest, ErrorMessagesExactThenRangeThenTemplate) {
    std::vector<uint8_t> meru;
    PutField(meru, "Error ^0", 64);
    std::vector<uint8_t> merr;
    PutInt32(merr, 2);
    PutInt32(merr, 100);
    PutInt32(merr, 199);
    PutField(merr, "A range message", 64);
    PutInt32(merr, -50);
    PutInt32(merr, -40);
    merr.push_back(200);   // a damaged length byte: the text stays inside its 64-byte field
    merr.insert(merr.end(), 63, 'z');
    std::vector<uint8_t> merc;
    PutInt32(merc, 3);   // three promised, one present
    PutInt32(merc, 150);
    PutField(merc, "Exact 150", 64);
    resources.Add(FourCC("MERU"), 128, meru);
    resources.Add(FourCC("MERR"), 128, merr);
    resources.Add(FourCC("MERC"), 128, merc);
    ErrMsg_LoadTables();

    FWStr<255> s;
    ErrMsg_GetMessage(s, 150);
    EXPECT_STREQ(s.GetText(), "Exact 150");
    ErrMsg_GetMessage(s, 120);
    EXPECT_STREQ(s.GetText(), "A range message");
    ErrMsg_GetMessage(s, 1234);
    EXPECT_STREQ(s.GetText(), "Error 1234");
    ErrMsg_GetMessage(s, -45);
    EXPECT_EQ(s.GetLength(), 63u);

    resources.Remove(FourCC("MERU"), 128);
    resources.Remove(FourCC("MERR"), 128);
    ErrMsg_LoadTables();
    s = "previous";
    ErrMsg_GetMessage(s, 150);   // no range table: the exact table is not read either
    EXPECT_STREQ(s.GetText(), "previous");
    EXPECT_FALSE(ErrMsg_FormatTemplate(s, 1));
    ErrMsg_ClearTables();
}
