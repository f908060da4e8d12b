// The law library: reference counts, the leaf and container laws, the expression laws the parser builds, their
// symbolic derivatives and their text.
#include "platform/kernel/Laws.h"
#include "platform/kernel/LawExpr.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace {
const char* const kLawTexts[] = {
    "law text does not parse",
    "law text names an unknown function, variable or law",
    "law text is longer than 64 KiB",
    "law text is nested deeper than 256 levels",
    "law value is outside its domain (a division by zero or a bad argument)",
    "law has the wrong number of inputs or outputs",
    "law geometry could not be fitted within tolerance",
    "the warped body is not valid",
    "law data is malformed",
    "the bend width does not cover the body",
};
}  // namespace

const message_module kernel_law_errmod = {"kernel_law_errmod", 19000, kLawTexts,
                                          static_cast<int>(sizeof kLawTexts / sizeof kLawTexts[0])};
err_mess_type law_message(kernel_law_message m) { return kernel_law_errmod.message_code(m); }

int new_law_id() {
    static int next = 0;
    return ++next;
}

#define LAW_TYPE_ID(cls)          \
    int cls::id() {               \
        static int i = new_law_id(); \
        return i;                 \
    }                             \
    int cls::type() const { return cls::id(); }

int law::id() {
    static int i = new_law_id();
    return i;
}
int law::type() const { return law::id(); }
LAW_TYPE_ID(unary_data_law)
LAW_TYPE_ID(identity_law)
LAW_TYPE_ID(constant_law)
LAW_TYPE_ID(vector_law)
LAW_TYPE_ID(composite_law)

// ---- numbers as text ---------------------------------------------------------------------------------------
std::string law_number_text(double v) {
    // The shortest text that reads back to the same double, whatever the locale.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    const std::string text(buf, res.ptr);
    return v < 0 ? "(" + text + ")" : text;
}

// ---- law data ----------------------------------------------------------------------------------------------
void law_data::remove() {
    if (--uses_ <= 0) delete this;
}

position_array_law_data::position_array_law_data(const position* positions, const int* resolution, int dimensions) {
    long long count = dimensions > 0 ? 1 : 0;
    for (int i = 0; i < dimensions; ++i) {
        const int r = resolution ? resolution[i] : 0;
        resolution_.push_back(r);
        count *= r > 0 ? r : 0;
        if (count > (1 << 24)) count = 1 << 24;  // the text reader never gives more; code callers are trusted
    }
    if (positions) positions_.assign(positions, positions + count);
}

position_array_law_data* position_array_law_data::make_one(const position* positions, const int* resolution,
                                                           int dimensions) const {
    return new position_array_law_data(positions, resolution, dimensions);
}

std::string position_array_law_data::string() const {
    std::string s = "positions(" + std::to_string(dimensions());
    for (int r : resolution_) s += "," + std::to_string(r);
    for (const position& p : positions_)
        for (int c = 0; c < 3; ++c) s += "," + law_number_text(p.coordinate(c));
    return s + ")";
}

// ---- law -----------------------------------------------------------------------------------------------------
void law::remove() {
    if (--uses_ <= 0) delete this;
}

double law::eval(double x) const {
    double in[LAW_MAX_SIZE] = {x};
    std::vector<double> out(static_cast<std::size_t>(std::max(1, return_size())));
    evaluate(in, out.data());
    return out[0];
}

void law::evaluate_position(const position& p, position& answer) const {
    const double in[3] = {p.x(), p.y(), p.z()};
    double out[3] = {0, 0, 0};
    evaluate(in, out);
    answer = position(out[0], out[1], out[2]);
}

const char* law::symbol(law_symbol_type) const { return ""; }
int law::term_domain(int, interval&) const { return 0; }

std::string law::string_of(const std::vector<std::string>&) const { return string(); }

unary_data_law::unary_data_law(law_data* data) : data_(data) {
    if (data_) data_->add();
}
unary_data_law::~unary_data_law() {
    if (data_) data_->remove();
}
std::string unary_data_law::data_string(const char* name) const {
    return std::string(name) + "(" + (data_ ? data_->string() : std::string("positions(0)")) + ")";
}
std::string unary_data_law::string_of(const std::vector<std::string>& inputs) const {
    std::string s = string();
    if (inputs.empty()) return s;
    s.pop_back();  // the closing parenthesis; the inputs follow the data
    for (const std::string& in : inputs) s += "," + in;
    return s + ")";
}

identity_law::identity_law(int index, char letter) : index_(index < 0 ? 0 : index), letter_(letter) {}
law* identity_law::deriv(int which) const { return new constant_law(which == index_ ? 1.0 : 0.0); }
std::string identity_law::string(law_symbol_type) const {
    if (letter_ == 'U' && index_ < 2) return index_ == 0 ? "u" : "v";
    if (letter_ == 'T' && index_ == 0) return "t";
    if (index_ < 3) return std::string(1, "xyz"[index_]);
    return "x" + std::to_string(index_ + 1);
}
std::string identity_law::string_of(const std::vector<std::string>& inputs) const {
    if (static_cast<std::size_t>(index_) < inputs.size()) return inputs[index_];
    return string();
}

constant_law::constant_law(double value) : values_{value} {}
constant_law::constant_law(const double* values, int size) : values_(values, values + (size > 0 ? size : 0)) {
    if (values_.empty()) values_.push_back(0);
}
law* constant_law::deriv(int) const {
    std::vector<double> zero(values_.size(), 0.0);
    return new constant_law(zero.data(), static_cast<int>(zero.size()));
}
void constant_law::evaluate(const double*, double* answer) const {
    for (std::size_t i = 0; i < values_.size(); ++i) answer[i] = values_[i];
}
std::string constant_law::string(law_symbol_type) const {
    if (values_.size() == 1) return law_number_text(values_[0]);
    std::string s = "vec(";
    for (std::size_t i = 0; i < values_.size(); ++i) s += (i ? "," : "") + law_number_text(values_[i]);
    return s + ")";
}

vector_law::vector_law(law** laws, int count) {
    for (int i = 0; i < count; ++i) {
        if (!laws[i]) continue;
        laws[i]->add();
        laws_.push_back(laws[i]);
        size_ += laws[i]->return_size();
        depth_ = std::max(depth_, laws[i]->depth() + 1);
    }
}
vector_law::~vector_law() {
    for (law* l : laws_) l->remove();
}
int vector_law::take_size() const {
    int n = 0;
    for (law* l : laws_) n = std::max(n, l->take_size());
    return n;
}
void vector_law::evaluate(const double* x, double* answer) const {
    for (law* l : laws_) {
        l->evaluate(x, answer);
        answer += l->return_size();
    }
}
law* vector_law::deriv(int which) const {
    std::vector<law*> d;
    for (law* l : laws_) d.push_back(l->deriv(which));
    law* r = law_expr::make_vector(d);
    return r;
}
std::string vector_law::string_of(const std::vector<std::string>& inputs) const {
    std::string s = "vec(";
    for (std::size_t i = 0; i < laws_.size(); ++i) s += (i ? "," : "") + laws_[i]->string_of(inputs);
    return s + ")";
}
std::string vector_law::string(law_symbol_type) const { return string_of({}); }

composite_law::composite_law(law* outer, law* inner) : outer_(outer), inner_(inner) {
    outer_->add();
    inner_->add();
    depth_ = std::max(outer_->depth(), inner_->depth()) + 1;
}
composite_law::~composite_law() {
    outer_->remove();
    inner_->remove();
}
void composite_law::evaluate(const double* x, double* answer) const {
    // The inner values, with room for every input the outer law reads (missing ones are 0).
    const int n = std::max(inner_->return_size(), outer_->take_size());
    std::array<double, LAW_MAX_SIZE> small{};
    std::vector<double> big;
    double* mid = small.data();
    if (n > LAW_MAX_SIZE) {
        big.resize(static_cast<std::size_t>(n));
        mid = big.data();
    }
    inner_->evaluate(x, mid);
    outer_->evaluate(mid, answer);
}
law* composite_law::deriv(int which) const {
    // Chain rule: sum over j of (d outer / d y_j)(inner) * d inner_j / d x_which.
    law* sum = nullptr;
    const int n = std::min(outer_->take_size(), inner_->return_size());
    for (int j = 0; j < n; ++j) {
        law* dinner = law_expr::component_deriv(inner_, j, which);
        if (law_expr::is_zero(dinner)) {
            dinner->remove();
            continue;
        }
        law* douter = outer_->deriv(j);
        law* part;
        if (douter->constant()) {
            part = douter;
        } else {
            part = new composite_law(douter, inner_);
            douter->remove();
        }
        law* term = law_expr::make_binary(law_expr::op::mul, dinner, part);
        sum = sum ? law_expr::make_binary(law_expr::op::add, sum, term) : term;
    }
    if (!sum) {
        std::vector<double> zero(static_cast<std::size_t>(std::max(1, return_size())), 0.0);
        return new constant_law(zero.data(), static_cast<int>(zero.size()));
    }
    return sum;
}
std::string composite_law::string_of(const std::vector<std::string>& inputs) const {
    std::vector<std::string> mid;
    const int n = inner_->return_size();
    const vector_law* v = inner_->isa(vector_law::id()) ? static_cast<const vector_law*>(inner_) : nullptr;
    bool scalar_elements = v != nullptr;
    if (v)
        for (int i = 0; i < v->count(); ++i) scalar_elements = scalar_elements && v->element(i)->return_size() == 1;
    if (scalar_elements) {
        for (int i = 0; i < v->count(); ++i) mid.push_back(v->element(i)->string_of(inputs));
    } else if (n == 1) {
        mid.push_back(inner_->string_of(inputs));
    } else {
        const std::string in = inner_->string_of(inputs);
        for (int i = 0; i < n; ++i) mid.push_back("term(" + in + "," + std::to_string(i + 1) + ")");
    }
    return outer_->string_of(mid);
}
std::string composite_law::string(law_symbol_type) const { return string_of({}); }

law* make_transform_law(law* in, const transf& t) {
    using law_expr::op;
    std::vector<law*> parts;
    for (int i = 0; i < 3; ++i) {
        law* sum = nullptr;
        for (int j = 0; j < 3; ++j) {
            const double a = t.element(j, i);
            if (a == 0) continue;
            law* c = law_expr::component(in, j);
            law* term = a == 1 ? c : law_expr::make_binary(op::mul, new constant_law(a), c);
            sum = sum ? law_expr::make_binary(op::add, sum, term) : term;
        }
        const double off = t.translation().component(i);
        if (!sum) sum = new constant_law(off);
        else if (off != 0) sum = law_expr::make_binary(op::add, sum, new constant_law(off));
        parts.push_back(sum);
    }
    return law_expr::make_vector(parts);
}

// ---- the registered data laws ------------------------------------------------------------------------------
namespace {
std::map<std::string, unary_data_law*>& Registry() {
    static auto* registry = new std::map<std::string, unary_data_law*>();  // lives for the process
    return *registry;
}
std::string Upper(const char* s) {
    std::string u = s ? s : "";
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}
}  // namespace

void law_list::add(unary_data_law* prototype) {
    if (!prototype) return;
    const std::string key = Upper(prototype->symbol(DEFAULT));
    if (key.empty()) return;
    prototype->add();
    auto& r = Registry();
    auto it = r.find(key);
    if (it != r.end()) {
        it->second->remove();
        it->second = prototype;
    } else {
        r.emplace(key, prototype);
    }
}
const unary_data_law* law_list::find(const char* symbol) {
    auto it = Registry().find(Upper(symbol));
    return it == Registry().end() ? nullptr : it->second;
}
void law_list::remove(const char* symbol) {
    auto it = Registry().find(Upper(symbol));
    if (it == Registry().end()) return;
    it->second->remove();
    Registry().erase(it);
}

bool same_law(const law* a, const law* b) {
    if (!a || !b) return a == b;
    return a->take_size() == b->take_size() && a->return_size() == b->return_size() && a->string() == b->string();
}
