// Counted strings, number texts and alert placeholders of the shape plug-in.
#include "plugins/shapes/ShapeText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const uint8_t* counted) { return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]); }

}  // namespace

TEST(ShapeText, FormatReal) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {{2.0, 3, "2.0"},    {2.5, 3, "2.5"},      {10.0, 2, "10.0"}, {-0.0001, 2, "-0.0"},
                 {-0.4, 0, "0"},     {3.14159, -2, "3.14"}, {3.0, -1, "3.0"},  {7.0, 0, "7"}};
    for (const Case& c : cases) EXPECT_EQ(Text(shape::FormatReal(c.value, c.decimals)), c.text) << c.value;
}

TEST(ShapeText, PlaceholdersAndCountedStrings) {
    uint8_t text[256], p0[256], empty[256];
    shape::ToCounted("Value ^0 is wrong, ^4 stays, caret at the end^", text);
    shape::ToCounted("Radius", p0);
    shape::ToCounted("", empty);
    shape::ReplacePlaceholders(text, p0, empty, empty, empty);
    EXPECT_EQ(Text(text), "Value Radius is wrong, ^4 stays, caret at the end^");
    // A parameter holding a placeholder is not replaced again; the result is cut at 255 characters.
    shape::ToCounted("^0^0", text);
    shape::ToCounted("^1", p0);
    uint8_t p1[256];
    shape::ToCounted(std::string(200, 'x').c_str(), p1);
    shape::ReplacePlaceholders(text, p0, p1, empty, empty);
    EXPECT_EQ(Text(text), "^1^1");
    shape::ToCounted("^1^1", text);
    shape::ReplacePlaceholders(text, empty, p1, empty, empty);
    EXPECT_EQ(text[0], 255);

    uint8_t abc[256], abcd[256], abd[256];
    shape::ToCounted("abc", abc);
    shape::ToCounted("abcd", abcd);
    shape::ToCounted("abd", abd);
    EXPECT_LT(shape::CompareCounted(abc, abcd), 0);
    EXPECT_GT(shape::CompareCounted(abd, abcd), 0);
    EXPECT_EQ(shape::CompareCounted(abc, abc), 0);

    uint8_t* first = shape::ScratchString();
    for (int i = 0; i < 19; ++i) shape::ScratchString();
    EXPECT_EQ(shape::ScratchString(), first);   // the 21st is the first again
}
