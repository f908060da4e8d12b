// The curve attributes.
#include "modeler/scene/AttribCurves.h"

#include "platform/kernel/EntityFiles.h"

KERNEL_ENTITY_DEF(ATTRIB_CURVE_ON_SURFACE, ATTRIB_OV, "attnurbscurveonsurface")
KERNEL_ENTITY_DEF(ATTRIB_NURBS_CURVE, ATTRIB_OV, "attnurbs")

namespace {
const restore_def kProjectionRestore(ATTRIB_CURVE_ON_SURFACE::class_def(), &ATTRIB_CURVE_ON_SURFACE::restore);
const restore_def kNurbsRestore(ATTRIB_NURBS_CURVE::class_def(), &ATTRIB_NURBS_CURVE::restore);
const METHOD_TABLE kCurveMethods;
const nifty_mmgr_counter kCurveGuard;
}  // namespace

// ---- CurveProjectionData -----------------------------------------------------------------------------------
CurveProjectionData::~CurveProjectionData() { free_surface(); }
void CurveProjectionData::set_surface(bs3_surface s) { surface_ = bs3_surface_copy(s); }
void CurveProjectionData::free_surface() {
    if (surface_) bs3_surface_delete(surface_);
}

// ---- ATTRIB_CURVE_ON_SURFACE -------------------------------------------------------------------------------
ATTRIB_CURVE_ON_SURFACE::ATTRIB_CURVE_ON_SURFACE() = default;
ATTRIB_CURVE_ON_SURFACE::ATTRIB_CURVE_ON_SURFACE(ENTITY* owner) : ATTRIB_OV(owner) {}

void ATTRIB_CURVE_ON_SURFACE::set_data(CurveProjectionData* d) {
    backup();
    if (rec_) rec_->owned = false;
    rec_ = d ? record_ref<curve_record<CurveProjectionData>>(new curve_record<CurveProjectionData>(d))
             : record_ref<curve_record<CurveProjectionData>>();
}

namespace {
CurveProjectionData* CopyProjection(const CurveProjectionData& from) {
    auto* c = new CurveProjectionData;
    if (from.surface()) c->set_surface(from.surface());
    c->set_projection_mode(from.projection_mode());
    c->set_along_direction(from.along_direction());
    if (from.along_direction()) c->set_direction(from.direction());
    return c;
}
}  // namespace

ENTITY* ATTRIB_CURVE_ON_SURFACE::copy_data(ENTITY_LIST& list, SCAN_TYPE) const {
    auto* c = new ATTRIB_CURVE_ON_SURFACE;
    c->copy_common(list, this);
    if (const CurveProjectionData* d = data())
        c->rec_ = record_ref<curve_record<CurveProjectionData>>(new curve_record<CurveProjectionData>(CopyProjection(*d)));
    return c;
}

ENTITY* ATTRIB_CURVE_ON_SURFACE::make_copy() const {
    auto* c = new ATTRIB_CURVE_ON_SURFACE;
    c->rec_ = rec_;
    fixup_copy(c);
    return c;
}

void ATTRIB_CURVE_ON_SURFACE::save() const {
    save_begin(0);
    write_id_level("attnurbscurveonsurface", 3);
    save_body();
    const CurveProjectionData* d = data();
    write_logical(d != nullptr);
    if (d) {
        write_bs3_surface(d->surface());
        write_int(d->projection_mode());
        write_int(d->along_direction() ? 1 : 0);
        if (d->along_direction()) {
            write_real(d->direction().x());
            write_real(d->direction().y());
            write_real(d->direction().z());
        }
    }
    save_end();
}

ENTITY* ATTRIB_CURVE_ON_SURFACE::restore() {
    auto* a = new ATTRIB_CURVE_ON_SURFACE;
    a->restore_data();
    return a;
}

void ATTRIB_CURVE_ON_SURFACE::restore_data() {
    restore_common();
    if (!read_logical()) return;
    auto* d = new CurveProjectionData;
    rec_ = record_ref<curve_record<CurveProjectionData>>(new curve_record<CurveProjectionData>(d));
    bs3_surface s = read_bs3_surface();
    d->set_surface(s);
    bs3_surface_delete(s);
    d->set_projection_mode(read_int());
    d->set_along_direction(read_int() != 0);
    if (d->along_direction()) {
        unit_vector dir;  // stored as read
        dir.set_x(read_real());
        dir.set_y(read_real());
        dir.set_z(read_real());
        d->set_direction(dir);
    }
}

void ATTRIB_CURVE_ON_SURFACE::lose() {
    if (!entity()) return;
    backup();
    rec_.reset();
    ATTRIB::lose();
}
void ATTRIB_CURVE_ON_SURFACE::split_owner(ENTITY*) {
    backup();
    rec_.reset();
}
void ATTRIB_CURVE_ON_SURFACE::merge_owner(ENTITY*, logical) {
    backup();
    rec_.reset();
}
// Inside a roll nothing is journalled: the attribute only drops its own hold on the record.
void ATTRIB_CURVE_ON_SURFACE::roll_notify(BULLETIN_TYPE, ENTITY*) { rec_.reset(); }

void ATTRIB_CURVE_ON_SURFACE::dump_data(entity_dump& d) const {
    ATTRIB_OV::dump_data(d);
    const CurveProjectionData* p = data();
    if (!p) return;
    d.integer("mode", p->projection_mode());
    d.integer("along", p->along_direction());
    if (p->along_direction()) d.vec("dir", p->direction());
    if (bs3_surface s = p->surface()) {
        d.integer("nu", bs3_surface_ncu(s));
        d.integer("nv", bs3_surface_ncv(s));
        for (int i = 0; i < bs3_surface_ncu(s); ++i)
            for (int j = 0; j < bs3_surface_ncv(s); ++j) {
                position pt;
                double w = 1;
                bs3_surface_ij_ctrlpt(s, i, j, pt, w);
                d.pos("cp", pt);
                d.real("w", w);
            }
    }
}

// ---- ATTRIB_NURBS_CURVE ------------------------------------------------------------------------------------
ATTRIB_NURBS_CURVE::ATTRIB_NURBS_CURVE() = default;
ATTRIB_NURBS_CURVE::ATTRIB_NURBS_CURVE(ENTITY* owner) : ATTRIB_OV(owner) {}

void ATTRIB_NURBS_CURVE::set_info(NurbsCurveInfo* info) {
    backup();
    if (rec_) rec_->owned = false;
    rec_ = info ? record_ref<curve_record<NurbsCurveInfo>>(new curve_record<NurbsCurveInfo>(info))
                : record_ref<curve_record<NurbsCurveInfo>>();
}

ENTITY* ATTRIB_NURBS_CURVE::copy_data(ENTITY_LIST& list, SCAN_TYPE) const {
    auto* c = new ATTRIB_NURBS_CURVE;
    c->copy_common(list, this);
    if (const NurbsCurveInfo* i = info())
        c->rec_ = record_ref<curve_record<NurbsCurveInfo>>(new curve_record<NurbsCurveInfo>(new NurbsCurveInfo(*i)));
    return c;
}

ENTITY* ATTRIB_NURBS_CURVE::make_copy() const {
    auto* c = new ATTRIB_NURBS_CURVE;
    c->rec_ = rec_;
    fixup_copy(c);
    return c;
}

void ATTRIB_NURBS_CURVE::save() const {
    save_begin(0);
    write_id_level("attnurbs", 3);
    save_body();
    const NurbsCurveInfo* i = info();
    write_logical(i != nullptr);
    if (i) {
        write_int(i->form());
        write_logical(i->on_surface());
    }
    save_end();
}

ENTITY* ATTRIB_NURBS_CURVE::restore() {
    auto* a = new ATTRIB_NURBS_CURVE;
    a->restore_data();
    return a;
}

void ATTRIB_NURBS_CURVE::restore_data() {
    restore_common();
    if (!read_logical()) return;
    auto* i = new NurbsCurveInfo;  // knot parameterisation and reserved word keep their new values (-1)
    rec_ = record_ref<curve_record<NurbsCurveInfo>>(new curve_record<NurbsCurveInfo>(i));
    i->set_form(read_int());
    i->set_on_surface(read_logical());
}

void ATTRIB_NURBS_CURVE::lose() {
    if (!entity()) return;
    backup();
    rec_.reset();
    ATTRIB::lose();
}
void ATTRIB_NURBS_CURVE::split_owner(ENTITY*) {
    backup();
    rec_.reset();
}
void ATTRIB_NURBS_CURVE::merge_owner(ENTITY*, logical) {
    backup();
    rec_.reset();
}
void ATTRIB_NURBS_CURVE::roll_notify(BULLETIN_TYPE, ENTITY*) { rec_.reset(); }

void ATTRIB_NURBS_CURVE::dump_data(entity_dump& d) const {
    ATTRIB_OV::dump_data(d);
    if (const NurbsCurveInfo* i = info()) {
        d.integer("form", i->form());
        d.integer("on_surface", i->on_surface());
        d.integer("knot_param", i->knot_parameterisation());
    }
}

int32_t is_ATTRIB_CURVE_ON_SURFACE(const ENTITY* e) { return is_entity_of<ATTRIB_CURVE_ON_SURFACE>(e) ? 1 : 0; }
int32_t is_ATTRIB_NURBS_CURVE(const ENTITY* e) { return is_entity_of<ATTRIB_NURBS_CURVE>(e) ? 1 : 0; }
