// Helpers shared by the files that build bodies on the shape kernel (primitives, wires, sheets, sweeps, skins
// and body operations): value conversions, argument checks, bodies made from shapes and the surface checks
// that turn pinched or self-crossing results into the errors the program knows. It includes Open CASCADE
// headers, so only this folder's .cpp files include it.
#pragma once

#include "platform/kernel/ShapeConvert.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <vector>

namespace shape_convert {
// The bridge's own B-spline conversions (full knot vectors <-> knots with multiplicities).
Handle(Geom_BSplineCurve) occ_curve(bs3_curve c);
bs3_curve bs3_of(const Handle(Geom_BSplineCurve)& c);
Handle(Geom_BSplineSurface) occ_surface(bs3_surface s);
bs3_surface bs3_of(const Handle(Geom_BSplineSurface)& s);
}  // namespace shape_convert

namespace body_build {

inline gp_Pnt Pnt(const position& p) { return gp_Pnt(p.x(), p.y(), p.z()); }
inline gp_Vec Vec(const vector& v) { return gp_Vec(v.x(), v.y(), v.z()); }
inline gp_Dir Dir(const vector& v) { return gp_Dir(v.x(), v.y(), v.z()); }
inline position Pos(const gp_Pnt& p) { return position(p.X(), p.Y(), p.Z()); }
inline vector Vector(const gp_Vec& v) { return vector(v.X(), v.Y(), v.Z()); }
gp_Trsf Trsf(const transf& t);

// Raise KERNEL_NULL_ENTITY, KERNEL_DELETED_ENTITY or KERNEL_WRONG_TYPE.
void check_alive(const ENTITY* e);
BODY* check_body(ENTITY* e);
FACE* check_face(ENTITY* e);
COEDGE* check_coedge(ENTITY* e);
EDGE* check_edge(ENTITY* e);
void check_positive(double v);  // KERNEL_BAD_ARGUMENT unless v > resabs

// A new body holding the shape (solids as lumps, shells and faces as sheets, wires and edges as wires).
// An empty shape raises GEOM_DEGENERATE.
BODY* body_from_shape(const TopoDS_Shape& s);
// Takes the first face out of a one-face sheet body (as a free face) and deletes what is left of the body.
FACE* take_face(BODY* body);
// The shape of a body in world coordinates (its transform applied).
TopoDS_Shape world_shape(BODY* body);
// The wires of a wire body (world coordinates), each with its edges in order.
std::vector<TopoDS_Wire> wires_of(BODY* wire_body);
// The chain of edges from a coedge of a wire (or a loop) as a wire, following next links until the chain
// closes or ends.
TopoDS_Wire chain_wire(COEDGE* start);
// A face of a body as a shape in world coordinates.
TopoDS_Shape face_shape(FACE* face);

// Puts the shape in place of the body's contents (the body keeps its id, attributes and transform slot: the
// shape is taken to be in world coordinates, so the transform is dropped).
void replace_with_shape(BODY* body, const TopoDS_Shape& s);

// The surface checks of made sheets and solids: the shape kernel's validity analyser must accept it, no face
// may have a vanishing normal inside it (pinched) and, when `self_crossing` is set, no face may cross itself
// or another face (twisted). Failures raise `error` (31007 for skins, 32003 for sweeps).
void check_made_surface(const TopoDS_Shape& s, err_mess_type error, bool self_crossing);
// Whether the shape's faces or edges cross themselves or each other.
bool has_self_crossings(const TopoDS_Shape& s);

}  // namespace body_build
