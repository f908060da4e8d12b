// The parser of law text: a recursive descent over a closed grammar, bounded in text length and nesting. It
// builds laws and never runs anything the text names beyond the fixed functions and the registered data laws.
//
//   sum     := product (('+' | '-') product)*
//   product := unary (('*' | '/') unary)*
//   unary   := ('-' | '+') unary | power
//   power   := primary ('^' unary)?
//   primary := number | '(' sum ')' | name | function '(' sum ')' | 'vec' '(' sum (',' sum)* ')'
//            | 'term' '(' sum ',' integer ')' | SYMBOL '(' data (',' sum)* ')'
//   data    := 'positions' '(' number (',' number)* ')' | 'data' integer
#include "platform/kernel/LawExpr.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using law_expr::op;

// Owns one reference while the parse runs, so errors free what was built.
class Held {
public:
    Held() = default;
    explicit Held(law* l) : l_(l) {}
    Held(Held&& o) noexcept : l_(o.l_) { o.l_ = nullptr; }
    Held& operator=(Held&& o) noexcept {
        if (this != &o) {
            reset();
            l_ = o.l_;
            o.l_ = nullptr;
        }
        return *this;
    }
    ~Held() { reset(); }
    law* get() const { return l_; }
    law* release() {
        law* l = l_;
        l_ = nullptr;
        return l;
    }
    void reset() {
        if (l_) l_->remove();
        l_ = nullptr;
    }
    law* operator->() const { return l_; }

private:
    law* l_ = nullptr;
};

class Parser {
public:
    Parser(const char* text, std::size_t n, law_data** data, int size) : s_(text), n_(n), data_(data), size_(size) {}

    law* Parse() {
        Held l = Sum();
        Skip();
        if (p_ != n_) Fail(LAW_SYNTAX);
        return l.release();
    }

private:
    [[noreturn]] static void Fail(kernel_law_message m) { sys_error(law_message(m)); }

    void Skip() {
        while (p_ < n_ && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
    }
    bool Accept(char c) {
        Skip();
        if (p_ < n_ && s_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }
    void Expect(char c) {
        if (!Accept(c)) Fail(LAW_SYNTAX);
    }

    struct Depth {
        explicit Depth(int& d) : d_(d) {
            if (++d_ > 2 * LAW_MAX_DEPTH + 8) Fail(LAW_TOO_DEEP);
        }
        ~Depth() { --d_; }
        int& d_;
    };

    // A node built from held operands (their references pass to the node), checked for size and depth.
    static Held Node(op o, Held a, Held b = Held(), int k = 0) {
        const int sb = b.get() ? b->return_size() : 0;
        if (law_expr::expr_law::result_size(o, a->return_size(), sb, k) < 0) Fail(LAW_SIZE);
        Held r(new law_expr::expr_law(o, a.get(), b.get(), k));
        if (r->depth() > LAW_MAX_DEPTH) Fail(LAW_TOO_DEEP);
        if (r->constant()) {  // "x + 1/0" is an error of the text, not a surprise during evaluation
            double v[LAW_MAX_SIZE];
            r->evaluate(nullptr, v);
            for (int i = 0; i < r->return_size(); ++i)
                if (!std::isfinite(v[i])) Fail(LAW_DOMAIN);
        }
        return r;
    }

    Held Sum() {
        Depth d(depth_);
        Held l = Product();
        for (;;) {
            if (Accept('+')) l = Node(op::add, std::move(l), Product());
            else if (Accept('-')) l = Node(op::sub, std::move(l), Product());
            else return l;
        }
    }
    Held Product() {
        Held l = Unary();
        for (;;) {
            if (Accept('*')) l = Node(op::mul, std::move(l), Unary());
            else if (Accept('/')) l = Node(op::div, std::move(l), Unary());
            else return l;
        }
    }
    Held Unary() {
        Depth d(depth_);
        if (Accept('+')) return Unary();
        if (Accept('-')) {
            Held a = Unary();
            if (a->isa(constant_law::id())) {  // a negative number is a constant, as its text shows it
                auto* c = static_cast<constant_law*>(a.get());
                double v[LAW_MAX_SIZE];
                const int n = c->return_size();
                for (int i = 0; i < n; ++i) v[i] = -c->value(i);
                return Held(new constant_law(v, n));
            }
            return Node(op::neg, std::move(a));
        }
        return Power();
    }
    Held Power() {
        Held a = Primary();
        if (Accept('^')) return Node(op::pow, std::move(a), Unary());
        return a;
    }

    double Number() {
        Skip();
        const std::size_t start = p_;
        while (p_ < n_ && (std::isdigit(static_cast<unsigned char>(s_[p_])) || s_[p_] == '.')) ++p_;
        if (p_ < n_ && (s_[p_] == 'e' || s_[p_] == 'E')) {
            std::size_t q = p_ + 1;
            if (q < n_ && (s_[q] == '+' || s_[q] == '-')) ++q;
            if (q < n_ && std::isdigit(static_cast<unsigned char>(s_[q]))) {
                p_ = q;
                while (p_ < n_ && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
            }
        }
        double v = 0;
        auto res = std::from_chars(s_ + start, s_ + p_, v);
        if (res.ec == std::errc::result_out_of_range) Fail(LAW_DOMAIN);
        if (res.ec != std::errc() || res.ptr != s_ + p_ || p_ == start) Fail(LAW_SYNTAX);
        if (!std::isfinite(v)) Fail(LAW_DOMAIN);
        return v;
    }
    double SignedNumber() {
        const bool negative = Accept('-');
        if (!negative) Accept('+');
        const double v = Number();
        return negative ? -v : v;
    }

    std::string Name() {
        Skip();
        const std::size_t start = p_;
        while (p_ < n_ && (std::isalnum(static_cast<unsigned char>(s_[p_])) || s_[p_] == '_')) ++p_;
        std::string name(s_ + start, p_ - start);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name;
    }

    Held Primary() {
        Skip();
        if (p_ >= n_) Fail(LAW_SYNTAX);
        const char c = s_[p_];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return Held(new constant_law(Number()));
        if (Accept('(')) {
            Held l = Sum();
            Expect(')');
            return l;
        }
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != '_') Fail(LAW_SYNTAX);
        const std::size_t name_at = p_;
        const std::string name = Name();
        static const struct {
            const char* name;
            op o;
        } kFunctions[] = {{"sin", op::sin},   {"cos", op::cos},   {"tan", op::tan},   {"asin", op::asin},
                          {"acos", op::acos}, {"atan", op::atan}, {"sqrt", op::sqrt}, {"exp", op::exp},
                          {"ln", op::ln},     {"abs", op::abs}};
        for (const auto& f : kFunctions)
            if (name == f.name) {
                Expect('(');
                Held a = Sum();
                Expect(')');
                return Node(f.o, std::move(a));
            }
        if (name == "x" || name == "u" || name == "t") return Held(new identity_law(0, name == "x" ? 'X' : name == "u" ? 'U' : 'T'));
        if (name == "y" || name == "v") return Held(new identity_law(1, name == "y" ? 'X' : 'U'));
        if (name == "z") return Held(new identity_law(2, 'X'));
        if (name.size() > 1 && name[0] == 'x' && name.find_first_not_of("0123456789", 1) == std::string::npos) {
            const long index = std::strtol(name.c_str() + 1, nullptr, 10);
            if (name.size() > 3 || index < 1 || index > LAW_MAX_SIZE) Fail(LAW_UNKNOWN_NAME);
            return Held(new identity_law(static_cast<int>(index - 1), 'X'));
        }
        if (name == "pi") return Held(new constant_law(M_PI));
        if (name == "e") return Held(new constant_law(M_E));
        if (name == "vec") return Vec();
        if (name == "term") {
            Expect('(');
            Held a = Sum();
            Expect(',');
            const double k = Number();
            Expect(')');
            if (k != std::floor(k) || k < 1 || k > LAW_MAX_SIZE) Fail(LAW_SIZE);
            return Node(op::term, std::move(a), Held(), static_cast<int>(k));
        }
        const std::string symbol(s_ + name_at, p_ - name_at);
        if (const unary_data_law* proto = law_list::find(symbol.c_str())) return DataLaw(proto);
        Fail(LAW_UNKNOWN_NAME);
    }

    Held Vec() {
        Expect('(');
        std::vector<Held> parts;
        int size = 0;
        do {
            parts.push_back(Sum());
            size += parts.back()->return_size();
            if (size > LAW_MAX_SIZE) Fail(LAW_SIZE);
        } while (Accept(','));
        Expect(')');
        std::vector<law*> raw;
        int depth = 0;
        for (Held& h : parts) {
            raw.push_back(h.get());
            depth = std::max(depth, h->depth());
        }
        if (depth + 1 > LAW_MAX_DEPTH) Fail(LAW_TOO_DEEP);
        return Held(new vector_law(raw.data(), static_cast<int>(raw.size())));
    }

    // The data inside a data law's parentheses: inline positions or one of the caller's data.
    law_data* Data() {
        const std::string name = Name();
        if (name == "positions") {
            Expect('(');
            std::vector<double> numbers;
            do {
                numbers.push_back(SignedNumber());
            } while (Accept(','));
            Expect(')');
            const double dims = numbers[0];
            if (dims != std::floor(dims) || dims < 0 || dims > 8) Fail(LAW_BAD_DATA);
            const std::size_t d = static_cast<std::size_t>(dims);
            if (numbers.size() < 1 + d) Fail(LAW_BAD_DATA);
            std::vector<int> res;
            std::size_t count = d ? 1 : 0;
            for (std::size_t i = 0; i < d; ++i) {
                const double r = numbers[1 + i];
                if (r != std::floor(r) || r < 1 || r > static_cast<double>(numbers.size())) Fail(LAW_BAD_DATA);
                res.push_back(static_cast<int>(r));
                count *= static_cast<std::size_t>(r);
                if (count > numbers.size()) Fail(LAW_BAD_DATA);
            }
            if (numbers.size() != 1 + d + 3 * count) Fail(LAW_BAD_DATA);
            std::vector<position> pts;
            for (std::size_t i = 0; i < count; ++i) {
                const double* q = &numbers[1 + d + 3 * i];
                pts.emplace_back(q[0], q[1], q[2]);
            }
            return new position_array_law_data(pts.data(), res.data(), static_cast<int>(d));
        }
        if (name.size() > 4 && name.compare(0, 4, "data") == 0 &&
            name.find_first_not_of("0123456789", 4) == std::string::npos && name.size() < 10) {
            const long index = std::strtol(name.c_str() + 4, nullptr, 10);
            if (index < 1 || index > size_ || !data_ || !data_[index - 1]) Fail(LAW_BAD_DATA);
            data_[index - 1]->add();
            return data_[index - 1];
        }
        Fail(LAW_BAD_DATA);
    }

    Held DataLaw(const unary_data_law* proto) {
        Expect('(');
        law_data* data = Data();
        law* made = proto->make_one(data);
        data->remove();
        if (!made) Fail(LAW_BAD_DATA);
        Held l(made);
        std::vector<Held> args;
        int size = 0;
        while (Accept(',')) {
            args.push_back(Sum());
            size += args.back()->return_size();
            if (size > LAW_MAX_SIZE) Fail(LAW_SIZE);
        }
        Expect(')');
        if (args.empty()) return l;
        if (size != l->take_size()) Fail(LAW_SIZE);
        Held inner;
        if (args.size() == 1) {
            inner = std::move(args[0]);
        } else {
            std::vector<law*> raw;
            for (Held& h : args) raw.push_back(h.get());
            inner = Held(new vector_law(raw.data(), static_cast<int>(raw.size())));
        }
        Held r(new composite_law(l.get(), inner.get()));
        if (r->depth() > LAW_MAX_DEPTH) Fail(LAW_TOO_DEEP);
        return r;
    }

    const char* s_;
    std::size_t n_;
    std::size_t p_ = 0;
    int depth_ = 0;
    law_data** data_;
    int size_;
};

}  // namespace

outcome api_str_to_law(const char* text, law** answer, law_data** data, int size) {
    if (!answer) return outcome(kernel_message(KERNEL_BAD_ARGUMENT));
    *answer = nullptr;
    if (!text) return outcome(law_message(LAW_SYNTAX));
    const std::size_t n = strnlen(text, LAW_MAX_TEXT + 1);
    if (n > LAW_MAX_TEXT) return outcome(law_message(LAW_TOO_LONG));
    try {
        Parser p(text, n, data, size < 0 ? 0 : size);
        law* l = p.Parse();
        // Constant parts are checked now, so "1/0" or "ln(-1)" is an error of the text, not a surprise later.
        if (l->constant()) {
            const int m = l->return_size();
            std::vector<double> v(static_cast<std::size_t>(std::max(1, m)));
            l->evaluate(nullptr, v.data());
            for (double x : v)
                if (!std::isfinite(x)) {
                    l->remove();
                    return outcome(law_message(LAW_DOMAIN));
                }
        }
        *answer = l;
        return outcome();
    } catch (const kernel_error& e) {
        return outcome(e.number());
    } catch (const std::bad_alloc&) {
        return outcome(kernel_heap_errmod.message_code(7));
    }
}
