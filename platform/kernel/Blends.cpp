// Blends on the shape kernel's fillet and chamfer builders: radius functions, blend attributes, fixing, the
// staged build and rolling balls.
//
// Sections: error texts; radius functions; attributes; setting blends; the build (checks, builders, result in
// place); fixing and deleting; the staged build.
#include "platform/kernel/Blends.h"

#include "platform/kernel/BodyBuilding.h"
#include "platform/kernel/Booleans.h"
#include "platform/kernel/ShapeConvert.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <BiTgte_Blend.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <BRep_Builder.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <functional>
#include <set>

using shape_convert::body_shape;
using shape_convert::shape_body;

// ---- Error texts ---------------------------------------------------------------------------------------------

namespace {
const char* const kBlendTexts[] = {
    "left and right blend radii must be the same",
    "chamfer distances must be constant along the edge",
    "rounded chamfers and thumbweights cannot be built",
    "blend setbacks must be zero",
    "vertex blend bulge must be 1",
    "no blend attributes to fix",
    "rounds and chamfers cannot be fixed in one build",
    "radii differ along a tangent chain",
    "blended entities belong to different bodies",
    "entity-entity blends take two faces, or one edge twice",
    "the rolling ball blend could not be made",
    "blend stage called out of order",
    "blend radius must be positive",
    "the offset could not be made",
    "wire is not planar",
    "the faces could not be removed",
    "the tweak would change the body's topology",
    "the tweak would make an invalid body",
    "the tweak cannot rebuild an edge between these surfaces",
};
}  // namespace

const message_module kernel_blend_errmod = {"kernel_blend_errmod", 18000, kBlendTexts,
                                            static_cast<int>(sizeof kBlendTexts / sizeof kBlendTexts[0])};
err_mess_type blend_message(kernel_blend_message m) { return kernel_blend_errmod.message_code(m); }

// ---- Radius functions ----------------------------------------------------------------------------------------

bool var_radius::is_constant() const {
    for (double r : radii_)
        if (std::fabs(r - radii_.front()) > resabs) return false;
    return true;
}

bool var_radius::same_as(const var_radius& o) const {
    if (is_constant() && o.is_constant()) return std::fabs(start_radius() - o.start_radius()) <= resabs;
    if (kind_ != o.kind_ || radii_.size() != o.radii_.size() || positions_.size() != o.positions_.size())
        return false;
    for (size_t i = 0; i < radii_.size(); ++i)
        if (std::fabs(radii_[i] - o.radii_[i]) > resabs) return false;
    for (size_t i = 0; i < positions_.size(); ++i)
        if ((positions_[i] - o.positions_[i]).len() > resabs) return false;
    return true;
}

namespace {
void CheckRadius(double r) {
    if (!(r > resabs) || !std::isfinite(r)) sys_error(blend_message(BLEND_BAD_RADIUS));
}
}  // namespace

outcome api_make_radius_constant(double radius, var_radius*& result) {
    result = nullptr;
    if (!(radius > resabs) || !std::isfinite(radius)) return outcome(blend_message(BLEND_BAD_RADIUS));
    result = new var_radius;
    result->kind_ = var_radius::constant;
    result->radii_ = {radius};
    return outcome();
}

outcome api_make_radius_two_ends(double start_radius, double end_radius, var_radius*& result) {
    result = nullptr;
    for (double r : {start_radius, end_radius})
        if (!(r > resabs) || !std::isfinite(r)) return outcome(blend_message(BLEND_BAD_RADIUS));
    result = new var_radius;
    result->kind_ = var_radius::two_ends;
    result->radii_ = {start_radius, end_radius};
    return outcome();
}

outcome api_make_radius_pos_rads(EDGE* edge, int count, const position* positions, const double* radii,
                                 var_radius*& result) {
    result = nullptr;
    if (!edge) return outcome(kernel_message(KERNEL_NULL_ENTITY));
    if (!is_EDGE(edge)) return outcome(kernel_message(KERNEL_WRONG_TYPE));
    if (count < 2 || !positions || !radii) return outcome(kernel_message(KERNEL_BAD_ARGUMENT));
    for (int i = 0; i < count; ++i)
        if (!(radii[i] > resabs) || !std::isfinite(radii[i])) return outcome(blend_message(BLEND_BAD_RADIUS));
    result = new var_radius;
    result->kind_ = var_radius::pos_rads;
    result->radii_.assign(radii, radii + count);
    result->positions_.assign(positions, positions + count);
    result->edge_ = edge;
    return outcome();
}

outcome api_make_radius_rnd_chamfer(double left_start, double left_end, double right_start, double right_end,
                                    var_radius*& left, var_radius*& right) {
    left = right = nullptr;
    outcome r = api_make_radius_two_ends(left_start, left_end, left);
    if (r.ok()) r = api_make_radius_two_ends(right_start, right_end, right);
    if (!r.ok()) {
        delete left;
        left = nullptr;
    }
    return r;
}

// ---- Attributes ----------------------------------------------------------------------------------------------

KERNEL_ENTITY_DEF(ATTRIB_SYS, ATTRIB, "sys")
KERNEL_ENTITY_DEF(ATTRIB_BLEND, ATTRIB_SYS, "bl")
KERNEL_ENTITY_DEF(ATTRIB_FFBLEND, ATTRIB_BLEND, "ffblend")
KERNEL_ENTITY_DEF(ATTRIB_VBLEND, ATTRIB_BLEND, "vblend")
KERNEL_ENTITY_DEF(ATTRIB_EEBLEND, ATTRIB_BLEND, "eeblend")
KERNEL_ENTITY_DEF(ATTRIB_BLINFO, ATTRIB_SYS, "blinfo")
KERNEL_ENTITY_DEF(ATT_BL_INST, ATTRIB_BLINFO, "bl_inst")

ATTRIB_FFBLEND::ATTRIB_FFBLEND(ENTITY* owner, kind_type kind, const var_radius& left, const var_radius& right)
    : ATTRIB_BLEND(owner), kind_(kind), left_(left), right_(right) {}

void ATTRIB_FFBLEND::dump_data(entity_dump& d) const {
    ATTRIB::dump_data(d);
    d.integer("kind", kind_);
    for (double r : left_.radii()) d.real("left", r);
    for (double r : right_.radii()) d.real("right", r);
}

ATTRIB_VBLEND::ATTRIB_VBLEND(ENTITY* owner, double bulge, double size, int continuity, int property, bool automatic)
    : ATTRIB_BLEND(owner), bulge_(bulge), size_(size), continuity_(continuity), property_(property),
      automatic_(automatic) {}

void ATTRIB_VBLEND::dump_data(entity_dump& d) const {
    ATTRIB::dump_data(d);
    d.real("bulge", bulge_);
    d.real("size", size_);
    d.integer("continuity", continuity_);
    d.integer("property", property_);
    d.integer("automatic", automatic_ ? 1 : 0);
}

ATTRIB_EEBLEND::ATTRIB_EEBLEND(ENTITY* owner, FACE* first, FACE* second, double radius, int convexity,
                               const position& help)
    : ATTRIB_BLEND(owner), first_(first), second_(second), radius_(radius), convexity_(convexity), help_(help) {}

void ATTRIB_EEBLEND::dump_data(entity_dump& d) const {
    ATTRIB::dump_data(d);
    d.ref("first", first_);
    d.ref("second", second_);
    d.real("radius", radius_);
    d.integer("convexity", convexity_);
    d.pos("help", help_);
}

ATT_BL_INST::ATT_BL_INST(ENTITY* owner, bl_transition action, const position* at)
    : ATTRIB_BLINFO(owner), action_(action), has_position_(at != nullptr), at_(at ? *at : position()) {}

void ATT_BL_INST::dump_data(entity_dump& d) const {
    ATTRIB::dump_data(d);
    d.integer("action", action_);
    if (has_position_) d.pos("at", at_);
}

// ---- Setting blends ------------------------------------------------------------------------------------------

namespace {

using body_build::check_alive;
using body_build::check_body;
using body_build::check_edge;

// The body an entity belongs to (edges and vertices through their coedges), or null.
BODY* BodyOf(ENTITY* e) {
    ENTITY* owner = nullptr;
    if (!e || !api_get_owner(e, owner).ok() || !owner || !is_BODY(owner)) return nullptr;
    return static_cast<BODY*>(owner);
}

VERTEX* check_vertex(ENTITY* e) {
    check_alive(e);
    if (!is_VERTEX(e)) sys_error(kernel_message(KERNEL_WRONG_TYPE));
    return static_cast<VERTEX*>(e);
}

// Removes every attribute of e whose class is (or derives from) T.
template <class T> void RemoveAttribs(ENTITY* e) {
    for (ATTRIB* a = e->attrib(); a;) {
        ATTRIB* next = a->next();
        if (is_entity_of<T>(a)) a->lose();
        a = next;
    }
}

void CheckZero(double v, kernel_blend_message m) {
    if (std::fabs(v) > resabs) sys_error(blend_message(m));
}

}  // namespace

outcome api_smooth_edges_to_curve(const ENTITY_LIST& edges, curve*& calibration, EDGE*& first, EDGE*& last) {
    calibration = nullptr;
    first = last = nullptr;
    API_BEGIN
        // A vertex (the modelling program hands picked vertices to this call too) has no chain.
        const bool vertex = edges[0] && is_VERTEX(edges[0]);
        if (vertex) check_alive(edges[0]);
        EDGE* e = vertex ? nullptr : check_edge(edges[0]);
        // The chain through e: the edges that meet it end to end with the same tangent, walked both ways.
        auto tangent_at = [](EDGE* ed, VERTEX* v) -> vector {
            if (!ed->geometry()) return vector();
            const curve& c = ed->geometry()->equation();
            const double t = c.param(v->geometry()->coords());
            vector d = c.eval_deriv(t);
            if (ed->sense() == REVERSED) d = -d;
            return d.len() > 0 ? (1.0 / d.len()) * d : d;
        };
        auto step = [&](EDGE* from, VERTEX* v) -> EDGE* {
            ENTITY_LIST at;
            api_get_edges(v, at);
            const vector t0 = tangent_at(from, v);
            for (int i = 0; i < at.count(); ++i) {
                EDGE* o = static_cast<EDGE*>(at[i]);
                if (o == from) continue;
                const vector t1 = tangent_at(o, v);
                if (t0.len() > 0 && t1.len() > 0 && (t0 * t1).len() < 1e-6) return o;
            }
            return nullptr;
        };
        std::set<EDGE*> seen{e};
        first = last = e;
        for (VERTEX* v = e ? e->start() : nullptr; v;) {
            EDGE* n = step(first, v);
            if (!n || !seen.insert(n).second) break;
            v = n->start() == v ? n->end() : n->start();
            first = n;
        }
        for (VERTEX* v = e ? e->end() : nullptr; v;) {
            EDGE* n = step(last, v);
            if (!n || !seen.insert(n).second) break;
            v = n->start() == v ? n->end() : n->start();
            last = n;
        }
        if (e && e->geometry()) calibration = e->geometry()->equation().copy();
    API_END
    if (!result.ok()) first = last = nullptr;
    return result;
}

outcome api_set_abh_blends(const ENTITY_LIST& edges, var_radius* left, var_radius* right, var_cross_section* section,
                           curve*, EDGE*, EDGE*, ENTITY*, ENTITY*, int, int, double start_setback,
                           double end_setback, ENTITY*, double, double, int, int, double start_thumbweight,
                           double end_thumbweight) {
    API_BEGIN
        if (!left) sys_error(kernel_message(KERNEL_NULL_ENTITY));
        CheckZero(start_setback, BLEND_SETBACK);
        CheckZero(end_setback, BLEND_SETBACK);
        CheckZero(start_thumbweight, BLEND_CROSS_SECTION_FORM);
        CheckZero(end_thumbweight, BLEND_CROSS_SECTION_FORM);
        ATTRIB_FFBLEND::kind_type kind = ATTRIB_FFBLEND::round;
        if (section) {
            if (!section->plain_chamfer()) sys_error(blend_message(BLEND_CROSS_SECTION_FORM));
            kind = ATTRIB_FFBLEND::chamfer;
            if (!left->is_constant() || (right && !right->is_constant()))
                sys_error(blend_message(BLEND_CHAMFER_VARIES));
        } else if (right && !right->same_as(*left)) {
            sys_error(blend_message(BLEND_LEFT_RIGHT_DIFFER));
        }
        if (edges.count() == 0) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        for (int i = 0; i < edges.count(); ++i) {
            // The modelling program hands picked vertices to the same call: they take part as the corners
            // where the blends meet (an automatic vertex blend unless they have one).
            if (is_VERTEX(edges[i])) {
                check_alive(edges[i]);
                if (!find_attrib(edges[i], ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_VBLEND_TYPE))
                    new ATTRIB_VBLEND(edges[i], 1.0, 0, 2, 0, true);
                continue;
            }
            EDGE* e = check_edge(edges[i]);
            RemoveAttribs<ATTRIB_FFBLEND>(e);
            new ATTRIB_FFBLEND(e, kind, *left, right ? *right : *left);
        }
    API_END
    return result;
}

outcome api_set_const_chamfers(const ENTITY_LIST& edges, double left_range, double right_range,
                               double start_setback, double end_setback, double start_setback_diff,
                               double end_setback_diff, int, int, double start_thumbweight, double end_thumbweight) {
    API_BEGIN
        for (double v : {start_setback, end_setback, start_setback_diff, end_setback_diff})
            CheckZero(v, BLEND_SETBACK);
        CheckZero(start_thumbweight, BLEND_CROSS_SECTION_FORM);
        CheckZero(end_thumbweight, BLEND_CROSS_SECTION_FORM);
        CheckRadius(left_range);
        CheckRadius(right_range);
        if (edges.count() == 0) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        var_radius* l = nullptr;
        var_radius* r = nullptr;
        check_outcome(api_make_radius_constant(left_range, l));
        std::unique_ptr<var_radius> keep_l(l);
        check_outcome(api_make_radius_constant(right_range, r));
        std::unique_ptr<var_radius> keep_r(r);
        for (int i = 0; i < edges.count(); ++i) {
            EDGE* e = check_edge(edges[i]);
            RemoveAttribs<ATTRIB_FFBLEND>(e);
            new ATTRIB_FFBLEND(e, ATTRIB_FFBLEND::chamfer, *l, *r);
        }
    API_END
    return result;
}

namespace {
outcome SetVblend(VERTEX* vertex, double bulge, double size, int continuity, int property, bool automatic) {
    API_BEGIN
        check_vertex(vertex);
        if (std::fabs(bulge - 1.0) > resnor) sys_error(blend_message(BLEND_BULGE));
        RemoveAttribs<ATTRIB_VBLEND>(vertex);
        new ATTRIB_VBLEND(vertex, bulge, size, continuity, property, automatic);
    API_END
    return result;
}
}  // namespace

outcome api_set_vblend(VERTEX* vertex, double bulge, double size, int continuity, int property) {
    return SetVblend(vertex, bulge, size, continuity, property, false);
}

outcome api_set_vblend_auto(VERTEX* vertex, double bulge, int continuity, int property) {
    return SetVblend(vertex, bulge, 0, continuity, property, true);
}

outcome api_set_ee_cr_blend(BODY* body, ENTITY* first, ENTITY* second, int convexity, const position& help,
                            double radius) {
    API_BEGIN
        check_body(body);
        check_alive(first);
        check_alive(second);
        CheckRadius(radius);
        if (BodyOf(first) != body || BodyOf(second) != body)
            sys_error(blend_message(BLEND_NOT_ONE_BODY));
        var_radius* r = nullptr;
        check_outcome(api_make_radius_constant(radius, r));
        std::unique_ptr<var_radius> keep(r);
        if (is_EDGE(first) && first == second) {
            RemoveAttribs<ATTRIB_FFBLEND>(first);
            new ATTRIB_FFBLEND(first, ATTRIB_FFBLEND::round, *r, *r);
        } else if (is_FACE(first) && is_FACE(second) && first != second) {
            // Edges the two faces share are rounded; faces that share none wait for the rolling-ball build.
            ENTITY_LIST a, b;
            api_get_edges(first, a);
            api_get_edges(second, b);
            int shared = 0;
            for (int i = 0; i < a.count(); ++i)
                if (b.lookup(a[i]) >= 0) {
                    RemoveAttribs<ATTRIB_FFBLEND>(a[i]);
                    new ATTRIB_FFBLEND(a[i], ATTRIB_FFBLEND::round, *r, *r);
                    ++shared;
                }
            if (shared == 0)
                new ATTRIB_EEBLEND(body, static_cast<FACE*>(first), static_cast<FACE*>(second), radius, convexity,
                                   help);
        } else {
            sys_error(blend_message(BLEND_ENTITY_PAIR));
        }
    API_END
    return result;
}

outcome api_set_inst_blend(BODY* body, EDGE* edge, bl_transition action, const position* at) {
    API_BEGIN
        check_body(body);
        check_edge(edge);
        if (BodyOf(edge) != body) sys_error(blend_message(BLEND_NOT_ONE_BODY));
        RemoveAttribs<ATT_BL_INST>(edge);
        if (action >= 1 && action <= 3) new ATT_BL_INST(edge, action, at);
    API_END
    return result;
}

// ---- The build -----------------------------------------------------------------------------------------------

namespace {

// A finished build waiting to go in place of its body's contents.
struct pending_build {
    BODY* body = nullptr;
    std::unique_ptr<body_shape> source;
    std::unique_ptr<BRepBuilderAPI_MakeShape> algo;  // history of the build; null for rolling balls
    TopoDS_Shape result;
    std::vector<TopoDS_Face> new_faces;
    std::vector<bool> corner;  // per new face: a vertex blend's corner patch
    std::vector<ATTRIB_BLEND*> used;
};

// The attributes of the listed entities' bodies, body by body in the order the list meets them.
std::vector<std::pair<BODY*, std::vector<ATTRIB_BLEND*>>> GatherByBody(const ENTITY_LIST& ents, bool whole_body) {
    std::vector<std::pair<BODY*, std::vector<ATTRIB_BLEND*>>> out;
    std::vector<bool> whole;  // per body: all of its entities are gathered
    auto slot = [&](BODY* b) -> size_t {
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i].first == b) return i;
        out.emplace_back(b, std::vector<ATTRIB_BLEND*>{});
        whole.push_back(false);
        return out.size() - 1;
    };
    auto add_of = [](ENTITY* e, std::vector<ATTRIB_BLEND*>& to) {
        for (ATTRIB* a = e->attrib(); a; a = a->next())
            if (is_ATTRIB_BLEND(a) && std::find(to.begin(), to.end(), a) == to.end())
                to.push_back(static_cast<ATTRIB_BLEND*>(a));
    };
    for (int i = 0; i < ents.count(); ++i) {
        ENTITY* e = ents[i];
        check_alive(e);
        if (is_ATTRIB_BLEND(e)) e = static_cast<ATTRIB*>(e)->entity();
        BODY* b = is_BODY(e) ? static_cast<BODY*>(e) : BodyOf(e);
        if (!b) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
        const size_t k = slot(b);
        if (whole_body || is_BODY(e)) whole[k] = true;
        else add_of(e, out[k].second);
    }
    // Whole bodies are walked once each, whatever number of their entities the list holds.
    for (size_t k = 0; k < out.size(); ++k) {
        if (!whole[k]) continue;
        std::vector<ATTRIB_BLEND*> all;
        add_of(out[k].first, all);
        ENTITY_LIST ents_of;
        api_get_edges(out[k].first, ents_of);
        api_get_vertices(out[k].first, ents_of);
        for (int i = 0; i < ents_of.count(); ++i) add_of(ents_of[i], all);
        out[k].second = std::move(all);
    }
    return out;
}

// The unit tangent of an edge of the shape at one of its vertices, pointing along the edge's curve.
gp_Vec TangentAt(const TopoDS_Edge& e, const TopoDS_Vertex& v) {
    BRepAdaptor_Curve c(e);
    const double t = BRep_Tool::Parameter(v, e);
    gp_Pnt p;
    gp_Vec d;
    c.D1(t, p, d);
    if (d.Magnitude() > 0) d.Normalize();
    return d;
}

// 35006 when an edge with a blend meets, tangentially, an edge without one of the same kind.
void CheckChains(const body_shape& src, const TopoDS_Shape& shape, const std::set<EDGE*>& blended) {
    TopTools_IndexedDataMapOfShapeListOfShape vertex_edges;
    TopExp::MapShapesAndAncestors(shape, TopAbs_VERTEX, TopAbs_EDGE, vertex_edges);
    for (EDGE* e : blended) {
        const TopoDS_Shape* s = src.shape_of(e);
        if (!s) continue;
        const TopoDS_Edge E = TopoDS::Edge(*s);
        for (const TopoDS_Vertex& V : {TopExp::FirstVertex(E), TopExp::LastVertex(E)}) {
            if (V.IsNull() || !vertex_edges.Contains(V)) continue;
            const gp_Vec t0 = TangentAt(E, V);
            for (const TopoDS_Shape& o : vertex_edges.FindFromKey(V)) {
                if (o.IsSame(E) || BRep_Tool::Degenerated(TopoDS::Edge(o))) continue;
                ENTITY* oe = src.entity_of(o);
                if (!oe || blended.count(static_cast<EDGE*>(oe))) continue;
                const gp_Vec t1 = TangentAt(TopoDS::Edge(o), V);
                if (t0.Magnitude() > 0 && t1.Magnitude() > 0 && t0.Crossed(t1).Magnitude() < 1e-6)
                    sys_error(BLEND_EDGES_INCOMPLETE);
            }
        }
    }
}

// The relative places (0..1 along the edge's curve) and radii of a positional radius.
TColgp_Array1OfPnt2d PlacedRadii(const var_radius& r, const TopoDS_Edge& E) {
    double t0, t1;
    Handle(Geom_Curve) c = BRep_Tool::Curve(E, t0, t1);
    std::vector<std::pair<double, double>> pts;
    for (size_t i = 0; i < r.radii().size(); ++i) {
        GeomAPI_ProjectPointOnCurve proj(body_build::Pnt(r.positions()[i]), c, t0, t1);
        if (proj.NbPoints() == 0) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        double u = (proj.LowerDistanceParameter() - t0) / (t1 - t0);
        if (E.Orientation() == TopAbs_REVERSED) u = 1 - u;
        pts.emplace_back(std::clamp(u, 0.0, 1.0), r.radii()[i]);
    }
    std::sort(pts.begin(), pts.end());
    TColgp_Array1OfPnt2d arr(1, static_cast<int>(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i) arr.SetValue(static_cast<int>(i) + 1, gp_Pnt2d(pts[i].first, pts[i].second));
    return arr;
}

bool ValidSolid(const TopoDS_Shape& s) {
    if (s.IsNull()) return false;
    BRepCheck_Analyzer check(s);
    return check.IsValid() == Standard_True;
}

// The validity of a fillet or chamfer result: the faces the build made pass the shape kernel's analyser with
// their edges (which they share with the trimmed neighbours; the faces the build only trimmed or left alone keep
// the geometry they came with, and checking the whole body again would cost a fifth of the build), and every
// edge of a solid still joins two faces (or is a seam).
bool ValidBuild(const TopoDS_Shape& result, const std::vector<TopoDS_Face>& made) {
    if (result.IsNull()) return false;
    TopoDS_Compound touched;
    BRep_Builder bb;
    bb.MakeCompound(touched);
    for (const TopoDS_Face& f : made) bb.Add(touched, f);
    if (!BRepCheck_Analyzer(touched, Standard_True).IsValid()) return false;
    for (TopExp_Explorer solid(result, TopAbs_SOLID); solid.More(); solid.Next()) {
        TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
        TopExp::MapShapesAndAncestors(solid.Current(), TopAbs_EDGE, TopAbs_FACE, edge_faces);
        for (int i = 1; i <= edge_faces.Extent(); ++i) {
            const TopoDS_Edge& e = TopoDS::Edge(edge_faces.FindKey(i));
            if (BRep_Tool::Degenerated(e)) continue;
            const TopTools_ListOfShape& faces = edge_faces(i);
            if (faces.Extent() == 2) continue;
            if (faces.Extent() == 1 && BRep_Tool::IsClosed(e, TopoDS::Face(faces.First()))) continue;  // a seam
            return false;
        }
    }
    return true;
}

// Runs the build of the body's waiting blends (the model is not touched).
std::unique_ptr<pending_build> Build(BODY* body, const std::vector<ATTRIB_BLEND*>& attrs) {
    auto out = std::make_unique<pending_build>();
    out->body = body;
    out->used = attrs;
    std::vector<std::pair<EDGE*, ATTRIB_FFBLEND*>> rounds, chamfers;
    std::vector<ATTRIB_EEBLEND*> balls;
    for (ATTRIB_BLEND* a : attrs) {
        if (is_entity_of<ATTRIB_FFBLEND>(a) && is_EDGE(a->entity())) {
            auto* f = static_cast<ATTRIB_FFBLEND*>(a);
            (f->kind() == ATTRIB_FFBLEND::round ? rounds : chamfers).emplace_back(static_cast<EDGE*>(a->entity()), f);
        } else if (is_entity_of<ATTRIB_EEBLEND>(a)) {
            balls.push_back(static_cast<ATTRIB_EEBLEND*>(a));
        }
    }
    const int kinds = !rounds.empty() + !chamfers.empty() + !balls.empty();
    if (kinds == 0) sys_error(blend_message(BLEND_NOTHING_TO_FIX));
    if (kinds > 1) sys_error(blend_message(BLEND_MIXED_KINDS));
    if (balls.size() > 1) sys_error(blend_message(BLEND_MIXED_KINDS));

    const TRANSFORM* bt = body->transform();
    const bool own = !bt || bt->transform().is_similarity();
    out->source = std::make_unique<body_shape>(body, own ? body_shape::space::own : body_shape::space::world);
    const body_shape& src = *out->source;
    const TopoDS_Shape shape = src.shape();

    shape_convert::guarded([&] {
        if (!rounds.empty() || !chamfers.empty()) {
            std::set<EDGE*> blended;
            for (auto& p : rounds) blended.insert(p.first);
            for (auto& p : chamfers) blended.insert(p.first);
            CheckChains(src, shape, blended);
        }
        if (!rounds.empty()) {
            auto mf = std::make_unique<BRepFilletAPI_MakeFillet>(shape);
            std::map<EDGE*, ATTRIB_FFBLEND*> by_edge(rounds.begin(), rounds.end());
            for (auto& [edge, att] : rounds) {
                const TopoDS_Shape* s = src.shape_of(edge);
                if (!s) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
                const TopoDS_Edge E = TopoDS::Edge(*s);
                if (mf->Contour(E) != 0) continue;  // already in the chain of an earlier edge
                const var_radius& r = att->left();
                if (r.is_constant()) mf->Add(r.start_radius(), E);
                else if (r.kind() == var_radius::two_ends) mf->Add(r.start_radius(), r.end_radius(), E);
                else mf->Add(PlacedRadii(r, E), E);
                // A chain of several edges takes one radius: every edge of it must have the same constant one.
                const int ic = mf->Contour(E);
                if (ic > 0 && mf->NbEdges(ic) > 1) {
                    for (int k = 1; k <= mf->NbEdges(ic); ++k) {
                        ENTITY* o = src.entity_of(mf->Edge(ic, k));
                        auto it = by_edge.find(static_cast<EDGE*>(o));
                        if (it == by_edge.end()) sys_error(BLEND_EDGES_INCOMPLETE);
                        if (!r.is_constant() || !it->second->left().same_as(r)) sys_error(blend_message(BLEND_CHAIN_RADII));
                    }
                }
            }
            mf->Build();
            if (!mf->IsDone() || mf->NbFaultyContours() > 0 || mf->NbFaultyVertices() > 0)
                sys_error(BLEND_RADIUS_TOO_LARGE);
            out->result = mf->Shape();
            TopTools_IndexedMapOfShape corners, seen;
            TopTools_IndexedMapOfShape verts;
            TopExp::MapShapes(shape, TopAbs_VERTEX, verts);
            for (int i = 1; i <= verts.Extent(); ++i)
                for (const TopoDS_Shape& f : mf->Generated(verts(i)))
                    if (f.ShapeType() == TopAbs_FACE) corners.Add(f);
            for (int i = 1; i <= mf->NbSurfaces(); ++i)
                for (const TopoDS_Shape& f : mf->NewFaces(i)) seen.Add(f);
            for (int i = 1; i <= corners.Extent(); ++i) seen.Add(corners(i));
            for (int i = 1; i <= seen.Extent(); ++i) {
                out->new_faces.push_back(TopoDS::Face(seen(i)));
                out->corner.push_back(corners.Contains(seen(i)));
            }
            if (!ValidBuild(out->result, out->new_faces)) sys_error(BLEND_RADIUS_TOO_LARGE);
            out->algo = std::move(mf);
        } else if (!chamfers.empty()) {
            auto mc = std::make_unique<BRepFilletAPI_MakeChamfer>(shape);
            for (auto& [edge, att] : chamfers) {
                const TopoDS_Shape* s = src.shape_of(edge);
                if (!s) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
                const TopoDS_Edge E = TopoDS::Edge(*s);
                if (mc->Contour(E) != 0) continue;
                const double d1 = att->left().start_radius(), d2 = att->right().start_radius();
                if (std::fabs(d1 - d2) <= resabs) {
                    mc->Add(d1, E);
                } else {
                    // The left distance is measured on the face of the edge's first coedge.
                    COEDGE* c = edge->coedge();
                    FACE* f = c && c->loop() ? c->loop()->face() : nullptr;
                    const TopoDS_Shape* fs = f ? src.shape_of(f) : nullptr;
                    if (!fs) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
                    mc->Add(d1, d2, E, TopoDS::Face(*fs));
                }
            }
            mc->Build();
            if (!mc->IsDone()) sys_error(BLEND_RADIUS_TOO_LARGE);
            out->result = mc->Shape();
            TopTools_IndexedMapOfShape made;
            for (auto& p : chamfers)
                for (const TopoDS_Shape& f : mc->Generated(*src.shape_of(p.first)))
                    if (f.ShapeType() == TopAbs_FACE) made.Add(f);
            for (int i = 1; i <= made.Extent(); ++i) {
                out->new_faces.push_back(TopoDS::Face(made(i)));
                out->corner.push_back(false);
            }
            if (!ValidBuild(out->result, out->new_faces)) sys_error(BLEND_RADIUS_TOO_LARGE);
            out->algo = std::move(mc);
        } else {
            ATTRIB_EEBLEND* b = balls.front();
            const TopoDS_Shape* f1 = b->first() ? src.shape_of(b->first()) : nullptr;
            const TopoDS_Shape* f2 = b->second() ? src.shape_of(b->second()) : nullptr;
            if (!f1 || !f2) sys_error(blend_message(BLEND_ROLLING_BALL_FAILED));
            BiTgte_Blend ball(shape, b->radius(), 1e-6, Standard_False);
            ball.SetFaces(TopoDS::Face(*f1), TopoDS::Face(*f2));
            ball.Perform(Standard_True);
            if (!ball.IsDone() || ball.NbSurfaces() == 0) sys_error(blend_message(BLEND_ROLLING_BALL_FAILED));
            out->result = ball.Shape();
            for (int i = 1; i <= ball.NbSurfaces(); ++i) {
                out->new_faces.push_back(ball.Face(i));
                out->corner.push_back(false);
            }
            if (!ValidSolid(out->result)) sys_error(blend_message(BLEND_ROLLING_BALL_FAILED));
        }
    });
    if (!TopExp_Explorer(out->result, TopAbs_FACE).More()) sys_error(BLEND_RADIUS_TOO_LARGE);
    return out;
}

// The face's surface as an exact B-spline of the blend kinds.
SPLINE* BlendSurface(const TopoDS_Face& face, bool corner) {
    Handle(Geom_Surface) s = BRep_Tool::Surface(face);
    Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(s);
    if (bs.IsNull()) {
        double u0, u1, v0, v1;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        bs = GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(s, u0, u1, v0, v1));
    }
    bs3_surface b = shape_convert::bs3_of(bs);
    if (!b) sys_error(geom_message(GEOM_NOT_CONVERTED));
    return new SPLINE(spline(b, corner ? kVertexBlendSurfaceKind : kBlendSurfaceKind));
}

// Gives the faces of `made` that the build made their blend surfaces. A B-spline has no flipped axes, so each
// face's sense becomes its orientation in the made shape.
void SetBlendSurfaces(const pending_build& p, const TopoDS_Shape& made,
                      const std::function<ENTITY*(const TopoDS_Shape&)>& entity_of) {
    TopTools_IndexedMapOfShape news;
    for (const TopoDS_Face& f : p.new_faces) news.Add(f);
    for (TopExp_Explorer x(made, TopAbs_FACE); x.More(); x.Next()) {
        const int k = news.FindIndex(x.Current());
        if (k == 0) continue;
        ENTITY* f = entity_of(x.Current());
        if (!f || !is_FACE(f)) continue;
        FACE* face = static_cast<FACE*>(f);
        face->set_geometry(BlendSurface(TopoDS::Face(x.Current()), p.corner[k - 1]));
        face->set_sense(x.Current().Orientation() == TopAbs_REVERSED ? REVERSED : FORWARD);
    }
}

// Moves the attributes of `from` onto the pieces it became (split_owner for every further piece).
void FollowPieces(ENTITY* from, const std::vector<ENTITY*>& pieces) {
    if (pieces.empty()) return;
    ENTITY* first = pieces[0];
    std::vector<ATTRIB*> moved;
    for (ATTRIB* a = from->attrib(); a;) {
        ATTRIB* next = a->next();
        if (!is_entity_of<ATTRIB_SYS>(a)) {
            from->remove_attrib(a);
            first->add_attrib(a);
            moved.push_back(a);
        }
        a = next;
    }
    for (size_t k = 1; k < pieces.size(); ++k)
        for (ATTRIB* a : moved)
            if (!a->is_deleted() && a->entity() == first) a->split_owner(pieces[k]);
}

// Puts a finished build in place of its body's contents. Blend attributes the build used are lost; the other
// attributes of faces, edges and vertices follow the build's history.
void Apply(pending_build& p) {
    BODY* body = p.body;
    shape_convert::guarded([&] {
        shape_body back(p.result);
        BODY* made = back.body();
        SetBlendSurfaces(p, p.result, [&](const TopoDS_Shape& s) { return back.entity_of(s); });
        for (ATTRIB_BLEND* a : p.used)
            if (!a->is_deleted()) a->lose();
        if (p.algo) {
            ENTITY_LIST olds;
            api_get_faces(body, olds);
            api_get_edges(body, olds);
            api_get_vertices(body, olds);
            for (int i = 0; i < olds.count(); ++i) {
                ENTITY* e = olds[i];
                if (!e->attrib()) continue;
                const TopoDS_Shape* s = p.source->shape_of(e);
                if (!s) continue;
                std::vector<ENTITY*> pieces;
                if (p.algo->IsDeleted(*s)) {
                } else if (p.algo->Modified(*s).IsEmpty()) {
                    if (ENTITY* n = back.entity_of(*s)) pieces.push_back(n);
                } else {
                    for (const TopoDS_Shape& m : p.algo->Modified(*s))
                        if (ENTITY* n = back.entity_of(m)) pieces.push_back(n);
                }
                FollowPieces(e, pieces);
            }
        }
        const TRANSFORM* bt = body->transform();
        if (bt && !bt->transform().is_similarity()) body->set_transform(nullptr);
        replace_body_contents(body, made);
    });
}

}  // namespace

// ---- Fixing and deleting -------------------------------------------------------------------------------------

outcome api_fix_blends(const ENTITY_LIST& entities) {
    API_BEGIN
        if (entities.count() == 0) sys_error(blend_message(BLEND_NOTHING_TO_FIX));
        // Blends wait on the whole body: fixing one of its entities builds all of them, as one build.
        for (auto& [body, attrs] : GatherByBody(entities, true)) {
            if (attrs.empty()) sys_error(blend_message(BLEND_NOTHING_TO_FIX));
            std::vector<ATTRIB_BLEND*> buildable;
            for (ATTRIB_BLEND* a : attrs)
                if (!is_entity_of<ATTRIB_VBLEND>(a)) buildable.push_back(a);
            std::unique_ptr<pending_build> p = Build(body, buildable);
            p->used = attrs;  // vertex blends are the build's corners: they go with it
            Apply(*p);
        }
    API_END
    return result;
}

outcome api_delete_blends(const ENTITY_LIST& entities) {
    API_BEGIN
        for (auto& [body, attrs] : GatherByBody(entities, false)) {
            (void)body;
            for (ATTRIB_BLEND* a : attrs)
                if (!a->is_deleted()) a->lose();
        }
    API_END
    return result;
}

// ---- The staged build ----------------------------------------------------------------------------------------

struct blend1_data::build_state {
    enum stage { fresh, initialised, gathering, concluded } at = fresh;
    BODY* body = nullptr;
    std::vector<ATTRIB_BLEND*> gathered;
};

namespace {
// Builds between the sheet stage and completion, by sheet id.
std::map<long, std::shared_ptr<pending_build>>& PendingBuilds() {
    static std::map<long, std::shared_ptr<pending_build>> builds;
    return builds;
}

// The sheet of a build: a new body holding copies of the faces the build made.
BODY* MakeSheet(const pending_build& p) {
    TopoDS_Compound c;
    BRep_Builder bb;
    bb.MakeCompound(c);
    for (const TopoDS_Face& f : p.new_faces) bb.Add(c, f);
    shape_body made(c);
    SetBlendSurfaces(p, c, [&](const TopoDS_Shape& s) { return made.entity_of(s); });
    return made.body();
}
}  // namespace

blend1_data::blend1_data(const ENTITY_LIST& blend_attribs, int level)
    : attribs_(blend_attribs), level_(level), state_(new build_state) {}
blend1_data::~blend1_data() { delete state_; }

outcome api_init_blend_ss(blend1_data& data, BODY*& sheet) {
    sheet = nullptr;
    API_BEGIN
        blend1_data::build_state& st = data.state();
        if (st.at != blend1_data::build_state::fresh) sys_error(blend_message(BLEND_STAGE_ORDER));
        if (data.count() == 0) sys_error(blend_message(BLEND_NOTHING_TO_FIX));
        for (int i = 0; i < data.count(); ++i) {
            ENTITY* a = data.attribs_[i];
            check_alive(a);
            if (!is_ATTRIB_BLEND(a)) sys_error(kernel_message(KERNEL_WRONG_TYPE));
            ENTITY* owner = static_cast<ATTRIB*>(a)->entity();
            BODY* b = owner && is_BODY(owner) ? static_cast<BODY*>(owner) : BodyOf(owner);
            if (!b) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
            if (st.body && b != st.body) sys_error(blend_message(BLEND_NOT_ONE_BODY));
            st.body = b;
        }
        st.at = blend1_data::build_state::initialised;
    API_END
    return result;
}

outcome api_do_one_blend_ss(blend1_data& data, int index, BODY*& sheet) {
    sheet = nullptr;
    API_BEGIN
        blend1_data::build_state& st = data.state();
        if (st.at != blend1_data::build_state::initialised && st.at != blend1_data::build_state::gathering)
            sys_error(blend_message(BLEND_STAGE_ORDER));
        ENTITY* a = data.attribs_[index];
        if (index < 0 || !a) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        check_alive(a);
        st.gathered.push_back(static_cast<ATTRIB_BLEND*>(a));
        st.at = blend1_data::build_state::gathering;
    API_END
    return result;
}

outcome api_concl_blend_ss(blend1_data& data, BODY*& sheet) {
    sheet = nullptr;
    API_BEGIN
        blend1_data::build_state& st = data.state();
        if (st.at != blend1_data::build_state::gathering) sys_error(blend_message(BLEND_STAGE_ORDER));
        std::vector<ATTRIB_BLEND*> buildable;
        for (ATTRIB_BLEND* a : st.gathered)
            if (!is_entity_of<ATTRIB_VBLEND>(a)) buildable.push_back(a);
        std::shared_ptr<pending_build> p(Build(st.body, buildable).release());
        p->used = st.gathered;
        sheet = MakeSheet(*p);
        PendingBuilds()[sheet->id()] = p;
        st.at = blend1_data::build_state::concluded;
    API_END
    if (!result.ok()) sheet = nullptr;
    return result;
}

outcome api_make_blend_sheet(const ENTITY_LIST& blend_attribs, BODY*& sheet) {
    sheet = nullptr;
    blend1_data data(blend_attribs, 3);
    outcome r = api_init_blend_ss(data, sheet);
    for (int i = 0; r.ok() && i < data.count(); ++i) r = api_do_one_blend_ss(data, i, sheet);
    if (r.ok()) r = api_concl_blend_ss(data, sheet);
    return r;
}

outcome api_make_blend_wire(BODY* sheet, BODY* body, BODY*& wire) {
    wire = nullptr;
    API_BEGIN
        check_body(sheet);
        check_body(body);
        auto it = PendingBuilds().find(sheet->id());
        if (it == PendingBuilds().end() || it->second->body != body) sys_error(blend_message(BLEND_STAGE_ORDER));
        shape_convert::guarded([&] {
            const body_shape s(sheet, body_shape::space::own);
            ShapeAnalysis_FreeBounds bounds(s.shape(), 1e-6, Standard_False, Standard_False);
            TopoDS_Compound closed = bounds.GetClosedWires(), open = bounds.GetOpenWires();
            TopoDS_Compound c;
            BRep_Builder bb;
            bb.MakeCompound(c);
            for (const TopoDS_Compound& part : {closed, open})
                for (TopExp_Explorer x(part, TopAbs_WIRE); x.More(); x.Next()) bb.Add(c, x.Current());
            wire = body_build::body_from_shape(c);
        });
    API_END
    if (!result.ok()) wire = nullptr;
    return result;
}

outcome api_complete_blends(BODY* wire, BODY* sheet, BODY* body) {
    API_BEGIN
        check_body(sheet);
        check_body(body);
        auto it = PendingBuilds().find(sheet->id());
        if (it == PendingBuilds().end() || it->second->body != body) sys_error(blend_message(BLEND_STAGE_ORDER));
        std::shared_ptr<pending_build> p = it->second;
        Apply(*p);
        check_outcome(api_del_entity(sheet));
        if (wire) {
            check_body(wire);
            check_outcome(api_del_entity(wire));
        }
        PendingBuilds().erase(sheet->id());
    API_END
    return result;
}
