// (private) The expression laws of the law library: arithmetic, functions and components, with builders that
// fold constants for derivatives. Builders take over one reference of each argument and give one reference
// of the result.
#pragma once

#include "platform/kernel/Laws.h"

#include <string>
#include <vector>

std::string law_number_text(double v);

namespace law_expr {

enum class op { add, sub, mul, div, pow, neg, sin, cos, tan, asin, acos, atan, sqrt, exp, ln, abs, term };

// The name of a one-argument function, or null for operators.
const char* function_name(op o);

class expr_law : public law {
public:
    expr_law(op o, law* a, law* b, int k = 0);  // takes a reference of a and b (b may be null)
    ~expr_law() override;
    law* deriv(int which = 0) const override;
    int take_size() const override { return take_; }
    int return_size() const override { return size_; }
    void evaluate(const double* x, double* answer) const override;
    int type() const override;
    int isa(int t) const override { return t == expr_law::id() || law::isa(t); }
    const char* class_name() const override { return "expression_law"; }
    std::string string(law_symbol_type = DEFAULT) const override { return string_of({}); }
    std::string string_of(const std::vector<std::string>& inputs) const override;
    int depth() const override { return depth_; }
    op operation() const { return op_; }
    static int id();
    // The return size of o over operands of sizes sa and sb, or -1 when they do not fit.
    static int result_size(op o, int sa, int sb, int k);

private:
    op op_;
    law* a_;
    law* b_;
    int k_;
    int take_ = 0;
    int size_ = 1;
    int depth_ = 1;
};

law* make_binary(op o, law* a, law* b);
law* make_unary(op o, law* a);
law* make_vector(std::vector<law*>& parts);  // takes the parts' references
law* zero(int size);
bool is_zero(const law* l);
bool is_one(const law* l);
// Component j of the law's value as a new scalar law.
law* component(law* in, int j);
// d (component j of in) / d input `which`, as a new law.
law* component_deriv(law* in, int j, int which);

}  // namespace law_expr
