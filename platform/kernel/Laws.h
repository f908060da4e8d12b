// Laws of the kernel layer: reference-counted functions from n doubles to m doubles with symbolic derivatives,
// the law data they may carry, the list of registered data laws and the parser of law text (api_str_to_law).
//
// A law is made with one reference (its maker's). `add` takes another, `remove` drops one and deletes the law
// when none is left. Laws that hold other laws or law data take their own references. Law text is data: the
// parser builds an expression tree from a closed grammar (see README.md, "Laws") and never runs anything.
#pragma once

#include "platform/kernel/Outcome.h"

#include <string>
#include <vector>

// Messages of the law module (errors of law text and of the geometry made from laws).
extern const message_module kernel_law_errmod;
enum kernel_law_message {
    LAW_SYNTAX = 0,          // "law text does not parse"
    LAW_UNKNOWN_NAME = 1,    // "law text names an unknown function, variable or law"
    LAW_TOO_LONG = 2,        // "law text is longer than 64 KiB"
    LAW_TOO_DEEP = 3,        // "law text is nested deeper than 256 levels"
    LAW_DOMAIN = 4,          // "law value is outside its domain (a division by zero or a bad argument)"
    LAW_SIZE = 5,            // "law has the wrong number of inputs or outputs"
    LAW_FIT_FAILED = 6,      // "law geometry could not be fitted within tolerance"
    LAW_WARP_INVALID = 7,    // "the warped body is not valid"
    LAW_BAD_DATA = 8,        // "law data is malformed"
    LAW_BEND_WIDTH = 9,      // "the bend width does not cover the body"
};
err_mess_type law_message(kernel_law_message m);

// Caps of the parser.
inline constexpr std::size_t LAW_MAX_TEXT = 65536;  // bytes of law text
inline constexpr int LAW_MAX_DEPTH = 256;           // nesting of the expression tree
inline constexpr int LAW_MAX_SIZE = 16;             // components of one value

enum law_symbol_type { DEFAULT = 0, MAPLE = 1, C_CODE = 2 };

// A new law type id (ids are handed out in order, from 1).
int new_law_id();

// ---- law data ------------------------------------------------------------------------------------------------
class law_data {
public:
    law_data() = default;
    law_data(const law_data&) = delete;
    law_data& operator=(const law_data&) = delete;
    void add() { ++uses_; }
    void remove();
    int use_count() const { return uses_; }
    // The data as law text (it parses back through api_str_to_law inside a data law's parentheses).
    virtual std::string string() const = 0;
    virtual const char* class_name() const { return "law_data"; }
    virtual bool same(const law_data& other) const { return string() == other.string(); }

protected:
    virtual ~law_data() = default;

private:
    int uses_ = 1;
};

// An array of positions on a grid: `dimensions` resolution counts, their product of positions, the first
// resolution running fastest. The data copies what it is given.
class position_array_law_data : public law_data {
public:
    position_array_law_data(const position* positions, const int* resolution, int dimensions);
    std::string string() const override;
    const char* class_name() const override { return "position_array_law_data"; }
    // A new data of this class over the given arrays (one reference, the caller's).
    virtual position_array_law_data* make_one(const position* positions, const int* resolution, int dimensions) const;
    int dimensions() const { return static_cast<int>(resolution_.size()); }
    const int* resolution() const { return resolution_.data(); }
    int size() const { return static_cast<int>(positions_.size()); }
    const position* positions() const { return positions_.data(); }

private:
    std::vector<position> positions_;
    std::vector<int> resolution_;
};

// ---- law -----------------------------------------------------------------------------------------------------
class law {
public:
    law() = default;
    law(const law&) = delete;
    law& operator=(const law&) = delete;
    void add() { ++uses_; }
    void remove();
    int use_count() const { return uses_; }

    // The partial derivative with respect to input `which` as a new law (one reference, the caller's).
    virtual law* deriv(int which = 0) const = 0;
    // How many doubles evaluate reads and writes.
    virtual int take_size() const = 0;
    virtual int return_size() const = 0;
    int take_dim() const { return take_size(); }
    int return_dim() const { return return_size(); }
    // Writes return_size() doubles; `x` holds at least take_size() doubles. A value outside a function's domain
    // gives a non-finite answer, never a crash; the geometry calls refuse non-finite values.
    virtual void evaluate(const double* x, double* answer) const = 0;
    double eval(double x) const;  // a scalar law of one input
    void evaluate_position(const position& p, position& answer) const;

    virtual int type() const;
    virtual int isa(int t) const { return t == law::id(); }
    virtual const char* class_name() const { return "law"; }
    virtual const char* symbol(law_symbol_type type = DEFAULT) const;
    // Law text that api_str_to_law parses back into an equal law.
    virtual std::string string(law_symbol_type type = DEFAULT) const = 0;
    // The text with input i written as inputs[i] (inputs past the end keep their own letters).
    virtual std::string string_of(const std::vector<std::string>& inputs) const;
    virtual int date() const { return 600; }
    // The domain of input `which` when the law has one: fills `answer` and returns 1; otherwise 0.
    virtual int term_domain(int which, interval& answer) const;
    // True when the law is a constant (takes no inputs).
    bool constant() const { return take_size() == 0; }
    // The depth of the law's expression tree (1 for a leaf).
    virtual int depth() const { return 1; }

    static int id();

protected:
    virtual ~law() = default;

private:
    int uses_ = 1;
};

// A law over one law data (the base of data laws registered in law_list). Takes a reference of the data.
class unary_data_law : public law {
public:
    explicit unary_data_law(law_data* data);
    ~unary_data_law() override;
    law_data* data() const { return data_; }
    int type() const override;
    int isa(int t) const override { return t == unary_data_law::id() || law::isa(t); }
    const char* class_name() const override { return "unary_data_law"; }
    // "SYMBOL(data text)": the default string of a data law under the given name.
    std::string data_string(const char* name) const;
    std::string string(law_symbol_type type = DEFAULT) const override { return data_string(symbol(type)); }
    // "SYMBOL(data text, inputs...)".
    std::string string_of(const std::vector<std::string>& inputs) const override;
    // A new law of this class over the data (one reference, the caller's), or null when the data does not fit.
    virtual law* make_one(law_data* data) const = 0;
    static int id();

private:
    law_data* data_ = nullptr;
};

// Input `index` (from 0); `letter` 'X' prints x, y, z, 'U' u, v and 'T' t.
class identity_law : public law {
public:
    explicit identity_law(int index = 0, char letter = 'X');
    law* deriv(int which = 0) const override;
    int take_size() const override { return index_ + 1; }
    int return_size() const override { return 1; }
    void evaluate(const double* x, double* answer) const override { answer[0] = x[index_]; }
    int type() const override;
    int isa(int t) const override { return t == identity_law::id() || law::isa(t); }
    const char* class_name() const override { return "identity_law"; }
    std::string string(law_symbol_type type = DEFAULT) const override;
    std::string string_of(const std::vector<std::string>& inputs) const override;
    int index() const { return index_; }
    static int id();

private:
    int index_;
    char letter_;
};

class constant_law : public law {
public:
    explicit constant_law(double value);
    constant_law(const double* values, int size);
    law* deriv(int which = 0) const override;
    int take_size() const override { return 0; }
    int return_size() const override { return static_cast<int>(values_.size()); }
    void evaluate(const double*, double* answer) const override;
    int type() const override;
    int isa(int t) const override { return t == constant_law::id() || law::isa(t); }
    const char* class_name() const override { return "constant_law"; }
    std::string string(law_symbol_type type = DEFAULT) const override;
    double value(int i = 0) const { return values_[i]; }
    static int id();

private:
    std::vector<double> values_;
};

// The outputs of several laws side by side ("vec(...)"). Takes a reference of each.
class vector_law : public law {
public:
    vector_law(law** laws, int count);
    ~vector_law() override;
    law* deriv(int which = 0) const override;
    int take_size() const override;
    int return_size() const override { return size_; }
    void evaluate(const double* x, double* answer) const override;
    int type() const override;
    int isa(int t) const override { return t == vector_law::id() || law::isa(t); }
    const char* class_name() const override { return "vector_law"; }
    std::string string(law_symbol_type type = DEFAULT) const override;
    std::string string_of(const std::vector<std::string>& inputs) const override;
    int depth() const override { return depth_; }
    int count() const { return static_cast<int>(laws_.size()); }
    law* element(int i) const { return laws_[i]; }
    static int id();

private:
    std::vector<law*> laws_;
    int size_ = 0;
    int depth_ = 1;
};

// outer(inner(x)): inner first. Takes a reference of each; inner's return size must be outer's take size.
class composite_law : public law {
public:
    composite_law(law* outer, law* inner);
    ~composite_law() override;
    law* deriv(int which = 0) const override;
    int take_size() const override { return inner_->take_size(); }
    int return_size() const override { return outer_->return_size(); }
    void evaluate(const double* x, double* answer) const override;
    int type() const override;
    int isa(int t) const override { return t == composite_law::id() || law::isa(t); }
    const char* class_name() const override { return "composite_law"; }
    std::string string(law_symbol_type type = DEFAULT) const override;
    std::string string_of(const std::vector<std::string>& inputs) const override;
    int depth() const override { return depth_; }
    law* outer() const { return outer_; }
    law* inner() const { return inner_; }
    static int id();

private:
    law* outer_;
    law* inner_;
    int depth_;
};

// The law's three outputs carried by the affine map as a position: p -> p A + t. A new law (one reference).
law* make_transform_law(law* in, const transf& t);

// The registered data laws: a prototype per symbol, found by the parser for "SYMBOL(data)". The list keeps one
// reference of each prototype; a later prototype of the same symbol replaces the earlier.
class law_list {
public:
    static void add(unary_data_law* prototype);
    static const unary_data_law* find(const char* symbol);
    static void remove(const char* symbol);
};

// Parses law text into a new law (one reference, the caller's); `data` (count `size`) are the law data that the
// text names as data1 ... dataN. A failure gives a LAW_* outcome and leaves `answer` null.
outcome api_str_to_law(const char* text, law** answer, law_data** data = nullptr, int size = 0);

// Whether two laws are equal: the same text (so the same tree and data).
bool same_law(const law* a, const law* b);
