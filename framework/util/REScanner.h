// The regular-expression scanner: rules compiled into a minimal automaton in packed tables,
// then used to check texts and to cut them into tokens by longest match.
#pragma once

#include "framework/util/FWString.h"
#include "framework/util/REParser.h"

#include <cstdint>
#include <memory>
#include <vector>

// Token codes that matching answers besides the rules' own tokens.
inline constexpr int16_t kRETokenEnd = -1;         // end of the input
inline constexpr int16_t kRETokenSeparator = -2;   // rules that separate tokens (blanks, dashes)
inline constexpr int16_t kRETokenNoMatch = -3;     // nothing matches at the cursor; one character skipped
inline constexpr int16_t kRETokenNotReady = -4;    // not compiled, or no input

// A token object: made by a rule's factory for each token read, given the matched text, then Perform.
// Whoever receives one owns it.
class RETokenAction {
public:
    virtual ~RETokenAction() = default;
    virtual void Perform() {}
    FWStr<255> text;   // a longer match is cut to 255 characters
};

using REActionFactory = RETokenAction* (*)();

struct RERule {
    RENodePtr tree;
    int16_t token;
    REActionFactory factory;   // may be null: the token carries no value
};

class REScanner {
public:
    REScanner() = default;
    REScanner(const REScanner&) = delete;
    REScanner& operator=(const REScanner&) = delete;

    // Drops tables, input and rules and empties the shared position table. With blank separators,
    // adds the rule "\x20+" with the separator token.
    void Reset(bool blankSeparators, bool caseSensitive);
    // A pattern with an error is dropped silently. Tokens -1 and -4 are ignored.
    void AddRule(const char* pattern, int16_t token, REActionFactory factory = nullptr);
    void AddRule(const FWString& pattern, int16_t token, REActionFactory factory = nullptr) {
        AddRule(pattern.GetText(), token, factory);
    }
    void RemoveRules(int16_t token);
    // Builds the tables; without rules the scanner stays not ready. A table that would need more
    // than 65535 slots, or more than 32767 states, leaves the scanner not ready.
    void Compile();

    bool IsReady() const { return !needsCompile && !base.empty(); }
    // The text must outlive its scanning; nothing happens on a scanner that is not ready.
    void SetInput(const char* text);
    void SetInput(const FWString& text) { SetInput(text.GetText()); }
    // The next token from the cursor. For a result other than -3 and -4, *action (when given) receives
    // the accepting rule's token object with its text set and Perform called, or null.
    int16_t NextToken(RETokenAction** action, bool skipSeparators);

    bool IsOneToken(const char* text);
    bool IsOneToken(const FWString& text) { return IsOneToken(text.GetText()); }
    bool IsTokenList(const char* text);
    bool IsTokenList(const FWString& text) { return IsTokenList(text.GetText()); }

    // Facts about the compiled tables, for tests and measurements.
    size_t StateCount() const { return token.size(); }
    size_t SlotCount() const { return next.size(); }
    size_t RuleCount() const { return rules.size(); }

private:
    void FreeTables();

    std::array<uint8_t, 256> classMap{};
    const uint8_t* input = nullptr;
    std::vector<uint16_t> base;
    std::vector<int16_t> next;
    std::vector<int16_t> check;
    std::vector<int16_t> token;
    std::vector<REActionFactory> action;
    int16_t tokenCounter = 0;
    std::vector<RERule> rules;
    bool needsCompile = true;
    bool caseSensitive = false;
    RECharSet alphabet;
};
