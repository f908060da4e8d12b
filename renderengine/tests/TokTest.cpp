// The line and token reader: line ends, separators, integer texts, over-long lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Err.h"
#include "renderengine/services/Tok.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

std::string Text(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

class TokTest : public enginetest::EngineJobTest {
protected:
    EngineFile* Begin(const std::string& content) {
        enginetest::WriteAllBytes(folder / "prefs.txt", std::vector<uint8_t>(content.begin(), content.end()));
        file = ANIO_OpenByName((folder / "prefs.txt").c_str(), nullptr);
        Tok_Begin(file);
        return file;
    }
    // Every line as "key=value" the way the preferences reader takes them.
    std::vector<std::string> KeyValues() {
        std::vector<std::string> lines;
        while (!Tok_AtEnd(file)) {
            std::string key = Text(Tok_NextToken(file));
            int32_t value = Tok_ReadInt(file);
            if (!key.empty()) lines.push_back(key + "=" + std::to_string(value));
            Tok_NextLine(file);
        }
        return lines;
    }
    void TearDown() override {
        Tok_End(file);
        ANIO_DisposeFile(file);
        EngineJobTest::TearDown();
    }
    EngineFile* file = nullptr;
};

TEST_F(TokTest, LineEndsSeparatorsAndTrailingTextReadTheSame) {
    const std::vector<std::string> expected = {"RTBSP=12", "BLOCKSIZE=4096", "RTSHADOW=-7", "CULLGROUPS=0"};
    for (const char* end : {"\n", "\r", "\r\n", "\n\r"}) {
        std::string e = end;
        Begin("RTBSP 12" + e + " \t BLOCKSIZE,4096 anything after the value" + e + e + "RTSHADOW\t-7" + e +
              "CULLGROUPS");
        EXPECT_EQ(KeyValues(), expected) << "line end " << int(end[0]);
        Tok_End(file);
        ANIO_DisposeFile(file);
        file = nullptr;
    }
    EXPECT_FALSE(Err_Aborted());
}

TEST_F(TokTest, IntegerTexts) {
    Begin("- -7 12ab ab 99999999999 -\n");
    EXPECT_EQ(Tok_ReadInt(file), 0);
    EXPECT_EQ(Tok_ReadInt(file), -7);
    EXPECT_EQ(Tok_ReadInt(file), 12);
    EXPECT_EQ(Tok_ReadInt(file), 0);
    EXPECT_EQ(Tok_ReadInt(file), int32_t(uint32_t(99999999999ull)));  // wraps, no undefined overflow
    EXPECT_EQ(Tok_ReadInt(file), 0);
}

TEST_F(TokTest, OverLongTokenKeepsItsFirst255CharactersAndTheNextLineFollows) {
    std::string longToken(300, 'q');
    longToken[254] = 'z';
    longToken[255] = 'y';
    Begin(longToken + "\r\nNEXT 5\r\n");
    std::string token = Text(Tok_NextToken(file));
    EXPECT_EQ(token.size(), 255u);
    EXPECT_EQ(token.back(), 'z');
    EXPECT_EQ(Text(Tok_NextToken(file)), "");
    Tok_NextLine(file);
    EXPECT_EQ(Text(Tok_NextToken(file)), "NEXT");
    EXPECT_EQ(Tok_ReadInt(file), 5);
}

TEST_F(TokTest, LongLineKeepsItsSecondTokenAndValuesPerLine) {
    std::string line = std::string(250, 'a') + " " + std::string(20, 'b') + ",3";
    Begin(line + "\n2.5\nrest of, this line\n");
    EXPECT_EQ(Text(Tok_NextToken(file)).size(), 250u);
    EXPECT_EQ(Text(Tok_NextToken(file)), std::string(20, 'b'));
    EXPECT_EQ(Tok_ReadIntThenNextLine(file), 3);
    EXPECT_DOUBLE_EQ(Tok_ReadRealThenNextLine(file), 2.5);
    EXPECT_EQ(Text(Tok_ReadRestThenNextLine(file)), "rest of, this line");
    EXPECT_TRUE(Tok_AtEnd(file));
}

TEST(TokStrip, RemovesCommasAndControlCharacters) {
    unsigned char s[] = {6, ' ', ',', '\t', 1, 'a', ' '};
    Tok_StripLeading(s);
    EXPECT_EQ(Text(s), "a ");
    unsigned char blank[] = {2, ' ', ','};
    Tok_StripLeading(blank);
    EXPECT_EQ(blank[0], 0);
}

}  // namespace
