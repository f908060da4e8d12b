// Geometry of the kernel layer: the equations (straight, ellipse, intcurve, pcurve; plane, cone, sphere,
// torus, spline) and the use-counted geometry entities that hold them (APOINT, STRAIGHT, ELLIPSE, INTCURVE,
// PCURVE, PLANE, CONE, SPHERE, TORUS, SPLINE).
//
// Analytic kinds evaluate in closed form; intcurve and spline evaluate their B-splines. Transforms: rigid maps
// and uniform scales (mirrors included) apply to every kind; shears and non-uniform scales apply to points,
// lines, planes and B-splines, while ellipses, cones, spheres and tori refuse them with
// GEOM_NON_SIMILAR_TRANSF (sys_error) and stay unchanged.
#pragma once

#include "platform/kernel/Bspline.h"
#include "platform/kernel/Entity.h"

#include <memory>
#include <string>

// ---- Equations ---------------------------------------------------------------------------------------------
class curve {
public:
    virtual ~curve() = default;
    virtual curve* copy() const = 0;
    virtual const char* type_name() const = 0;
    virtual position eval_position(double t) const = 0;
    virtual vector eval_deriv(double t) const = 0;
    // The parameter of the curve point nearest p (exact for lines and ellipses).
    virtual double param(const position& p) const = 0;
    virtual interval param_range() const = 0;
    virtual double param_period() const { return 0; }
    // Carries the curve by t; raises GEOM_NON_SIMILAR_TRANSF where the kind cannot take t.
    virtual void transform(const transf& t) = 0;
    virtual void dump(entity_dump& d) const = 0;
};

class straight : public curve {
public:
    straight() = default;
    straight(const position& root, const unit_vector& dir, double param_scale = 1.0)
        : root_point(root), direction(dir), param_scale(param_scale) {}
    curve* copy() const override { return new straight(*this); }
    const char* type_name() const override { return "straight"; }
    position eval_position(double t) const override { return root_point + (t * param_scale) * direction; }
    vector eval_deriv(double) const override { return param_scale * direction; }
    double param(const position& p) const override { return ((p - root_point) % direction) / param_scale; }
    interval param_range() const override { return interval(); }  // unbounded
    void transform(const transf& t) override;
    void dump(entity_dump& d) const override;
    position root_point;
    unit_vector direction = unit_vector(1, 0, 0);
    double param_scale = 1.0;
};

// centre + cos t * major_axis + sin t * radius_ratio * (normal x major_axis).
class ellipse : public curve {
public:
    ellipse() = default;
    ellipse(const position& c, const unit_vector& n, const vector& major, double ratio)
        : centre(c), normal(n), major_axis(major), radius_ratio(ratio) {}
    curve* copy() const override { return new ellipse(*this); }
    const char* type_name() const override { return "ellipse"; }
    position eval_position(double t) const override;
    vector eval_deriv(double t) const override;
    double param(const position& p) const override;
    interval param_range() const override;
    double param_period() const override;
    void transform(const transf& t) override;
    void dump(entity_dump& d) const override;
    position centre;
    unit_vector normal;
    vector major_axis = vector(1, 0, 0);
    double radius_ratio = 1.0;
};

class surface;

// A B-spline space curve with the two surfaces it lies on and its parameter curves on them (each may be null).
class intcurve : public curve {
public:
    intcurve() = default;
    // Takes ownership of cur, the surfaces and the pcurves.
    intcurve(bs3_curve cur, double fitol, surface* surf1, surface* surf2, bs2_curve pcur1, bs2_curve pcur2);
    intcurve(const intcurve& o);
    intcurve& operator=(const intcurve& o);
    ~intcurve() override;
    curve* copy() const override { return new intcurve(*this); }
    const char* type_name() const override { return "intcurve"; }
    position eval_position(double t) const override { return bs3_curve_position(t, cur_); }
    vector eval_deriv(double t) const override { return bs3_curve_deriv(t, cur_); }
    double param(const position& p) const override;
    interval param_range() const override { return bs3_curve_range(cur_); }
    double param_period() const override;
    void transform(const transf& t) override;
    void dump(entity_dump& d) const override;
    bs3_curve cur() const { return cur_; }
    double fitol() const { return fitol_; }
    const surface* surf1() const { return surf1_; }
    const surface* surf2() const { return surf2_; }
    bs2_curve pcur1() const { return pcur1_; }
    bs2_curve pcur2() const { return pcur2_; }

private:
    void clear();
    bs3_curve cur_ = nullptr;
    double fitol_ = 0;
    surface* surf1_ = nullptr;
    surface* surf2_ = nullptr;
    bs2_curve pcur1_ = nullptr;
    bs2_curve pcur2_ = nullptr;
};

// A curve in a surface's parameter plane, with the surface it lies on (owned; may be null).
class pcurve {
public:
    pcurve() = default;
    pcurve(bs2_curve cur, const surface* sf);  // copies both
    pcurve(const pcurve& o);
    pcurve& operator=(const pcurve& o);
    ~pcurve();
    bs2_curve cur() const { return cur_; }
    const surface* surf() const { return surf_; }
    par_pos eval_position(double t) const { return bs2_curve_position(t, cur_); }
    void negate();  // reverses the direction
    void dump(entity_dump& d) const;

private:
    bs2_curve cur_ = nullptr;
    surface* surf_ = nullptr;
};

class surface {
public:
    virtual ~surface() = default;
    virtual surface* copy() const = 0;
    virtual const char* type_name() const = 0;
    virtual position eval_position(const par_pos& uv) const = 0;
    virtual unit_vector eval_normal(const par_pos& uv) const = 0;
    // The foot of the perpendicular from p, its normal and parameters (exact for planes and spheres; others
    // by a few Newton steps from a coarse search).
    virtual void point_perp(const position& p, position& foot, unit_vector& normal, par_pos& uv) const;
    virtual logical periodic_u() const { return FALSE; }
    virtual logical periodic_v() const { return FALSE; }
    virtual void transform(const transf& t) = 0;
    virtual void dump(entity_dump& d) const = 0;
};

// root + u * u_deriv + v * (normal x u_deriv).
class plane : public surface {
public:
    plane() = default;
    plane(const position& root, const unit_vector& n);
    surface* copy() const override { return new plane(*this); }
    const char* type_name() const override { return "plane"; }
    position eval_position(const par_pos& uv) const override;
    unit_vector eval_normal(const par_pos&) const override { return normal; }
    void point_perp(const position& p, position& foot, unit_vector& n, par_pos& uv) const override;
    void transform(const transf& t) override;
    void dump(entity_dump& d) const override;
    position root_point;
    unit_vector normal;
    vector u_deriv = vector(1, 0, 0);
};

// A cone on a base ellipse: u runs along the generator (in units of the major radius), v round the axis.
// sine_angle 0 and cosine_angle 1 make a cylinder.
class cone : public surface {
public:
    cone() = default;
    cone(const ellipse& base, double sine_angle, double cosine_angle) : base(base), sine_angle(sine_angle), cosine_angle(cosine_angle) {}
    surface* copy() const override { return new cone(*this); }
    const char* type_name() const override { return "cone"; }
    position eval_position(const par_pos& uv) const override;
    unit_vector eval_normal(const par_pos& uv) const override;
    logical periodic_v() const override { return TRUE; }
    bool cylinder() const { return sine_angle == 0; }
    void transform(const transf& t) override;
    void dump(entity_dump& d) const override;
    ellipse base;
    double sine_angle = 0;
    double cosine_angle = 1;
};

// u latitude (-pi/2 .. pi/2), v longitude from uv_oridir round pole_dir.
class sphere : public surface {
public:
    sphere() = default;
    sphere(const position& c, double r);
    surface* copy() const override { return new sphere(*this); }
    const char* type_name() const override { return "sphere"; }
    position eval_position(const par_pos& uv) const override;
    unit_vector eval_normal(const par_pos& uv) const override;
    void point_perp(const position& p, position& foot, unit_vector& n, par_pos& uv) const override;
    logical periodic_v() const override { return TRUE; }
    void transform(const transf& t) override;
    void dump(entity_dump& d) const override;
    position centre;
    double radius = 1;
    unit_vector uv_oridir = unit_vector(1, 0, 0);
    unit_vector pole_dir = unit_vector(0, 0, 1);
};

// u round the tube, v round the axis normal.
class torus : public surface {
public:
    torus() = default;
    torus(const position& c, const unit_vector& n, double major, double minor);
    surface* copy() const override { return new torus(*this); }
    const char* type_name() const override { return "torus"; }
    position eval_position(const par_pos& uv) const override;
    unit_vector eval_normal(const par_pos& uv) const override;
    logical periodic_u() const override { return TRUE; }
    logical periodic_v() const override { return TRUE; }
    void transform(const transf& t) override;
    void dump(entity_dump& d) const override;
    position centre;
    unit_vector normal;
    double major_radius = 2;
    double minor_radius = 1;
    unit_vector uv_oridir = unit_vector(1, 0, 0);
};

// A B-spline surface with the name of its kind ("spline" unless made as another kind).
class spline : public surface {
public:
    spline() = default;
    explicit spline(bs3_surface sur, const char* kind = "spline");  // takes ownership of sur
    spline(const spline& o);
    spline& operator=(const spline& o);
    ~spline() override;
    surface* copy() const override { return new spline(*this); }
    const char* type_name() const override { return kind_.c_str(); }
    position eval_position(const par_pos& uv) const override { return bs3_surface_position(uv, sur_); }
    unit_vector eval_normal(const par_pos& uv) const override { return bs3_surface_normal(uv, sur_); }
    logical periodic_u() const override { return bs3_surface_form_u(sur_) == bs3_periodic; }
    logical periodic_v() const override { return bs3_surface_form_v(sur_) == bs3_periodic; }
    void transform(const transf& t) override { bs3_surface_trans(sur_, t); }
    void dump(entity_dump& d) const override;
    bs3_surface sur() const { return sur_; }

private:
    bs3_surface sur_ = nullptr;
    std::string kind_ = "spline";
};

// A deep-copying holder of an equation, so journal images and copies never share one.
template <class T> class equation_ptr {
public:
    equation_ptr() = default;
    explicit equation_ptr(T* p) : p_(p) {}
    equation_ptr(const equation_ptr& o) : p_(o.p_ ? static_cast<T*>(o.p_->copy()) : nullptr) {}
    equation_ptr& operator=(const equation_ptr& o) {
        if (this != &o) p_.reset(o.p_ ? static_cast<T*>(o.p_->copy()) : nullptr);
        return *this;
    }
    T* get() const { return p_.get(); }
    void reset(T* p) { p_.reset(p); }

private:
    std::unique_ptr<T> p_;
};

// ---- Geometry entities -------------------------------------------------------------------------------------
class APOINT : public ENTITY {
    KERNEL_ENTITY_DECL(APOINT, ENTITY)
public:
    APOINT();
    explicit APOINT(const position& p);
    APOINT(double x, double y, double z) : APOINT(position(x, y, z)) {}
    KERNEL_ENTITY_COPY_DATA(APOINT)
    logical is_use_counted() const override { return TRUE; }
    const position& coords() const { return pos_; }
    void set_coords(const position& p);
    void apply_transform(const transf& t, ENTITY_LIST& done) override;
    void dump_data(entity_dump& d) const override;

private:
    position pos_;
};

class CURVE : public ENTITY {
    KERNEL_ENTITY_DECL(CURVE, ENTITY)
public:
    CURVE();
    KERNEL_ENTITY_COPY_DATA(CURVE)
    logical is_use_counted() const override { return TRUE; }
    const curve& equation() const { return *eq_.get(); }
    void set_def(const curve& c);
    void apply_transform(const transf& t, ENTITY_LIST& done) override;
    void dump_data(entity_dump& d) const override;

protected:
    equation_ptr<curve> eq_;
};

class STRAIGHT : public CURVE {
    KERNEL_ENTITY_DECL(STRAIGHT, CURVE)
public:
    STRAIGHT();
    STRAIGHT(const position& root, const unit_vector& dir);
    KERNEL_ENTITY_COPY_DATA(STRAIGHT)
    const straight& def() const { return static_cast<const straight&>(equation()); }
    position root_point() const { return def().root_point; }
    unit_vector direction() const { return def().direction; }
};

class ELLIPSE : public CURVE {
    KERNEL_ENTITY_DECL(ELLIPSE, CURVE)
public:
    ELLIPSE();
    ELLIPSE(const position& centre, const unit_vector& normal, const vector& major_axis, double radius_ratio);
    KERNEL_ENTITY_COPY_DATA(ELLIPSE)
    const ellipse& def() const { return static_cast<const ellipse&>(equation()); }
    position centre() const { return def().centre; }
    unit_vector normal() const { return def().normal; }
    vector major_axis() const { return def().major_axis; }
    double radius_ratio() const { return def().radius_ratio; }
};

class INTCURVE : public CURVE {
    KERNEL_ENTITY_DECL(INTCURVE, CURVE)
public:
    INTCURVE();
    explicit INTCURVE(const intcurve& def);
    KERNEL_ENTITY_COPY_DATA(INTCURVE)
    const intcurve& def() const { return static_cast<const intcurve&>(equation()); }
};

// A parameter-space curve: its own pcurve, or index 1 or 2 (negative: reversed) into an intcurve's pcurves.
class PCURVE : public ENTITY {
    KERNEL_ENTITY_DECL(PCURVE, ENTITY)
public:
    PCURVE();
    explicit PCURVE(const pcurve& def);
    PCURVE(INTCURVE* ic, int index);
    KERNEL_ENTITY_COPY_DATA(PCURVE)
    logical is_use_counted() const override { return TRUE; }
    int index() const { return index_; }
    INTCURVE* ref_curve() const { return ref_; }
    // The parameter curve this entity stands for (reversed for a negative index).
    pcurve equation() const;
    void copy_scan(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY, logical dpcpy_skip = FALSE) const override;
    void fix_pointers(const copy_map& map) override;
    void dump_data(entity_dump& d) const override;

private:
    pcurve def_;
    INTCURVE* ref_ = nullptr;
    int index_ = 0;
};

class SURFACE : public ENTITY {
    KERNEL_ENTITY_DECL(SURFACE, ENTITY)
public:
    SURFACE();
    KERNEL_ENTITY_COPY_DATA(SURFACE)
    logical is_use_counted() const override { return TRUE; }
    const surface& equation() const { return *eq_.get(); }
    void set_def(const surface& s);
    void apply_transform(const transf& t, ENTITY_LIST& done) override;
    void dump_data(entity_dump& d) const override;

protected:
    equation_ptr<surface> eq_;
};

class PLANE : public SURFACE {
    KERNEL_ENTITY_DECL(PLANE, SURFACE)
public:
    PLANE();
    PLANE(const position& root, const unit_vector& normal);
    KERNEL_ENTITY_COPY_DATA(PLANE)
    const plane& def() const { return static_cast<const plane&>(equation()); }
    position root_point() const { return def().root_point; }
    unit_vector normal() const { return def().normal; }
    void set_normal(const unit_vector& n);
    void set_root_point(const position& p);
};

class CONE : public SURFACE {
    KERNEL_ENTITY_DECL(CONE, SURFACE)
public:
    CONE();
    CONE(const position& centre, const unit_vector& axis, const vector& major_axis, double radius_ratio,
         double sine_angle, double cosine_angle);
    KERNEL_ENTITY_COPY_DATA(CONE)
    const cone& def() const { return static_cast<const cone&>(equation()); }
};

class SPHERE : public SURFACE {
    KERNEL_ENTITY_DECL(SPHERE, SURFACE)
public:
    SPHERE();
    SPHERE(const position& centre, double radius);
    KERNEL_ENTITY_COPY_DATA(SPHERE)
    const sphere& def() const { return static_cast<const sphere&>(equation()); }
};

class TORUS : public SURFACE {
    KERNEL_ENTITY_DECL(TORUS, SURFACE)
public:
    TORUS();
    TORUS(const position& centre, const unit_vector& normal, double major_radius, double minor_radius);
    KERNEL_ENTITY_COPY_DATA(TORUS)
    const torus& def() const { return static_cast<const torus&>(equation()); }
};

class SPLINE : public SURFACE {
    KERNEL_ENTITY_DECL(SPLINE, SURFACE)
public:
    SPLINE();
    explicit SPLINE(const spline& def);
    KERNEL_ENTITY_COPY_DATA(SPLINE)
    const spline& def() const { return static_cast<const spline&>(equation()); }
};

#define APOINT_TYPE (APOINT::type_code())
#define CURVE_TYPE (CURVE::type_code())
#define STRAIGHT_TYPE (STRAIGHT::type_code())
#define ELLIPSE_TYPE (ELLIPSE::type_code())
#define INTCURVE_TYPE (INTCURVE::type_code())
#define PCURVE_TYPE (PCURVE::type_code())
#define SURFACE_TYPE (SURFACE::type_code())
#define PLANE_TYPE (PLANE::type_code())
#define CONE_TYPE (CONE::type_code())
#define SPHERE_TYPE (SPHERE::type_code())
#define TORUS_TYPE (TORUS::type_code())
#define SPLINE_TYPE (SPLINE::type_code())

inline bool is_APOINT(const ENTITY* e) { return is_entity_of<APOINT>(e); }
inline bool is_CURVE(const ENTITY* e) { return is_entity_of<CURVE>(e); }
inline bool is_STRAIGHT(const ENTITY* e) { return is_entity_of<STRAIGHT>(e); }
inline bool is_ELLIPSE(const ENTITY* e) { return is_entity_of<ELLIPSE>(e); }
inline bool is_INTCURVE(const ENTITY* e) { return is_entity_of<INTCURVE>(e); }
inline bool is_PCURVE(const ENTITY* e) { return is_entity_of<PCURVE>(e); }
inline bool is_SURFACE(const ENTITY* e) { return is_entity_of<SURFACE>(e); }
inline bool is_PLANE(const ENTITY* e) { return is_entity_of<PLANE>(e); }
inline bool is_CONE(const ENTITY* e) { return is_entity_of<CONE>(e); }
inline bool is_SPHERE(const ENTITY* e) { return is_entity_of<SPHERE>(e); }
inline bool is_TORUS(const ENTITY* e) { return is_entity_of<TORUS>(e); }
inline bool is_SPLINE(const ENTITY* e) { return is_entity_of<SPLINE>(e); }
// Surface kind tests on an equation.
inline bool is_plane(const surface* s) { return dynamic_cast<const plane*>(s) != nullptr; }
inline bool is_cone(const surface* s) { return dynamic_cast<const cone*>(s) != nullptr; }
inline bool is_sphere(const surface* s) { return dynamic_cast<const sphere*>(s) != nullptr; }
inline bool is_torus(const surface* s) { return dynamic_cast<const torus*>(s) != nullptr; }
inline bool is_spline(const surface* s) { return dynamic_cast<const spline*>(s) != nullptr; }
