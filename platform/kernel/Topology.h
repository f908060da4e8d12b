// Topology of the kernel layer: BODY > LUMP > SHELL > FACE > LOOP > COEDGE > EDGE > VERTEX, with WIRE and
// TRANSFORM. Constructors link what they are given the way the modelling program builds bodies by hand:
//   - a LUMP, SHELL, FACE or LOOP made on a list (first lump, first face, first loop, start coedge) becomes the
//     owner of every member of that list (or ring);
//   - COEDGE (edge, sense, previous, next) links previous forward and next back to the new coedge, and joins
//     the edge's partner ring: the first coedge made on an edge becomes the edge's coedge, later ones follow it
//     round the ring;
//   - EDGE (start, end, ...) becomes the edge of a vertex that has none;
//   - geometry given to a constructor or a set_geometry call takes a use; the geometry replaced drops one (and
//     is lost when no use is left).
// Every setter backs the entity up first, so frames and delta states can take changes back.
#pragma once

#include "platform/kernel/Geometry.h"

enum REVBIT { FORWARD = 0, REVERSED = 1 };
enum FACE_SIDES { SINGLE_SIDED = 0, DOUBLE_SIDED = 1 };
// Where a double-sided face stands: with material on neither side (a sheet) or on both (inside a solid).
enum FACE_CONT { BOTH_OUTSIDE = 0, BOTH_INSIDE = 1 };
enum EDGE_cvty { unknown_cvty = 0, convex_cvty = 1, concave_cvty = 2, tangent_cvty = 3 };

class LUMP;
class SHELL;
class SUBSHELL;
class FACE;
class LOOP;
class COEDGE;
class EDGE;
class VERTEX;
class WIRE;
class TRANSFORM;

class TRANSFORM : public ENTITY {
    KERNEL_ENTITY_DECL(TRANSFORM, ENTITY)
public:
    TRANSFORM();
    explicit TRANSFORM(const transf& t);
    KERNEL_ENTITY_COPY_DATA(TRANSFORM)
    logical is_use_counted() const override { return TRUE; }
    const transf& transform() const { return t_; }
    void set_transform(const transf& t);
    void dump_data(entity_dump& d) const override;

private:
    transf t_;
};

class BODY : public ENTITY {
    KERNEL_ENTITY_DECL(BODY, ENTITY)
public:
    BODY();
    explicit BODY(LUMP* first_lump);
    explicit BODY(WIRE* first_wire);
    KERNEL_ENTITY_COPY_DATA(BODY)
    LUMP* lump() const { return lump_; }
    WIRE* wire() const { return wire_; }
    TRANSFORM* transform() const { return transform_; }
    void set_lump(LUMP* l);
    void set_wire(WIRE* w);
    void set_transform(TRANSFORM* t);
    void copy_scan(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY, logical dpcpy_skip = FALSE) const override;
    void fix_pointers(const copy_map& map) override;
    void dump_data(entity_dump& d) const override;

private:
    LUMP* lump_ = nullptr;
    WIRE* wire_ = nullptr;
    TRANSFORM* transform_ = nullptr;
};

class LUMP : public ENTITY {
    KERNEL_ENTITY_DECL(LUMP, ENTITY)
public:
    LUMP();
    LUMP(SHELL* first_shell, LUMP* next);
    KERNEL_ENTITY_COPY_DATA(LUMP)
    LUMP* next() const { return next_; }
    SHELL* shell() const { return shell_; }
    BODY* body() const { return body_; }
    ENTITY* owner() const override;
    void set_next(LUMP* l);
    void set_shell(SHELL* s);
    void set_body(BODY* b);
    void copy_scan(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY, logical dpcpy_skip = FALSE) const override;
    void fix_pointers(const copy_map& map) override;
    void dump_data(entity_dump& d) const override;

private:
    LUMP* next_ = nullptr;
    SHELL* shell_ = nullptr;
    BODY* body_ = nullptr;
};

class SHELL : public ENTITY {
    KERNEL_ENTITY_DECL(SHELL, ENTITY)
public:
    SHELL();
    SHELL(FACE* first_face, SUBSHELL* subshell, SHELL* next);
    SHELL(WIRE* first_wire, SUBSHELL* subshell, SHELL* next);
    KERNEL_ENTITY_COPY_DATA(SHELL)
    SHELL* next() const { return next_; }
    FACE* face() const { return face_; }
    FACE* first_face() const { return face_; }
    WIRE* wire() const { return wire_; }
    LUMP* lump() const { return lump_; }
    ENTITY* owner() const override;
    void set_next(SHELL* s);
    void set_face(FACE* f);
    void set_wire(WIRE* w);
    void set_lump(LUMP* l);
    void copy_scan(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY, logical dpcpy_skip = FALSE) const override;
    void fix_pointers(const copy_map& map) override;
    void dump_data(entity_dump& d) const override;

private:
    SHELL* next_ = nullptr;
    FACE* face_ = nullptr;
    WIRE* wire_ = nullptr;
    LUMP* lump_ = nullptr;
};

class FACE : public ENTITY {
    KERNEL_ENTITY_DECL(FACE, ENTITY)
public:
    FACE();
    FACE(LOOP* first_loop, FACE* next, SURFACE* geometry, REVBIT sense);
    KERNEL_ENTITY_COPY_DATA(FACE)
    FACE* next() const { return next_; }
    FACE* next_face() const { return next_; }
    LOOP* loop() const { return loop_; }
    SHELL* shell() const { return shell_; }
    SURFACE* geometry() const { return geometry_; }
    REVBIT sense() const { return sense_; }
    FACE_SIDES sides() const { return sides_; }
    FACE_CONT cont() const { return cont_; }
    ENTITY* owner() const override;
    void set_next(FACE* f);
    void set_loop(LOOP* l);
    void set_shell(SHELL* s);
    void set_geometry(SURFACE* s);
    void set_sense(REVBIT s);
    void set_sides(FACE_SIDES s);
    void set_cont(FACE_CONT c);
    void lose() override;
    void copy_scan(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY, logical dpcpy_skip = FALSE) const override;
    void fix_pointers(const copy_map& map) override;
    void dump_data(entity_dump& d) const override;

private:
    FACE* next_ = nullptr;
    LOOP* loop_ = nullptr;
    SHELL* shell_ = nullptr;
    SURFACE* geometry_ = nullptr;
    REVBIT sense_ = FORWARD;
    FACE_SIDES sides_ = SINGLE_SIDED;
    FACE_CONT cont_ = BOTH_OUTSIDE;
};

class LOOP : public ENTITY {
    KERNEL_ENTITY_DECL(LOOP, ENTITY)
public:
    LOOP();
    LOOP(COEDGE* start, LOOP* next);
    KERNEL_ENTITY_COPY_DATA(LOOP)
    LOOP* next() const { return next_; }
    COEDGE* start() const { return start_; }
    FACE* face() const { return face_; }
    ENTITY* owner() const override;
    void set_next(LOOP* l);
    void set_start(COEDGE* c);
    void set_face(FACE* f);
    void copy_scan(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY, logical dpcpy_skip = FALSE) const override;
    void fix_pointers(const copy_map& map) override;
    void dump_data(entity_dump& d) const override;

private:
    LOOP* next_ = nullptr;
    COEDGE* start_ = nullptr;
    FACE* face_ = nullptr;
};

class COEDGE : public ENTITY {
    KERNEL_ENTITY_DECL(COEDGE, ENTITY)
public:
    COEDGE();
    COEDGE(EDGE* edge, REVBIT sense, COEDGE* previous, COEDGE* next);
    KERNEL_ENTITY_COPY_DATA(COEDGE)
    COEDGE* next() const { return next_; }
    COEDGE* previous() const { return previous_; }
    COEDGE* partner() const { return partner_; }
    EDGE* edge() const { return edge_; }
    REVBIT sense() const { return sense_; }
    LOOP* loop() const;
    WIRE* wire() const;
    ENTITY* owner() const override { return owner_; }
    PCURVE* geometry() const { return geometry_; }
    VERTEX* start() const;  // the edge's start, or end when reversed
    VERTEX* end() const;
    void set_next(COEDGE* c);
    void set_previous(COEDGE* c);
    void set_partner(COEDGE* c);
    void set_edge(EDGE* e);
    void set_sense(REVBIT s);
    void set_owner(ENTITY* loop_or_wire);
    void set_geometry(PCURVE* p);
    void lose() override;
    void copy_scan(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY, logical dpcpy_skip = FALSE) const override;
    void fix_pointers(const copy_map& map) override;
    void dump_data(entity_dump& d) const override;

private:
    COEDGE* next_ = nullptr;
    COEDGE* previous_ = nullptr;
    COEDGE* partner_ = nullptr;
    EDGE* edge_ = nullptr;
    REVBIT sense_ = FORWARD;
    ENTITY* owner_ = nullptr;
    PCURVE* geometry_ = nullptr;
};

class EDGE : public ENTITY {
    KERNEL_ENTITY_DECL(EDGE, ENTITY)
public:
    EDGE();
    // No explicit parameter range: the range runs between the vertices' parameters on the curve.
    EDGE(VERTEX* start, VERTEX* end, CURVE* geometry, REVBIT sense, EDGE_cvty convexity = unknown_cvty);
    KERNEL_ENTITY_COPY_DATA(EDGE)
    VERTEX* start() const { return start_; }
    VERTEX* end() const { return end_; }
    COEDGE* coedge() const { return coedge_; }
    CURVE* geometry() const { return geometry_; }
    REVBIT sense() const { return sense_; }
    EDGE_cvty convexity() const { return convexity_; }
    position start_pos() const;
    position end_pos() const;
    double start_param() const;
    double end_param() const;
    interval param_range() const;
    void set_start(VERTEX* v);
    void set_end(VERTEX* v);
    void set_coedge(COEDGE* c);
    void set_geometry(CURVE* c);
    void set_sense(REVBIT s);
    void set_param_range(const interval& r);  // an empty interval goes back to the vertices' parameters
    bool has_param_range() const { return !range_.empty(); }  // an explicit range was set
    void set_convexity(EDGE_cvty c);
    void lose() override;
    void copy_scan(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY, logical dpcpy_skip = FALSE) const override;
    void fix_pointers(const copy_map& map) override;
    void dump_data(entity_dump& d) const override;

private:
    VERTEX* start_ = nullptr;
    VERTEX* end_ = nullptr;
    COEDGE* coedge_ = nullptr;
    CURVE* geometry_ = nullptr;
    REVBIT sense_ = FORWARD;
    EDGE_cvty convexity_ = unknown_cvty;
    interval range_;
};

class VERTEX : public ENTITY {
    KERNEL_ENTITY_DECL(VERTEX, ENTITY)
public:
    VERTEX();
    explicit VERTEX(APOINT* point);
    KERNEL_ENTITY_COPY_DATA(VERTEX)
    EDGE* edge() const { return edge_; }
    APOINT* geometry() const { return geometry_; }
    void set_edge(EDGE* e);
    void set_geometry(APOINT* p);
    void lose() override;
    void copy_scan(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY, logical dpcpy_skip = FALSE) const override;
    void fix_pointers(const copy_map& map) override;
    void dump_data(entity_dump& d) const override;

private:
    EDGE* edge_ = nullptr;
    APOINT* geometry_ = nullptr;
};

class WIRE : public ENTITY {
    KERNEL_ENTITY_DECL(WIRE, ENTITY)
public:
    WIRE();
    WIRE(COEDGE* first, WIRE* next);
    KERNEL_ENTITY_COPY_DATA(WIRE)
    WIRE* next() const { return next_; }
    COEDGE* coedge() const { return coedge_; }
    BODY* body() const;
    SHELL* shell() const;
    ENTITY* owner() const override { return owner_; }
    void set_next(WIRE* w);
    void set_coedge(COEDGE* c);
    void set_owner(ENTITY* body_or_shell);
    void copy_scan(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY, logical dpcpy_skip = FALSE) const override;
    void fix_pointers(const copy_map& map) override;
    void dump_data(entity_dump& d) const override;

private:
    WIRE* next_ = nullptr;
    COEDGE* coedge_ = nullptr;
    ENTITY* owner_ = nullptr;
};

#define TRANSFORM_TYPE (TRANSFORM::type_code())
#define BODY_TYPE (BODY::type_code())
#define LUMP_TYPE (LUMP::type_code())
#define SHELL_TYPE (SHELL::type_code())
#define FACE_TYPE (FACE::type_code())
#define LOOP_TYPE (LOOP::type_code())
#define COEDGE_TYPE (COEDGE::type_code())
#define EDGE_TYPE (EDGE::type_code())
#define VERTEX_TYPE (VERTEX::type_code())
#define WIRE_TYPE (WIRE::type_code())

inline bool is_TRANSFORM(const ENTITY* e) { return is_entity_of<TRANSFORM>(e); }
inline bool is_BODY(const ENTITY* e) { return is_entity_of<BODY>(e); }
inline bool is_LUMP(const ENTITY* e) { return is_entity_of<LUMP>(e); }
inline bool is_SHELL(const ENTITY* e) { return is_entity_of<SHELL>(e); }
inline bool is_FACE(const ENTITY* e) { return is_entity_of<FACE>(e); }
inline bool is_LOOP(const ENTITY* e) { return is_entity_of<LOOP>(e); }
inline bool is_COEDGE(const ENTITY* e) { return is_entity_of<COEDGE>(e); }
inline bool is_EDGE(const ENTITY* e) { return is_entity_of<EDGE>(e); }
inline bool is_VERTEX(const ENTITY* e) { return is_entity_of<VERTEX>(e); }
inline bool is_WIRE(const ENTITY* e) { return is_entity_of<WIRE>(e); }
// A face on a plane.
bool is_planar_face(const FACE* f);
