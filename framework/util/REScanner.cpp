// The regular-expression scanner: rules compiled into a minimal automaton in packed tables,
// then used to check texts and to cut them into tokens by longest match.
//
// Sections: rules; compilation (subset construction, minimisation, packing); matching; the checks.
#include "framework/util/REScanner.h"

#include <unordered_map>

namespace {

constexpr uint8_t kNoClass = 255;
constexpr size_t kMaxStates = 32767;    // state numbers are signed 16-bit
constexpr size_t kMaxSlots = 65535;     // displacements are unsigned 16-bit

uint8_t Upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

struct DfaState {
    REPositionSet set;
    std::vector<int> transitions;   // per class; -1 for none
    int group = 0;
    int16_t token = kRETokenNoMatch;
    REActionFactory factory = nullptr;
    bool removed = false;
    bool live = false;
    bool reachable = false;
};

}  // namespace

// ---- Rules ----

void REScanner::FreeTables() {
    base.clear();
    next.clear();
    check.clear();
    token.clear();
    action.clear();
}

void REScanner::Reset(bool blankSeparators, bool caseSensitiveFlag) {
    FreeTables();
    input = nullptr;
    rules.clear();
    alphabet.Clear();
    RE_GetPositionTable().Clear();
    caseSensitive = caseSensitiveFlag;
    needsCompile = true;
    if (blankSeparators) AddRule("\\x20+", kRETokenSeparator);
}

void REScanner::AddRule(const char* pattern, int16_t ruleToken, REActionFactory factory) {
    if (ruleToken == kRETokenEnd || ruleToken == kRETokenNotReady || !pattern) return;
    try {
        RENodePtr tree = REParser::Parse(pattern, caseSensitive, ruleToken, alphabet);
        rules.push_back(RERule{std::move(tree), ruleToken, factory});
    } catch (const REException&) {
        // A bad pattern is dropped; the positions it took stay taken until the next reset.
    }
}

void REScanner::RemoveRules(int16_t ruleToken) {
    std::erase_if(rules, [ruleToken](const RERule& rule) { return rule.token == ruleToken; });
}

// ---- Compilation ----

void REScanner::Compile() {
    if (!needsCompile || rules.empty()) return;
    REPositionTable& table = RE_GetPositionTable();

    // 1. One tree of all rules, in list order; the end mark of each rule decides its token.
    std::vector<int16_t> endPositions;
    RENodePtr combined;
    for (RERule& rule : rules) {
        auto* concat = static_cast<REConcatNode*>(rule.tree.get());
        endPositions.push_back(static_cast<REEndOfRENode*>(concat->Right())->position);
        combined = combined ? std::make_unique<REOrNode>(std::move(combined), std::move(rule.tree))
                            : std::move(rule.tree);
    }

    // 2. Classes: one per code 1-255 of the alphabet, in code order.
    classMap.fill(kNoClass);
    std::vector<uint8_t> classCodes;
    for (unsigned c = 1; c < 256; ++c) {
        if (alphabet.Contains(c)) {
            classMap[c] = static_cast<uint8_t>(classCodes.size());
            classCodes.push_back(static_cast<uint8_t>(c));
        }
    }
    const size_t classCount = classCodes.size();

    // 3. Position sets.
    combined->ComputeFirstLast();
    std::vector<REPositionSet> follow(static_cast<size_t>(table.Count()));
    combined->ComputeFollow(follow);

    // 4-6. Subset construction.
    std::vector<DfaState> states;
    std::unordered_map<uint64_t, std::vector<int>> bySet;
    bool tooMany = false;
    auto makeState = [&](const REPositionSet& set) -> int {
        DfaState state;
        state.set = set;
        state.transitions.assign(classCount, -1);
        for (size_t r = 0; r < rules.size(); ++r) {
            if (set.Contains(endPositions[r])) {
                state.token = rules[r].token;
                state.factory = rules[r].factory;
                break;
            }
        }
        states.push_back(std::move(state));
        int id = static_cast<int>(states.size() - 1);
        bySet[set.Hash()].push_back(id);
        return id;
    };
    makeState(combined->firstpos);
    for (size_t s = 0; s < states.size() && !tooMany; ++s) {
        for (size_t k = 0; k < classCount; ++k) {
            REPositionSet u;
            bool any = false;
            for (int16_t p : table.PositionsOf(classCodes[k])) {
                if (states[s].set.Contains(p)) {
                    u.Union(follow[static_cast<size_t>(p)]);
                    any = true;
                }
            }
            if (!any || u.IsEmpty()) continue;
            int target = -1;
            auto found = bySet.find(u.Hash());
            if (found != bySet.end()) {
                for (int id : found->second) {
                    if (states[static_cast<size_t>(id)].set == u) {
                        target = id;
                        break;
                    }
                }
            }
            if (target < 0) {
                if (states.size() >= kMaxStates) {
                    tooMany = true;
                    break;
                }
                target = makeState(u);
            }
            states[s].transitions[k] = target;
        }
    }

    // 13 (early). The trees and positions are no longer needed.
    combined.reset();
    rules.clear();
    table.Clear();
    follow.clear();
    if (tooMany) return;

    // 7. Minimisation: initial groups by token and factory, then refinement passes.
    int groupCount = 0;
    for (size_t s = 0; s < states.size(); ++s) {
        int group = -1;
        for (size_t e = 0; e < s; ++e) {
            if (states[e].token == states[s].token && states[e].factory == states[s].factory) {
                group = states[e].group;
                break;
            }
        }
        states[s].group = group >= 0 ? group : groupCount++;
    }
    auto targetGroup = [&](const DfaState& state, size_t k) {
        int t = state.transitions[k];
        return t < 0 ? -1 : states[static_cast<size_t>(t)].group;
    };
    for (;;) {
        std::vector<int> newGroups(states.size());
        for (size_t s = 0; s < states.size(); ++s) newGroups[s] = states[s].group;
        std::vector<int> firstOfGroup(static_cast<size_t>(groupCount), -1);
        std::vector<int> splitGroup(static_cast<size_t>(groupCount), -1);
        int passGroups = groupCount;
        bool split = false;
        for (size_t s = 0; s < states.size(); ++s) {
            int g = states[s].group;
            if (g >= passGroups) continue;
            if (firstOfGroup[static_cast<size_t>(g)] < 0) {
                firstOfGroup[static_cast<size_t>(g)] = static_cast<int>(s);
                continue;
            }
            const DfaState& r = states[static_cast<size_t>(firstOfGroup[static_cast<size_t>(g)])];
            bool differs = false;
            for (size_t k = 0; k < classCount && !differs; ++k)
                differs = targetGroup(r, k) != targetGroup(states[s], k);
            if (differs) {
                if (splitGroup[static_cast<size_t>(g)] < 0) splitGroup[static_cast<size_t>(g)] = groupCount++;
                newGroups[s] = splitGroup[static_cast<size_t>(g)];
                split = true;
            }
        }
        for (size_t s = 0; s < states.size(); ++s) states[s].group = newGroups[s];
        if (!split) break;
    }
    // Merging: every state of a group already met folds into that group's first state.
    std::vector<int> representative(static_cast<size_t>(groupCount), -1);
    std::vector<int> mergedInto(states.size(), -1);
    for (size_t s = 0; s < states.size(); ++s) {
        int& first = representative[static_cast<size_t>(states[s].group)];
        if (first < 0) {
            first = static_cast<int>(s);
        } else {
            states[s].removed = true;
            mergedInto[s] = first;
        }
    }
    for (DfaState& state : states) {
        for (int& t : state.transitions)
            if (t >= 0 && mergedInto[static_cast<size_t>(t)] >= 0) t = mergedInto[static_cast<size_t>(t)];
    }

    // 8. Live states: accepting, or with a transition into a live state.
    for (DfaState& state : states) state.live = !state.removed && state.token != kRETokenNoMatch;
    for (bool changed = true; changed;) {
        changed = false;
        for (DfaState& state : states) {
            if (state.removed || state.live) continue;
            for (int t : state.transitions) {
                if (t >= 0 && states[static_cast<size_t>(t)].live) {
                    state.live = true;
                    changed = true;
                    break;
                }
            }
        }
    }
    // 9. Reachable states.
    std::vector<int> work{0};
    states[0].reachable = true;
    while (!work.empty()) {
        int s = work.back();
        work.pop_back();
        for (int t : states[static_cast<size_t>(s)].transitions) {
            if (t >= 0 && !states[static_cast<size_t>(t)].reachable) {
                states[static_cast<size_t>(t)].reachable = true;
                work.push_back(t);
            }
        }
    }
    // 10. Keep the live and reachable states (the start state always), numbered in creation order.
    std::vector<int> number(states.size(), -1);
    std::vector<size_t> kept;
    for (size_t s = 0; s < states.size(); ++s) {
        if (s == 0 || (!states[s].removed && states[s].live && states[s].reachable)) {
            number[s] = static_cast<int>(kept.size());
            kept.push_back(s);
        }
    }
    for (size_t s : kept) {
        for (int& t : states[s].transitions)
            if (t >= 0) t = number[static_cast<size_t>(t)];
    }

    // 11. Packing: the smallest free displacement per state. The slot set grows as needed.
    std::vector<bool> taken;
    std::vector<size_t> displacement(kept.size(), 0);
    size_t largest = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        const DfaState& state = states[kept[i]];
        size_t d = 0;
        for (;; ++d) {
            bool fits = true;
            for (size_t k = 0; k < classCount && fits; ++k)
                if (state.transitions[k] >= 0 && d + k < taken.size() && taken[d + k]) fits = false;
            if (fits) break;
        }
        if (d + classCount > kMaxSlots) return;   // cannot be addressed: the scanner stays not ready
        if (taken.size() < d + classCount) taken.resize(d + classCount, false);
        for (size_t k = 0; k < classCount; ++k)
            if (state.transitions[k] >= 0) taken[d + k] = true;
        displacement[i] = d;
        if (d > largest) largest = d;
    }

    // 12. Tables.
    size_t slots = largest + classCount;
    base.assign(kept.size(), 0);
    next.assign(slots, -1);
    check.assign(slots, -1);
    token.assign(kept.size(), kRETokenNoMatch);
    action.assign(kept.size(), nullptr);
    for (size_t i = 0; i < kept.size(); ++i) {
        const DfaState& state = states[kept[i]];
        base[i] = static_cast<uint16_t>(displacement[i]);
        token[i] = state.token;
        action[i] = state.factory;
        for (size_t k = 0; k < classCount; ++k) {
            int t = state.transitions[k];
            if (t < 0) continue;
            next[displacement[i] + k] = static_cast<int16_t>(t);
            check[displacement[i] + k] = static_cast<int16_t>(i);
        }
    }
    needsCompile = false;
}

// ---- Matching ----

void REScanner::SetInput(const char* text) {
    if (!IsReady() || !text) return;
    input = reinterpret_cast<const uint8_t*>(text);
    tokenCounter = 0;
}

int16_t REScanner::NextToken(RETokenAction** out, bool skipSeparators) {
    if (out) *out = nullptr;
    if (!IsReady() || !input) return kRETokenNotReady;
    int16_t result;
    REActionFactory factory = nullptr;
    const uint8_t* matchStart;
    const uint8_t* matchEnd;
    for (;;) {
        matchStart = matchEnd = input;
        factory = nullptr;
        if (*input == 0) {
            if (token[0] != kRETokenNoMatch && tokenCounter == 0) {
                result = token[0];
                factory = action[0];
            } else {
                result = kRETokenEnd;
            }
        } else {
            result = kRETokenNoMatch;
            size_t state = 0;
            const uint8_t* cursor = input;
            for (;;) {
                uint8_t c = *cursor;
                if (!caseSensitive) c = Upper(c);
                uint8_t cls = classMap[c];
                if (cls == kNoClass) break;
                size_t slot = static_cast<size_t>(base[state]) + cls;
                if (slot >= check.size() || check[slot] != static_cast<int16_t>(state)) break;
                state = static_cast<size_t>(next[slot]);
                ++cursor;
                if (token[state] != kRETokenNoMatch) {
                    result = token[state];
                    factory = action[state];
                    matchEnd = cursor;
                }
            }
            input = result == kRETokenNoMatch ? matchStart + 1 : matchEnd;
        }
        tokenCounter = static_cast<int16_t>(tokenCounter + 1);
        if (!(skipSeparators && result == kRETokenSeparator)) break;
    }
    if (result != kRETokenNoMatch && out && factory && result != kRETokenEnd) {
        RETokenAction* object = factory();
        object->text.Assign(reinterpret_cast<const char*>(matchStart), static_cast<uint32_t>(matchEnd - matchStart));
        object->Perform();
        *out = object;
    }
    return result;
}

// ---- Checks ----

bool REScanner::IsOneToken(const char* text) {
    if (!IsReady() || !text) return false;
    const uint8_t* savedInput = input;
    int16_t savedCounter = tokenCounter;
    SetInput(text);
    bool answer = false;
    if (NextToken(nullptr, true) != kRETokenNoMatch) answer = NextToken(nullptr, true) == kRETokenEnd;
    input = savedInput;
    tokenCounter = savedCounter;
    return answer;
}

bool REScanner::IsTokenList(const char* text) {
    if (!IsReady() || !text) return false;
    const uint8_t* savedInput = input;
    int16_t savedCounter = tokenCounter;
    SetInput(text);
    bool answer = false;
    int16_t t = NextToken(nullptr, false);
    while (t == kRETokenSeparator) t = NextToken(nullptr, false);
    if (t != kRETokenNoMatch) {
        for (;;) {
            t = NextToken(nullptr, false);
            if (t == kRETokenEnd) {
                answer = true;
                break;
            }
            if (t != kRETokenSeparator) break;   // two members without a separator
            while (t == kRETokenSeparator) t = NextToken(nullptr, false);
            if (t == kRETokenEnd) {
                answer = true;
                break;
            }
        }
    }
    input = savedInput;
    tokenCounter = savedCounter;
    return answer;
}
