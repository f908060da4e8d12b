// Sweeps and revolves: faces and wires swept along paths and vectors, rigid (translational) sweeps and
// revolves about an axis.
//
// Where the results go: a swept face's body keeps its identity; a one-face sheet becomes the swept solid, a face
// of a solid has the swept solid united into its body. A swept wire or chain leaves the sheet (or, when asked
// for and the profile is closed and planar, the solid) in the profile's own body.
//
// Forms the layer cannot honour fail with the sweep module's errors and change nothing: a draft on anything but
// a planar face swept along its normal (SWEEP_DRAFT_NOT_PLANAR), revolves with steps or a draft
// (SWEEP_REVOLVE_FORM), path sweeps with a twist, steps, draft or end face (SWEEP_PATH_FORM). A swept surface
// that comes out pinched or crossing itself fails with SURFACE_TWISTED (32003).
#pragma once

#include "platform/kernel/KernelApi.h"

// How a sweep joins the pieces at a corner of its path (gap type):
//   0 extended  - the swept pieces are extended until they meet (sharp corners);
//   1 rounded   - the corner is filled by the profile turning round it;
//   2 natural   - the profile is carried round the corner by the path's own frame.
class sweep_options {
public:
    void set_twist_angle(double a) { twist_ = a; }
    void set_solid(logical s) { solid_ = s; }
    void set_draft_angle(double a) { draft_ = a; }
    void set_rigid(logical r) { rigid_ = r; }
    void set_miter_type(int m) { miter_ = m; }
    void set_gap_type(int g) { gap_ = g; }
    void set_steps(int s) { steps_ = s; }
    void set_to_face(FACE* f) { to_face_ = f; }
    double get_twist_angle() const { return twist_; }
    logical get_solid() const { return solid_; }
    double get_draft_angle() const { return draft_; }
    logical get_rigid() const { return rigid_; }
    int get_miter_type() const { return miter_; }
    int get_gap_type() const { return gap_; }
    int get_steps() const { return steps_; }
    FACE* get_to_face() const { return to_face_; }

private:
    double twist_ = 0;
    logical solid_ = FALSE;
    double draft_ = 0;
    logical rigid_ = FALSE;
    int miter_ = 0;  // kept for callers; corners follow the gap type
    int gap_ = 0;
    int steps_ = 0;
    FACE* to_face_ = nullptr;
};

// ---- Path sweeps -----------------------------------------------------------------------------------------
// The face swept along the path wire body (its first wire). `side` is accepted as callers give it; the draft
// must be 0 and draft_type is then ignored.
outcome api_sw_face_wire(FACE* face, int side, BODY* path, double draft_angle, int draft_type);
// The chain of edges from `profile` (a wire's coedge, or a face loop's, whose face is then swept) along the
// chain from `path`.
outcome api_sw_chain_path(COEDGE* profile, int side, COEDGE* path, double draft_angle);
// The profile (a wire or sheet body, a face, wire, edge or coedge) swept along the path (a wire body, wire,
// edge or coedge) with the options (null: defaults). Rigid options keep the profile's orientation; solid
// options close a swept closed wire into a solid. The profile's body holds the result, also answered in
// new_body.
outcome api_sweep_with_options(ENTITY* profile, ENTITY* path, const sweep_options* opts, BODY*& new_body);

// ---- Vector sweeps (extrusions) --------------------------------------------------------------------------
// The face extruded by v. A draft needs a planar face and v along its normal (both ways); its sides lean
// inward by the draft angle (radians) for a positive angle. draft_type is accepted as callers give it.
outcome api_sw_face_vec(FACE* face, int side, const vector& v, double draft_angle, int draft_type);
// The face extruded along its outward normal by distance (negative: the other way).
outcome api_sw_face_norm(FACE* face, int side, double distance, double draft_angle, int draft_type);
// The chain of edges from profile extruded by v into a sheet (a face loop: its face, as api_sw_face_vec).
// No draft.
outcome api_sw_chain_vec(COEDGE* profile, const vector& v, double draft_angle, int draft_type);

// ---- Revolves --------------------------------------------------------------------------------------------
// The face revolved about the axis (root, dir) by angle (radians, 2π a full turn).
outcome api_sw_face_axis(FACE* face, int side, const position& root, const unit_vector& dir, double angle, int steps,
                         double draft_angle, int draft_type);
// The chain of edges from profile revolved into a sheet in its body.
outcome api_sw_chain_axis(COEDGE* profile, const position& root, const unit_vector& dir, double angle, int steps,
                          double draft_angle, int draft_type);
// The wires of a wire body revolved: a closed planar wire into a solid, others into sheets.
outcome api_sw_wire_axis_sol(BODY* wire_body, const position& root, const unit_vector& dir, double angle, int steps,
                             double draft_angle, int draft_type);

// ---- Rigid sweeps ----------------------------------------------------------------------------------------
// The profile carried along the path without turning: a face into a solid, a wire into a sheet.
outcome api_rsw_face_path(FACE* face, int side, COEDGE* path, const sweep_options* opts);
outcome api_rsw_wire_path(BODY* wire_body, COEDGE* path, const sweep_options* opts);
outcome api_rsw_wire_vec(BODY* wire_body, const vector& v, const sweep_options* opts);
