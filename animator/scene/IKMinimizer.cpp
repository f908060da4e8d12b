// Bounded conjugate-gradient minimiser: Polak-Ribière steps with a bounded line search.
#include "animator/scene/IKMinimizer.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "animator/scene/IKVectors.h"

namespace {

constexpr float kGold = 1.618034f;
constexpr float kGrowLimit = 100.0f;
constexpr float kTiny = 1e-20f;
constexpr int kBrentIterations = 100;
constexpr float kBrentZeps = 1e-10f;
constexpr float kLineTolerance = 0.0002f;
constexpr float kSmallestLimit = 0.00001f;

float Value(CGMinimizer& m, float t) { return m.LineValue(t); }
float Slope(CGMinimizer& m, float t) { return m.LineSlope(t); }

}  // namespace

CGMinimizer::CGMinimizer(int count, void* user, CGFunction f, CGGradient gr)
    : n(count), userData(user), function(f), gradient(gr) {
    const size_t bytes = 33 * size_t(count > 0 ? count : 0);
    block = std::calloc(bytes > 0 ? bytes : 1, 1);
    if (!block) return;
    float* arrays = static_cast<float*>(block);
    p = arrays;
    xi = p + count;
    g = xi + count;
    h = g + count;
    xt = h + count;
    df = xt + count;
    lower = df + count;
    upper = lower + count;
    flags = reinterpret_cast<uint8_t*>(upper + count);
}

CGMinimizer::~CGMinimizer() { std::free(block); }

void CGMinimizer::InitBounds() {
    hasBounds = 0;
    for (int i = 0; i < n; ++i) {
        if ((flags[i] & kCGHasLower) && p[i] <= lower[i]) flags[i] |= kCGOnLower;
        if ((flags[i] & kCGHasUpper) && p[i] >= upper[i]) flags[i] |= kCGOnUpper;
        if (flags[i] != 0) hasBounds = 1;
    }
    historyValid = 0;
}

int CGMinimizer::Step(float ftol) {
    currentValue = function(userData, p);
    const float f0 = currentValue;
    gradient(userData, p, xi);

    // A variable on a bound keeps its gradient frozen until descent would lead back inside.
    if (hasBounds) {
        for (int i = 0; i < n; ++i) {
            if (flags[i] & kCGOnLower) {
                if (xi[i] < 0) {
                    historyValid = 0;
                    if (!(p[i] < lower[i])) flags[i] &= uint8_t(~kCGOnLower);
                } else {
                    xi[i] = 0;
                }
            }
            if (flags[i] & kCGOnUpper) {
                if (xi[i] > 0) {
                    historyValid = 0;
                    if (!(p[i] > upper[i])) flags[i] &= uint8_t(~kCGOnUpper);
                } else {
                    xi[i] = 0;
                }
            }
        }
    }
    bool allZero = true;
    for (int i = 0; i < n; ++i) {
        if (xi[i] != 0) allZero = false;
    }
    if (allZero) return 1;

    if (!historyValid) {
        for (int i = 0; i < n; ++i) {
            g[i] = -xi[i];
            h[i] = g[i];
            xi[i] = h[i];
        }
        historyValid = 1;
    } else {
        float gg = 0, dgg = 0;
        for (int i = 0; i < n; ++i) {
            gg += g[i] * g[i];
            dgg += (xi[i] + g[i]) * xi[i];
        }
        if (gg == 0) return 1;
        const float gamma = dgg / gg;
        for (int i = 0; i < n; ++i) {
            g[i] = -xi[i];
            h[i] = g[i] + gamma * h[i];
            xi[i] = h[i];
        }
    }

    // The step limit: where the first variable would reach a bound.
    float limit = std::numeric_limits<float>::infinity();
    int limiting = -1;
    if (hasBounds) {
        for (int i = 0; i < n; ++i) {
            float t = -1;
            if ((flags[i] & kCGHasLower) && !(flags[i] & kCGOnLower) && xi[i] < 0) t = (lower[i] - p[i]) / xi[i];
            else if ((flags[i] & kCGHasUpper) && !(flags[i] & kCGOnUpper) && xi[i] > 0) t = (upper[i] - p[i]) / xi[i];
            if (t > 0 && t < limit) {
                limit = t;
                limiting = i;
            }
        }
    }
    const int r = limit >= kSmallestLimit ? LineMinimize(p, xi, n, limit, currentValue) : 0;
    if (r == 0) {
        if (limiting < 0) {
            IK_Message(13, "CGMinimizer::step(): no limitParam.\r");
        } else {
            if (xi[limiting] < 0) {
                p[limiting] = lower[limiting];
                flags[limiting] |= kCGOnLower;
            } else {
                p[limiting] = upper[limiting];
                flags[limiting] |= kCGOnUpper;
            }
            historyValid = 0;
        }
    }
    if (hasBounds) {
        for (int i = 0; i < n; ++i) {
            if ((flags[i] & kCGHasLower) && !(flags[i] & kCGOnLower) && p[i] < lower[i]) {
                p[i] = lower[i];
                flags[i] |= kCGOnLower;
            }
            if ((flags[i] & kCGHasUpper) && !(flags[i] & kCGOnUpper) && p[i] > upper[i]) {
                p[i] = upper[i];
                flags[i] |= kCGOnUpper;
            }
        }
    }
    if (r == 0) return 0;
    if (2.0f * std::fabs(currentValue - f0) > ftol * (std::fabs(currentValue) + std::fabs(f0) + 1e-10f)) return 0;
    if (std::fabs(currentValue) > 1e-10f) historyValid = 0;
    return 1;
}

int CGMinimizer::LineMinimize(float* point, float* direction, int count, float limit, float& value) {
    float a = 0, x = 1, b = 0, fa = 0, fx = 0, fb = 0;
    float largest = 0;
    for (int i = 0; i < count; ++i) largest = std::fmax(largest, std::fabs(direction[i]));
    if (largest > 0.01f) x = 0.01f / largest;
    if (!CG_BracketMinimum(a, x, b, fa, fx, fb, limit, *this, Value)) {
        for (int i = 0; i < count; ++i) point[i] += limit * direction[i];
        return 0;
    }
    float t = 0;
    value = dbrent(a, x, b, *this, Value, Slope, kLineTolerance, t);
    for (int i = 0; i < count; ++i) point[i] += t * direction[i];
    return t < limit ? 1 : 0;
}

float CGMinimizer::LineValue(float t) {
    for (int i = 0; i < n; ++i) xt[i] = p[i] + t * xi[i];
    return function(userData, xt);
}

float CGMinimizer::LineSlope(float) {
    gradient(userData, xt, df);
    float sum = 0;
    for (int i = 0; i < n; ++i) sum += df[i] * xi[i];
    return sum;
}

int CG_BracketMinimum(float& a, float& b, float& c, float& fa, float& fb, float& fc, float limit,
                      CGMinimizer& m, CGLineFunction f) {
    if (limit <= kTiny) return 0;
    if (b > limit) b = limit / 2;
    fa = f(m, a);
    fb = f(m, b);
    if (fb > fa) {
        // Uphill from the start: shrink towards a until the middle point is no higher.
        do {
            c = b;
            fc = fb;
            b = (a + c) / 2;
            if (b == a) return 0;
            fb = f(m, b);
        } while (fb > fa);
    } else {
        c = b + kGold * (b - a);
        if (c > limit) c = limit;
        fc = f(m, c);
    }
    float fu = 0;
    while (fb > fc) {
        if (c == limit) return 0;
        const float r = (b - a) * (fb - fc);
        const float q = (b - c) * (fb - fa);
        float s = std::fmax(std::fabs(q - r), kTiny);
        if (q - r < 0) s = -s;
        float u = b - ((b - c) * q - (b - a) * r) / (2.0f * s);
        float ulim = b + kGrowLimit * (c - b);
        if (ulim > limit) ulim = limit;
        if ((b - u) * (u - c) > 0) {
            fu = f(m, u);
            if (fu < fc) {
                a = b;
                b = u;
                fa = fb;
                fb = fu;
                return 1;
            }
            if (fu > fb) {
                c = u;
                fc = fu;
                return 1;
            }
            u = c + kGold * (c - b);
            if (u > limit) u = limit;
            fu = f(m, u);
        } else if ((c - u) * (u - ulim) > 0) {
            fu = f(m, u);
            if (fu < fc) {
                b = c;
                c = u;
                u = c + kGold * (c - b);
                fb = fc;
                fc = fu;
                fu = f(m, u);
            }
        } else if ((u - ulim) * (ulim - c) >= 0) {
            u = ulim;
            fu = f(m, u);
        } else {
            u = c + kGold * (c - b);
            if (u > limit) u = limit;
            fu = f(m, u);
        }
        a = b;
        b = c;
        c = u;
        fa = fb;
        fb = fc;
        fc = fu;
    }
    return 1;
}

float dbrent(float ax, float bx, float cx, CGMinimizer& m, CGLineFunction f, CGLineFunction df, float tol,
             float& xmin) {
    float a = ax < cx ? ax : cx;
    float b = ax > cx ? ax : cx;
    float x = bx, w = bx, v = bx;
    float fx = f(m, x);
    float fw = fx, fv = fx;
    float dx = df(m, x);
    float dw = dx, dv = dx;
    float d = 0, e = 0;
    for (int iteration = 1; iteration <= kBrentIterations; ++iteration) {
        const float xm = 0.5f * (a + b);
        const float tol1 = tol * std::fabs(x) + kBrentZeps;
        const float tol2 = 2.0f * tol1;
        if (std::fabs(x - xm) <= tol2 - 0.5f * (b - a)) {
            xmin = x;
            return fx;
        }
        bool bisect = true;
        if (std::fabs(e) > tol1) {
            float d1 = 2.0f * (b - a);
            float d2 = d1;
            if (dw != dx) d1 = (w - x) * dx / (dx - dw);
            if (dv != dx) d2 = (v - x) * dx / (dx - dv);
            const float u1 = x + d1, u2 = x + d2;
            const bool ok1 = (a - u1) * (u1 - b) > 0 && dx * d1 <= 0;
            const bool ok2 = (a - u2) * (u2 - b) > 0 && dx * d2 <= 0;
            const float olde = e;
            e = d;
            if (ok1 || ok2) {
                if (ok1 && ok2) d = std::fabs(d1) < std::fabs(d2) ? d1 : d2;
                else d = ok1 ? d1 : d2;
                if (std::fabs(d) <= std::fabs(0.5f * olde)) {
                    const float u = x + d;
                    if (u - a < tol2 || b - u < tol2) d = std::copysign(tol1, xm - x);
                    bisect = false;
                }
            }
        }
        if (bisect) {
            e = dx >= 0 ? a - x : b - x;
            d = 0.5f * e;
        }
        float u, fu;
        if (std::fabs(d) >= tol1) {
            u = x + d;
            fu = f(m, u);
        } else {
            u = x + std::copysign(tol1, d);
            fu = f(m, u);
            if (fu > fx) {
                xmin = x;
                return fx;
            }
        }
        const float du = df(m, u);
        if (fu <= fx) {
            if (u >= x) a = x;
            else b = x;
            v = w, fv = fw, dv = dw;
            w = x, fw = fx, dw = dx;
            x = u, fx = fu, dx = du;
        } else {
            if (u < x) a = u;
            else b = u;
            if (fu <= fw || w == x) {
                v = w, fv = fw, dv = dw;
                w = u, fw = fu, dw = du;
            } else if (fu < fv || v == x || v == w) {
                v = u, fv = fu, dv = du;
            }
        }
    }
    IK_Message(7, "Too many iterations in routine dbrent\r");
    // The best point found stands for the minimum: the caller moves its variables by it.
    xmin = x;
    return fx;
}
