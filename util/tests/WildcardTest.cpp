// Wildcard name patterns.
#include "util/Wildcard.h"

#include <gtest/gtest.h>

namespace {

bool Matches(const char* pattern, const char* name, uint8_t caseFlag = 0) {
    WildcardPattern compiled;
    Str_CompilePattern(&compiled, FWStr<255>(pattern), '*', caseFlag);
    return Str_MatchPattern(&compiled, FWStr<255>(name));
}

TEST(Wildcard, MatchesWithoutBacktracking) {
    struct Case { const char* pattern; const char* name; bool matches; };
    const Case cases[] = {
        {"cam*", "Camera1", true},
        {"cam*", "Cam", false},          // a trailing wildcard needs one more character
        {"*1", "Light1", true},
        {"*1", "Zedivu 1", true},
        {"*1", "Light12", false},
        {"*ab", "aab", false},           // no backtracking
        {"*ab", "xab", true},
        {"a**b", "axxb", true},
        {"a**b", "axxbc", false},
        {"a*b*", "axbz", true},
        {"*", "anything", true},
        {"*", "", false},
        {"x", "x", true},
        {"x", "X", true},
        {"x", "xx", false},
        {"", "", false},
        {"", "a", false},
        {"abc", "ABC", true},
        {"abc", "abcd", false},
        {"abc", "ab", false},
    };
    for (const Case& k : cases) EXPECT_EQ(Matches(k.pattern, k.name), k.matches) << k.pattern << " / " << k.name;
}

TEST(Wildcard, CaseMattersWhenAsked) {
    EXPECT_FALSE(Matches("Cam*", "camera", 1));
    EXPECT_TRUE(Matches("Cam*", "Camera", 1));
}

} // namespace
