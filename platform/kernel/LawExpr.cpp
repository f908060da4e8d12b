// Expression laws: evaluation, symbolic derivatives with constant folding, and text.
#include "platform/kernel/LawExpr.h"

#include <array>
#include <cmath>

namespace law_expr {
namespace {

law* Ref(law* l) {
    l->add();
    return l;
}

bool Finite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// A constant in place of a law that takes no inputs, when its value is finite; otherwise the law itself.
law* Fold(law* l) {
    if (!l->constant() || l->isa(constant_law::id())) return l;
    const int n = l->return_size();
    if (n < 1 || n > LAW_MAX_SIZE) return l;
    double v[LAW_MAX_SIZE];
    l->evaluate(nullptr, v);
    if (!Finite(v, n)) return l;
    l->remove();
    return new constant_law(v, n);
}

}  // namespace

const char* function_name(op o) {
    switch (o) {
    case op::sin: return "sin";
    case op::cos: return "cos";
    case op::tan: return "tan";
    case op::asin: return "asin";
    case op::acos: return "acos";
    case op::atan: return "atan";
    case op::sqrt: return "sqrt";
    case op::exp: return "exp";
    case op::ln: return "ln";
    case op::abs: return "abs";
    default: return nullptr;
    }
}

int expr_law::id() {
    static int i = new_law_id();
    return i;
}
int expr_law::type() const { return expr_law::id(); }

int expr_law::result_size(op o, int sa, int sb, int k) {
    if (sa < 1 || sa > LAW_MAX_SIZE) return -1;
    switch (o) {
    case op::add:
    case op::sub: return sa == sb ? sa : -1;
    case op::mul:
        if (sb < 1 || sb > LAW_MAX_SIZE) return -1;
        return sa == 1 ? sb : (sb == 1 ? sa : -1);
    case op::div: return sb == 1 ? sa : -1;
    case op::pow: return sa == 1 && sb == 1 ? 1 : -1;
    case op::neg: return sa;
    case op::term: return k >= 1 && k <= sa ? 1 : -1;
    default: return sa == 1 ? 1 : -1;
    }
}

expr_law::expr_law(op o, law* a, law* b, int k) : op_(o), a_(a), b_(b), k_(k) {
    a_->add();
    if (b_) b_->add();
    take_ = std::max(a_->take_size(), b_ ? b_->take_size() : 0);
    size_ = result_size(o, a_->return_size(), b_ ? b_->return_size() : 0, k);
    depth_ = std::max(a_->depth(), b_ ? b_->depth() : 0) + 1;
}

expr_law::~expr_law() {
    a_->remove();
    if (b_) b_->remove();
}

void expr_law::evaluate(const double* x, double* r) const {
    if (size_ < 1) {
        r[0] = std::nan("");
        return;
    }
    std::array<double, LAW_MAX_SIZE> A{}, B{};
    a_->evaluate(x, A.data());
    if (b_) b_->evaluate(x, B.data());
    const int sa = a_->return_size();
    switch (op_) {
    case op::add:
        for (int i = 0; i < size_; ++i) r[i] = A[i] + B[i];
        break;
    case op::sub:
        for (int i = 0; i < size_; ++i) r[i] = A[i] - B[i];
        break;
    case op::mul:
        if (sa == 1)
            for (int i = 0; i < size_; ++i) r[i] = A[0] * B[i];
        else
            for (int i = 0; i < size_; ++i) r[i] = A[i] * B[0];
        break;
    case op::div:
        for (int i = 0; i < size_; ++i) r[i] = A[i] / B[0];
        break;
    case op::pow: r[0] = std::pow(A[0], B[0]); break;
    case op::neg:
        for (int i = 0; i < size_; ++i) r[i] = -A[i];
        break;
    case op::sin: r[0] = std::sin(A[0]); break;
    case op::cos: r[0] = std::cos(A[0]); break;
    case op::tan: r[0] = std::tan(A[0]); break;
    case op::asin: r[0] = std::asin(A[0]); break;
    case op::acos: r[0] = std::acos(A[0]); break;
    case op::atan: r[0] = std::atan(A[0]); break;
    case op::sqrt: r[0] = std::sqrt(A[0]); break;
    case op::exp: r[0] = std::exp(A[0]); break;
    case op::ln: r[0] = std::log(A[0]); break;
    case op::abs: r[0] = std::fabs(A[0]); break;
    case op::term: r[0] = A[k_ - 1]; break;
    }
}

law* expr_law::deriv(int w) const {
    law* a = a_;
    law* b = b_;
    auto D = [w](law* l) { return l->deriv(w); };
    auto C = [](double v) -> law* { return new constant_law(v); };
    switch (op_) {
    case op::add: return make_binary(op::add, D(a), D(b));
    case op::sub: return make_binary(op::sub, D(a), D(b));
    case op::mul:
        return make_binary(op::add, make_binary(op::mul, D(a), Ref(b)), make_binary(op::mul, Ref(a), D(b)));
    case op::div:
        return make_binary(op::sub, make_binary(op::div, D(a), Ref(b)),
                           make_binary(op::div, make_binary(op::mul, Ref(a), D(b)),
                                       make_binary(op::mul, Ref(b), Ref(b))));
    case op::pow:
        if (b->constant()) {
            law* power = make_binary(op::pow, Ref(a), make_binary(op::sub, Ref(b), C(1)));
            return make_binary(op::mul, make_binary(op::mul, Ref(b), power), D(a));
        }
        return make_binary(op::mul, Ref(const_cast<expr_law*>(this)),
                           make_binary(op::add, make_binary(op::mul, D(b), make_unary(op::ln, Ref(a))),
                                       make_binary(op::div, make_binary(op::mul, Ref(b), D(a)), Ref(a))));
    case op::neg: return make_unary(op::neg, D(a));
    case op::sin: return make_binary(op::mul, make_unary(op::cos, Ref(a)), D(a));
    case op::cos: return make_unary(op::neg, make_binary(op::mul, make_unary(op::sin, Ref(a)), D(a)));
    case op::tan: return make_binary(op::div, D(a), make_binary(op::pow, make_unary(op::cos, Ref(a)), C(2)));
    case op::asin:
    case op::acos: {
        law* d = make_binary(op::div, D(a),
                             make_unary(op::sqrt, make_binary(op::sub, C(1), make_binary(op::pow, Ref(a), C(2)))));
        return op_ == op::asin ? d : make_unary(op::neg, d);
    }
    case op::atan:
        return make_binary(op::div, D(a), make_binary(op::add, C(1), make_binary(op::pow, Ref(a), C(2))));
    case op::sqrt:
        return make_binary(op::div, D(a), make_binary(op::mul, C(2), make_unary(op::sqrt, Ref(a))));
    case op::exp: return make_binary(op::mul, make_unary(op::exp, Ref(a)), D(a));
    case op::ln: return make_binary(op::div, D(a), Ref(a));
    case op::abs:
        return make_binary(op::mul, D(a), make_binary(op::div, Ref(a), make_unary(op::abs, Ref(a))));
    case op::term: {
        law* da = D(a);
        law* r = Fold(new expr_law(op::term, da, nullptr, k_));
        da->remove();
        return r;
    }
    }
    return zero(size_);
}

std::string expr_law::string_of(const std::vector<std::string>& in) const {
    const std::string A = a_->string_of(in);
    if (const char* f = function_name(op_)) return std::string(f) + "(" + A + ")";
    switch (op_) {
    case op::neg: return "(-" + A + ")";
    case op::term: return "term(" + A + "," + std::to_string(k_) + ")";
    default: break;
    }
    const char* sym = op_ == op::add ? "+" : op_ == op::sub ? "-" : op_ == op::mul ? "*" : op_ == op::div ? "/" : "^";
    return "(" + A + sym + b_->string_of(in) + ")";
}

law* zero(int size) {
    std::vector<double> z(static_cast<std::size_t>(std::max(1, size)), 0.0);
    return new constant_law(z.data(), static_cast<int>(z.size()));
}

bool is_zero(const law* l) {
    if (!l->isa(constant_law::id())) return false;
    const auto* c = static_cast<const constant_law*>(l);
    for (int i = 0; i < c->return_size(); ++i)
        if (c->value(i) != 0) return false;
    return true;
}

bool is_one(const law* l) {
    return l->isa(constant_law::id()) && l->return_size() == 1 && static_cast<const constant_law*>(l)->value() == 1;
}

law* make_binary(op o, law* a, law* b) {
    const int size = expr_law::result_size(o, a->return_size(), b->return_size(), 0);
    law* r = nullptr;
    if (size > 0) {
        switch (o) {
        case op::add:
            if (is_zero(a)) r = Ref(b);
            else if (is_zero(b)) r = Ref(a);
            break;
        case op::sub:
            if (is_zero(b)) r = Ref(a);
            else if (is_zero(a)) r = make_unary(op::neg, Ref(b));
            break;
        case op::mul:
            if (is_zero(a) || is_zero(b)) r = zero(size);
            else if (is_one(a)) r = Ref(b);
            else if (is_one(b)) r = Ref(a);
            break;
        case op::div:
            if (is_zero(a)) r = zero(size);
            else if (is_one(b)) r = Ref(a);
            break;
        case op::pow:
            if (is_one(b)) r = Ref(a);
            else if (is_zero(b)) r = new constant_law(1.0);
            break;
        default: break;
        }
    }
    if (!r) r = Fold(new expr_law(o, a, b));
    a->remove();
    b->remove();
    return r;
}

law* make_unary(op o, law* a) {
    law* r = Fold(new expr_law(o, a, nullptr));
    a->remove();
    return r;
}

law* make_vector(std::vector<law*>& parts) {
    if (parts.size() == 1) {
        law* only = parts[0];
        parts.clear();
        return only;
    }
    law* r = new vector_law(parts.data(), static_cast<int>(parts.size()));
    for (law* p : parts) p->remove();
    parts.clear();
    return Fold(r);
}

law* component(law* in, int j) {
    if (in->return_size() == 1 && j == 0) return Ref(in);
    if (in->isa(vector_law::id())) {
        auto* v = static_cast<vector_law*>(in);
        int offset = 0;
        for (int i = 0; i < v->count(); ++i) {
            law* e = v->element(i);
            if (j >= offset && j < offset + e->return_size()) return component(e, j - offset);
            offset += e->return_size();
        }
    }
    if (in->isa(constant_law::id())) return new constant_law(static_cast<constant_law*>(in)->value(j));
    return Fold(new expr_law(op::term, in, nullptr, j + 1));
}

law* component_deriv(law* in, int j, int which) {
    law* c = component(in, j);
    law* d = c->deriv(which);
    c->remove();
    return d;
}

}  // namespace law_expr
