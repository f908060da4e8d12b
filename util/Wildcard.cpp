// Wildcard name patterns compiled into a non-backtracking automaton.
#include "util/Wildcard.h"

#include <cctype>
#include <string>

namespace {

using Entry = WildcardPattern::Entry;

std::string Prepared(const FWString& text, bool upper) {
    uint32_t length = text.GetLength() > 255 ? 255 : text.GetLength();
    std::string s(text.GetText(), length);
    if (upper)
        for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

uint16_t Byte(char c) { return static_cast<unsigned char>(c); }

} // namespace

void Str_CompilePattern(WildcardPattern* p, const FWString& text, char wildcard, uint8_t caseFlag) {
    std::string s;
    for (char c : Prepared(text, false)) {
        if (c == wildcard && !s.empty() && s.back() == wildcard) continue;   // runs reduce to one
        s += c;
    }
    p->caseFlag = caseFlag;
    if (caseFlag == 0)
        for (char& c : s) {
            bool isWildcard = c == wildcard;
            c = char(std::toupper(static_cast<unsigned char>(c)));
            if (isWildcard) c = wildcard;   // keep the wildcard itself recognisable
        }
    Entry* e = p->entries;
    const Entry none = {WildcardPattern::kNone, 0, 0};
    const Entry any = {WildcardPattern::kAny, WildcardPattern::kAccept, WildcardPattern::kAccept};
    if (s.empty()) {
        e[0] = e[1] = Entry{0, 0, 0};
        return;
    }
    if (s.size() == 1) {
        e[0] = Entry{0, 0, 0};
        if (s[0] == wildcard) {
            e[1] = e[WildcardPattern::kAccept] = any;
        } else {
            e[1] = Entry{Byte(s[0]), WildcardPattern::kAccept, 0};
            e[WildcardPattern::kAccept] = none;
        }
        return;
    }
    bool trailing = s.back() == wildcard;
    if (trailing) s.pop_back();
    e[0] = Entry{0, 0, 0};
    uint16_t k = 1;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == wildcard && i + 1 < s.size()) {
            ++i;
            bool last = i + 1 == s.size();
            e[k] = Entry{Byte(s[i]), uint16_t(last ? WildcardPattern::kAccept : k + 1), k};
        } else {
            bool last = i + 1 == s.size();
            e[k] = Entry{Byte(s[i]), uint16_t(last && !trailing ? WildcardPattern::kAccept : k + 1), 0};
        }
        ++k;
    }
    if (trailing) {
        e[k] = any;
        e[WildcardPattern::kAccept] = any;
    } else {
        e[WildcardPattern::kAccept] = none;
    }
}

bool Str_MatchPattern(const WildcardPattern* p, const FWString& name) {
    std::string s = Prepared(name, p->caseFlag == 0);
    uint16_t at = WildcardPattern::kStart;
    for (char c : s) {
        const Entry& e = p->entries[at];
        bool match = e.expected == WildcardPattern::kAny || e.expected == Byte(c);
        at = match ? e.onMatch : e.onMismatch;
        if (at == WildcardPattern::kFail) return false;
    }
    return at == WildcardPattern::kAccept;
}
