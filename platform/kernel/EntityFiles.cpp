// Saving and restoring entity lists: the save walk, the records of the layer's own classes, the two-pass
// restore with its checks, the save version, file information and warnings.
#include "platform/kernel/EntityFiles.h"

#include "platform/kernel/Attrib.h"
#include "platform/kernel/SabFile.h"
#include "platform/kernel/SatFile.h"
#include "platform/kernel/Topology.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace {

// ---- Settings and warnings -----------------------------------------------------------------------------------
struct FileSettings {
    int version = 600;
    FileInfo info;
    std::vector<err_mess_type> warnings;
    std::vector<std::string> details;
};
FileSettings& Settings() {
    static FileSettings s;
    return s;
}

constexpr const char* kEndId = "end_of_data";
// Header flags: none defined yet.
constexpr int kHeaderFlags = 0;

[[noreturn]] void Fail(int message, const std::string& what) { savres_error(message, what); }

// Writes the record's type id: the class's own part first, then each ancestor's down to level 1.
void WriteClassId(const ENTITY* e) {
    const entity_class_def* def = find_entity_class(e->identity(0));
    for (; def && def->level >= 1; def = def->parent) write_id_level(def->type_id, def->level);
}

// ---- Per-record state of a restore ---------------------------------------------------------------------------
struct KernelRecord;
struct RecordRead {
    ENTITY* entity = nullptr;
    std::string type;
    std::vector<long> ptrs;
    const KernelRecord* kernel = nullptr;
    bool deferred = false;  // made in the second pass (a pcurve that refers to an intcurve)
    long aux = 0;
};

// Hands out a record's pointers in the order they were read, checked for kind.
class Links {
public:
    Links(const RecordRead& r, const std::vector<RecordRead>& all) : r_(r), all_(all) {}
    ENTITY* any(const char* what) {
        if (next_ >= r_.ptrs.size()) Fail(6, std::string(what) + " pointer missing");
        const long i = r_.ptrs[next_++];
        if (i < 0) return nullptr;
        return all_[static_cast<size_t>(i)].entity;  // null for a record skipped as unknown
    }
    template <class T> T* get(const char* what) {
        ENTITY* e = any(what);
        if (e && !is_entity_of<T>(e)) Fail(6, std::string(what) + " pointer to a " + e->type_name());
        return static_cast<T*>(e);
    }

private:
    const RecordRead& r_;
    const std::vector<RecordRead>& all_;
    size_t next_ = 0;
};

struct KernelRecord {
    const entity_class_def& (*def)();
    void (*write)(const ENTITY*);
    ENTITY* (*read)(RecordRead&);
    void (*link)(ENTITY*, Links&);
};

// ---- Value helpers -------------------------------------------------------------------------------------------
void WriteUnit(const vector& v) { write_vector(v); }
unit_vector ReadUnit() {
    const vector v = read_vector();
    unit_vector u;  // the components as written, bit for bit
    u.set_x(v.x());
    u.set_y(v.y());
    u.set_z(v.z());
    return u;
}

const char* const kRevbit[2] = {"forward", "reversed"};
const char* const kSides[2] = {"single", "double"};
const char* const kCont[2] = {"out", "in"};
void WriteRevbit(REVBIT s) { write_logical(s == REVERSED, kRevbit[0], kRevbit[1]); }
REVBIT ReadRevbit() { return read_logical(kRevbit[0], kRevbit[1]) ? REVERSED : FORWARD; }

// ---- Surface equations (inside intcurves and pcurves) ---------------------------------------------------------
void WriteEllipse(const ellipse& e) {
    write_position(e.centre);
    WriteUnit(e.normal);
    write_vector(e.major_axis);
    write_real(e.radius_ratio);
}
ellipse ReadEllipse() {
    ellipse e;
    e.centre = read_position();
    e.normal = ReadUnit();
    e.major_axis = read_vector();
    e.radius_ratio = read_real();
    return e;
}

void WriteSurfaceData(const surface& s) {
    if (const auto* p = dynamic_cast<const plane*>(&s)) {
        write_position(p->root_point);
        WriteUnit(p->normal);
        write_vector(p->u_deriv);
    } else if (const auto* c = dynamic_cast<const cone*>(&s)) {
        WriteEllipse(c->base);
        write_real(c->sine_angle);
        write_real(c->cosine_angle);
    } else if (const auto* sp = dynamic_cast<const sphere*>(&s)) {
        write_position(sp->centre);
        write_real(sp->radius);
        WriteUnit(sp->uv_oridir);
        WriteUnit(sp->pole_dir);
    } else if (const auto* t = dynamic_cast<const torus*>(&s)) {
        write_position(t->centre);
        WriteUnit(t->normal);
        write_real(t->major_radius);
        write_real(t->minor_radius);
        WriteUnit(t->uv_oridir);
    } else if (const auto* b = dynamic_cast<const spline*>(&s)) {
        write_bs3_surface(b->sur());
    }
}

// kind: "plane", "cone", "sphere", "torus", or any other name for a spline of that kind.
std::unique_ptr<surface> ReadSurfaceData(const std::string& kind) {
    if (kind == "plane") {
        auto p = std::make_unique<plane>();
        p->root_point = read_position();
        p->normal = ReadUnit();
        p->u_deriv = read_vector();
        return p;
    }
    if (kind == "cone") {
        auto c = std::make_unique<cone>();
        c->base = ReadEllipse();
        c->sine_angle = read_real();
        c->cosine_angle = read_real();
        return c;
    }
    if (kind == "sphere") {
        auto s = std::make_unique<sphere>();
        s->centre = read_position();
        s->radius = read_real();
        s->uv_oridir = ReadUnit();
        s->pole_dir = ReadUnit();
        return s;
    }
    if (kind == "torus") {
        auto t = std::make_unique<torus>();
        t->centre = read_position();
        t->normal = ReadUnit();
        t->major_radius = read_real();
        t->minor_radius = read_real();
        t->uv_oridir = ReadUnit();
        return t;
    }
    if (kind.empty() || kind.size() > 64) Fail(4, "surface kind");
    return std::make_unique<spline>(read_bs3_surface(), kind.c_str());
}

// An optional surface equation as a subtype: a logical, then { kind data }.
void WriteOptionalSurface(const surface* s) {
    write_logical(s != nullptr, "none", "surface");
    if (!s) return;
    FileInterface* f = get_savres_file();
    f->write_subtype_start();
    write_string(s->type_name());
    WriteSurfaceData(*s);
    f->write_subtype_end();
}
std::unique_ptr<surface> ReadOptionalSurface() {
    if (!read_logical("none", "surface")) return nullptr;
    FileInterface* f = get_savres_file();
    f->read_subtype_start();
    const std::string kind = read_string();
    auto s = ReadSurfaceData(kind);
    f->read_subtype_end();
    return s;
}

void WriteOptionalBs2(bs2_curve c) {
    write_logical(c != nullptr, "none", "pcurve");
    if (c) write_bs2_curve(c);
}
bs2_curve ReadOptionalBs2() { return read_logical("none", "pcurve") ? read_bs2_curve() : nullptr; }

// ---- Attribute helpers -----------------------------------------------------------------------------------------
void ReadAttribLinks() {
    for (int i = 0; i < 4; ++i) read_pointer_index();
}
struct NameParts {
    std::string name;
    split_action sa;
    merge_action ma;
    trans_action ta;
    copy_action ca;
};
void WriteNameAttrib(const ATTRIB_GEN_NAME* a) {
    write_string(a->name());
    write_enum(a->split_act());
    write_enum(a->merge_act());
    write_enum(a->trans_act());
    write_enum(a->copy_act());
}
NameParts ReadNameAttrib() {
    NameParts n;
    n.name = read_string();
    int acts[4];
    for (int& v : acts) {
        v = read_enum();
        if (v < 0 || v > 2) Fail(9, "attribute action " + std::to_string(v));
    }
    n.sa = static_cast<split_action>(acts[0]);
    n.ma = static_cast<merge_action>(acts[1]);
    n.ta = static_cast<trans_action>(acts[2]);
    n.ca = static_cast<copy_action>(acts[3]);
    return n;
}

// ---- Records of the layer's classes ---------------------------------------------------------------------------
// Every record starts with the entity's attribute link (the first pointer of every record, whatever its class).
void Common(const ENTITY* e) { write_pointer(e->attrib()); }
void ReadCommon() { read_pointer_index(); }

#define RECORD_WRITE(T) [](const ENTITY* ent) { const T* e = static_cast<const T*>(ent); Common(e);
#define RECORD_END }

const KernelRecord kRecords[] = {
    {&TRANSFORM::class_def,
     RECORD_WRITE(TRANSFORM)
         const transf& t = e->transform();
         for (int r = 0; r < 3; ++r)
             for (int c = 0; c < 3; ++c) write_real(t.element(r, c));
         write_vector(t.translation());
     RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         double m[3][3];
         for (auto& row : m)
             for (double& v : row) v = read_real();
         const vector tr = read_vector();
         return new TRANSFORM(transf(m, tr));
     },
     [](ENTITY*, Links&) {}},
    {&BODY::class_def,
     RECORD_WRITE(BODY) write_pointer(e->lump()); write_pointer(e->wire()); write_pointer(e->transform()); RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         for (int i = 0; i < 3; ++i) read_pointer_index();
         return new BODY;
     },
     [](ENTITY* ent, Links& l) {
         auto* b = static_cast<BODY*>(ent);
         b->set_lump(l.get<LUMP>("body lump"));
         b->set_wire(l.get<WIRE>("body wire"));
         b->set_transform(l.get<TRANSFORM>("body transform"));
     }},
    {&LUMP::class_def,
     RECORD_WRITE(LUMP) write_pointer(e->next()); write_pointer(e->shell()); write_pointer(e->body()); RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         for (int i = 0; i < 3; ++i) read_pointer_index();
         return new LUMP;
     },
     [](ENTITY* ent, Links& l) {
         auto* x = static_cast<LUMP*>(ent);
         x->set_next(l.get<LUMP>("lump next"));
         x->set_shell(l.get<SHELL>("lump shell"));
         x->set_body(l.get<BODY>("lump body"));
     }},
    {&SHELL::class_def,
     RECORD_WRITE(SHELL)
         write_pointer(e->next()); write_pointer(e->face()); write_pointer(e->wire()); write_pointer(e->lump());
     RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         for (int i = 0; i < 4; ++i) read_pointer_index();
         return new SHELL;
     },
     [](ENTITY* ent, Links& l) {
         auto* x = static_cast<SHELL*>(ent);
         x->set_next(l.get<SHELL>("shell next"));
         x->set_face(l.get<FACE>("shell face"));
         x->set_wire(l.get<WIRE>("shell wire"));
         x->set_lump(l.get<LUMP>("shell lump"));
     }},
    {&FACE::class_def,
     RECORD_WRITE(FACE)
         write_pointer(e->next()); write_pointer(e->loop()); write_pointer(e->shell()); write_pointer(e->geometry());
         WriteRevbit(e->sense());
         write_logical(e->sides() == DOUBLE_SIDED, kSides[0], kSides[1]);
         if (e->sides() == DOUBLE_SIDED) write_logical(e->cont() == BOTH_INSIDE, kCont[0], kCont[1]);
     RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         for (int i = 0; i < 4; ++i) read_pointer_index();
         auto* f = new FACE;
         f->set_sense(ReadRevbit());
         f->set_sides(read_logical(kSides[0], kSides[1]) ? DOUBLE_SIDED : SINGLE_SIDED);
         if (f->sides() == DOUBLE_SIDED) f->set_cont(read_logical(kCont[0], kCont[1]) ? BOTH_INSIDE : BOTH_OUTSIDE);
         return f;
     },
     [](ENTITY* ent, Links& l) {
         auto* x = static_cast<FACE*>(ent);
         x->set_next(l.get<FACE>("face next"));
         x->set_loop(l.get<LOOP>("face loop"));
         x->set_shell(l.get<SHELL>("face shell"));
         x->set_geometry(l.get<SURFACE>("face surface"));
     }},
    {&LOOP::class_def,
     RECORD_WRITE(LOOP) write_pointer(e->next()); write_pointer(e->start()); write_pointer(e->face()); RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         for (int i = 0; i < 3; ++i) read_pointer_index();
         return new LOOP;
     },
     [](ENTITY* ent, Links& l) {
         auto* x = static_cast<LOOP*>(ent);
         x->set_next(l.get<LOOP>("loop next"));
         x->set_start(l.get<COEDGE>("loop start"));
         x->set_face(l.get<FACE>("loop face"));
     }},
    {&COEDGE::class_def,
     RECORD_WRITE(COEDGE)
         write_pointer(e->next()); write_pointer(e->previous()); write_pointer(e->partner()); write_pointer(e->edge());
         WriteRevbit(e->sense());
         write_pointer(e->owner()); write_pointer(e->geometry());
     RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         for (int i = 0; i < 4; ++i) read_pointer_index();
         auto* c = new COEDGE;
         c->set_sense(ReadRevbit());
         read_pointer_index();
         read_pointer_index();
         return c;
     },
     [](ENTITY* ent, Links& l) {
         auto* x = static_cast<COEDGE*>(ent);
         x->set_next(l.get<COEDGE>("coedge next"));
         x->set_previous(l.get<COEDGE>("coedge previous"));
         x->set_partner(l.get<COEDGE>("coedge partner"));
         x->set_edge(l.get<EDGE>("coedge edge"));
         ENTITY* owner = l.any("coedge owner");
         if (owner && !is_LOOP(owner) && !is_WIRE(owner)) Fail(6, std::string("coedge owner pointer to a ") + owner->type_name());
         x->set_owner(owner);
         x->set_geometry(l.get<PCURVE>("coedge pcurve"));
     }},
    {&EDGE::class_def,
     RECORD_WRITE(EDGE)
         write_pointer(e->start()); write_pointer(e->end()); write_pointer(e->coedge()); write_pointer(e->geometry());
         WriteRevbit(e->sense());
         write_enum(e->convexity());
         write_logical(e->has_param_range(), "unbounded", "bounded");
         if (e->has_param_range()) {
             write_real(e->param_range().start_pt());
             write_real(e->param_range().end_pt());
         }
     RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         for (int i = 0; i < 4; ++i) read_pointer_index();
         auto* x = new EDGE;
         x->set_sense(ReadRevbit());
         const int cvty = read_enum();
         if (cvty < unknown_cvty || cvty > tangent_cvty) Fail(9, "edge convexity " + std::to_string(cvty));
         x->set_convexity(static_cast<EDGE_cvty>(cvty));
         if (read_logical("unbounded", "bounded")) {
             const double a = read_real();
             const double b = read_real();
             x->set_param_range(interval(a, b));
         }
         return x;
     },
     [](ENTITY* ent, Links& l) {
         auto* x = static_cast<EDGE*>(ent);
         x->set_start(l.get<VERTEX>("edge start"));
         x->set_end(l.get<VERTEX>("edge end"));
         x->set_coedge(l.get<COEDGE>("edge coedge"));
         x->set_geometry(l.get<CURVE>("edge curve"));
     }},
    {&VERTEX::class_def,
     RECORD_WRITE(VERTEX) write_pointer(e->edge()); write_pointer(e->geometry()); RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         read_pointer_index();
         read_pointer_index();
         return new VERTEX;
     },
     [](ENTITY* ent, Links& l) {
         auto* x = static_cast<VERTEX*>(ent);
         x->set_edge(l.get<EDGE>("vertex edge"));
         x->set_geometry(l.get<APOINT>("vertex point"));
     }},
    {&WIRE::class_def,
     RECORD_WRITE(WIRE) write_pointer(e->next()); write_pointer(e->coedge()); write_pointer(e->owner()); RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         for (int i = 0; i < 3; ++i) read_pointer_index();
         return new WIRE;
     },
     [](ENTITY* ent, Links& l) {
         auto* x = static_cast<WIRE*>(ent);
         x->set_next(l.get<WIRE>("wire next"));
         x->set_coedge(l.get<COEDGE>("wire coedge"));
         ENTITY* owner = l.any("wire owner");
         if (owner && !is_BODY(owner) && !is_SHELL(owner)) Fail(6, std::string("wire owner pointer to a ") + owner->type_name());
         x->set_owner(owner);
     }},
    {&APOINT::class_def,
     RECORD_WRITE(APOINT) write_position(e->coords()); RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         return new APOINT(read_position());
     },
     [](ENTITY*, Links&) {}},
    {&STRAIGHT::class_def,
     RECORD_WRITE(STRAIGHT)
         write_position(e->def().root_point); WriteUnit(e->def().direction); write_real(e->def().param_scale);
     RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         straight s;
         s.root_point = read_position();
         s.direction = ReadUnit();
         s.param_scale = read_real();
         auto* x = new STRAIGHT;
         x->set_def(s);
         return x;
     },
     [](ENTITY*, Links&) {}},
    {&ELLIPSE::class_def,
     RECORD_WRITE(ELLIPSE) WriteEllipse(e->def()); RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         const ellipse el = ReadEllipse();
         auto* x = new ELLIPSE;
         x->set_def(el);
         return x;
     },
     [](ENTITY*, Links&) {}},
    {&INTCURVE::class_def,
     RECORD_WRITE(INTCURVE)
         const intcurve& ic = e->def();
         write_bs3_curve(ic.cur());
         write_real(ic.fitol());
         WriteOptionalSurface(ic.surf1());
         WriteOptionalSurface(ic.surf2());
         WriteOptionalBs2(ic.pcur1());
         WriteOptionalBs2(ic.pcur2());
     RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         // Each part is owned here until the equation takes them all.
         struct Parts {
             bs3_curve cur = nullptr;
             bs2_curve p1 = nullptr, p2 = nullptr;
             ~Parts() {
                 bs3_curve_delete(cur);
                 bs2_curve_delete(p1);
                 bs2_curve_delete(p2);
             }
         } parts;
         parts.cur = read_bs3_curve();
         const double fitol = read_real();
         std::unique_ptr<surface> s1 = ReadOptionalSurface();
         std::unique_ptr<surface> s2 = ReadOptionalSurface();
         parts.p1 = ReadOptionalBs2();
         parts.p2 = ReadOptionalBs2();
         intcurve ic(parts.cur, fitol, s1.release(), s2.release(), parts.p1, parts.p2);
         parts.cur = nullptr;
         parts.p1 = parts.p2 = nullptr;
         return new INTCURVE(ic);
     },
     [](ENTITY*, Links&) {}},
    {&PCURVE::class_def,
     RECORD_WRITE(PCURVE)
         write_int(e->index());
         if (e->index() == 0) {
             const pcurve p = e->equation();
             WriteOptionalBs2(p.cur());
             WriteOptionalSurface(p.surf());
         } else {
             write_pointer(e->ref_curve());
         }
     RECORD_END,
     [](RecordRead& r) -> ENTITY* {
         ReadCommon();
         const int index = read_int();
         if (index != 0) {
             if (index < -2 || index > 2) Fail(4, "pcurve index " + std::to_string(index));
             read_pointer_index();
             r.deferred = true;
             r.aux = index;
             return nullptr;
         }
         bs2_curve c = ReadOptionalBs2();
         std::unique_ptr<surface> s;
         try {
             s = ReadOptionalSurface();
         } catch (...) {
             bs2_curve_delete(c);
             throw;
         }
         pcurve p(c, s.get());  // copies both
         bs2_curve_delete(c);
         return new PCURVE(p);
     },
     [](ENTITY*, Links&) {}},
    {&PLANE::class_def,
     RECORD_WRITE(PLANE) WriteSurfaceData(e->def()); RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         auto s = ReadSurfaceData("plane");
         auto* x = new PLANE;
         x->set_def(*s);
         return x;
     },
     [](ENTITY*, Links&) {}},
    {&CONE::class_def,
     RECORD_WRITE(CONE) WriteSurfaceData(e->def()); RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         auto s = ReadSurfaceData("cone");
         auto* x = new CONE;
         x->set_def(*s);
         return x;
     },
     [](ENTITY*, Links&) {}},
    {&SPHERE::class_def,
     RECORD_WRITE(SPHERE) WriteSurfaceData(e->def()); RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         auto s = ReadSurfaceData("sphere");
         auto* x = new SPHERE;
         x->set_def(*s);
         return x;
     },
     [](ENTITY*, Links&) {}},
    {&TORUS::class_def,
     RECORD_WRITE(TORUS) WriteSurfaceData(e->def()); RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         auto s = ReadSurfaceData("torus");
         auto* x = new TORUS;
         x->set_def(*s);
         return x;
     },
     [](ENTITY*, Links&) {}},
    {&SPLINE::class_def,
     RECORD_WRITE(SPLINE) write_string(e->def().type_name()); write_bs3_surface(e->def().sur()); RECORD_END,
     [](RecordRead&) -> ENTITY* {
         ReadCommon();
         const std::string kind = read_string();
         if (kind.empty() || kind.size() > 64) Fail(4, "spline kind");
         spline sp(read_bs3_surface(), kind.c_str());
         auto* x = new SPLINE;
         x->set_def(sp);
         return x;
     },
     [](ENTITY*, Links&) {}},
    // Attributes: the chain links come first (ATTRIB::save_links), then each class's data.
    {&ATTRIB::class_def,
     [](const ENTITY* ent) { static_cast<const ATTRIB*>(ent)->save_links(); },
     [](RecordRead&) -> ENTITY* {
         ReadAttribLinks();
         return new ATTRIB;
     },
     [](ENTITY*, Links&) {}},
    {&ATTRIB_GEN_NAME::class_def,
     [](const ENTITY* ent) {
         const auto* a = static_cast<const ATTRIB_GEN_NAME*>(ent);
         a->save_links();
         WriteNameAttrib(a);
     },
     [](RecordRead&) -> ENTITY* {
         ReadAttribLinks();
         const NameParts n = ReadNameAttrib();
         return new ATTRIB_GEN_NAME(nullptr, n.name.c_str(), n.sa, n.ma, n.ta, n.ca);
     },
     [](ENTITY*, Links&) {}},
    {&ATTRIB_GEN_INTEGER::class_def,
     [](const ENTITY* ent) {
         const auto* a = static_cast<const ATTRIB_GEN_INTEGER*>(ent);
         a->save_links();
         WriteNameAttrib(a);
         write_long(a->value());
     },
     [](RecordRead&) -> ENTITY* {
         ReadAttribLinks();
         const NameParts n = ReadNameAttrib();
         const long v = read_long();
         if (v < -2147483647L - 1 || v > 2147483647L) Fail(4, "integer attribute value");
         return new ATTRIB_GEN_INTEGER(nullptr, n.name.c_str(), static_cast<int>(v), n.sa, n.ma, n.ta, n.ca);
     },
     [](ENTITY*, Links&) {}},
    {&ATTRIB_GEN_REAL::class_def,
     [](const ENTITY* ent) {
         const auto* a = static_cast<const ATTRIB_GEN_REAL*>(ent);
         a->save_links();
         WriteNameAttrib(a);
         write_real(a->value());
     },
     [](RecordRead&) -> ENTITY* {
         ReadAttribLinks();
         const NameParts n = ReadNameAttrib();
         const double v = read_real();
         return new ATTRIB_GEN_REAL(nullptr, n.name.c_str(), v, n.sa, n.ma, n.ta, n.ca);
     },
     [](ENTITY*, Links&) {}},
    {&ATTRIB_GEN_STRING::class_def,
     [](const ENTITY* ent) {
         const auto* a = static_cast<const ATTRIB_GEN_STRING*>(ent);
         a->save_links();
         WriteNameAttrib(a);
         write_string(a->value());
     },
     [](RecordRead&) -> ENTITY* {
         ReadAttribLinks();
         const NameParts n = ReadNameAttrib();
         const std::string v = read_string();
         return new ATTRIB_GEN_STRING(nullptr, n.name.c_str(), v.c_str(), n.sa, n.ma, n.ta, n.ca);
     },
     [](ENTITY*, Links&) {}},
};

const KernelRecord* FindKernelRecord(const entity_class_def* def) {
    for (const KernelRecord& r : kRecords)
        if (&r.def() == def) return &r;
    return nullptr;
}

}  // namespace

// ---- B-spline data -------------------------------------------------------------------------------------------
namespace {
constexpr int kMaxDegree = 32;
// Smallest size of one value in any of the encodings: a real or an integer takes at least two bytes of text
// ("0 ") and more in binary; a position at least six.
constexpr long kMinReal = 2;
constexpr long kMinPoint = 6;

int ReadDegree(const char* what) {
    const int d = read_int();
    if (d < 1 || d > kMaxDegree) Fail(4, std::string(what) + " " + std::to_string(d));
    return d;
}
// A knot count must be the control point count + degree + 1.
void CheckKnots(long knots, long points, int degree, const char* what) {
    if (knots != points + degree + 1)
        Fail(4, std::string(what) + " knot count " + std::to_string(knots) + " is not control points " +
                    std::to_string(points) + " + degree " + std::to_string(degree) + " + 1");
}
}  // namespace

void write_bs3_curve(bs3_curve cur) {
    int dim = 0, degree = 0, num = 0, nknots = 0;
    logical rational = FALSE;
    position* pts = nullptr;
    double* weights = nullptr;
    double* knots = nullptr;
    bs3_curve_to_array(cur, dim, degree, rational, num, pts, weights, nknots, knots);
    write_int(degree);
    write_logical(rational, "polynomial", "rational");
    write_int(bs3_curve_form(cur));
    write_int(num);
    write_int(nknots);
    write_newline();
    for (int i = 0; i < nknots; ++i) write_real(knots[i]);
    write_newline();
    for (int i = 0; i < num; ++i) {
        write_position(pts[i]);
        if (rational) write_real(weights[i]);
        write_newline();
    }
    delete[] pts;
    delete[] weights;
    delete[] knots;
}

bs3_curve read_bs3_curve() {
    const int degree = ReadDegree("curve degree");
    const logical rational = read_logical("polynomial", "rational");
    const int form = read_int();
    if (form < bs3_open || form > bs3_periodic) Fail(4, "curve form " + std::to_string(form));
    const long num = read_count("curve control point", kMinPoint);
    if (num < degree + 1) Fail(4, "curve with " + std::to_string(num) + " control points for degree " + std::to_string(degree));
    const long nknots = read_count("curve knot", kMinReal);
    CheckKnots(nknots, num, degree, "curve");
    std::vector<double> knots(static_cast<size_t>(nknots));
    for (double& k : knots) k = read_real();
    std::vector<position> pts(static_cast<size_t>(num));
    std::vector<double> weights(rational ? static_cast<size_t>(num) : 0);
    for (long i = 0; i < num; ++i) {
        pts[static_cast<size_t>(i)] = read_position();
        if (rational) weights[static_cast<size_t>(i)] = read_real();
    }
    bs3_curve c = bs3_curve_from_ctrlpts(degree, rational, form == bs3_closed, form == bs3_periodic, static_cast<int>(num),
                                         pts.data(), rational ? weights.data() : nullptr, 0.0, static_cast<int>(nknots),
                                         knots.data(), 0.0);
    if (!c) Fail(5, "curve data do not define a B-spline");
    return c;
}

void write_bs2_curve(bs2_curve cur) {
    int dim = 0, degree = 0, num = 0, nknots = 0;
    logical rational = FALSE;
    par_pos* pts = nullptr;
    double* weights = nullptr;
    double* knots = nullptr;
    bs2_curve_to_array(cur, dim, degree, rational, num, pts, weights, nknots, knots);
    write_int(degree);
    write_logical(rational, "polynomial", "rational");
    write_int(num);
    write_int(nknots);
    for (int i = 0; i < nknots; ++i) write_real(knots[i]);
    write_newline();
    for (int i = 0; i < num; ++i) {
        write_real(pts[i].u);
        write_real(pts[i].v);
        if (rational) write_real(weights[i]);
    }
    write_newline();
    delete[] pts;
    delete[] weights;
    delete[] knots;
}

bs2_curve read_bs2_curve() {
    const int degree = ReadDegree("pcurve degree");
    const logical rational = read_logical("polynomial", "rational");
    const long num = read_count("pcurve control point", 2 * kMinReal);
    if (num < degree + 1) Fail(4, "pcurve with too few control points");
    const long nknots = read_count("pcurve knot", kMinReal);
    CheckKnots(nknots, num, degree, "pcurve");
    std::vector<double> knots(static_cast<size_t>(nknots));
    for (double& k : knots) k = read_real();
    std::vector<par_pos> pts(static_cast<size_t>(num));
    std::vector<double> weights(rational ? static_cast<size_t>(num) : 0);
    for (long i = 0; i < num; ++i) {
        pts[static_cast<size_t>(i)].u = read_real();
        pts[static_cast<size_t>(i)].v = read_real();
        if (rational) weights[static_cast<size_t>(i)] = read_real();
    }
    bs2_curve c = bs2_curve_from_ctrlpts(degree, rational, FALSE, FALSE, static_cast<int>(num), pts.data(),
                                         rational ? weights.data() : nullptr, 0.0, static_cast<int>(nknots), knots.data(), 0.0);
    if (!c) Fail(5, "pcurve data do not define a B-spline");
    return c;
}

void write_bs3_surface(bs3_surface sur) {
    int dim = 0, form_u = 0, form_v = 0, pole_u = 0, pole_v = 0, nu = 0, nv = 0, du = 0, dv = 0, ku = 0, kv = 0;
    logical ru = FALSE, rv = FALSE;
    position* pts = nullptr;
    double* weights = nullptr;
    double* uk = nullptr;
    double* vk = nullptr;
    bs3_surface_to_array(sur, dim, ru, rv, form_u, form_v, pole_u, pole_v, nu, nv, pts, weights, du, ku, uk, dv, kv, vk);
    for (int v : {dim, int(ru), int(rv), form_u, form_v, pole_u, pole_v, nu, nv, du, dv, ku, kv}) write_int(v);
    write_newline();
    const bool rational = ru || rv;
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            const position& p = pts[i * nv + j];
            write_real(p.x());
            write_real(p.y());
            write_real(p.z());
            if (rational) write_real(weights[i * nv + j]);
        }
        write_newline();
    }
    for (int i = 0; i < ku; ++i) write_real(uk[i]);
    write_newline();
    for (int i = 0; i < kv; ++i) write_real(vk[i]);
    write_newline();
    delete[] pts;
    delete[] weights;
    delete[] uk;
    delete[] vk;
}

bs3_surface read_bs3_surface() {
    read_int();  // the dimension: always 3
    const int ru = read_int();
    const int rv = read_int();
    const int form_u = read_int();
    const int form_v = read_int();
    const int pole_u = read_int();
    const int pole_v = read_int();
    const long nu = read_count("surface u control point", kMinPoint);
    const long nv = read_count("surface v control point", kMinPoint);
    const int du = ReadDegree("surface u degree");
    const int dv = ReadDegree("surface v degree");
    const long ku = read_count("surface u knot", kMinReal);
    const long kv = read_count("surface v knot", kMinReal);
    auto form_ok = [](int f) { return (f >= bs3_open && f <= bs3_periodic) || f == bs3_form_from_data; };
    if (!form_ok(form_u) || !form_ok(form_v)) Fail(4, "surface form");
    if (pole_u < 0 || pole_u > 3 || pole_v < 0 || pole_v > 3) Fail(4, "surface pole");
    if (nu < du + 1 || nv < dv + 1) Fail(4, "surface with too few control points for its degree");
    CheckKnots(ku, nu, du, "surface u");
    CheckKnots(kv, nv, dv, "surface v");
    const bool rational = ru || rv;
    const long left = get_savres_file()->remaining();
    // nu and nv each fit the data, but their product must too.
    if (nu > 0 && nv > 100000000L / nu) Fail(4, "surface control point count");
    if (left >= 0 && nu * nv > left / kMinPoint) Fail(4, "surface control points beyond the data left");
    std::vector<position> pts(static_cast<size_t>(nu * nv));
    std::vector<double> weights(rational ? pts.size() : 0);
    for (size_t i = 0; i < pts.size(); ++i) {
        const double x = read_real();
        const double y = read_real();
        const double z = read_real();
        pts[i] = position(x, y, z);
        if (rational) weights[i] = read_real();
    }
    std::vector<double> uk(static_cast<size_t>(ku)), vk(static_cast<size_t>(kv));
    for (double& k : uk) k = read_real();
    for (double& k : vk) k = read_real();
    bs3_surface s = bs3_surface_from_ctrlpts(du, ru != 0, form_u, pole_u, static_cast<int>(nu), dv, rv != 0, form_v, pole_v,
                                             static_cast<int>(nv), pts.data(), rational ? weights.data() : nullptr, 0.0,
                                             static_cast<int>(ku), uk.data(), static_cast<int>(kv), vk.data(), 0.0);
    if (!s) Fail(5, "surface data do not define a B-spline");
    return s;
}

// ---- Settings, warnings --------------------------------------------------------------------------------------
outcome api_set_file_info(unsigned long mask, const FileInfo& info) {
    if (mask & FileId) Settings().info.product_id = info.product_id;
    if (mask & FileUnits) Settings().info.units = info.units;
    return outcome();
}
outcome api_get_file_info(FileInfo& info) {
    info = Settings().info;
    return outcome();
}
outcome api_save_version(int major_version, int minor_version) {
    if (minor_version != 0 || major_version < 4 || major_version > 6)
        return outcome(kernel_fileio_errmod.message_code(7));
    Settings().version = major_version * 100;
    return outcome();
}
int get_save_version() { return Settings().version; }

int get_warnings(err_mess_type*& warnings) {
    warnings = Settings().warnings.empty() ? nullptr : Settings().warnings.data();
    return static_cast<int>(Settings().warnings.size());
}
const std::vector<std::string>& get_warning_details() { return Settings().details; }
void init_warnings() {
    Settings().warnings.clear();
    Settings().details.clear();
}
void add_warning(err_mess_type number, const std::string& detail) {
    Settings().warnings.push_back(number);
    Settings().details.push_back(detail);
}
void print_warning_mess(err_mess_type number, FILE* fp) {
    const char* text = find_err_mess(number);
    if (fp && text && *text) std::fprintf(fp, "%s\n", text);
}

// ---- Save ------------------------------------------------------------------------------------------------------
namespace {

void SaveList(FileInterface* f, const ENTITY_LIST& list) {
    ENTITY_LIST walk;
    for (int i = 0; i < list.count(); ++i)
        if (list[i] && !list[i]->is_deleted()) walk.add(list[i]);
    const int roots = walk.count();
    for (int i = 0; i < walk.count(); ++i) walk[i]->copy_scan(walk, SCAN_DUMP);
    std::unordered_map<const ENTITY*, long> index;
    for (int i = 0; i < walk.count(); ++i) index[walk[i]] = i;

    savres_scope scope(f, &index, nullptr, Settings().version);
    f->write_header(Settings().version, walk.count(), roots, kHeaderFlags);
    write_string(Settings().info.product_id.c_str());
    write_real(Settings().info.units);
    write_newline();
    for (int i = 0; i < walk.count(); ++i) {
        const ENTITY* e = walk[i];
        f->write_sequence(i);
        if (const KernelRecord* r = FindKernelRecord(find_entity_class(e->identity(0)))) {
            f->begin_record(e);
            WriteClassId(e);
            r->write(e);
            f->end_record(e);
        } else {
            e->save();
        }
        f->write_terminator();
    }
    f->write_id(kEndId, 1);
    f->write_terminator();
}

// ---- Restore ---------------------------------------------------------------------------------------------------
// Walks a chain by `step` from `start`: true when it ends (null), or for a ring when it comes back to `start`,
// within `limit` steps; false when it runs round any other cycle.
template <class T, class Step> bool ChainEnds(T* start, Step step, long limit, bool ring = false) {
    T* p = start;
    for (long i = 0; i <= limit; ++i) {
        p = step(p);
        if (!p) return true;
        if (p == start) return ring;
    }
    return false;
}

// True when no chain of next links among `nodes` runs round a cycle (each node is walked once).
template <class T, class Next> bool Acyclic(const std::vector<T*>& nodes, Next next) {
    std::unordered_map<const T*, char> state;  // 1 on the walk in progress, 2 done
    std::vector<T*> path;
    for (T* n : nodes) {
        path.clear();
        T* p = n;
        while (p && !state[p]) {
            state[p] = 1;
            path.push_back(p);
            p = next(p);
        }
        if (p && state[p] == 1) return false;
        for (T* q : path) state[q] = 2;
    }
    return true;
}

void CheckStructure(const std::vector<RecordRead>& recs) {
    const long limit = static_cast<long>(recs.size());
    std::vector<LUMP*> lumps;
    std::vector<SHELL*> shells;
    std::vector<FACE*> faces;
    std::vector<LOOP*> loops;
    std::vector<WIRE*> wires;
    for (size_t i = 0; i < recs.size(); ++i) {
        ENTITY* e = recs[i].entity;
        if (!e) continue;
        set_savres_record(static_cast<long>(i), recs[i].type);
        // Owners: no entity may own itself through any chain.
        const ENTITY* o = e;
        for (long k = 0; o; ++k) {
            if (k > limit) Fail(6, "owner links run round a cycle");
            o = o->owner();
        }
        bool ok = true;
        if (auto* x = dynamic_cast<LUMP*>(e)) lumps.push_back(x);
        if (auto* x = dynamic_cast<SHELL*>(e)) shells.push_back(x);
        if (auto* x = dynamic_cast<FACE*>(e)) faces.push_back(x);
        if (auto* x = dynamic_cast<LOOP*>(e)) {
            loops.push_back(x);
            if (x->start()) ok = ChainEnds(x->start(), [](COEDGE* p) { return p->next(); }, limit, true);
        }
        if (auto* x = dynamic_cast<WIRE*>(e)) {
            wires.push_back(x);
            if (x->coedge()) ok = ChainEnds(x->coedge(), [](COEDGE* p) { return p->next(); }, limit, true);
        }
        if (auto* x = dynamic_cast<EDGE*>(e))
            if (x->coedge()) ok = ChainEnds(x->coedge(), [](COEDGE* p) { return p->partner(); }, limit, true);
        if (!ok) Fail(6, "a coedge or partner ring runs round a cycle that misses its start");
    }
    set_savres_record(-1, std::string());
    const bool lists_ok = Acyclic(lumps, [](LUMP* p) { return p->next(); }) &&
                          Acyclic(shells, [](SHELL* p) { return p->next(); }) &&
                          Acyclic(faces, [](FACE* p) { return p->next(); }) &&
                          Acyclic(loops, [](LOOP* p) { return p->next(); }) &&
                          Acyclic(wires, [](WIRE* p) { return p->next(); });
    if (!lists_ok) Fail(6, "a next list of lumps, shells, faces, loops or wires runs round a cycle");
}

void RestoreList(FileInterface* f, ENTITY_LIST& out) {
    set_savres_record(-1, std::string());
    int version = 0, count = 0, roots = 0, flags = 0;
    {
        savres_scope header_scope(f, nullptr, nullptr, Settings().version);
        if (!f->read_header(version, count, roots, flags)) Fail(7, "no save file signature");
        if (version != 400 && version != 500 && version != 600) Fail(7, "save version " + std::to_string(version));
    }
    savres_scope scope(f, nullptr, nullptr, version);
    if (count < 0 || roots < 0 || roots > count) Fail(8, "header counts " + std::to_string(count) + " " + std::to_string(roots));
    const long left = f->remaining();
    if (left >= 0 && count > left / 2) Fail(8, "record count " + std::to_string(count) + " beyond the data left");
    read_string();  // product
    read_real();    // units

    // Grown record by record, so a header count that the data do not bear out costs nothing.
    std::unordered_map<std::string, std::pair<const KernelRecord*, restore_function>> readers;
    std::vector<RecordRead> recs;
    recs.reserve(static_cast<size_t>(std::min(count, 4096)));
    for (long i = 0; i < count; ++i) {
        set_savres_record(i, std::string());
        const long seq = f->read_sequence();
        if (seq >= 0 && seq != i) Fail(8, "record numbered " + std::to_string(seq));
        const std::string id = f->read_id();
        set_savres_record(i, id);
        if (id == kEndId) Fail(8, "the data end after " + std::to_string(i) + " records");
        recs.emplace_back();
        RecordRead& r = recs.back();
        r.type = id;
        auto known = readers.find(id);
        if (known == readers.end()) {
            const std::string joined = id + "-entity";
            const entity_class_def* def = find_entity_class_by_name(joined.c_str());
            const KernelRecord* kr = def ? FindKernelRecord(def) : nullptr;
            known = readers.emplace(id, std::make_pair(kr, kr ? nullptr : find_restore_function(joined.c_str()))).first;
        }
        r.kernel = known->second.first;
        restore_function fn = known->second.second;
        if (!r.kernel && !fn) {
            add_warning(kernel_fileio_errmod.message_code(10), "record " + std::to_string(i) + " of type \"" + id + "\"");
            f->skip_to_terminator();
            continue;
        }
        scope.set_pointer_sink(&r.ptrs);
        r.entity = r.kernel ? r.kernel->read(r) : fn();
        scope.set_pointer_sink(nullptr);
        if (const long extra = f->skip_to_terminator())
            add_warning(kernel_fileio_errmod.message_code(11),
                        "record " + std::to_string(i) + " of type \"" + id + "\": " + std::to_string(extra) + " values");
    }
    set_savres_record(-1, std::string());
    if (f->read_id() != kEndId) Fail(8, "more records than the header counts");
    f->skip_to_terminator();

    // Second pass: every pointer within the file, then the links.
    for (size_t i = 0; i < recs.size(); ++i) {
        set_savres_record(static_cast<long>(i), recs[i].type);
        for (long p : recs[i].ptrs)
            if (p < -1 || p >= count) Fail(6, "pointer $" + std::to_string(p) + " outside the " + std::to_string(count) + " records");
    }
    for (size_t i = 0; i < recs.size(); ++i) {
        RecordRead& r = recs[i];
        if (!r.deferred) continue;
        set_savres_record(static_cast<long>(i), r.type);
        Links l(r, recs);
        l.any("attribute");
        r.entity = new PCURVE(l.get<INTCURVE>("pcurve intcurve"), static_cast<int>(r.aux));
    }
    for (size_t i = 0; i < recs.size(); ++i) {
        RecordRead& r = recs[i];
        if (!r.entity || !r.kernel) continue;
        set_savres_record(static_cast<long>(i), r.type);
        Links l(r, recs);
        l.any("attribute");
        r.kernel->link(r.entity, l);
    }
    // Attribute chains: each entity's chain from its link through the attributes' next links.
    std::vector<char> attached(recs.size(), 0);
    for (size_t i = 0; i < recs.size(); ++i) {
        RecordRead& r = recs[i];
        if (!r.entity || r.ptrs.empty()) continue;
        set_savres_record(static_cast<long>(i), r.type);
        for (long a = r.ptrs[0]; a >= 0;) {
            RecordRead& ar = recs[static_cast<size_t>(a)];
            if (!ar.entity) break;  // an attribute of an unknown type: the chain stops there
            if (!is_ATTRIB(ar.entity) || ar.ptrs.size() < 4) Fail(6, "attribute link to a " + std::string(ar.entity->type_name()));
            if (ar.ptrs[1] != static_cast<long>(i)) Fail(6, "attribute " + std::to_string(a) + " belongs to another owner");
            if (attached[static_cast<size_t>(a)]) Fail(6, "attribute chain runs round a cycle");
            attached[static_cast<size_t>(a)] = 1;
            r.entity->add_attrib(static_cast<ATTRIB*>(ar.entity));
            a = ar.ptrs[2];
        }
    }
    for (size_t i = 0; i < recs.size(); ++i) {
        const RecordRead& r = recs[i];
        if (!r.entity || !is_ATTRIB(r.entity) || attached[i] || r.ptrs.size() < 2 || r.ptrs[1] < 0) continue;
        if (recs[static_cast<size_t>(r.ptrs[1])].entity) {
            set_savres_record(static_cast<long>(i), r.type);
            Fail(6, "attribute missing from its owner's chain");
        }
    }
    CheckStructure(recs);
    set_savres_record(-1, std::string());
    for (int i = 0; i < roots; ++i)
        if (recs[static_cast<size_t>(i)].entity) out.add(recs[static_cast<size_t>(i)].entity);
}

}  // namespace

outcome api_save_entity_list_file(FileInterface* file, const ENTITY_LIST& list) {
    API_BEGIN
        if (!file) sys_error(kernel_message(KERNEL_NULL_ENTITY));
        SaveList(file, list);
        if (!file->write_ok()) sys_error(kernel_fileio_errmod.message_code(2));
    API_END
    return result;
}

outcome api_restore_entity_list_file(FileInterface* file, ENTITY_LIST& list) {
    clear_file_error_detail();
    ENTITY_LIST got;
    API_BEGIN
        if (!file) sys_error(kernel_message(KERNEL_NULL_ENTITY));
        RestoreList(file, got);
    API_END
    if (result.ok()) list.add(got);
    return result;
}

outcome api_save_entity_list(FILE* fp, logical text_mode, const ENTITY_LIST& list) {
    if (!fp) return outcome(kernel_fileio_errmod.message_code(2));
    if (text_mode) {
        SatFile f(fp);
        return api_save_entity_list_file(&f, list);
    }
    SabFile f(fp);
    return api_save_entity_list_file(&f, list);
}

outcome api_restore_entity_list(FILE* fp, logical text_mode, ENTITY_LIST& list) {
    if (!fp) return outcome(kernel_fileio_errmod.message_code(1));
    if (text_mode) {
        SatFile f(fp);
        return api_restore_entity_list_file(&f, list);
    }
    SabFile f(fp);
    return api_restore_entity_list_file(&f, list);
}
