// The kernel layer's api_ calls and queries: start and stop, initialisers and options, topology lists,
// owners, copies, deletion, transforms, face unhooking, boxes and working coordinate systems.
//
// Fixed rules the callers rely on (also in README.md):
//   - api_get_* lists run in walk order: lumps, shells, faces in shell order, loops in face order, coedges from
//     each loop's start, then edges and vertices in the order those coedges first meet them (an edge's start
//     vertex before its end). Asked of a vertex or an edge, they list what touches it, in the same order.
//   - an edge's coedge is the first coedge made on it; a copy keeps the original's choice.
//   - a face's first loop is its outer loop.
#pragma once

#include "platform/kernel/Attrib.h"
#include "platform/kernel/Journal.h"
#include "platform/kernel/Outcome.h"
#include "platform/kernel/Topology.h"

#include <string>
#include <vector>

// ---- Start, stop, components and options -------------------------------------------------------------------
outcome api_start_modeller(int memory_size);
// Frees every entity and delta state.
outcome api_stop_modeller();
bool kernel_started();

outcome api_initialize_kernel();
outcome api_initialize_blending();
outcome api_initialize_advanced_blending();
outcome api_initialize_booleans();
outcome api_initialize_clearance();
outcome api_initialize_constructors();
outcome api_initialize_covering();
outcome api_initialize_euler_ops();
outcome api_initialize_faceter();
outcome api_initialize_generic_attributes();
outcome api_initialize_intersectors();
outcome api_initialize_offsetting();
outcome api_initialize_operators();
outcome api_initialize_face_removal();
outcome api_initialize_skinning();
outcome api_initialize_spline();
outcome api_initialize_sweeping();
outcome api_initialize_local_ops();
outcome api_initialize_iges(FILE* dbt_file);
outcome api_terminate_kernel();
outcome api_terminate_blending();
outcome api_terminate_advanced_blending();
outcome api_terminate_booleans();
outcome api_terminate_clearance();
outcome api_terminate_constructors();
outcome api_terminate_covering();
outcome api_terminate_euler_ops();
outcome api_terminate_faceter();
outcome api_terminate_generic_attributes();
outcome api_terminate_intersectors();
outcome api_terminate_offsetting();
outcome api_terminate_operators();
outcome api_terminate_face_removal();
outcome api_terminate_skinning();
outcome api_terminate_spline();
outcome api_terminate_sweeping();
outcome api_terminate_local_ops();
outcome api_terminate_iges();

// Options the layer knows (README.md lists them); any other name gives KERNEL_UNKNOWN_OPTION.
outcome api_set_int_option(const char* name, int value);
outcome api_set_dbl_option(const char* name, double value);
outcome api_set_str_option(const char* name, const char* value);
// The current value of a known integer option (0 for an unknown name).
int kernel_int_option(const char* name);
// Test hook: every start, stop, initialiser, terminator and option call in order ("api_start_modeller",
// "api_initialize_booleans", "option d3_checks=0", ...). Cleared by api_start_modeller.
const std::vector<std::string>& kernel_call_log();

// ---- Topology lists ----------------------------------------------------------------------------------------
outcome api_get_owner(ENTITY* e, ENTITY*& owner);  // the top-level owner (itself when it has none)
outcome api_get_lumps(ENTITY* e, ENTITY_LIST& out);
outcome api_get_shells(ENTITY* e, ENTITY_LIST& out);
outcome api_get_faces(ENTITY* e, ENTITY_LIST& out);
outcome api_get_loops(ENTITY* e, ENTITY_LIST& out);
outcome api_get_coedges(ENTITY* e, ENTITY_LIST& out);
outcome api_get_edges(ENTITY* e, ENTITY_LIST& out);
outcome api_get_vertices(ENTITY* e, ENTITY_LIST& out);
outcome api_get_wires(ENTITY* e, ENTITY_LIST& out);
BODY* get_owning_body(const ENTITY* e);

// ---- Copy, delete, transform -------------------------------------------------------------------------------
// A copy of the body with all its topology, geometry and the attributes that go with copies; new ids.
outcome api_copy_body(BODY* body, BODY*& copy);
outcome api_copy_entity(ENTITY* e, ENTITY*& copy);
// Deletes an entity and everything below it; a face, lump, shell or wire is first taken out of its owner's list.
outcome api_delent(ENTITY* e);
outcome api_del_entity(ENTITY* e);
// Composes t into the body's TRANSFORM (t applied after the present one); attributes get trans_owner.
outcome api_apply_transf(ENTITY* body, const transf& t);
// Replaces the body's transform (null: none), leaving the geometry as it is.
outcome api_change_body_trans(BODY* body, const transf* t);
// Bakes the body's transform into its geometry and drops it. A shear or non-uniform scale fails on curved
// analytic geometry (GEOM_NON_SIMILAR_TRANSF) and changes nothing.
outcome api_remove_transf(BODY* body);
// Takes a face out of its body into a new one-face body. Edges and vertices the face shares with the rest of
// the body are duplicated (with copies of their geometry), so neither body refers into the other.
outcome api_unhook_face(FACE* face, BODY*& new_body);

// ---- Boxes -------------------------------------------------------------------------------------------------
// World boxes (the body's transform applied, or t in its place), widened by resabs. A body's box is tight: the
// exact extent of its faces and edges (through the shape bridge); bodies the bridge cannot convert yet, and
// faces and edges, get the box of their vertices and samples of their edge curves.
box get_body_box(BODY* body, transf* t = nullptr);
box get_face_box(FACE* face, transf* t = nullptr);
box get_edge_box(EDGE* edge, transf* t = nullptr);

// ---- Working coordinate systems ----------------------------------------------------------------------------
class WCS : public ENTITY {
    KERNEL_ENTITY_DECL(WCS, ENTITY)
public:
    WCS();
    WCS(const position& origin, const unit_vector& x_axis, const unit_vector& y_axis);
    KERNEL_ENTITY_COPY_DATA(WCS)
    position origin() const { return origin_; }
    unit_vector x_axis() const { return x_; }
    unit_vector y_axis() const { return y_; }
    unit_vector z_axis() const { return normalise(x_ * y_); }
    transf to_model() const;  // WCS coordinates to model coordinates
    void dump_data(entity_dump& d) const override;

private:
    position origin_;
    unit_vector x_ = unit_vector(1, 0, 0);
    unit_vector y_ = unit_vector(0, 1, 0);
};
// A WCS at origin whose x axis points at x_pt and whose y axis lies towards y_pt.
outcome api_wcs_create(const position& origin, const position& x_pt, const position& y_pt, WCS*& wcs);
outcome api_wcs_set_active(WCS* wcs);  // null: model coordinates
WCS* wcs_get_active();
bool is_WCS(const ENTITY* e);
