// The text tokenizer, the text writer and the path texts.
#include "util/Tokenizer.h"

#include "framework/tarvik/Strm_MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A tokenizer over a copy of the text.
struct Input {
    explicit Input(std::string text, uint32_t bufferBytes = Tokenizer::kDefaultBufferBytes)
        : bytes(std::move(text)), stream(bytes.data(), bytes.size()), tokens(stream, nullptr, bufferBytes) {}
    std::string bytes;
    Strm_MemoryStream stream;
    Tokenizer tokens;
};

std::string Word(Tokenizer& t) {
    FWStr<255> w;
    return t.ReadWord(w) ? w.GetText() : "<none>";
}

template <class F> TokenException Thrown(F f) {
    try {
        f();
    } catch (const TokenException& e) {
        return e;
    }
    ADD_FAILURE() << "no TokenException";
    return TokenException(0, 0);
}

TEST(Tokenizer, WordsLinesAndTheLineCount) {
    Input in("  abc\r\ndef");
    EXPECT_EQ(Word(in.tokens), "abc");
    EXPECT_EQ(in.tokens.GetLine(), 1);   // the carriage return that ended the word is consumed
    EXPECT_EQ(Word(in.tokens), "def");
    EXPECT_EQ(Word(in.tokens), "<none>");

    Input lf("a\nb\nc\n");
    while (Word(lf.tokens) != "<none>") {}
    EXPECT_EQ(lf.tokens.GetLine(), 0);

    Input lines("  first line here\r\tsecond");
    FWStr<255> line;
    ASSERT_TRUE(lines.tokens.ReadLine(line));
    EXPECT_STREQ(line.GetText(), "first line here");
    ASSERT_TRUE(lines.tokens.ReadLine(line));
    EXPECT_STREQ(line.GetText(), "second");

    Input high("ab\xE9" "cd");
    EXPECT_EQ(Word(high.tokens), "ab");   // the byte above 127 ends the word and is consumed
    EXPECT_EQ(Word(high.tokens), "cd");
}

TEST(Tokenizer, OverlongWordsContinueAsTheNextWord) {
    Input in(std::string(300, 'x') + " y", 64);   // a small buffer: refills inside the word
    EXPECT_EQ(Word(in.tokens), std::string(255, 'x'));
    EXPECT_EQ(Word(in.tokens), std::string(44, 'x'));
    EXPECT_EQ(Word(in.tokens), "y");
}

TEST(Tokenizer, ByteFFIsDataNotTheEnd) {
    Input in(std::string("a\xFF" "b;c"));
    EXPECT_EQ(in.tokens.SkipToChar(';'), ';');
    EXPECT_EQ(Word(in.tokens), "c");
    Input tail(std::string("\xFF\xFF"));
    EXPECT_EQ(tail.tokens.ReadChar(), 0xFF);
    EXPECT_EQ(tail.tokens.SkipToChar('x'), Tokenizer::kEnd);
}

TEST(Tokenizer, ExpectsAndReadsNumbers) {
    Input in("Frames: 12");
    in.tokens.Expect("Frames:");
    EXPECT_EQ(in.tokens.ReadInteger(), 12);

    Input wrong("Frames: 12");
    TokenException e = Thrown([&] { wrong.tokens.Expect("Frame"); });
    EXPECT_EQ(e.code, 3);
    EXPECT_STREQ(e.text1.GetText(), "Frames:");
    EXPECT_STREQ(e.text2.GetText(), "Frame");

    struct Case { const char* text; double value; int32_t code; const char* word; };
    const Case reals[] = {{"1,5", 1.5, 0, ""}, {"-2.5e3", -2500, 0, ""}, {".5", 0.5, 0, ""}, {"1.5x", 0, 6, "1,5x"}, {"", 0, 2, ""}};
    for (const Case& k : reals) {
        Input r(k.text);
        if (k.code == 0) {
            EXPECT_DOUBLE_EQ(r.tokens.ReadReal(), k.value) << k.text;
        } else {
            TokenException x = Thrown([&] { r.tokens.ReadReal(); });
            EXPECT_EQ(x.code, k.code) << k.text;
            EXPECT_STREQ(x.text1.GetText(), k.word);
        }
    }
    const Case integers[] = {{"+7", 7, 0, ""}, {"-12", -12, 0, ""}, {"7.0", 0, 5, "7.0"}, {"  ", 0, 2, ""}};
    for (const Case& k : integers) {
        Input r(k.text);
        if (k.code == 0) {
            EXPECT_EQ(r.tokens.ReadInteger(), k.value) << k.text;
        } else {
            TokenException x = Thrown([&] { r.tokens.ReadInteger(); });
            EXPECT_EQ(x.code, k.code) << k.text;
            EXPECT_STREQ(x.text1.GetText(), k.word);
        }
    }
}

TEST(Tokenizer, QuotedStrings) {
    Input in("\"a b\" c");
    FWStr<255> s;
    ASSERT_TRUE(in.tokens.ReadQuoted(s, '"'));
    EXPECT_STREQ(s.GetText(), "a b");
    EXPECT_EQ(Word(in.tokens), "c");

    Input empty("\"\" plain");
    ASSERT_TRUE(empty.tokens.ReadQuoted(s, '"'));
    EXPECT_STREQ(s.GetText(), "");
    ASSERT_TRUE(empty.tokens.ReadQuoted(s, '"'));
    EXPECT_STREQ(s.GetText(), "plain");

    Input open("\"abc");
    TokenException e = Thrown([&] { open.tokens.ReadQuoted(s, '"'); });
    EXPECT_EQ(e.code, 7);
    EXPECT_STREQ(e.text1.GetText(), "abc");
}

TEST(Tokenizer, AtEndAndSkipping) {
    Input empty("");
    EXPECT_TRUE(empty.tokens.AtEnd());
    Input one("x");
    EXPECT_FALSE(one.tokens.AtEnd());
    EXPECT_EQ(one.tokens.ReadChar(), 'x');
    EXPECT_FALSE(one.tokens.AtEnd());
    EXPECT_EQ(one.tokens.ReadChar(), Tokenizer::kEnd);
    EXPECT_TRUE(one.tokens.AtEnd());

    Input in("a b { c } d");
    in.tokens.SkipPast("}");
    EXPECT_EQ(Word(in.tokens), "d");
    in.tokens.Seek(2);
    EXPECT_EQ(in.tokens.GetPosition(), 2u);
    EXPECT_EQ(Word(in.tokens), "b");

    Input mixed("  --abc12+-*x");
    FWStr<255> s;
    ASSERT_TRUE(mixed.tokens.ReadAlnumWord(s));
    EXPECT_STREQ(s.GetText(), "abc12");
    ASSERT_TRUE(mixed.tokens.ReadSymbolRun(s));
    EXPECT_STREQ(s.GetText(), "-*");   // '+' ended the word above and was consumed

    Input item("first line\nnext");
    item.tokens.RequireItem(s, 10);
    EXPECT_STREQ(s.GetText(), "first line");
    item.tokens.RequireItem(s, ' ');
    EXPECT_STREQ(s.GetText(), "next");
    EXPECT_EQ(Thrown([&] { item.tokens.RequireItem(s, ' '); }).code, 2);
}

class CountingFilter : public TokenFilter {
public:
    explicit CountingFilter(int* seen) : seen(seen) {}
    bool OnChar(int) override { ++*seen; return false; }
    int* seen;
};

TEST(Tokenizer, FilterSeesEveryCharacterAndIsOwned) {
    int seen = 0;
    std::string text = "ab c";
    Strm_MemoryStream stream(text.data(), text.size());
    {
        Tokenizer tokens(stream, new CountingFilter(&seen));
        FWStr<255> w;
        while (tokens.ReadWord(w)) {}
    }
    EXPECT_EQ(seen, 4);
}

std::string Written(void (*write)(TextWriter&)) {
    Strm_MemoryStream stream;
    TextWriter writer(stream);
    write(writer);
    std::string out(stream.GetSize(), '\0');
    stream.SetPosition(0);
    stream.Read(out.data(), out.size());
    return out;
}

TEST(TextWriter, FieldsAndLines) {
    EXPECT_EQ(Written([](TextWriter& w) { w.WriteField("Frames:", 12, 1); }), "Frames:     ");
    EXPECT_EQ(Written([](TextWriter& w) { w.WriteRealField(0.5, 6, 10, 2); }), "       0.5");
    EXPECT_EQ(Written([](TextWriter& w) { w.WriteIntegerField(-42, 2, 2); }), "-42");
    EXPECT_EQ(Written([](TextWriter& w) { w.WriteField("x", 0, 2); }), "x");
    EXPECT_EQ(Written([](TextWriter& w) { w.NewLine(false); w.NewLine(true); w.WriteTabs(2); w.WriteSpaces(-1); }), "\r\n\n\t\t");
    EXPECT_EQ(Written([](TextWriter& w) { w.WriteQuoted(FWStr<31>("a b"), '\''); }), "'a b'");
}

TEST(PathText, DriveSeparatorsAndLastComponent) {
    char path[] = "C:\\x";
    EXPECT_EQ(PathText_StripDrive(4, path), 1);
    EXPECT_EQ(path[0], 'x');
    char shortPath[] = "C:x";
    EXPECT_EQ(PathText_StripDrive(3, shortPath), 3);

    struct Case { const char* reference; const char* name; };
    const Case cases[] = {
        {"C:\\scenes\\maps\\wood.tga", "wood.tga"}, {"/home/me/wood.tga", "wood.tga"},
        {"Disk:Maps:wood.pict", "wood.pict"}, {"wood", "wood"}, {"C:\\scenes\\..", ""}, {"maps/.", ""},
        {"maps/bad\x01name", ""}, {"maps/", ""},
    };
    for (const Case& k : cases) {
        std::string p = k.reference;
        int32_t n = PathText_StripDrive(int32_t(p.size()), p.data());
        PathText_ReplaceColons(n, p.data(), 31);
        PathText_ReplaceSlashes(n, p.data(), 31);
        FWStr<255> name("stale");
        PathText_LastComponent(n, p.data(), 31, name);
        EXPECT_STREQ(name.GetText(), k.name) << k.reference;
    }
}

} // namespace
