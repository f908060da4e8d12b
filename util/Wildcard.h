// Wildcard name patterns: a search text compiled once into a small table-driven automaton that
// reads each name once, left to right, and never backtracks (so '*ab' does not match 'aab';
// this defines how element searches behave and is kept as it is).
#pragma once

#include "framework/util/FWString.h"

#include <cstdint>

struct WildcardPattern {
    struct Entry {
        uint16_t expected;   // a character 0-255, or kAny / kNone
        uint16_t onMatch;
        uint16_t onMismatch;
    };
    static constexpr uint16_t kAny = 0x100;    // every character matches
    static constexpr uint16_t kNone = 0x101;   // no character matches
    static constexpr uint16_t kStart = 1;
    static constexpr uint16_t kFail = 0;
    static constexpr uint16_t kAccept = 256;

    uint8_t caseFlag = 0;    // 0: case does not matter (compared in upper case)
    Entry entries[257] = {};
};

// Uses at most 255 characters of the text. An empty text matches nothing, not even an empty name.
void Str_CompilePattern(WildcardPattern* pattern, const FWString& text, char wildcard, uint8_t caseFlag);
bool Str_MatchPattern(const WildcardPattern* pattern, const FWString& name);
