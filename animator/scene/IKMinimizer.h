// Bounded conjugate-gradient minimiser of a float function of n variables: Polak-Ribière directions
// and a line search (forward bracketing held to the nearest bound, then Brent's method with first
// derivatives) that never steps past a bound. It knows nothing of kinematics.
#pragma once

#include <cstdint>

// f(user data, variables) and its gradient g(user data, variables, gradient out).
using CGFunction = float (*)(void* userData, float* x);
using CGGradient = void (*)(void* userData, float* x, float* gradient);

// Flag byte of a variable.
inline constexpr uint8_t kCGHasLower = 0x01;
inline constexpr uint8_t kCGHasUpper = 0x02;
inline constexpr uint8_t kCGOnLower = 0x10;
inline constexpr uint8_t kCGOnUpper = 0x20;

class CGMinimizer {
public:
    // One block of 33 x n bytes holds the eight arrays and the flags; Valid() is false when it could
    // not be allocated.
    CGMinimizer(int n, void* userData, CGFunction f, CGGradient g);
    ~CGMinimizer();
    CGMinimizer(const CGMinimizer&) = delete;
    CGMinimizer& operator=(const CGMinimizer&) = delete;
    bool Valid() const { return block != nullptr; }

    // After the caller has filled p, the bounds and bits 0-1 of the flags: marks variables lying on
    // or beyond a bound as on it, and starts the next step with steepest descent.
    void InitBounds();
    // One conjugate-gradient step: 1 converged (relative change of the value within ftol, or no
    // free direction left), 0 not yet.
    int Step(float ftol);
    // Minimum along xi from p, never beyond t = limit: 1 when it lies before the limit, 0 when the
    // limit was reached; p moves. The value out is set only when a bracket was found.
    int LineMinimize(float* p, float* xi, int n, float limit, float& value);
    // xt = p + t·xi and f(xt).
    float LineValue(float t);
    // The gradient at xt (of the preceding LineValue at the same t) into df; returns df·xi.
    float LineSlope(float t);

    int32_t hasBounds = 0;
    int32_t historyValid = 0;
    int32_t n = 0;
    float currentValue = 0;   // f at p, read by the chain's forward-difference gradient
    float* p = nullptr;       // the variables
    float* xi = nullptr;      // gradient, then search direction
    float* g = nullptr;       // negated gradient of the previous step
    float* h = nullptr;       // conjugate direction
    float* xt = nullptr;      // point last evaluated by LineValue
    float* df = nullptr;      // gradient at xt
    float* lower = nullptr;
    float* upper = nullptr;
    uint8_t* flags = nullptr;
    void* userData = nullptr;
    CGFunction function = nullptr;
    CGGradient gradient = nullptr;

private:
    void* block = nullptr;
};

using CGLineFunction = float (*)(CGMinimizer& minimizer, float t);

// Forward bracketing of a minimum from a, held to t <= limit: 1 with a < b < c, f(b) <= f(a) and
// f(b) <= f(c); 0 when no bracket lies below the limit (or the limit is 1e-20 or less: nothing is
// evaluated).
int CG_BracketMinimum(float& a, float& b, float& c, float& fa, float& fb, float& fc, float limit,
                      CGMinimizer& minimizer, CGLineFunction f);

// Brent's method with first derivatives on the bracket (a, b, c): the minimum value, its abscissa in
// xmin. After 100 iterations: diagnostic 7, and the best abscissa found so far with its value.
float dbrent(float a, float b, float c, CGMinimizer& minimizer, CGLineFunction f, CGLineFunction df,
             float tolerance, float& xmin);
