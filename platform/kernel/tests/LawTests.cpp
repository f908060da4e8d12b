// Laws: evaluation against numpy, symbolic derivatives against central differences, sizes, text round trips,
// data laws registered in the law list, and the parser's error outcomes.
#include "platform/kernel/Laws.h"
#include "platform/kernel/tests/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

namespace {

// A law over a lattice of at most two points per direction (multilinear): small enough to check by hand, with
// a derivative that is again a lattice law, like the lattice warp the modelling program registers.
class lattice_test_law : public unary_data_law {
public:
    explicit lattice_test_law(law_data* d) : unary_data_law(d) {}
    const char* symbol(law_symbol_type type = DEFAULT) const override { return type == DEFAULT ? "TEST_LATTICE" : "no_maple"; }
    const char* class_name() const override { return "lattice_test_law"; }
    int take_size() const override { return 3; }
    int return_size() const override { return 3; }
    law* make_one(law_data* d) const override {
        auto* p = dynamic_cast<position_array_law_data*>(d);
        if (!p || p->dimensions() != 3) return nullptr;
        for (int i = 0; i < 3; ++i)
            if (p->resolution()[i] < 1 || p->resolution()[i] > 2) return nullptr;
        return new lattice_test_law(d);
    }
    const position_array_law_data* grid() const { return static_cast<const position_array_law_data*>(data()); }
    void evaluate(const double* x, double* answer) const override {
        const int* r = grid()->resolution();
        double sum[3] = {0, 0, 0};
        for (int k = 0; k < r[2]; ++k)
            for (int j = 0; j < r[1]; ++j)
                for (int i = 0; i < r[0]; ++i) {
                    const int idx[3] = {i, j, k};
                    double w = 1;
                    for (int a = 0; a < 3; ++a)
                        if (r[a] == 2) w *= idx[a] ? x[a] : 1 - x[a];
                    const position& p = grid()->positions()[i + r[0] * (j + r[1] * k)];
                    for (int c = 0; c < 3; ++c) sum[c] += w * p.coordinate(c);
                }
        for (int c = 0; c < 3; ++c) answer[c] = sum[c];
    }
    law* deriv(int which) const override {
        const int* r = grid()->resolution();
        int nr[3] = {r[0], r[1], r[2]};
        if (r[which] == 1) {
            const double zero[3] = {0, 0, 0};
            return new constant_law(zero, 3);
        }
        nr[which] = 1;
        const int step = which == 0 ? 1 : which == 1 ? r[0] : r[0] * r[1];
        std::vector<position> pts;
        for (int k = 0; k < nr[2]; ++k)
            for (int j = 0; j < nr[1]; ++j)
                for (int i = 0; i < nr[0]; ++i) {
                    const int p = i + r[0] * (j + r[1] * k);
                    const position& a = grid()->positions()[p];
                    const position& b = grid()->positions()[p + step];
                    pts.emplace_back(b.x() - a.x(), b.y() - a.y(), b.z() - a.z());
                }
        auto* d = new position_array_law_data(pts.data(), nr, 3);
        law* l = new lattice_test_law(d);
        d->remove();
        return l;
    }
};

law* ParseLawText(const std::string& text) {
    law* l = nullptr;
    const outcome o = api_str_to_law(text.c_str(), &l);
    EXPECT_TRUE(o.ok()) << text << ": " << find_err_mess(o.error_number());
    return l;
}

struct LawCase {
    const char* law;
    const char* numpy;
};
const LawCase kLawCases[] = {
    {"x+y*z", "x+y*z"},
    {"x^2 - 3*y + 1", "x**2 - 3*y + 1"},
    {"sin(x)*cos(y)", "np.sin(x)*np.cos(y)"},
    {"exp(-x^2)", "np.exp(-x**2)"},
    {"ln(1+x^2)", "np.log(1+x**2)"},
    {"sqrt(1+y^2)", "np.sqrt(1+y**2)"},
    {"atan(x/2)", "np.arctan(x/2)"},
    {"asin(x/4)", "np.arcsin(x/4)"},
    {"acos(y/3)", "np.arccos(y/3)"},
    {"tan(x/3)", "np.tan(x/3)"},
    {"abs(x-y)", "np.abs(x-y)"},
    {"pi*x - e", "pi*x - e"},
    {"x/(1+y^2)", "x/(1+y**2)"},
    {"2^x", "2**x"},
    {"(1+x^2)^(y/3)", "(1+x**2)**(y/3)"},
    {"-x^2", "-(x**2)"},
    {"vec(x, y, z)", "[x, y, z]"},
    {"vec(2*x, y, z)", "[2*x, y, z]"},
    {"vec(u, sin(u)*cos(v), v)", "[u, np.sin(u)*np.cos(v), v]"},
    {"vec(cos(t), sin(t), t)", "[np.cos(t), np.sin(t), t]"},
    {"vec(x*cos(z) - y*sin(z), x*sin(z) + y*cos(z), z)", "[x*np.cos(z) - y*np.sin(z), x*np.sin(z) + y*np.cos(z), z]"},
    {"vec(x,y,z)*2 + vec(1,2,3)", "[x*2+1, y*2+2, z*2+3]"},
    {"vec(x,y,z)/(1+x^2)", "[x/(1+x**2), y/(1+x**2), z/(1+x**2)]"},
    {"term(vec(x, y*2, z^3), 3)", "z**3"},
    {"sin(x)^2 + cos(x)^2", "np.sin(x)**2 + np.cos(x)**2"},
    {"exp(sin(x*y))*z", "np.exp(np.sin(x*y))*z"},
    {"1.5e-3*x + 2.5E2*y", "1.5e-3*x + 2.5e2*y"},
    {"SQRT(X^2+Y^2+Z^2+1)", "np.sqrt(x**2+y**2+z**2+1)"},
    {"x*y*z/(1+abs(x*y*z))", "x*y*z/(1+np.abs(x*y*z))"},
    {"ln(exp(x)+exp(y))", "np.log(np.exp(x)+np.exp(y))"},
};

int RunLawOracle(const std::filesystem::path& records, std::string& output) {
    const char* src = std::getenv("SUITE_SOURCE_DIR");
    const std::string script = std::string(src ? src : ".") + "/platform/kernel/tests/law_oracle.py";
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const auto out = records.parent_path() / "law_oracle.out";
    const std::string cmd = python + " '" + script + "' '" + records.string() + "' > '" + out.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(out);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Laws, ValuesAgreeWithNumpyAndDerivativesWithCentralDifferences) {
    const auto dir = kernel_test::TempDir("laws");
    const auto path = dir / "laws.txt";
    std::ofstream out(path);
    out.precision(17);
    std::mt19937 rng(109);
    std::uniform_real_distribution<double> coord(-2, 2);
    for (const LawCase& c : kLawCases) {
        law* l = ParseLawText(c.law);
        ASSERT_NE(l, nullptr);
        const int m = l->return_size();
        out << "expr " << c.numpy << "\n1000 " << m << '\n';
        law* d[3];
        for (int w = 0; w < 3; ++w) d[w] = l->deriv(w);
        for (int p = 0; p < 1000; ++p) {
            double x[3] = {coord(rng), coord(rng), coord(rng)};
            double v[LAW_MAX_SIZE];
            l->evaluate(x, v);
            out << x[0] << ' ' << x[1] << ' ' << x[2];
            for (int i = 0; i < m; ++i) out << ' ' << v[i];
            out << '\n';
            for (int w = 0; w < 3; ++w) {
                double dv[LAW_MAX_SIZE], hi[LAW_MAX_SIZE], lo[LAW_MAX_SIZE];
                ASSERT_EQ(d[w]->return_size(), m) << c.law;
                d[w]->evaluate(x, dv);
                const double h = 1e-5;
                double xp[3] = {x[0], x[1], x[2]}, xm[3] = {x[0], x[1], x[2]};
                xp[w] += h;
                xm[w] -= h;
                l->evaluate(xp, hi);
                l->evaluate(xm, lo);
                for (int i = 0; i < m; ++i) {
                    const double fd = (hi[i] - lo[i]) / (2 * h);
                    ASSERT_NEAR(dv[i], fd, 1e-7 * std::max(1.0, std::fabs(fd))) << c.law << " d/d" << w;
                }
            }
        }
        for (law* e : d) e->remove();
        l->remove();
    }
    out.close();
    std::string report;
    EXPECT_EQ(RunLawOracle(path, report), 0) << report;
    std::filesystem::remove_all(dir);
}

TEST(Laws, TextParsesBackToTheSameLaw) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-2, 2);
    for (const LawCase& c : kLawCases) {
        law* l = ParseLawText(c.law);
        const std::string text = l->string();
        law* back = ParseLawText(text);
        ASSERT_NE(back, nullptr) << text;
        EXPECT_EQ(back->string(), text);
        EXPECT_TRUE(same_law(l, back));
        for (int p = 0; p < 50; ++p) {
            double x[3] = {coord(rng), coord(rng), coord(rng)}, a[LAW_MAX_SIZE], b[LAW_MAX_SIZE];
            l->evaluate(x, a);
            back->evaluate(x, b);
            for (int i = 0; i < l->return_size(); ++i) EXPECT_EQ(a[i], b[i]) << text;
        }
        // Derivatives are laws too: their text parses back.
        law* d = l->deriv(0);
        law* dback = ParseLawText(d->string());
        EXPECT_TRUE(same_law(d, dback)) << d->string();
        d->remove();
        dback->remove();
        back->remove();
        l->remove();
    }
}

TEST(Laws, InputAndOutputSizes) {
    const struct {
        const char* text;
        int take, ret;
    } cases[] = {
        {"3", 0, 1},          {"x", 1, 1},      {"u*v", 2, 1},          {"t", 1, 1},
        {"z", 3, 1},          {"vec(x,y)", 2, 2}, {"vec(u, sin(u)*cos(v), v)", 2, 3},
        {"vec(cos(t), sin(t), t)", 1, 3},     {"vec(x, y, 0)", 2, 3}, {"vec(vec(x,y),z)", 3, 3},
        {"term(vec(x,y,z),2)", 3, 1},          {"y", 2, 1},      {"x4", 4, 1},
    };
    for (const auto& c : cases) {
        law* l = ParseLawText(c.text);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->take_dim(), c.take) << c.text;
        EXPECT_EQ(l->return_dim(), c.ret) << c.text;
        l->remove();
    }
}

TEST(Laws, BadTextGivesErrorOutcomes) {
    const std::string deep = std::string(300, '(') + "x" + std::string(300, ')');
    std::string chain = "x";
    for (int i = 0; i < 300; ++i) chain += "+x";
    const std::string longtext = "x" + std::string(LAW_MAX_TEXT, ' ');
    const struct {
        std::string text;
        kernel_law_message error;
    } cases[] = {
        {"(x+1", LAW_SYNTAX},      {"x+1)", LAW_SYNTAX},      {"vec(x,y", LAW_SYNTAX},   {"", LAW_SYNTAX},
        {"x+", LAW_SYNTAX},        {"2 3", LAW_SYNTAX},       {"x $ y", LAW_SYNTAX},     {"foo(x)", LAW_UNKNOWN_NAME},
        {"w+1", LAW_UNKNOWN_NAME}, {"system(x)", LAW_UNKNOWN_NAME}, {deep, LAW_TOO_DEEP}, {chain, LAW_TOO_DEEP},
        {longtext, LAW_TOO_LONG},  {"1/0", LAW_DOMAIN},       {"x + ln(-1)", LAW_DOMAIN}, {"sqrt(-1)*x", LAW_DOMAIN},
        {"1e999", LAW_DOMAIN},     {"vec(x,y)+vec(x,y,z)", LAW_SIZE}, {"sin(vec(x,y))", LAW_SIZE},
        {"term(vec(x,y),3)", LAW_SIZE}, {"TEST_LATTICE(positions(3,2,2,2,1,2))", LAW_BAD_DATA},
        {"TEST_LATTICE(positions(3,2,2,2,0,0,0), x, y)", LAW_BAD_DATA},
        {"TEST_LATTICE(data1)", LAW_BAD_DATA},
    };
    auto* proto = new lattice_test_law(nullptr);
    law_list::add(proto);
    proto->remove();
    for (const auto& c : cases) {
        law* l = reinterpret_cast<law*>(1);
        const outcome o = api_str_to_law(c.text.c_str(), &l);
        EXPECT_EQ(o.error_number(), law_message(c.error)) << c.text.substr(0, 60);
        EXPECT_EQ(l, nullptr);
        EXPECT_STRNE(find_err_mess(o.error_number()), "");
    }
    law_list::remove("TEST_LATTICE");
    // A division by zero inside a law that takes inputs is found where it is evaluated: a non-finite value.
    law* l = ParseLawText("1/x");
    EXPECT_TRUE(std::isinf(l->eval(0.0)));
    l->remove();
    // Nesting up to the cap parses.
    law* ok = ParseLawText(std::string(200, '(') + "x" + std::string(200, ')'));
    EXPECT_NE(ok, nullptr);
    if (ok) ok->remove();
}

TEST(Laws, RegisteredDataLawsRoundTripAndCompose) {
    auto* proto = new lattice_test_law(nullptr);
    law_list::add(proto);
    proto->remove();
    EXPECT_NE(law_list::find("test_lattice"), nullptr);

    const position corners[8] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0.5}, {0, 0, 1}, {2, 0, 1}, {0, 1, 1}, {2, 1, 3}};
    const int res[3] = {2, 2, 2};
    auto* data = new position_array_law_data(corners, res, 3);
    law* w = proto->make_one(data);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(data->use_count(), 2);

    // The caller's data named in the text, and the law's own text, give equal laws.
    law_data* given[1] = {data};
    law* from_data = nullptr;
    ASSERT_TRUE(api_str_to_law("TEST_LATTICE(data1)", &from_data, given, 1).ok());
    EXPECT_TRUE(same_law(w, from_data));
    const std::string text = w->string();
    EXPECT_EQ(text.rfind("TEST_LATTICE(positions(3,2,2,2,", 0), 0u) << text;
    law* back = ParseLawText(text);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(same_law(w, back));
    double x[3] = {0.25, 0.5, 0.75}, a[3], b[3];
    w->evaluate(x, a);
    back->evaluate(x, b);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]);

    // The lattice tool's law: T^-1(W(T(p))) with T mapping a box onto the unit cube.
    law* ids[3] = {new identity_law(0), new identity_law(1), new identity_law(2)};
    law* id3 = new vector_law(ids, 3);
    for (law* i : ids) i->remove();
    const transf T = translate_transf(vector(-1, -1, -1)) * scale_transf(0.5, 0.25, 1.0);
    law* L1 = make_transform_law(id3, T);
    law* K = new composite_law(w, L1);
    law* full = make_transform_law(K, T.inverse());
    id3->remove();
    L1->remove();
    K->remove();
    law* full_back = ParseLawText(full->string());
    ASSERT_NE(full_back, nullptr) << full->string();
    EXPECT_TRUE(same_law(full, full_back));
    const double p[3] = {1.5, 2.0, 1.25};
    double f[3], g[3];
    full->evaluate(p, f);
    full_back->evaluate(p, g);
    const double q[3] = {0.25, 0.25, 0.25};
    w->evaluate(q, a);
    position expect = position(a[0], a[1], a[2]) * T.inverse();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(f[i], expect.coordinate(i), 1e-14);
        EXPECT_EQ(f[i], g[i]);
    }
    // The chain rule through the data law's own derivative matches central differences.
    for (int which = 0; which < 3; ++which) {
        law* d = full->deriv(which);
        double dv[3], hi[3], lo[3];
        d->evaluate(p, dv);
        double pp[3] = {p[0], p[1], p[2]}, pm[3] = {p[0], p[1], p[2]};
        pp[which] += 1e-6;
        pm[which] -= 1e-6;
        full->evaluate(pp, hi);
        full->evaluate(pm, lo);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(dv[i], (hi[i] - lo[i]) / 2e-6, 1e-7);
        d->remove();
    }
    EXPECT_STREQ(w->class_name(), "lattice_test_law");
    EXPECT_TRUE(w->isa(unary_data_law::id()));
    EXPECT_TRUE(w->isa(law::id()));
    EXPECT_FALSE(w->isa(constant_law::id()));
    EXPECT_NE(constant_law::id(), identity_law::id());

    for (law* l : {w, from_data, back, full, full_back}) l->remove();
    EXPECT_EQ(data->use_count(), 1);
    data->remove();
    law_list::remove("TEST_LATTICE");
    law* gone = nullptr;
    EXPECT_EQ(api_str_to_law(text.c_str(), &gone).error_number(), law_message(LAW_UNKNOWN_NAME));
}

TEST(Laws, ReferenceCountsKeepSharedLaws) {
    law* x = new identity_law(0);
    law* parts[2] = {x, x};
    law* v = new vector_law(parts, 2);
    EXPECT_EQ(x->use_count(), 3);
    x->remove();
    EXPECT_EQ(v->return_size(), 2);
    double in[1] = {4}, out[2];
    v->evaluate(in, out);
    EXPECT_EQ(out[1], 4);
    v->remove();
}

}  // namespace
