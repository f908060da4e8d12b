// Values of the solid-modelling kernel layer: arithmetic of points, vectors, ranges, boxes and affine maps.
#include "platform/kernel/KernelValues.h"

#include <algorithm>

double get_resabs() { return resabs; }
double get_resnor() { return resnor; }
double get_resfit() { return resfit; }

// ---- position and vector -----------------------------------------------------------------------------------
position& position::operator+=(const vector& v) {
    for (int i = 0; i < 3; ++i) c_[i] += v.component(i);
    return *this;
}
position& position::operator-=(const vector& v) {
    for (int i = 0; i < 3; ++i) c_[i] -= v.component(i);
    return *this;
}
position& position::operator*=(const transf& t) { return *this = *this * t; }

vector& vector::operator+=(const vector& v) {
    for (int i = 0; i < 3; ++i) c_[i] += v.c_[i];
    return *this;
}
vector& vector::operator-=(const vector& v) {
    for (int i = 0; i < 3; ++i) c_[i] -= v.c_[i];
    return *this;
}
vector& vector::operator*=(double s) {
    for (double& c : c_) c *= s;
    return *this;
}
vector& vector::operator/=(double s) {
    for (double& c : c_) c /= s;
    return *this;
}
vector& vector::operator*=(const transf& t) { return *this = *this * t; }

unit_vector::unit_vector(double x, double y, double z) : vector(x, y, z) {
    const double l = len();
    if (l > resabs) *this /= l;
}
unit_vector unit_vector::operator-() const { return unit_vector(-x(), -y(), -z()); }
unit_vector& unit_vector::operator*=(const transf& t) { return *this = *this * t; }

unit_vector normalise(const vector& v) { return unit_vector(v.x(), v.y(), v.z()); }

position operator+(const position& p, const vector& v) { position r = p; return r += v; }
position operator+(const vector& v, const position& p) { return p + v; }
position operator-(const position& p, const vector& v) { position r = p; return r -= v; }
vector operator-(const position& a, const position& b) { return vector(a.x() - b.x(), a.y() - b.y(), a.z() - b.z()); }
vector operator+(const vector& a, const vector& b) { vector r = a; return r += b; }
vector operator-(const vector& a, const vector& b) { vector r = a; return r -= b; }
vector operator*(double s, const vector& v) { vector r = v; return r *= s; }
vector operator*(const vector& v, double s) { return s * v; }
vector operator/(const vector& v, double s) { vector r = v; return r /= s; }
position operator*(double s, const position& p) { return position(s * p.x(), s * p.y(), s * p.z()); }
position operator*(const position& p, double s) { return s * p; }
position interpolate(double t, const position& a, const position& b) { return a + t * (b - a); }
vector operator*(const vector& a, const vector& b) {
    return vector(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x());
}
double operator%(const vector& a, const vector& b) { return a.x() * b.x() + a.y() * b.y() + a.z() * b.z(); }
double operator%(const position& p, const vector& v) { return p.x() * v.x() + p.y() * v.y() + p.z() * v.z(); }
double distance_to_point(const position& a, const position& b) { return (a - b).len(); }
bool same_point(const position& a, const position& b, double tol) { return (a - b).len() <= tol; }
bool parallel(const vector& a, const vector& b, double tol) {
    const double la = a.len(), lb = b.len();
    if (la <= resabs || lb <= resabs) return true;
    return (a * b).len() <= tol * la * lb;
}
bool perpendicular(const vector& a, const vector& b, double tol) {
    const double la = a.len(), lb = b.len();
    if (la <= resabs || lb <= resabs) return true;
    return std::fabs(a % b) <= tol * la * lb;
}
double angle_between(const vector& a, const vector& b) { return std::atan2((a * b).len(), a % b); }
unit_vector perpendicular_direction(const vector& v) {
    // Cross with the axis least aligned with v, so the result never degenerates.
    const double ax = std::fabs(v.x()), ay = std::fabs(v.y()), az = std::fabs(v.z());
    const vector axis = (ax <= ay && ax <= az) ? vector(1, 0, 0) : (ay <= az ? vector(0, 1, 0) : vector(0, 0, 1));
    return normalise(v * axis);
}

// ---- interval and box --------------------------------------------------------------------------------------
interval::interval(double a, double b) : lo_(std::min(a, b)), hi_(std::max(a, b)), empty_(false) {}
interval& interval::operator|=(double t) {
    if (empty_) {
        lo_ = hi_ = t;
        empty_ = false;
    } else {
        lo_ = std::min(lo_, t);
        hi_ = std::max(hi_, t);
    }
    return *this;
}
interval& interval::operator|=(const interval& o) {
    if (!o.empty_) {
        *this |= o.lo_;
        *this |= o.hi_;
    }
    return *this;
}

box::box(const position& a, const position& b)
    : x_(a.x(), b.x()), y_(a.y(), b.y()), z_(a.z(), b.z()) {}
position box::mid() const { return position(x_.mid_pt(), y_.mid_pt(), z_.mid_pt()); }
box& box::operator|=(const box& o) {
    x_ |= o.x_;
    y_ |= o.y_;
    z_ |= o.z_;
    return *this;
}
box& box::operator|=(const position& p) { return *this |= box(p); }
bool box::operator>>(const position& p) const {
    if (empty()) return false;
    return p.x() >= x_.start_pt() - resabs && p.x() <= x_.end_pt() + resabs && p.y() >= y_.start_pt() - resabs &&
           p.y() <= y_.end_pt() + resabs && p.z() >= z_.start_pt() - resabs && p.z() <= z_.end_pt() + resabs;
}
box operator|(const box& a, const box& b) { box r = a; return r |= b; }
box operator*(const box& b, const transf& t) {
    if (b.empty()) return b;
    box r;
    const position lo = b.low(), hi = b.high();
    for (int i = 0; i < 8; ++i)
        r |= position((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z()) * t;
    return r;
}

// ---- transf ------------------------------------------------------------------------------------------------
namespace {
double Det3(const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}
}  // namespace

transf::transf(const double m[3][3], const vector& translation) : t_(translation) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m_[r][c] = m[r][c];
}

void transf::matrix(double out[3][3]) const {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r][c] = m_[r][c];
}

double transf::scaling() const { return std::cbrt(std::fabs(Det3(m_))); }

void transf::affine(double out[3][3]) const {
    const double s = scaling();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r][c] = s > 0 ? m_[r][c] / s : m_[r][c];
}

bool transf::identity() const {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(m_[r][c] - (r == c ? 1.0 : 0.0)) > resnor) return false;
    return t_.len() <= resabs;
}

bool transf::reflect() const { return Det3(m_) < 0; }

bool transf::rotate() const {
    double a[3][3];
    affine(a);
    // A mirror alone is not a rotation: compare with the diagonal of signs.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double want = r == c ? (a[r][c] < 0 ? -1.0 : 1.0) : 0.0;
            if (std::fabs(a[r][c] - want) > resnor) return true;
        }
    return false;
}

bool transf::shear() const {
    // A A^T must be s^2 times the identity for a similarity.
    const double s = scaling();
    if (s <= 0) return true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double dot = 0;
            for (int k = 0; k < 3; ++k) dot += m_[r][k] * m_[c][k];
            if (std::fabs(dot / (s * s) - (r == c ? 1.0 : 0.0)) > 1e-9) return true;
        }
    return false;
}

bool transf::singular() const {
    double n = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) n = std::max(n, std::fabs(m_[r][c]));
    return n == 0 || std::fabs(Det3(m_)) <= 1e-30 * n * n * n;
}

transf transf::inverse() const {
    if (singular()) return transf();
    const double d = Det3(m_);
    double inv[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Cofactor of (c, r), divided by the determinant.
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inv[r][c] = (m_[r1][c1] * m_[r2][c2] - m_[r1][c2] * m_[r2][c1]) / d;
        }
    transf out(inv, vector());
    out.t_ = -(t_ * out);
    return out;
}

transf& transf::operator*=(const transf& o) { return *this = *this * o; }

transf operator*(const transf& a, const transf& b) {
    double m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += a.m_[r][k] * b.m_[k][c];
            m[r][c] = s;
        }
    return transf(m, a.t_ * b + b.t_);
}

vector transf::transform_normal(const vector& n) const {
    // Row-vector normals map by the inverse transpose of A: n' = n (A^-1)^T.
    const transf inv = inverse();
    return vector(n.x() * inv.m_[0][0] + n.y() * inv.m_[0][1] + n.z() * inv.m_[0][2],
                  n.x() * inv.m_[1][0] + n.y() * inv.m_[1][1] + n.z() * inv.m_[1][2],
                  n.x() * inv.m_[2][0] + n.y() * inv.m_[2][1] + n.z() * inv.m_[2][2]);
}

position operator*(const position& p, const transf& t) {
    position r;
    for (int c = 0; c < 3; ++c)
        r.set_coordinate(c, p.x() * t.element(0, c) + p.y() * t.element(1, c) + p.z() * t.element(2, c) +
                                t.translation().component(c));
    return r;
}
vector operator*(const vector& v, const transf& t) {
    vector r;
    for (int c = 0; c < 3; ++c)
        r.set_component(c, v.x() * t.element(0, c) + v.y() * t.element(1, c) + v.z() * t.element(2, c));
    return r;
}
unit_vector operator*(const unit_vector& v, const transf& t) { return normalise(static_cast<const vector&>(v) * t); }
position operator*(const position& p, const transf* t) { return t ? p * *t : p; }
vector operator*(const vector& v, const transf* t) { return t ? v * *t : v; }

transf translate_transf(const vector& v) {
    const double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    return transf(m, v);
}

transf rotate_transf(double angle, const vector& axis) {
    const unit_vector k = normalise(axis);
    const double c = std::cos(angle), s = std::sin(angle), C = 1 - c;
    const double x = k.x(), y = k.y(), z = k.z();
    // Column-vector rotation matrix R; the row-vector form is its transpose.
    const double R[3][3] = {{c + x * x * C, x * y * C - z * s, x * z * C + y * s},
                            {y * x * C + z * s, c + y * y * C, y * z * C - x * s},
                            {z * x * C - y * s, z * y * C + x * s, c + z * z * C}};
    double m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) m[r][col] = R[col][r];
    return transf(m, vector());
}

transf scale_transf(double s) { return scale_transf(s, s, s); }
transf scale_transf(double sx, double sy, double sz) {
    const double m[3][3] = {{sx, 0, 0}, {0, sy, 0}, {0, 0, sz}};
    return transf(m, vector());
}

transf reflect_transf(const vector& n) {
    const unit_vector u = normalise(n);
    double m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = (r == c ? 1.0 : 0.0) - 2 * u.component(r) * u.component(c);
    return transf(m, vector());
}

transf shear_transf(double xy, double xz, double yz) {
    // Row-vector convention: x' = x + xy*y + xz*z puts xy in row 1 column 0 and xz in row 2 column 0.
    const double m[3][3] = {{1, 0, 0}, {xy, 1, 0}, {xz, yz, 1}};
    return transf(m, vector());
}

transf coordinate_transf(const position& origin, const unit_vector& x_axis, const unit_vector& y_axis) {
    const vector z = x_axis * y_axis;
    const double m[3][3] = {{x_axis.x(), x_axis.y(), x_axis.z()},
                            {y_axis.x(), y_axis.y(), y_axis.z()},
                            {z.x(), z.y(), z.z()}};
    return transf(m, vector(origin.x(), origin.y(), origin.z()));
}
