// Values of the solid-modelling kernel layer: points, vectors, parameters, intervals, boxes, affine maps and
// tolerances, under the names the modelling program calls them by.
//
// Sections: tolerances; position, vector, unit_vector; par_pos, par_vec; interval; box; transf and its makers.
#pragma once

#include <cmath>

// Logical as the kernel's callers pass it: an int-sized truth value.
typedef int logical;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// ---- Tolerances --------------------------------------------------------------------------------------------
inline constexpr double resabs = 1e-6;   // distances below this are zero
inline constexpr double resnor = 1e-10;  // tolerance of normals, directions and knots
inline constexpr double resfit = 1e-3;   // fitting tolerance of approximated curves
double get_resabs();
double get_resnor();
double get_resfit();

class vector;
class unit_vector;
class transf;

// ---- position: a point -------------------------------------------------------------------------------------
class position {
public:
    position() = default;
    position(double x, double y, double z) : c_{x, y, z} {}
    double x() const { return c_[0]; }
    double y() const { return c_[1]; }
    double z() const { return c_[2]; }
    double coordinate(int i) const { return c_[i]; }
    double& coordinate(int i) { return c_[i]; }
    void set_x(double v) { c_[0] = v; }
    void set_y(double v) { c_[1] = v; }
    void set_z(double v) { c_[2] = v; }
    void set_coordinate(int i, double v) { c_[i] = v; }
    position& operator+=(const vector& v);
    position& operator-=(const vector& v);
    position& operator*=(const transf& t);
    bool operator==(const position&) const = default;

private:
    double c_[3] = {0, 0, 0};
};

// ---- vector: a displacement (does not take a transform's translation) ---------------------------------------
class vector {
public:
    vector() = default;
    vector(double x, double y, double z) : c_{x, y, z} {}
    double x() const { return c_[0]; }
    double y() const { return c_[1]; }
    double z() const { return c_[2]; }
    double component(int i) const { return c_[i]; }
    double& component(int i) { return c_[i]; }
    void set_x(double v) { c_[0] = v; }
    void set_y(double v) { c_[1] = v; }
    void set_z(double v) { c_[2] = v; }
    void set_component(int i, double v) { c_[i] = v; }
    double len() const { return std::sqrt(len_sq()); }
    double len_sq() const { return c_[0] * c_[0] + c_[1] * c_[1] + c_[2] * c_[2]; }
    bool is_zero(double tol = resabs) const { return len() <= tol; }
    vector operator-() const { return vector(-c_[0], -c_[1], -c_[2]); }
    vector& operator+=(const vector& v);
    vector& operator-=(const vector& v);
    vector& operator*=(double s);
    vector& operator/=(double s);
    vector& operator*=(const transf& t);
    bool operator==(const vector&) const = default;

private:
    double c_[3] = {0, 0, 0};
};

// ---- unit_vector: a direction of length 1 (made by normalise) ----------------------------------------------
class unit_vector : public vector {
public:
    unit_vector() : vector(0, 0, 1) {}
    // Normalises (x, y, z); a zero triple stays zero, as normalise does.
    unit_vector(double x, double y, double z);
    unit_vector operator-() const;
    unit_vector& operator*=(const transf& t);
};

// Unit vector along v; the zero vector (length at most resabs) is returned unchanged as a zero direction.
unit_vector normalise(const vector& v);

position operator+(const position& p, const vector& v);
position operator+(const vector& v, const position& p);
position operator-(const position& p, const vector& v);
vector operator-(const position& a, const position& b);
vector operator+(const vector& a, const vector& b);
vector operator-(const vector& a, const vector& b);
vector operator*(double s, const vector& v);
vector operator*(const vector& v, double s);
vector operator/(const vector& v, double s);
position operator*(double s, const position& p);   // scaling about the origin
position operator*(const position& p, double s);
position interpolate(double t, const position& a, const position& b);  // a + t (b - a)
vector operator*(const vector& a, const vector& b);  // cross product
double operator%(const vector& a, const vector& b);  // dot product
double operator%(const position& p, const vector& v);  // dot product of p's coordinates with v
double distance_to_point(const position& a, const position& b);
bool same_point(const position& a, const position& b, double tol = resabs);
bool parallel(const vector& a, const vector& b, double tol = resnor);
bool perpendicular(const vector& a, const vector& b, double tol = resnor);
double angle_between(const vector& a, const vector& b);  // 0..pi
// Any unit vector perpendicular to v (v non-zero).
unit_vector perpendicular_direction(const vector& v);

// ---- par_pos, par_vec: surface parameters ------------------------------------------------------------------
class par_pos {
public:
    par_pos() = default;
    par_pos(double u, double v) : u(u), v(v) {}
    double u = 0, v = 0;
    bool operator==(const par_pos&) const = default;
};
class par_vec {
public:
    par_vec() = default;
    par_vec(double du, double dv) : du(du), dv(dv) {}
    double du = 0, dv = 0;
};

// ---- interval: a closed range of reals; a default interval is empty -----------------------------------------
class interval {
public:
    interval() = default;  // empty
    interval(double a, double b);  // the range from min(a, b) to max(a, b)
    bool empty() const { return empty_; }
    double start_pt() const { return lo_; }
    double end_pt() const { return hi_; }
    double mid_pt() const { return 0.5 * (lo_ + hi_); }
    double length() const { return empty_ ? 0.0 : hi_ - lo_; }
    bool operator>>(double t) const { return !empty_ && t >= lo_ - resnor && t <= hi_ + resnor; }  // contains
    interval& operator|=(double t);
    interval& operator|=(const interval& o);
    bool operator==(const interval&) const = default;

private:
    double lo_ = 0, hi_ = 0;
    bool empty_ = true;
};

// ---- box: an axis-aligned box; empty when made -------------------------------------------------------------
class box {
public:
    box() = default;
    box(const position& a, const position& b);  // the box spanned by two corners
    explicit box(const position& p) : box(p, p) {}
    bool empty() const { return x_.empty(); }
    position low() const { return position(x_.start_pt(), y_.start_pt(), z_.start_pt()); }
    position high() const { return position(x_.end_pt(), y_.end_pt(), z_.end_pt()); }
    position mid() const;
    const interval& x_range() const { return x_; }
    const interval& y_range() const { return y_; }
    const interval& z_range() const { return z_; }
    box& operator|=(const box& o);
    box& operator|=(const position& p);
    bool operator>>(const position& p) const;  // contains, within resabs

private:
    interval x_, y_, z_;
};
box operator|(const box& a, const box& b);
// The box of a box's eight corners carried by t.
box operator*(const box& b, const transf& t);

// ---- transf: any affine map p -> p A + t of row vectors ----------------------------------------------------
// Products apply the left operand first: p * (a * b) == (p * a) * b.
class transf {
public:
    transf() = default;  // the identity
    // From the 3x3 matrix in row-vector convention (m[r][c]) and the translation.
    transf(const double m[3][3], const vector& translation);

    // The matrix with the uniform scale taken out (scaling() == 1 for the result), as rows.
    void affine(double out[3][3]) const;
    // The whole matrix, uniform scale included.
    void matrix(double out[3][3]) const;
    double element(int r, int c) const { return m_[r][c]; }
    vector translation() const { return t_; }
    // Uniform scale: the cube root of |det A|.
    double scaling() const;
    bool identity() const;
    bool reflect() const;   // det A < 0
    bool rotate() const;    // the scale-free matrix is not the identity, mirror aside
    bool shear() const;     // A is not a multiple of an orthogonal matrix (shear or non-uniform scale)
    bool is_similarity() const { return !shear(); }
    // The inverse map; a singular map gives the identity (callers check singular() first).
    transf inverse() const;
    bool singular() const;

    transf& operator*=(const transf& o);
    friend transf operator*(const transf& a, const transf& b);
    // Applies the matrix to a normal: (A^-1)^T, renormalised by callers.
    vector transform_normal(const vector& n) const;

private:
    double m_[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    vector t_;
};

position operator*(const position& p, const transf& t);
vector operator*(const vector& v, const transf& t);
unit_vector operator*(const unit_vector& v, const transf& t);
position operator*(const position& p, const transf* t);  // null means identity
vector operator*(const vector& v, const transf* t);

transf translate_transf(const vector& v);
// Right-handed rotation by angle (radians) about axis through the origin.
transf rotate_transf(double angle, const vector& axis);
transf scale_transf(double s);
transf scale_transf(double sx, double sy, double sz);
// Mirror in the plane through the origin with normal n.
transf reflect_transf(const vector& n);
// x' = x + xy*y + xz*z, y' = y + yz*z.
transf shear_transf(double xy, double xz, double yz);
// The map from local coordinates (origin, x axis, y axis; z = x * y) to global ones.
transf coordinate_transf(const position& origin, const unit_vector& x_axis, const unit_vector& y_axis);
