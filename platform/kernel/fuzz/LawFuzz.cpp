// Fuzz target: law text. Every input either parses into a law whose text parses back to the same law, whose
// values and first derivatives evaluate without a crash, or gives an error outcome.
#include "platform/kernel/Laws.h"
#include "platform/kernel/fuzz/SaveFileFuzz.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    law* l = nullptr;
    if (!api_str_to_law(text.c_str(), &l).ok()) {
        if (l) std::abort();
        return 0;
    }
    law* back = nullptr;
    if (!api_str_to_law(l->string().c_str(), &back).ok() || !same_law(l, back)) std::abort();
    back->remove();
    const double x[LAW_MAX_SIZE] = {0.5, -1.25, 2.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1, 1.1, 1.2, 1.3};
    double out[LAW_MAX_SIZE];
    l->evaluate(x, out);
    for (int w = 0; w < 3 && w < l->take_size(); ++w) {
        law* d = l->deriv(w);
        d->evaluate(x, out);
        d->remove();
    }
    l->remove();
    return 0;
}

extern "C" const bool kFuzzTextFormat = true;

// Seeds: laws of every form the grammar has.
std::vector<std::string> FuzzSeeds(bool) {
    return {"vec(u, sin(u)*cos(v), v)",
            "vec(cos(t), sin(t), t)",
            "vec(x*cos(z) - y*sin(z), x*sin(z) + y*cos(z), z)",
            "(1+x^2)^(y/3) - -2.5e-3/abs(z)",
            "term(vec(x, sqrt(y), ln(z)), 2) + asin(x/4) + acos(y/3) + atan(z) + tan(x) + exp(-x^2)",
            "vec(x,y,z)*2 + vec(1,2,3)/pi - e",
            "((((x))))^x4"};
}
