// Geometry of the kernel layer: equations and the geometry entities.
#include "platform/kernel/Geometry.h"

#include "platform/kernel/Outcome.h"

#include <cmath>

KERNEL_ENTITY_DEF(APOINT, ENTITY, "point")
KERNEL_ENTITY_DEF(CURVE, ENTITY, "curve")
KERNEL_ENTITY_DEF(STRAIGHT, CURVE, "straight")
KERNEL_ENTITY_DEF(ELLIPSE, CURVE, "ellipse")
KERNEL_ENTITY_DEF(INTCURVE, CURVE, "intcurve")
KERNEL_ENTITY_DEF(PCURVE, ENTITY, "pcurve")
KERNEL_ENTITY_DEF(SURFACE, ENTITY, "surface")
KERNEL_ENTITY_DEF(PLANE, SURFACE, "plane")
KERNEL_ENTITY_DEF(CONE, SURFACE, "cone")
KERNEL_ENTITY_DEF(SPHERE, SURFACE, "sphere")
KERNEL_ENTITY_DEF(TORUS, SURFACE, "torus")
KERNEL_ENTITY_DEF(SPLINE, SURFACE, "spline")

namespace {
void RequireSimilarity(const transf& t) {
    if (t.shear()) sys_error(geom_message(GEOM_NON_SIMILAR_TRANSF));
}
}  // namespace

// ---- straight ----------------------------------------------------------------------------------------------
void straight::transform(const transf& t) {
    const vector d = (param_scale * direction) * t;
    root_point = root_point * t;
    direction = normalise(d);
    param_scale = d.len();
}
void straight::dump(entity_dump& d) const {
    d.pos("root", root_point);
    d.vec("dir", direction);
    d.real("scale", param_scale);
}

// ---- ellipse -----------------------------------------------------------------------------------------------
position ellipse::eval_position(double t) const {
    const vector minor = radius_ratio * (normal * major_axis);
    return centre + std::cos(t) * major_axis + std::sin(t) * minor;
}
vector ellipse::eval_deriv(double t) const {
    const vector minor = radius_ratio * (normal * major_axis);
    return -std::sin(t) * major_axis + std::cos(t) * minor;
}
double ellipse::param(const position& p) const {
    const vector minor = normal * major_axis;
    const vector r = p - centre;
    const double a = major_axis.len_sq();
    if (a <= 0 || radius_ratio == 0) return 0;
    return std::atan2((r % minor) / (a * radius_ratio), (r % major_axis) / a);
}
interval ellipse::param_range() const { return interval(-M_PI, M_PI); }
double ellipse::param_period() const { return 2 * M_PI; }
void ellipse::transform(const transf& t) {
    RequireSimilarity(t);
    const vector minor = radius_ratio * (normal * major_axis);
    const vector M = major_axis * t, m = minor * t;
    centre = centre * t;
    major_axis = M;
    // The normal follows the mapped axes, so the parametrisation keeps its direction under a mirror too.
    normal = normalise(M * m);
}
void ellipse::dump(entity_dump& d) const {
    d.pos("centre", centre);
    d.vec("normal", normal);
    d.vec("major", major_axis);
    d.real("ratio", radius_ratio);
}

// ---- intcurve ----------------------------------------------------------------------------------------------
intcurve::intcurve(bs3_curve cur, double fitol, surface* surf1, surface* surf2, bs2_curve pcur1, bs2_curve pcur2)
    : cur_(cur), fitol_(fitol), surf1_(surf1), surf2_(surf2), pcur1_(pcur1), pcur2_(pcur2) {}
intcurve::intcurve(const intcurve& o)
    : curve(o), cur_(bs3_curve_copy(o.cur_)), fitol_(o.fitol_), surf1_(o.surf1_ ? o.surf1_->copy() : nullptr),
      surf2_(o.surf2_ ? o.surf2_->copy() : nullptr), pcur1_(bs2_curve_copy(o.pcur1_)), pcur2_(bs2_curve_copy(o.pcur2_)) {}
intcurve& intcurve::operator=(const intcurve& o) {
    if (this != &o) {
        intcurve tmp(o);
        std::swap(cur_, tmp.cur_);
        std::swap(fitol_, tmp.fitol_);
        std::swap(surf1_, tmp.surf1_);
        std::swap(surf2_, tmp.surf2_);
        std::swap(pcur1_, tmp.pcur1_);
        std::swap(pcur2_, tmp.pcur2_);
    }
    return *this;
}
intcurve::~intcurve() { clear(); }
void intcurve::clear() {
    bs3_curve_delete(cur_);
    delete surf1_;
    delete surf2_;
    surf1_ = surf2_ = nullptr;
    bs2_curve_delete(pcur1_);
    bs2_curve_delete(pcur2_);
}
double intcurve::param(const position& p) const {
    // Coarse search over the span, then Newton steps on (C(t) - p) . C'(t).
    const interval r = param_range();
    if (r.empty()) return 0;
    double best = r.start_pt(), best_d = 1e300;
    for (int i = 0; i <= 64; ++i) {
        const double t = r.start_pt() + r.length() * i / 64;
        const double d = (eval_position(t) - p).len_sq();
        if (d < best_d) best_d = d, best = t;
    }
    for (int k = 0; k < 20; ++k) {
        position c;
        vector d[2];
        bs3_curve_evaluate(best, cur_, c, d, 2);
        const vector e = c - p;
        const double f = e % d[0], df = d[0] % d[0] + e % d[1];
        if (df == 0) break;
        const double next = std::fmin(std::fmax(best - f / df, r.start_pt()), r.end_pt());
        if (std::fabs(next - best) < 1e-15) break;
        best = next;
    }
    return best;
}
double intcurve::param_period() const { return bs3_curve_periodic(cur_) ? bs3_curve_range(cur_).length() : 0; }
void intcurve::transform(const transf& t) {
    if (surf1_) surf1_->transform(t);
    if (surf2_) surf2_->transform(t);
    bs3_curve_trans(cur_, t);
}
void intcurve::dump(entity_dump& d) const {
    int dim, deg, n, nk;
    logical rat;
    position* pts;
    double *w, *k;
    bs3_curve_to_array(cur_, dim, deg, rat, n, pts, w, nk, k);
    d.integer("degree", deg);
    d.integer("rational", rat);
    d.integer("form", bs3_curve_form(cur_));
    for (int i = 0; i < n; ++i) {
        d.pos("p", pts[i]);
        if (rat) d.real("w", w[i]);
    }
    for (int i = 0; i < nk; ++i) d.real("k", k[i]);
    delete[] pts;
    delete[] w;
    delete[] k;
    d.real("fitol", fitol_);
    if (surf1_) surf1_->dump(d);
    if (surf2_) surf2_->dump(d);
    d.integer("pcurves", (pcur1_ ? 1 : 0) + (pcur2_ ? 2 : 0));
}

// ---- pcurve ------------------------------------------------------------------------------------------------
pcurve::pcurve(bs2_curve cur, const surface* sf) : cur_(bs2_curve_copy(cur)), surf_(sf ? sf->copy() : nullptr) {}
pcurve::pcurve(const pcurve& o) : cur_(bs2_curve_copy(o.cur_)), surf_(o.surf_ ? o.surf_->copy() : nullptr) {}
pcurve& pcurve::operator=(const pcurve& o) {
    if (this != &o) {
        pcurve tmp(o);
        std::swap(cur_, tmp.cur_);
        std::swap(surf_, tmp.surf_);
    }
    return *this;
}
pcurve::~pcurve() {
    bs2_curve_delete(cur_);
    delete surf_;
}
void pcurve::negate() { bs2_curve_reverse(cur_); }
void pcurve::dump(entity_dump& d) const {
    int dim, deg, n, nk;
    logical rat;
    par_pos* pts;
    double *w, *k;
    bs2_curve_to_array(cur_, dim, deg, rat, n, pts, w, nk, k);
    d.integer("degree", deg);
    for (int i = 0; i < n; ++i) {
        d.real("u", pts[i].u);
        d.real("v", pts[i].v);
        if (rat) d.real("w", w[i]);
    }
    for (int i = 0; i < nk; ++i) d.real("k", k[i]);
    delete[] pts;
    delete[] w;
    delete[] k;
    if (surf_) surf_->dump(d);
}

// ---- surfaces ----------------------------------------------------------------------------------------------
void surface::point_perp(const position& p, position& foot, unit_vector& normal, par_pos& uv) const {
    // A coarse grid over one period, then Newton steps on the tangent-plane projection.
    double best_d = 1e300;
    par_pos best;
    const double span = 2 * M_PI;
    for (int i = 0; i <= 24; ++i)
        for (int j = 0; j <= 24; ++j) {
            const par_pos q(-M_PI + span * i / 24, -M_PI + span * j / 24);
            const double d = (eval_position(q) - p).len_sq();
            if (d < best_d) best_d = d, best = q;
        }
    for (int k = 0; k < 30; ++k) {
        const double h = 1e-7;
        const position s = eval_position(best);
        const vector su = (eval_position(par_pos(best.u + h, best.v)) - s) / h;
        const vector sv = (eval_position(par_pos(best.u, best.v + h)) - s) / h;
        const vector e = p - s;
        const double a = su % su, b = su % sv, c = sv % sv, det = a * c - b * b;
        if (std::fabs(det) < 1e-30) break;
        const double du = (c * (e % su) - b * (e % sv)) / det, dv = (a * (e % sv) - b * (e % su)) / det;
        best.u += du;
        best.v += dv;
        if (std::fabs(du) + std::fabs(dv) < 1e-14) break;
    }
    uv = best;
    foot = eval_position(best);
    normal = eval_normal(best);
}

plane::plane(const position& root, const unit_vector& n) : root_point(root), normal(n) {
    u_deriv = perpendicular_direction(n);
}
position plane::eval_position(const par_pos& uv) const {
    return root_point + uv.u * u_deriv + uv.v * (normal * u_deriv);
}
void plane::point_perp(const position& p, position& foot, unit_vector& n, par_pos& uv) const {
    foot = p - ((p - root_point) % normal) * normal;
    n = normal;
    const vector v_deriv = normal * u_deriv;
    const vector r = foot - root_point;
    uv = par_pos((r % u_deriv) / u_deriv.len_sq(), (r % v_deriv) / v_deriv.len_sq());
}
void plane::transform(const transf& t) {
    const vector v_deriv = normal * u_deriv;
    root_point = root_point * t;
    normal = normalise(t.transform_normal(normal));
    // Keep u along the mapped u direction, scaled as mapped, and v completing the right-handed frame.
    const vector mapped_u = u_deriv * t;
    (void)v_deriv;
    u_deriv = mapped_u - (mapped_u % normal) * normal;
}
void plane::dump(entity_dump& d) const {
    d.pos("root", root_point);
    d.vec("normal", normal);
    d.vec("u", u_deriv);
}

position cone::eval_position(const par_pos& uv) const {
    const double a = base.major_axis.len();
    const vector minor = base.radius_ratio * (base.normal * base.major_axis);
    const vector radial = std::cos(uv.v) * base.major_axis + std::sin(uv.v) * minor;
    return base.centre + (1 + uv.u * sine_angle) * radial + (uv.u * cosine_angle * a) * base.normal;
}
unit_vector cone::eval_normal(const par_pos& uv) const {
    const double h = 1e-7;
    const position s = eval_position(uv);
    const vector su = eval_position(par_pos(uv.u + h, uv.v)) - s;
    const vector sv = eval_position(par_pos(uv.u, uv.v + h)) - s;
    return normalise(sv * su);  // outward for a positive radius
}
void cone::transform(const transf& t) {
    RequireSimilarity(t);
    base.transform(t);
}
void cone::dump(entity_dump& d) const {
    base.dump(d);
    d.real("sin", sine_angle);
    d.real("cos", cosine_angle);
}

sphere::sphere(const position& c, double r) : centre(c), radius(r) {}
position sphere::eval_position(const par_pos& uv) const {
    const vector y = pole_dir * uv_oridir;
    return centre + radius * (std::cos(uv.u) * (std::cos(uv.v) * uv_oridir + std::sin(uv.v) * y) +
                              std::sin(uv.u) * pole_dir);
}
unit_vector sphere::eval_normal(const par_pos& uv) const {
    const vector n = eval_position(uv) - centre;
    return radius < 0 ? normalise(-n) : normalise(n);
}
void sphere::point_perp(const position& p, position& foot, unit_vector& n, par_pos& uv) const {
    vector r = p - centre;
    if (r.len() <= resabs) r = uv_oridir;
    const unit_vector dir = normalise(r);
    foot = centre + std::fabs(radius) * dir;
    n = radius < 0 ? -dir : dir;
    const vector y = pole_dir * uv_oridir;
    uv = par_pos(std::asin(std::fmax(-1.0, std::fmin(1.0, dir % pole_dir))), std::atan2(dir % y, dir % uv_oridir));
}
void sphere::transform(const transf& t) {
    RequireSimilarity(t);
    const vector x = uv_oridir * t, z = pole_dir * t;
    centre = centre * t;
    radius *= t.scaling();
    uv_oridir = normalise(x);
    pole_dir = normalise(z);
}
void sphere::dump(entity_dump& d) const {
    d.pos("centre", centre);
    d.real("radius", radius);
    d.vec("x", uv_oridir);
    d.vec("pole", pole_dir);
}

torus::torus(const position& c, const unit_vector& n, double major, double minor)
    : centre(c), normal(n), major_radius(major), minor_radius(minor), uv_oridir(perpendicular_direction(n)) {}
position torus::eval_position(const par_pos& uv) const {
    const vector y = normal * uv_oridir;
    const vector radial = std::cos(uv.v) * uv_oridir + std::sin(uv.v) * y;
    return centre + (major_radius + minor_radius * std::cos(uv.u)) * radial + (minor_radius * std::sin(uv.u)) * normal;
}
unit_vector torus::eval_normal(const par_pos& uv) const {
    const vector y = normal * uv_oridir;
    const vector radial = std::cos(uv.v) * uv_oridir + std::sin(uv.v) * y;
    return normalise(std::cos(uv.u) * radial + std::sin(uv.u) * normal);
}
void torus::transform(const transf& t) {
    RequireSimilarity(t);
    const double s = t.scaling();
    const vector x = uv_oridir * t, y = (normal * uv_oridir) * t;
    centre = centre * t;
    uv_oridir = normalise(x);
    normal = normalise(x * y);
    major_radius *= s;
    minor_radius *= s;
}
void torus::dump(entity_dump& d) const {
    d.pos("centre", centre);
    d.vec("normal", normal);
    d.real("major", major_radius);
    d.real("minor", minor_radius);
    d.vec("x", uv_oridir);
}

spline::spline(bs3_surface sur, const char* kind) : sur_(sur), kind_(kind ? kind : "spline") {}
spline::spline(const spline& o) : surface(o), sur_(bs3_surface_copy(o.sur_)), kind_(o.kind_) {}
spline& spline::operator=(const spline& o) {
    if (this != &o) {
        spline tmp(o);
        std::swap(sur_, tmp.sur_);
        std::swap(kind_, tmp.kind_);
    }
    return *this;
}
spline::~spline() { bs3_surface_delete(sur_); }
void spline::dump(entity_dump& d) const {
    int dim, fu, fv, pu, pv, nu, nv, du, dv, nku, nkv;
    logical ru, rv;
    position* pts;
    double *w, *ku, *kv;
    bs3_surface_to_array(sur_, dim, ru, rv, fu, fv, pu, pv, nu, nv, pts, w, du, nku, ku, dv, nkv, kv);
    d.text("kind", kind_);
    d.integer("degrees", du * 100 + dv);
    d.integer("forms", fu * 10 + fv);
    for (int i = 0; i < nu * nv; ++i) {
        d.pos("p", pts[i]);
        if (w) d.real("w", w[i]);
    }
    for (int i = 0; i < nku; ++i) d.real("ku", ku[i]);
    for (int i = 0; i < nkv; ++i) d.real("kv", kv[i]);
    delete[] pts;
    delete[] w;
    delete[] ku;
    delete[] kv;
}

// ---- Geometry entities -------------------------------------------------------------------------------------
APOINT::APOINT() = default;
APOINT::APOINT(const position& p) : pos_(p) {}
void APOINT::set_coords(const position& p) {
    backup();
    pos_ = p;
}
void APOINT::apply_transform(const transf& t, ENTITY_LIST& done) {
    if (done.lookup(this) >= 0) return;
    done.add(this);
    set_coords(pos_ * t);
}
void APOINT::dump_data(entity_dump& d) const {
    ENTITY::dump_data(d);
    d.pos("at", pos_);
}

CURVE::CURVE() = default;
void CURVE::set_def(const curve& c) {
    backup();
    eq_.reset(c.copy());
}
void CURVE::apply_transform(const transf& t, ENTITY_LIST& done) {
    if (done.lookup(this) >= 0 || !eq_.get()) return;
    done.add(this);
    std::unique_ptr<curve> moved(eq_.get()->copy());
    moved->transform(t);  // may refuse before anything changed
    backup();
    eq_.reset(moved.release());
}
void CURVE::dump_data(entity_dump& d) const {
    ENTITY::dump_data(d);
    if (eq_.get()) eq_.get()->dump(d);
}

STRAIGHT::STRAIGHT() { eq_.reset(new straight); }
STRAIGHT::STRAIGHT(const position& root, const unit_vector& dir) { eq_.reset(new straight(root, dir)); }
ELLIPSE::ELLIPSE() { eq_.reset(new ellipse); }
ELLIPSE::ELLIPSE(const position& c, const unit_vector& n, const vector& major, double ratio) {
    eq_.reset(new ellipse(c, n, major, ratio));
}
INTCURVE::INTCURVE() { eq_.reset(new intcurve); }
INTCURVE::INTCURVE(const intcurve& def) { eq_.reset(new intcurve(def)); }

PCURVE::PCURVE() = default;
PCURVE::PCURVE(const pcurve& def) : def_(def) {}
PCURVE::PCURVE(INTCURVE* ic, int index) : ref_(ic), index_(index) {
    if (ic) ic->add();
}
pcurve PCURVE::equation() const {
    if (!ref_ || index_ == 0) return def_;
    const intcurve& ic = ref_->def();
    const int which = index_ < 0 ? -index_ : index_;
    pcurve p(which == 1 ? ic.pcur1() : ic.pcur2(), which == 1 ? ic.surf1() : ic.surf2());
    if (index_ < 0) p.negate();
    return p;
}
void PCURVE::copy_scan(ENTITY_LIST& list, SCAN_TYPE reason, logical skip) const {
    if (ref_) list.add(ref_);
    ENTITY::copy_scan(list, reason, skip);
}
void PCURVE::fix_pointers(const copy_map& map) {
    ref_ = map.map(ref_);
    if (ref_) ref_->add();
    ENTITY::fix_pointers(map);
}
void PCURVE::dump_data(entity_dump& d) const {
    ENTITY::dump_data(d);
    d.ref("ref", ref_);
    d.integer("index", index_);
    if (!ref_) def_.dump(d);
}

SURFACE::SURFACE() = default;
void SURFACE::set_def(const surface& s) {
    backup();
    eq_.reset(s.copy());
}
void SURFACE::apply_transform(const transf& t, ENTITY_LIST& done) {
    if (done.lookup(this) >= 0 || !eq_.get()) return;
    done.add(this);
    std::unique_ptr<surface> moved(eq_.get()->copy());
    moved->transform(t);
    backup();
    eq_.reset(moved.release());
}
void SURFACE::dump_data(entity_dump& d) const {
    ENTITY::dump_data(d);
    if (eq_.get()) eq_.get()->dump(d);
}

PLANE::PLANE() { eq_.reset(new plane(position(), unit_vector(0, 0, 1))); }
PLANE::PLANE(const position& root, const unit_vector& n) { eq_.reset(new plane(root, n)); }
void PLANE::set_normal(const unit_vector& n) {
    plane p = def();
    p.normal = n;
    p.u_deriv = p.u_deriv - (p.u_deriv % n) * n;
    if (p.u_deriv.len() <= resabs) p.u_deriv = perpendicular_direction(n);
    set_def(p);
}
void PLANE::set_root_point(const position& r) {
    plane p = def();
    p.root_point = r;
    set_def(p);
}
CONE::CONE() { eq_.reset(new cone); }
CONE::CONE(const position& c, const unit_vector& axis, const vector& major, double ratio, double s, double co) {
    eq_.reset(new cone(ellipse(c, axis, major, ratio), s, co));
}
SPHERE::SPHERE() { eq_.reset(new sphere); }
SPHERE::SPHERE(const position& c, double r) { eq_.reset(new sphere(c, r)); }
TORUS::TORUS() { eq_.reset(new torus); }
TORUS::TORUS(const position& c, const unit_vector& n, double major, double minor) {
    eq_.reset(new torus(c, n, major, minor));
}
SPLINE::SPLINE() { eq_.reset(new spline); }
SPLINE::SPLINE(const spline& def) { eq_.reset(new spline(def)); }
