// Regular-expression patterns: the pattern reader, the syntax-tree nodes and the shared position table.
#include "framework/util/REParser.h"

// ---- Position sets and the position table ----

uint64_t REPositionSet::Hash() const {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t w : words) {
        h ^= w;
        h *= 1099511628211ull;
    }
    return h;
}

int16_t REPositionTable::AddPosition(uint8_t code) {
    if (count >= kREMaxPositions) throw RETooManyPositions();
    auto p = static_cast<int16_t>(count++);
    lists[code].push_back(p);
    return p;
}

int16_t REPositionTable::AddRange(uint8_t first, uint8_t last) {
    if (count + (last - first) >= kREMaxPositions) throw RETooManyPositions();
    auto start = static_cast<int16_t>(count);
    for (unsigned c = first; c <= last; ++c) lists[c].push_back(static_cast<int16_t>(count++));
    return start;
}

void REPositionTable::Clear() {
    count = 0;
    for (auto& list : lists) list.clear();
}

REPositionTable& RE_GetPositionTable() {
    static REPositionTable table;
    return table;
}

// ---- Nodes ----

void REOneChildNode::CollectLast(REPositionSet& set) const {
    set.Union(lastpos);
    operand->CollectLast(set);
}

void REOneChildNode::CollectFirst(REPositionSet& set) const {
    set.Union(firstpos);
    operand->CollectFirst(set);
}

void RETwoChildNode::ComputeFollow(std::vector<REPositionSet>& follow) {
    left->ComputeFollow(follow);
    right->ComputeFollow(follow);
}

void RETwoChildNode::CollectLast(REPositionSet& set) const {
    set.Union(lastpos);
    left->CollectLast(set);
    right->CollectLast(set);
}

void RETwoChildNode::CollectFirst(REPositionSet& set) const {
    set.Union(firstpos);
    left->CollectFirst(set);
    right->CollectFirst(set);
}

REOrNode::REOrNode(RENodePtr l, RENodePtr r) : RETwoChildNode(std::move(l), std::move(r)) {
    nullable = left->nullable || right->nullable;
}

void REOrNode::ComputeFirstLast() {
    left->ComputeFirstLast();
    right->ComputeFirstLast();
    firstpos = left->firstpos;
    firstpos.Union(right->firstpos);
    lastpos = left->lastpos;
    lastpos.Union(right->lastpos);
}

REConcatNode::REConcatNode(RENodePtr l, RENodePtr r) : RETwoChildNode(std::move(l), std::move(r)) {
    nullable = left->nullable && right->nullable;
}

void REConcatNode::ComputeFirstLast() {
    left->ComputeFirstLast();
    right->ComputeFirstLast();
    firstpos = left->firstpos;
    if (left->nullable) firstpos.Union(right->firstpos);
    lastpos = right->lastpos;
    if (right->nullable) lastpos.Union(left->lastpos);
}

void REConcatNode::ComputeFollow(std::vector<REPositionSet>& follow) {
    for (size_t i = 0; i < follow.size(); ++i)
        if (left->lastpos.Contains(static_cast<int>(i))) follow[i].Union(right->firstpos);
    RETwoChildNode::ComputeFollow(follow);
}

namespace {

void AddLoop(const RENode& node, std::vector<REPositionSet>& follow) {
    for (size_t i = 0; i < follow.size(); ++i)
        if (node.lastpos.Contains(static_cast<int>(i))) follow[i].Union(node.firstpos);
}

}  // namespace

REStarNode::REStarNode(RENodePtr child) : REOneChildNode(std::move(child)) { nullable = true; }

void REStarNode::ComputeFirstLast() {
    operand->ComputeFirstLast();
    firstpos = operand->firstpos;
    lastpos = operand->lastpos;
}

void REStarNode::ComputeFollow(std::vector<REPositionSet>& follow) {
    AddLoop(*this, follow);
    operand->ComputeFollow(follow);
}

REPlusNode::REPlusNode(RENodePtr child) : REOneChildNode(std::move(child)) { nullable = false; }

void REPlusNode::ComputeFirstLast() {
    operand->ComputeFirstLast();
    firstpos = operand->firstpos;
    lastpos = operand->lastpos;
}

void REPlusNode::ComputeFollow(std::vector<REPositionSet>& follow) {
    AddLoop(*this, follow);
    operand->ComputeFollow(follow);
}

REQuestionNode::REQuestionNode(RENodePtr child) : REOneChildNode(std::move(child)) { nullable = true; }

void REQuestionNode::ComputeFirstLast() {
    operand->ComputeFirstLast();
    firstpos = operand->firstpos;
    lastpos = operand->lastpos;
}

REPoundNode::REPoundNode(RENodePtr child) : REOneChildNode(std::move(child)) { nullable = false; }

void REPoundNode::ComputeFirstLast() {
    operand->ComputeFirstLast();
    firstpos = operand->firstpos;
    lastpos.Clear();
    operand->CollectLast(lastpos);
}

REPercentNode::REPercentNode(RENodePtr child) : REPoundNode(std::move(child)) { nullable = true; }

RECharNode::RECharNode(uint8_t character, int16_t position) : character(character), position(position) {}

void RECharNode::ComputeFirstLast() {
    firstpos.Clear();
    firstpos.Add(position);
    lastpos = firstpos;
}

RERangeNode::RERangeNode(uint8_t first, uint8_t last, int16_t firstPosition)
    : firstChar(first), lastChar(last), firstPosition(firstPosition),
      lastPosition(static_cast<int16_t>(firstPosition + (last - first))) {}

void RERangeNode::ComputeFirstLast() {
    firstpos.Clear();
    firstpos.AddRange(firstPosition, lastPosition);
    lastpos = firstpos;
}

REEndOfRENode::REEndOfRENode(int16_t position, int16_t token) : position(position), token(token) {}

void REEndOfRENode::ComputeFirstLast() {
    firstpos.Clear();
    firstpos.Add(position);
    lastpos = firstpos;
}

// ---- The reader ----

namespace {

uint8_t Upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void REParser::ScanToken() {
    while (*cursor == '\t' || *cursor == '\n' || *cursor == '\r' || *cursor == ' ') ++cursor;
    uint8_t c = *cursor;
    if (c == 0) {
        kind = RETokenKind::End;
        return;
    }
    ++cursor;
    switch (c) {
    case '|': kind = RETokenKind::Or; return;
    case '*': kind = RETokenKind::Star; return;
    case '+': kind = RETokenKind::Plus; return;
    case '?': kind = RETokenKind::Question; return;
    case '#': kind = RETokenKind::Pound; return;
    case '%': kind = RETokenKind::Percent; return;
    case '[': kind = RETokenKind::OpenBracket; return;
    case ']': kind = RETokenKind::CloseBracket; return;
    case '-': kind = RETokenKind::Dash; return;
    case '^': kind = RETokenKind::Caret; return;
    case '(': kind = RETokenKind::OpenParen; return;
    case ')': kind = RETokenKind::CloseParen; return;
    case '\\': {
        uint8_t e = *cursor;
        if (e == 0) {
            kind = RETokenKind::Error;
            return;
        }
        ++cursor;
        if (e == 'x' || e == 'X') {
            int high = HexValue(*cursor);
            if (high < 0) {
                kind = RETokenKind::Error;
                return;
            }
            ++cursor;
            int value = high;
            int low = HexValue(*cursor);
            if (low >= 0) {
                ++cursor;
                value = value * 16 + low;
            }
            c = static_cast<uint8_t>(value);
        } else {
            c = e;
        }
        break;
    }
    default:
        break;
    }
    kind = RETokenKind::Char;
    character = caseSensitive ? c : Upper(c);
}

void REParser::Expect(RETokenKind expected) {
    if (kind != expected)
        throw REMatchFailed(static_cast<int32_t>(kind), character, static_cast<int32_t>(expected));
    ScanToken();
}

bool REParser::Accept(RETokenKind wanted) {
    if (kind != wanted) return false;
    ScanToken();
    return true;
}

RENodePtr REParser::Parse(const char* pattern, bool caseSensitive, int16_t token, RECharSet& alphabet) {
    REParser parser(pattern, caseSensitive, alphabet);
    parser.ScanToken();
    RENodePtr expression;
    if (parser.kind == RETokenKind::End)
        expression = std::make_unique<REEpsilonNode>();
    else
        expression = parser.ParseAlternation();
    int16_t end = RE_GetPositionTable().AddPosition(0);
    return std::make_unique<REConcatNode>(std::move(expression), std::make_unique<REEndOfRENode>(end, token));
}

RENodePtr REParser::ParseAlternation() {
    RENodePtr node = ParseConcatenation();
    while (Accept(RETokenKind::Or)) node = std::make_unique<REOrNode>(std::move(node), ParseConcatenation());
    return node;
}

RENodePtr REParser::ParseConcatenation() {
    RENodePtr node = ParsePostfix();
    while (kind == RETokenKind::OpenBracket || kind == RETokenKind::OpenParen || kind == RETokenKind::Char)
        node = std::make_unique<REConcatNode>(std::move(node), ParsePostfix());
    return node;
}

RENodePtr REParser::ParsePostfix() {
    RENodePtr node = ParseAtom();
    for (;;) {
        switch (kind) {
        case RETokenKind::Star: node = std::make_unique<REStarNode>(std::move(node)); break;
        case RETokenKind::Plus: node = std::make_unique<REPlusNode>(std::move(node)); break;
        case RETokenKind::Question: node = std::make_unique<REQuestionNode>(std::move(node)); break;
        case RETokenKind::Pound: node = std::make_unique<REPoundNode>(std::move(node)); break;
        case RETokenKind::Percent: node = std::make_unique<REPercentNode>(std::move(node)); break;
        default: return node;
        }
        ScanToken();
    }
}

RENodePtr REParser::MakeChar(uint8_t c) {
    alphabet.Add(c);
    return std::make_unique<RECharNode>(c, RE_GetPositionTable().AddPosition(c));
}

RENodePtr REParser::ParseAtom() {
    if (Accept(RETokenKind::OpenBracket)) {
        RENodePtr node = ParseBracket();
        Expect(RETokenKind::CloseBracket);
        return node;
    }
    if (Accept(RETokenKind::OpenParen)) {
        RENodePtr node = ParseAlternation();
        Expect(RETokenKind::CloseParen);
        return node;
    }
    if (kind == RETokenKind::Char) {
        RENodePtr node = MakeChar(character);
        ScanToken();
        return node;
    }
    throw RECharExpected();
}

RENodePtr REParser::ParseBracket() {
    RENodePtr items;
    while (kind == RETokenKind::Char) {
        uint8_t first = character;
        ScanToken();
        RENodePtr item;
        if (Accept(RETokenKind::Dash)) {
            if (kind != RETokenKind::Char) throw RECharExpected();
            uint8_t last = character;
            if (!(first < last)) throw REIllegalRange();
            for (unsigned c = first; c <= last; ++c) alphabet.Add(c);
            item = std::make_unique<RERangeNode>(first, last, RE_GetPositionTable().AddRange(first, last));
            ScanToken();
        } else {
            item = MakeChar(first);
        }
        items = items ? std::make_unique<REOrNode>(std::move(items), std::move(item)) : std::move(item);
    }
    if (!items) return std::make_unique<REEpsilonNode>();
    return items;
}
