// The curve attributes on the edge of a NURBS curve, keeping how the curve tools made it:
// ATTRIB_CURVE_ON_SURFACE ("attnurbscurveonsurface") for a curve projected onto a surface, and
// ATTRIB_NURBS_CURVE ("attnurbs") for the form of a created curve.
#pragma once

#include "modeler/scene/ModelerEntities.h"
#include "platform/kernel/Bspline.h"

#include <cstdint>

// How a curve was projected: the surface (the record's own copy), the mode and, for a projection along a
// direction, that direction.
class CurveProjectionData {
public:
    CurveProjectionData() = default;
    ~CurveProjectionData();  // frees the surface
    CurveProjectionData(const CurveProjectionData&) = delete;
    CurveProjectionData& operator=(const CurveProjectionData&) = delete;

    bs3_surface surface() const { return surface_; }
    // Stores a copy of the surface; a surface held before is not freed (callers set it on a fresh record).
    void set_surface(bs3_surface s);
    void free_surface();
    logical along_direction() const { return along_; }
    void set_along_direction(logical along) { along_ = along ? TRUE : FALSE; }
    unit_vector direction() const { return direction_; }
    void set_direction(const unit_vector& d) { direction_ = d; }
    int32_t projection_mode() const { return mode_; }  // 0 knot points projected, 1 control points
    void set_projection_mode(int32_t m) { mode_ = m; }

private:
    bs3_surface surface_ = nullptr;
    int32_t mode_ = 0;
    logical along_ = FALSE;
    unit_vector direction_;
};

// The form of a curve made by the curve tools: 5 open, 3 closed and periodic, 0 closed and not periodic.
class NurbsCurveInfo {
public:
    logical on_surface() const { return on_surface_; }
    void set_on_surface(logical v) { on_surface_ = v ? TRUE : FALSE; }
    int32_t form() const { return form_; }
    void set_form(int32_t f) { form_ = f; }
    int32_t knot_parameterisation() const { return knot_param_; }
    void set_knot_parameterisation(int32_t k) { knot_param_ = k; }
    int32_t reserved() const { return reserved_; }
    void set_reserved(int32_t r) { reserved_ = r; }

private:
    logical on_surface_ = FALSE;
    int32_t form_ = 5;
    int32_t knot_param_ = -1;
    int32_t reserved_ = -1;
};

// The attributes' hold on a record, shared with journal images and make_copy duplicates; `owned` is cleared
// when the record is handed back to the program by a setter (which never frees what it replaces).
template <class T> class curve_record : public kernel_record {
public:
    explicit curve_record(T* r) : rec(r) {}
    ~curve_record() override {
        if (owned) delete rec;
    }
    T* rec;
    bool owned = true;
};

class ATTRIB_CURVE_ON_SURFACE : public ATTRIB_OV {
    KERNEL_ENTITY_DECL(ATTRIB_CURVE_ON_SURFACE, ATTRIB_OV)
public:
    ATTRIB_CURVE_ON_SURFACE();
    explicit ATTRIB_CURVE_ON_SURFACE(ENTITY* owner);
    CurveProjectionData* data() const { return rec_ ? rec_->rec : nullptr; }
    void set_data(CurveProjectionData* d);  // the record held before is not freed

    ENTITY* copy_data(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY) const override;
    ENTITY* make_copy() const override;
    void save() const override;
    static ENTITY* restore();
    void restore_data();
    void lose() override;
    void split_owner(ENTITY* new_piece) override;
    void merge_owner(ENTITY* other, logical deleting_owner) override;
    void roll_notify(BULLETIN_TYPE type, ENTITY* image) override;
    void trans_owner(const transf&) override {}  // the stored surface and direction stay where they were
    void dump_data(entity_dump& d) const override;

private:
    record_ref<curve_record<CurveProjectionData>> rec_;
};

class ATTRIB_NURBS_CURVE : public ATTRIB_OV {
    KERNEL_ENTITY_DECL(ATTRIB_NURBS_CURVE, ATTRIB_OV)
public:
    ATTRIB_NURBS_CURVE();
    explicit ATTRIB_NURBS_CURVE(ENTITY* owner);
    NurbsCurveInfo* info() const { return rec_ ? rec_->rec : nullptr; }
    void set_info(NurbsCurveInfo* info);  // the record held before is not freed

    ENTITY* copy_data(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY) const override;
    ENTITY* make_copy() const override;
    void save() const override;
    static ENTITY* restore();
    void restore_data();
    void lose() override;
    void split_owner(ENTITY* new_piece) override;
    void merge_owner(ENTITY* other, logical deleting_owner) override;
    void roll_notify(BULLETIN_TYPE type, ENTITY* image) override;
    void trans_owner(const transf&) override {}
    void dump_data(entity_dump& d) const override;

private:
    record_ref<curve_record<NurbsCurveInfo>> rec_;
};

int32_t is_ATTRIB_CURVE_ON_SURFACE(const ENTITY* e);
int32_t is_ATTRIB_NURBS_CURVE(const ENTITY* e);
#define ATTRIB_CURVE_ON_SURFACE_TYPE (ATTRIB_CURVE_ON_SURFACE::type_code())
#define ATTRIB_NURBS_CURVE_TYPE (ATTRIB_NURBS_CURVE::type_code())
