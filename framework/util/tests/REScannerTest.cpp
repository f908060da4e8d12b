// The regular-expression engine: pattern reading, longest match, the prefix operators, the checks,
// table packing beyond 2048 slots, and a differential test of the value scanners against python3's re.
#include "framework/util/FWValueScanners.h"
#include "framework/util/REScanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Rule { const char* pattern; int16_t token; };

// A scanner with the given rules, no blank separator unless asked.
void Build(REScanner& scanner, std::initializer_list<Rule> rules, bool caseSensitive = false, bool blanks = false) {
    scanner.Reset(blanks, caseSensitive);
    for (const Rule& r : rules) scanner.AddRule(r.pattern, r.token);
    scanner.Compile();
}

std::vector<int> Tokens(REScanner& scanner, const char* text, bool skip = true) {
    scanner.SetInput(text);
    std::vector<int> out;
    for (int i = 0; i < 20; ++i) {
        int t = scanner.NextToken(nullptr, skip);
        out.push_back(t);
        if (t == kRETokenEnd || t == kRETokenNotReady) break;
    }
    return out;
}

TEST(REPattern, AcceptsAndRejectsAsWritten) {
    struct Case { const char* pattern; bool caseSensitive; const char* text; bool accepted; } cases[] = {
        {"a b", true, "ab", true},
        {"ab", true, "a b", false},
        {"\\x20", true, " ", true},
        {"\\ ", true, " ", true},
        {"\\x4", true, "\x04", true},
        {"\\x41z", false, "az", true},
        {"\\x41z", true, "Az", true},
        {"\\x41z", true, "AZ", false},
        {"[a-c]", false, "B", true},
        {"[a-c]", false, "b", true},          // the input is upper-cased too
        {"[a-c]", true, "B", false},
        {"[a-c]", true, "b", true},
        {"ab)", true, "ab", true},
        {"x(a?)+y", true, "xy", false},
        {"x(a?)+y", true, "xaay", true},
        {"x(a?)*y", true, "xy", true},
        {"(ab)#", true, "a", true},
        {"(ab)#", true, "ab", true},
        {"(ab)#", true, "abab", false},
        {"(ab)%", true, "a", true},
        {"(ab)%", true, "ab", true},
        {"[]", true, "", true},
        {"\\+\\-\\*\\/\\^\\@\\%\\#", true, "+-*/^@%#", true},
        {"a.b", true, "a.b", true},
        {"a.b", true, "axb", false},          // no wildcard
        {"a*?", true, "aaa", true},
        {"(on|off)%", false, "OF", true},
        {"(on|off)%", false, "oo", false},
    };
    for (const Case& c : cases) {
        REScanner scanner;
        Build(scanner, {{c.pattern, 1}}, c.caseSensitive);
        ASSERT_TRUE(scanner.IsReady()) << c.pattern;
        EXPECT_EQ(scanner.IsOneToken(c.text), c.accepted) << "'" << c.pattern << "' on '" << c.text << "'";
    }
}

TEST(REPattern, PoundRejectsTheEmptyTextButPercentAcceptsIt) {
    REScanner scanner;
    // A second rule makes the empty text something other than the end.
    Build(scanner, {{"(ab)#", 1}, {"z", 2}}, true);
    EXPECT_EQ(Tokens(scanner, ""), (std::vector<int>{-1}));
    Build(scanner, {{"(ab)%", 1}, {"z", 2}}, true);
    EXPECT_EQ(Tokens(scanner, ""), (std::vector<int>{1, -1}));
}

TEST(REPattern, BadPatternsAreDroppedAndOtherRulesStillWork) {
    const char* bad[] = {"[9-0]", "[5-5]", "[0-9", "(ab", "()", "a||b", "\\xg", "[a-]", "[^a]", "*a"};
    for (const char* pattern : bad) {
        REScanner scanner;
        scanner.Reset(false, true);
        scanner.AddRule(pattern, 1);
        EXPECT_EQ(scanner.RuleCount(), 0u) << pattern;
        scanner.AddRule("k", 2);
        scanner.Compile();
        EXPECT_EQ(Tokens(scanner, "k"), (std::vector<int>{2, -1})) << pattern;
    }
}

TEST(REPattern, ParserRaisesTheNamedExceptions) {
    RECharSet alphabet;
    auto raises = [&](const char* pattern, auto exception) {
        RE_GetPositionTable().Clear();
        try {
            REParser::Parse(pattern, true, 1, alphabet);
        } catch (const decltype(exception)&) {
            return true;
        } catch (...) {
        }
        return false;
    };
    EXPECT_TRUE(raises("[9-0]", REIllegalRange()));
    EXPECT_TRUE(raises("[5-5]", REIllegalRange()));
    EXPECT_TRUE(raises("[0-9", REMatchFailed(0, 0, 0)));
    EXPECT_TRUE(raises("(ab", REMatchFailed(0, 0, 0)));
    EXPECT_TRUE(raises("()", RECharExpected()));
    EXPECT_TRUE(raises("a||b", RECharExpected()));
    RE_GetPositionTable().Clear();
}

TEST(REPattern, RangesTakeOnePositionPerCode) {
    RECharSet alphabet;
    RE_GetPositionTable().Clear();
    RENodePtr tree = REParser::Parse("[0-9]", true, 1, alphabet);
    EXPECT_EQ(RE_GetPositionTable().Count(), 11);   // ten codes and the end mark
    EXPECT_TRUE(alphabet.Contains('5'));
    EXPECT_FALSE(alphabet.Contains('a'));
    RE_GetPositionTable().Clear();
}

TEST(REPattern, ExactlyTwoThousandFortyEightPositionsFit) {
    // Each "[\x01-\xff]x" rule takes 255 + 1 positions and one end mark: 257.
    REScanner scanner;
    scanner.Reset(false, true);
    for (int i = 0; i < 7; ++i) scanner.AddRule("[\\x01-\\xff]x", 1);   // 1799 positions
    // 2048 - 1799 = 249 left: a rule of 248 leaf characters and its end mark fills the table exactly.
    std::string last(248, 'q');
    scanner.AddRule(last.c_str(), 2);
    EXPECT_EQ(scanner.RuleCount(), 8u);
    EXPECT_EQ(RE_GetPositionTable().Count(), 2048);
    scanner.AddRule("z", 3);
    EXPECT_EQ(scanner.RuleCount(), 8u);
    scanner.Compile();
    EXPECT_EQ(Tokens(scanner, last.c_str()), (std::vector<int>{2, -1}));
    EXPECT_EQ(Tokens(scanner, "ax"), (std::vector<int>{1, -1}));
}

TEST(REScannerMatch, LongestMatchThenFallBack) {
    REScanner scanner;
    Build(scanner, {{"AB", 1}, {"A", 2}});
    EXPECT_EQ(Tokens(scanner, "AB"), (std::vector<int>{1, -1}));
    EXPECT_EQ(Tokens(scanner, "AC"), (std::vector<int>{2, -3, -1}));
    // Through states that accept nothing back to the last accepting point.
    Build(scanner, {{"abcd", 1}, {"a", 2}, {"b", 3}});
    EXPECT_EQ(Tokens(scanner, "abcx"), (std::vector<int>{2, 3, -3, -3, -1}));
}

TEST(REScannerMatch, FirstAddedRuleWinsATie) {
    REScanner scanner;
    Build(scanner, {{"[0-9]+%", 1}, {"[0-9]+", 2}});
    EXPECT_EQ(Tokens(scanner, "12"), (std::vector<int>{1, -1}));
    Build(scanner, {{"[0-9]+", 2}, {"[0-9]+%", 1}});
    EXPECT_EQ(Tokens(scanner, "12"), (std::vector<int>{2, -1}));
}

TEST(REScannerMatch, CaseFolding) {
    REScanner scanner;
    Build(scanner, {{"(on|off)%", 1}});
    for (const char* text : {"on", "On", "OFF", "o"}) EXPECT_TRUE(scanner.IsOneToken(text)) << text;
    Build(scanner, {{"(on|off)%", 1}}, true);
    EXPECT_TRUE(scanner.IsOneToken("on"));
    EXPECT_FALSE(scanner.IsOneToken("ON"));
}

TEST(REScannerMatch, HighCodesOutsideThePatternsNeverMatch) {
    REScanner scanner;
    Build(scanner, {{"[a-z]+", 1}, {"\\xe9", 2}}, true);
    EXPECT_EQ(Tokens(scanner, "a\xe9\xea"), (std::vector<int>{1, 2, -3, -1}));
}

TEST(REScannerMatch, TokenObjectsCarryTheMatchedText) {
    struct Capture : RETokenAction {
        void Perform() override { performed = true; }
        bool performed = false;
    };
    REScanner scanner;
    scanner.Reset(true, false);
    scanner.AddRule("[0-9]+", 5, [] () -> RETokenAction* { return new Capture; });
    scanner.AddRule("x", 6);
    scanner.Compile();
    scanner.SetInput("  123 x");
    RETokenAction* object = nullptr;
    EXPECT_EQ(scanner.NextToken(&object, true), 5);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->text.GetText(), "123");
    EXPECT_TRUE(static_cast<Capture*>(object)->performed);
    delete object;
    EXPECT_EQ(scanner.NextToken(&object, true), 6);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(scanner.NextToken(&object, true), -1);
}

TEST(REScannerChecks, OneTokenAndTokenList) {
    REScanner scanner;
    Build(scanner, {{"[0-9]+", 1}});
    EXPECT_TRUE(scanner.IsOneToken(""));
    EXPECT_TRUE(scanner.IsOneToken("12"));
    EXPECT_FALSE(scanner.IsOneToken("12a"));

    Build(scanner, {{"[0-9]+", 1}}, false, true);
    for (const char* text : {"1 2", " 1 ", "   ", "", "1 x"}) EXPECT_TRUE(scanner.IsTokenList(text)) << text;
    EXPECT_FALSE(scanner.IsTokenList("x 1"));
    Build(scanner, {{"[0-9]+", 1}, {"[A-Z]+", 2}}, false, true);
    EXPECT_FALSE(scanner.IsTokenList("1A"));
    EXPECT_TRUE(scanner.IsTokenList("1 A"));
}

TEST(REScannerChecks, ChecksLeaveTheCursorAlone) {
    REScanner scanner;
    Build(scanner, {{"[0-9]+", 1}, {"a", 2}}, false, true);
    scanner.SetInput("1 a");
    EXPECT_EQ(scanner.NextToken(nullptr, true), 1);
    EXPECT_TRUE(scanner.IsOneToken("99"));
    EXPECT_TRUE(scanner.IsTokenList("1 1 1"));
    EXPECT_EQ(scanner.NextToken(nullptr, true), 2);
    EXPECT_EQ(scanner.NextToken(nullptr, true), -1);
}

TEST(REScannerChecks, NotReadyScannersAnswerMinusFourAndFalse) {
    REScanner fresh;
    EXPECT_EQ(fresh.NextToken(nullptr, true), -4);
    EXPECT_FALSE(fresh.IsOneToken(""));
    REScanner reset;
    reset.Reset(false, false);
    reset.Compile();   // no rules
    reset.SetInput("1");
    EXPECT_EQ(reset.NextToken(nullptr, true), -4);
    EXPECT_FALSE(reset.IsTokenList(""));
    REScanner uncompiled;
    Build(uncompiled, {{"a", 1}});
    uncompiled.Reset(false, false);
    uncompiled.AddRule("a", 1);
    uncompiled.SetInput("a");
    EXPECT_EQ(uncompiled.NextToken(nullptr, true), -4);
}

TEST(REScannerChecks, RemovedRulesNoLongerMatch) {
    REScanner scanner;
    scanner.Reset(false, true);
    scanner.AddRule("a", 1);
    scanner.AddRule("b", 2);
    scanner.AddRule("c", 1);
    scanner.RemoveRules(1);
    scanner.Compile();
    EXPECT_EQ(Tokens(scanner, "bac"), (std::vector<int>{2, -3, -3, -1}));
}

// ---- Against python3's re ----

std::string TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "re_test_XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

// Runs a python3 program that reads one string per line (hex encoded) and prints 1 or 0 per line.
std::vector<int> PythonAnswers(const std::string& program, const std::vector<std::string>& texts) {
    std::string folder = TempFolder();
    std::string script = folder + "/check.py", in = folder + "/in.txt", out = folder + "/out.txt";
    std::ofstream(script) << program;
    {
        std::ofstream input(in);
        for (const std::string& t : texts) {
            for (unsigned char c : t) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02x", c);
                input << hex;
            }
            input << "\n";
        }
    }
    std::string command = "/usr/bin/python3 " + script + " < " + in + " > " + out;
    std::vector<int> answers;
    if (std::system(command.c_str()) == 0) {
        std::ifstream output(out);
        int a;
        while (output >> a) answers.push_back(a);
    }
    std::filesystem::remove_all(folder);
    return answers;
}

const char* kPythonValueKinds = R"PY(
import re, sys
U = r'\+?[0-9]+'
S = r'[+-]?[0-9]+'
UNUM = r'([0-9]+|(([0-9]+\.[0-9]*|[0-9]*\.[0-9]+)([eE][+-]?[0-9]+)?|[0-9]+[eE][+-]?[0-9]+))'
UR = r'\+?' + UNUM
SR = r'[+-]?' + UNUM
B = r'(on|off)'
TERM = r'([-+*/^]?' + UNUM + r'%?|[#!$])'
R = r'@(' + TERM + r')?(;@(' + TERM + r')?)*'
kinds = [[U], [S], [UR], [SR], [B], [R], [U, R], [S, R], [UR, R], [SR, R], [B, R]]
compiled = [[re.compile(p, re.I) for p in k] for k in kinds]
completions = ['', '0', '1', 'n', 'f', 'ff', 'on', '@', '@0', '0@', '1@']
def prefix_ok(pats, s):
    return any(p.fullmatch(s + c) for p in pats for c in completions)
for line in sys.stdin:
    s = bytes.fromhex(line.strip()).decode('latin-1')
    print(' '.join('1' if prefix_ok(k, s) else '0' for k in compiled))
)PY";

TEST(REValueScannersAgainstPython, GeneratedTextsAgreeForEveryKind) {
    std::vector<std::string> texts;
    const std::string alphabet = "01.+-eE@;%*/^#!$onfxO ";
    std::mt19937 random(12345);
    // Every text of up to three characters, then random longer ones.
    texts.push_back("");
    for (char a : alphabet) {
        texts.push_back(std::string(1, a));
        for (char b : alphabet) {
            texts.push_back(std::string{a, b});
            for (char c : std::string("01.e-@;%")) texts.push_back(std::string{a, b, c});
        }
    }
    const std::string numeric = "0123.+-eE@;%*";
    for (int i = 0; i < 3000; ++i) {
        std::string t;
        size_t n = 4 + random() % 8;
        const std::string& from = (i % 2) ? numeric : alphabet;
        for (size_t k = 0; k < n; ++k) t += from[random() % from.size()];
        texts.push_back(t);
    }
    std::vector<int> answers = PythonAnswers(kPythonValueKinds, texts);
    ASSERT_EQ(answers.size(), texts.size() * 11) << "python3 did not answer";
    int disagreements = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        for (int index = 0; index < 11; ++index) {
            int16_t kind = static_cast<int16_t>(index < 6 ? index : index - 6);
            REScanner* scanner = FWU_GetValueScanner(kind, index >= 6);
            bool ours = scanner->IsOneToken(texts[i].c_str());
            bool theirs = answers[i * 11 + static_cast<size_t>(index)] == 1;
            if (ours != theirs && ++disagreements < 20)
                ADD_FAILURE() << "scanner " << index << " on '" << texts[i] << "': ours " << ours;
        }
    }
    EXPECT_EQ(disagreements, 0);
}

TEST(REScannerPacking, MoreThanTwoThousandFortyEightSlotsStayInBounds) {
    // "The 12th character from the end is an a": the minimal automaton has 4096 states over two
    // classes, far beyond 2048 slots.
    REScanner scanner;
    scanner.Reset(false, true);
    std::string pattern = "[ab]*a";
    for (int i = 0; i < 11; ++i) pattern += "[ab]";
    scanner.AddRule(pattern.c_str(), 1);
    scanner.Compile();
    ASSERT_TRUE(scanner.IsReady());
    EXPECT_GT(scanner.SlotCount(), 2048u);
    EXPECT_EQ(scanner.StateCount(), 4096u);

    std::mt19937 random(7);
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i) {
        std::string t;
        size_t n = random() % 20;
        for (size_t k = 0; k < n; ++k) t += (random() % 2) ? 'a' : 'b';
        texts.push_back(t);
    }
    std::vector<int> answers = PythonAnswers(
        "import re, sys\np = re.compile(r'[ab]*a[ab]{11}')\n"
        "for line in sys.stdin:\n    s = bytes.fromhex(line.strip()).decode()\n    print(1 if p.fullmatch(s) else 0)\n",
        texts);
    ASSERT_EQ(answers.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty()) continue;   // the empty text is always one token
        EXPECT_EQ(scanner.IsOneToken(texts[i].c_str()), answers[i] == 1) << texts[i];
    }
}

}  // namespace
