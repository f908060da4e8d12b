// Regular-expression patterns: the pattern reader, the syntax-tree nodes and the shared position table.
//
// Sections: position sets and the position table; the tree nodes; the exceptions; the reader.
// The language has no wildcard, anchor or negated class; '#' and '%' make an expression accept
// the non-empty (or all) prefixes of what it accepts. Characters are unsigned codes 0-255.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// ---- Position sets and the position table ----

inline constexpr int kREMaxPositions = 2048;

// 2048 bits: position p is bit (p mod 32) of word (p div 32).
class REPositionSet {
public:
    void Add(int p) { words[static_cast<size_t>(p) >> 5] |= 1u << (p & 31); }
    bool Contains(int p) const { return (words[static_cast<size_t>(p) >> 5] >> (p & 31)) & 1u; }
    void Union(const REPositionSet& other) {
        for (size_t i = 0; i < words.size(); ++i) words[i] |= other.words[i];
    }
    void AddRange(int first, int last) { for (int p = first; p <= last; ++p) Add(p); }
    bool IsEmpty() const {
        for (uint32_t w : words) if (w) return false;
        return true;
    }
    void Clear() { words.fill(0); }
    bool operator==(const REPositionSet& other) const { return words == other.words; }
    uint64_t Hash() const;

private:
    std::array<uint32_t, kREMaxPositions / 32> words{};
};

// The alphabet of a scanner: one bit per character code.
class RECharSet {
public:
    void Add(unsigned code) { bits[code >> 5] |= 1u << (code & 31); }
    bool Contains(unsigned code) const { return (bits[code >> 5] >> (code & 31)) & 1u; }
    void Clear() { bits.fill(0); }

private:
    std::array<uint32_t, 8> bits{};
};

// Positions handed out to leaf characters since the last reset, listed by character code.
// One table serves the whole process: scanners are filled and compiled one at a time.
class REPositionTable {
public:
    // Raises RETooManyPositions when all 2048 positions are taken.
    int16_t AddPosition(uint8_t code);
    // Takes last - first + 1 consecutive positions, one per code; answers the first.
    int16_t AddRange(uint8_t first, uint8_t last);
    void Clear();
    int Count() const { return count; }
    const std::vector<int16_t>& PositionsOf(uint8_t code) const { return lists[code]; }

private:
    int count = 0;
    std::array<std::vector<int16_t>, 256> lists;
};

REPositionTable& RE_GetPositionTable();

// ---- Syntax-tree nodes ----

class RENode {
public:
    virtual ~RENode() = default;
    virtual void ComputeFirstLast() {}
    // Adds this node's contribution to followpos (one set per position), then its operands'.
    virtual void ComputeFollow(std::vector<REPositionSet>& /*follow*/) {}
    virtual void CollectLast(REPositionSet& set) const { set.Union(lastpos); }
    virtual void CollectFirst(REPositionSet& set) const { set.Union(firstpos); }

    REPositionSet firstpos;
    REPositionSet lastpos;
    bool nullable = false;

protected:
    RENode() = default;
    RENode(const RENode&) = delete;
    RENode& operator=(const RENode&) = delete;
};

using RENodePtr = std::unique_ptr<RENode>;

class REOneChildNode : public RENode {
public:
    void ComputeFollow(std::vector<REPositionSet>& follow) override { operand->ComputeFollow(follow); }
    void CollectLast(REPositionSet& set) const override;
    void CollectFirst(REPositionSet& set) const override;
    RENode* Operand() const { return operand.get(); }

protected:
    explicit REOneChildNode(RENodePtr child) : operand(std::move(child)) {}
    RENodePtr operand;
};

class RETwoChildNode : public RENode {
public:
    void ComputeFollow(std::vector<REPositionSet>& follow) override;
    void CollectLast(REPositionSet& set) const override;
    void CollectFirst(REPositionSet& set) const override;
    RENode* Left() const { return left.get(); }
    RENode* Right() const { return right.get(); }

protected:
    RETwoChildNode(RENodePtr l, RENodePtr r) : left(std::move(l)), right(std::move(r)) {}
    RENodePtr left;
    RENodePtr right;
};

class REOrNode final : public RETwoChildNode {
public:
    REOrNode(RENodePtr l, RENodePtr r);
    void ComputeFirstLast() override;
};

class REConcatNode final : public RETwoChildNode {
public:
    REConcatNode(RENodePtr l, RENodePtr r);
    void ComputeFirstLast() override;
    void ComputeFollow(std::vector<REPositionSet>& follow) override;
};

class REStarNode final : public REOneChildNode {
public:
    explicit REStarNode(RENodePtr child);
    void ComputeFirstLast() override;
    void ComputeFollow(std::vector<REPositionSet>& follow) override;
};

class REPlusNode final : public REOneChildNode {
public:
    explicit REPlusNode(RENodePtr child);   // not nullable, also over a nullable operand
    void ComputeFirstLast() override;
    void ComputeFollow(std::vector<REPositionSet>& follow) override;
};

class REQuestionNode final : public REOneChildNode {
public:
    explicit REQuestionNode(RENodePtr child);
    void ComputeFirstLast() override;
};

// x#: every non-empty prefix of what x accepts. Its lastpos holds every position of x.
class REPoundNode : public REOneChildNode {
public:
    explicit REPoundNode(RENodePtr child);
    void ComputeFirstLast() override;
};

// x%: every prefix, the empty one included.
class REPercentNode final : public REPoundNode {
public:
    explicit REPercentNode(RENodePtr child);
};

class RECharNode final : public RENode {
public:
    RECharNode(uint8_t character, int16_t position);
    void ComputeFirstLast() override;
    uint8_t character;
    int16_t position;
};

class RERangeNode final : public RENode {
public:
    RERangeNode(uint8_t first, uint8_t last, int16_t firstPosition);
    void ComputeFirstLast() override;
    uint8_t firstChar;
    uint8_t lastChar;
    int16_t firstPosition;
    int16_t lastPosition;
};

class REEpsilonNode final : public RENode {
public:
    REEpsilonNode() { nullable = true; }
};

class REEndOfRENode final : public RENode {
public:
    REEndOfRENode(int16_t position, int16_t token);
    void ComputeFirstLast() override;
    int16_t position;
    int16_t token;
};

// ---- Exceptions (they never leave REScanner::AddRule) ----

class REException {
public:
    virtual ~REException() = default;
};

class REMatchFailed : public REException {
public:
    REMatchFailed(int32_t found, int32_t character, int32_t expected)
        : found(found), character(character), expected(expected) {}
    int32_t found;
    int32_t character;
    int32_t expected;
};

class RECharExpected : public REException {};
class REIllegalRange : public REException {};
class RETooManyPositions : public REException {};

// ---- The pattern reader ----

enum class RETokenKind : int32_t {
    Or = 0, Star, Plus, Question, Pound, Percent, OpenBracket, CloseBracket, Dash, Caret,
    OpenParen, CloseParen, Char, End, Error
};

class REParser {
public:
    // The tree of the pattern followed by an end mark carrying the token. Raises the exceptions above;
    // nothing made before an exception is kept (positions already taken stay taken).
    static RENodePtr Parse(const char* pattern, bool caseSensitive, int16_t token, RECharSet& alphabet);

private:
    REParser(const char* pattern, bool caseSensitive, RECharSet& alphabet)
        : cursor(reinterpret_cast<const uint8_t*>(pattern)), alphabet(alphabet), caseSensitive(caseSensitive) {}

    void ScanToken();
    void Expect(RETokenKind kind);
    bool Accept(RETokenKind kind);
    RENodePtr ParseAlternation();
    RENodePtr ParseConcatenation();
    RENodePtr ParsePostfix();
    RENodePtr ParseAtom();
    RENodePtr ParseBracket();
    RENodePtr MakeChar(uint8_t c);

    const uint8_t* cursor;
    RETokenKind kind = RETokenKind::End;
    uint8_t character = 0;
    RECharSet& alphabet;
    bool caseSensitive;
};
