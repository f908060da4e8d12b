// Faceting on the shape kernel's incremental mesher. See Faceter.h.
#include "platform/kernel/Faceter.h"

#include "platform/kernel/ShapeBridge.h"
#include "platform/kernel/ShapeConvert.h"

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Surface.hxx>
#include <Poly_Triangulation.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

KERNEL_ENTITY_DEF(REFINEMENT, ENTITY, "refinement")
KERNEL_ENTITY_DEF(ATTRIB_REFINEMENT, ATTRIB, "refinement_attrib")

// ---- REFINEMENT --------------------------------------------------------------------------------------------
REFINEMENT::REFINEMENT() = default;
void REFINEMENT::set_grid_mode(AF_GRID_MODE m) { backup(); grid_mode_ = m; }
void REFINEMENT::set_adjust_mode(AF_ADJUST_MODE m) { backup(); adjust_mode_ = m; }
void REFINEMENT::set_triang_mode(AF_TRIANG_MODE m) { backup(); triang_mode_ = m; }
void REFINEMENT::set_normal_tol(double d) { backup(); normal_tol_ = d; }
void REFINEMENT::set_surface_tol(double t) { backup(); surface_tol_ = t; }
void REFINEMENT::set_max_grid_lines(int n) { backup(); max_grid_lines_ = n; }
void REFINEMENT::set_min_u_grid_lines(int n) { backup(); min_u_grid_lines_ = n; }
void REFINEMENT::set_min_v_grid_lines(int n) { backup(); min_v_grid_lines_ = n; }
void REFINEMENT::set_max_edge_length(double l) { backup(); max_edge_length_ = l; }
void REFINEMENT::set_grid_aspect_ratio(double r) { backup(); grid_aspect_ratio_ = r; }
void REFINEMENT::dump_data(entity_dump& d) const {
    d.integer("grid", grid_mode_);
    d.integer("adjust", adjust_mode_);
    d.integer("triang", triang_mode_);
    d.real("normal_tol", normal_tol_);
    d.real("surface_tol", surface_tol_);
    d.integer("max_grid", max_grid_lines_);
    d.integer("min_u", min_u_grid_lines_);
    d.integer("min_v", min_v_grid_lines_);
    d.real("max_edge", max_edge_length_);
    d.real("aspect", grid_aspect_ratio_);
}

ATTRIB_REFINEMENT::ATTRIB_REFINEMENT() = default;
ATTRIB_REFINEMENT::ATTRIB_REFINEMENT(ENTITY* owner, REFINEMENT* ref) : ATTRIB(owner) { set_refinement(ref); }
void ATTRIB_REFINEMENT::set_refinement(REFINEMENT* r) {
    if (r == ref_) return;
    backup();
    if (r) r->add();
    if (ref_) ref_->remove();
    ref_ = r;
}
void ATTRIB_REFINEMENT::lose() {
    set_refinement(nullptr);
    ATTRIB::lose();
}

namespace {

void CheckEntity(const ENTITY* e) {
    if (!e) sys_error(kernel_message(KERNEL_NULL_ENTITY));
    if (e->is_deleted()) sys_error(kernel_message(KERNEL_DELETED_ENTITY));
}

ATTRIB_REFINEMENT* RefinementAttrib(const ENTITY* e) {
    for (ATTRIB* a = e->attrib(); a; a = a->next())
        if (is_entity_of<ATTRIB_REFINEMENT>(a)) return static_cast<ATTRIB_REFINEMENT*>(a);
    return nullptr;
}

REFINEMENT* Nearest(const ENTITY* e) {
    for (; e; e = e->owner())
        if (ATTRIB_REFINEMENT* a = RefinementAttrib(e))
            if (a->refinement()) return a->refinement();
    return nullptr;
}

MESH_MANAGER* g_mesh_manager = nullptr;
kernel_interrupt_checker g_interrupt = nullptr;

BODY* BodyOf(ENTITY* e) {
    while (e && !is_BODY(e)) e = e->owner();
    return static_cast<BODY*>(e);
}

// The mesher's settings for one refinement.
struct mesh_settings {
    double linear = 0;
    double angular = 0;
    bool operator<(const mesh_settings& o) const {
        return linear < o.linear || (linear == o.linear && angular < o.angular);
    }
};

mesh_settings SettingsOf(const REFINEMENT* r, double diagonal) {
    const double surface_tol = r ? r->get_surface_tol() : -1;
    const double normal_tol = r ? r->get_normal_tol() : 30;
    mesh_settings s;
    s.linear = surface_tol > 0 ? surface_tol : std::fmax(diagonal, resabs) * 1e-3;
    // The maximum edge length bounds the chord sag a curved face may have: no sag above a tenth of it.
    if (r && r->get_max_edge_length() > 0) s.linear = std::fmin(s.linear, r->get_max_edge_length() * 0.1);
    s.angular = (normal_tol > 0 ? normal_tol : 30) * M_PI / 180;
    return s;
}

// A planar face bounded by one convex loop of straight edges: its vertices in loop order, else empty.
std::vector<VERTEX*> ConvexPolygon(FACE* f) {
    std::vector<VERTEX*> out;
    if (!is_PLANE(f->geometry()) || !f->loop() || f->loop()->next()) return out;
    vector n = static_cast<PLANE*>(f->geometry())->normal();
    if (f->sense() == REVERSED) n = -n;
    COEDGE* c = f->loop()->start();
    do {
        if (!c->edge() || !c->edge()->geometry() || !is_STRAIGHT(c->edge()->geometry())) return {};
        out.push_back(c->start());
        c = c->next();
    } while (c && c != f->loop()->start());
    if (out.size() < 3) return {};
    for (size_t i = 0; i < out.size(); ++i) {
        const position a = out[i]->geometry()->coords(), b = out[(i + 1) % out.size()]->geometry()->coords(),
                       d = out[(i + 2) % out.size()]->geometry()->coords();
        if (((b - a) * (d - b)) % n < -resabs * resabs) return {};
    }
    return out;
}

// The graph surface's parameters of a node, from the shape surface's (u, v) where the two parametrisations
// differ only by order and scale, else by projection.
par_pos GraphUV(const surface& s, double u, double v, const position& p) {
    if (const cone* c = dynamic_cast<const cone*>(&s); c && c->cosine_angle > 0 && c->base.major_axis.len() > 0)
        return par_pos(v / c->base.major_axis.len(), u);
    if (const sphere* sp = dynamic_cast<const sphere*>(&s); sp && sp->radius > 0) return par_pos(v, u);
    if (const torus* t = dynamic_cast<const torus*>(&s); t && t->minor_radius > 0) return par_pos(v, u);
    if (is_spline(&s)) return par_pos(u, v);
    position foot;
    unit_vector n;
    par_pos uv;
    s.point_perp(p, foot, n, uv);
    return uv;
}

void FacetFace(MESH_MANAGER* mm, FACE* f, const TopoDS_Shape* shape, bool triangles_only, int& node_index,
               int& poly_index) {
    mm->begin_mesh_output(f, nullptr, nullptr);
    const bool with_data = mm->need_indexed_polynode_with_data();
    auto polynode = [&](int ipoly, int corner, void* id, const par_pos& uv, const position& p, const unit_vector& n) {
        if (with_data) mm->announce_indexed_polynode(f, ipoly, corner, id, 0.0, uv, p, n);
        else mm->announce_indexed_polynode(ipoly, corner, id);
    };
    const std::vector<VERTEX*> poly = triangles_only ? std::vector<VERTEX*>() : ConvexPolygon(f);
    if (!poly.empty()) {
        const PLANE* pl = static_cast<PLANE*>(f->geometry());
        const unit_vector n = f->sense() == REVERSED ? -pl->normal() : pl->normal();
        if (mm->need_counts()) mm->announce_counts(1, static_cast<int>(poly.size()), static_cast<int>(poly.size()));
        std::vector<void*> ids;
        std::vector<par_pos> uvs;
        for (VERTEX* v : poly) {
            position foot;
            unit_vector nn;
            par_pos uv;
            pl->def().point_perp(v->geometry()->coords(), foot, nn, uv);
            uvs.push_back(uv);
            ids.push_back(mm->announce_indexed_node(node_index++, uv, v->geometry()->coords(), n));
        }
        const int ip = poly_index++;
        mm->start_indexed_polygon(ip, static_cast<int>(poly.size()));
        for (size_t k = 0; k < poly.size(); ++k)
            polynode(ip, static_cast<int>(k), ids[k], uvs[k], poly[k]->geometry()->coords(), n);
        mm->end_indexed_polygon(ip);
    } else if (shape) {
        const TopoDS_Face& face = TopoDS::Face(*shape);
        TopLoc_Location loc;
        const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, loc);
        if (!tri.IsNull()) {
            const Handle(Geom_Surface) surf = BRep_Tool::Surface(face);
            const bool reversed = face.Orientation() == TopAbs_REVERSED;
            const surface& gs = f->geometry()->equation();
            const int nn = tri->NbNodes(), nt = tri->NbTriangles();
            if (mm->need_counts()) mm->announce_counts(nt, nn, 3 * nt);
            std::vector<void*> ids(nn + 1);
            std::vector<par_pos> uvs(nn + 1);
            std::vector<position> ps(nn + 1);
            std::vector<unit_vector> ns(nn + 1);
            const gp_Trsf tr = loc.Transformation();
            for (int i = 1; i <= nn; ++i) {
                const gp_Pnt p = tri->Node(i).Transformed(tr);
                ps[i] = position(p.X(), p.Y(), p.Z());
                double u = 0, v = 0;
                if (tri->HasUVNodes()) {
                    u = tri->UVNode(i).X();
                    v = tri->UVNode(i).Y();
                }
                uvs[i] = GraphUV(gs, u, v, ps[i]);
                GeomLProp_SLProps props(surf, u, v, 1, 1e-9);
                unit_vector n;
                if (tri->HasUVNodes() && props.IsNormalDefined()) {
                    const gp_Dir d = props.Normal();
                    n = unit_vector(d.X(), d.Y(), d.Z());
                    if (reversed) n = -n;
                } else {
                    n = gs.eval_normal(uvs[i]);
                    if (f->sense() == REVERSED) n = -n;
                }
                ns[i] = n;
                ids[i] = mm->announce_indexed_node(node_index++, uvs[i], ps[i], n);
            }
            for (int t = 1; t <= nt; ++t) {
                int a, b, c;
                tri->Triangle(t).Get(a, b, c);
                if (reversed) std::swap(b, c);
                const int ip = poly_index++;
                mm->start_indexed_polygon(ip, 3);
                const int corners[3] = {a, b, c};
                for (int k = 0; k < 3; ++k) polynode(ip, k, ids[corners[k]], uvs[corners[k]], ps[corners[k]], ns[corners[k]]);
                mm->end_indexed_polygon(ip);
            }
        }
    }
    mm->end_mesh_output(f, nullptr, nullptr);
    mm->save_mesh_output(f, nullptr, nullptr);
}

}  // namespace

outcome api_create_refinement(REFINEMENT*& ref) {
    API_BEGIN
        ref = new REFINEMENT;
    API_END
    return result;
}

outcome api_set_entity_refinement(ENTITY* e, REFINEMENT* ref, logical apply_to_descendents) {
    API_BEGIN
        CheckEntity(e);
        if (ref && !is_REFINEMENT(ref)) sys_error(kernel_message(KERNEL_WRONG_TYPE));
        if (apply_to_descendents && (is_BODY(e) || is_LUMP(e) || is_SHELL(e))) {
            ENTITY_LIST below;
            api_get_lumps(e, below);
            api_get_shells(e, below);
            api_get_faces(e, below);
            for (int i = 0; i < below.count(); ++i)
                if (below[i] != e)
                    if (ATTRIB_REFINEMENT* a = RefinementAttrib(below[i])) a->lose();
        }
        ATTRIB_REFINEMENT* a = RefinementAttrib(e);
        if (!ref) {
            if (a) a->lose();
        } else if (a) {
            a->set_refinement(ref);
        } else {
            new ATTRIB_REFINEMENT(e, ref);
        }
    API_END
    return result;
}

outcome api_get_entity_refinement(ENTITY* e, REFINEMENT*& ref, logical find_nearest) {
    API_BEGIN
        CheckEntity(e);
        ATTRIB_REFINEMENT* a = RefinementAttrib(e);
        ref = a ? a->refinement() : nullptr;
        if (!ref && find_nearest) ref = Nearest(e);
    API_END
    return result;
}

outcome api_set_mesh_manager(MESH_MANAGER* mm) {
    g_mesh_manager = mm;
    return outcome();
}
MESH_MANAGER* get_mesh_manager() { return g_mesh_manager; }

void set_acis_interrupt_checker(kernel_interrupt_checker f) { g_interrupt = f; }
void kernel_check_interrupt(const char* what) {
    if (g_interrupt) g_interrupt(what);
}

outcome api_facet_entity(ENTITY* e) {
    API_BEGIN
        CheckEntity(e);
        MESH_MANAGER* mm = g_mesh_manager;
        if (!mm) sys_error(geom_message(GEOM_NO_MESH_MANAGER));
        if (!(is_BODY(e) || is_LUMP(e) || is_SHELL(e) || is_FACE(e))) sys_error(kernel_message(KERNEL_WRONG_TYPE));
        BODY* body = BodyOf(e);
        if (!body) sys_error(kernel_message(KERNEL_BAD_TOPOLOGY));
        ENTITY_LIST faces;
        api_get_faces(e, faces);
        shape_convert::guarded([&] {
            kernel_check_interrupt("api_facet_entity");
            const shape_convert::body_shape bs(body, shape_convert::body_shape::space::own);
            Bnd_Box bb;
            BRepBndLib::Add(bs.shape(), bb);
            const double diagonal = bb.IsVoid() ? 1.0 : std::sqrt(bb.SquareExtent());
            // Faces that share settings are meshed together, so their common edges get the same nodes.
            std::map<mesh_settings, TopoDS_Compound> groups;
            BRep_Builder b;
            std::vector<bool> as_polygon(faces.count());
            for (int i = 0; i < faces.count(); ++i) {
                FACE* f = static_cast<FACE*>(faces[i]);
                const REFINEMENT* r = Nearest(f);
                // A face that goes out as one polygon of its vertices needs no mesh.
                as_polygon[i] = !(r && r->get_triang_mode() == AF_TRIANG_ALL) && !ConvexPolygon(f).empty();
                const TopoDS_Shape* s = bs.shape_of(f);
                if (!s || as_polygon[i]) continue;
                const mesh_settings m = SettingsOf(r, diagonal);
                auto it = groups.find(m);
                if (it == groups.end()) {
                    it = groups.emplace(m, TopoDS_Compound()).first;
                    b.MakeCompound(it->second);
                }
                b.Add(it->second, *s);
            }
            for (auto& [m, compound] : groups) {
                kernel_check_interrupt("api_facet_entity");
                BRepMesh_IncrementalMesh mesher(compound, m.linear, Standard_False, m.angular, Standard_False);
                if (!mesher.IsDone()) sys_error(geom_message(GEOM_FACET_FAILED));
            }
            mm->begin_global_mesh_output(body);
            int node_index = 0, poly_index = 0;
            for (int i = 0; i < faces.count(); ++i) {
                FacetFace(mm, static_cast<FACE*>(faces[i]), bs.shape_of(faces[i]), !as_polygon[i], node_index, poly_index);
            }
            mm->end_global_mesh_output(body);
        });
    API_END
    return result;
}

outcome api_facet_curve(const curve& crv, double t0, double t1, double tol, double max_len, int max_npts, int& npts,
                        position pts[], double params[]) {
    API_BEGIN
        npts = 0;
        if (max_npts < 2 || !pts) sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
        // Bisect the worst chord until every chord is within tolerance (at its middle and quarter points) or the
        // point budget is spent.
        std::vector<double> ts = {t0, t1};
        auto error_of = [&](size_t i) {
            const position a = crv.eval_position(ts[i]), b = crv.eval_position(ts[i + 1]);
            double worst = 0;
            for (double f : {0.25, 0.5, 0.75}) {
                const position m = crv.eval_position(ts[i] + f * (ts[i + 1] - ts[i]));
                const position on = a + f * (b - a);
                worst = std::fmax(worst, (m - on).len());
            }
            if (max_len > 0 && (b - a).len() > max_len) worst = std::fmax(worst, tol * 2 + 1);
            return worst;
        };
        while (static_cast<int>(ts.size()) < max_npts) {
            size_t worst_i = 0;
            double worst = -1;
            for (size_t i = 0; i + 1 < ts.size(); ++i) {
                const double err = error_of(i);
                if (err > worst) worst = err, worst_i = i;
            }
            if (worst <= tol) break;
            ts.insert(ts.begin() + static_cast<long>(worst_i) + 1, 0.5 * (ts[worst_i] + ts[worst_i + 1]));
        }
        for (double t : ts) {
            pts[npts] = crv.eval_position(t);
            if (params) params[npts] = t;
            ++npts;
        }
    API_END
    return result;
}

// ---- MESH_MANAGER: the defaults --------------------------------------------------------------------------
MESH_MANAGER::~MESH_MANAGER() {
    if (g_mesh_manager == this) g_mesh_manager = nullptr;
}
void MESH_MANAGER::begin_global_mesh_output(ENTITY*) {}
void MESH_MANAGER::end_global_mesh_output(ENTITY*) {}
logical MESH_MANAGER::need_edge_data() { return FALSE; }
logical MESH_MANAGER::need_global_counts() { return FALSE; }
void MESH_MANAGER::begin_mesh_output(ENTITY*, ENTITY*, ENTITY*) {}
void MESH_MANAGER::end_mesh_output(ENTITY*, ENTITY*, ENTITY*) {}
void MESH_MANAGER::save_mesh_output(ENTITY*, ENTITY*, ENTITY*) {}
logical MESH_MANAGER::need_counts() { return FALSE; }
void MESH_MANAGER::announce_counts(int, int, int) {}
logical MESH_MANAGER::need_surface_parameters() { return TRUE; }
logical MESH_MANAGER::need_normals() { return TRUE; }
logical MESH_MANAGER::need_global_indexed_polygons() { return FALSE; }
logical MESH_MANAGER::need_indexed_polygons() { return FALSE; }
logical MESH_MANAGER::need_indexed_polynode_with_data() { return FALSE; }
void* MESH_MANAGER::announce_indexed_node(int, const par_pos&, const position&, const unit_vector&) { return nullptr; }
void MESH_MANAGER::start_indexed_polygon(int, int, int) {}
void MESH_MANAGER::end_indexed_polygon(int) {}
void MESH_MANAGER::announce_polygon_normal(int, const unit_vector&) {}
logical MESH_MANAGER::need_polygon_normals() { return FALSE; }
void MESH_MANAGER::announce_indexed_polynode(ENTITY*, int, int, void*, const double&, const par_pos&, const position&,
                                             const unit_vector&) {}
void MESH_MANAGER::announce_indexed_polynode(int, int, void*) {}

// ---- STL_MESH_MANAGER --------------------------------------------------------------------------------------
struct STL_MESH_MANAGER::node {
    position p;
};

namespace {
void PutFloat(FILE* f, double v) {
    const float x = static_cast<float>(v);
    unsigned char b[4];
    std::uint32_t u;
    std::memcpy(&u, &x, 4);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
    std::fwrite(b, 1, 4, f);
}
void PutU32(FILE* f, std::uint32_t u) {
    unsigned char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
    std::fwrite(b, 1, 4, f);
}
}  // namespace

STL_MESH_MANAGER::STL_MESH_MANAGER() = default;
STL_MESH_MANAGER::~STL_MESH_MANAGER() {
    for (node* n : nodes_) delete n;
}
void STL_MESH_MANAGER::set_output_file(FILE* f) {
    file_ = f;
    count_pos_ = -1;
    count_ = 0;
}
void STL_MESH_MANAGER::begin_global_mesh_output(ENTITY* entity) {
    t_ = transf();
    if (BODY* b = BodyOf(entity); b && b->transform()) t_ = b->transform()->transform();
    if (!file_ || count_pos_ >= 0) return;
    char header[80] = {};
    std::snprintf(header, sizeof header, "binary STL written by the modeller's kernel");
    std::fwrite(header, 1, 80, file_);
    count_pos_ = std::ftell(file_);
    PutU32(file_, 0);
}
void STL_MESH_MANAGER::end_global_mesh_output(ENTITY*) {
    for (node* n : nodes_) delete n;
    nodes_.clear();
    if (!file_ || count_pos_ < 0) return;
    // The count so far goes into the header; later bodies add to it.
    const long end = std::ftell(file_);
    if (end >= 0 && std::fseek(file_, count_pos_, SEEK_SET) == 0) {
        PutU32(file_, static_cast<std::uint32_t>(count_));
        std::fseek(file_, end, SEEK_SET);
    }
    std::fflush(file_);
}
void* STL_MESH_MANAGER::announce_indexed_node(int, const par_pos&, const position& p, const unit_vector&) {
    node* n = new node{p * t_};
    nodes_.push_back(n);
    return n;
}
void STL_MESH_MANAGER::start_indexed_polygon(int, int, int) { polygon_.clear(); }
void STL_MESH_MANAGER::announce_indexed_polynode(int, int, void* n) {
    if (n) polygon_.push_back(static_cast<node*>(n));
}
void STL_MESH_MANAGER::end_indexed_polygon(int) {
    for (size_t k = 1; k + 1 < polygon_.size(); ++k) WriteTriangle(*polygon_[0], *polygon_[k], *polygon_[k + 1]);
    polygon_.clear();
}
void STL_MESH_MANAGER::WriteTriangle(const node& a, const node& b, const node& c) {
    if (!file_) return;
    const vector n = (b.p - a.p) * (c.p - a.p);
    const double l = n.len();
    const vector u = l > 0 ? n / l : vector(0, 0, 0);
    for (double v : {u.x(), u.y(), u.z()}) PutFloat(file_, v);
    for (const node* x : {&a, &b, &c})
        for (double v : {x->p.x(), x->p.y(), x->p.z()}) PutFloat(file_, v);
    const unsigned char attr[2] = {0, 0};
    std::fwrite(attr, 1, 2, file_);
    ++count_;
}
