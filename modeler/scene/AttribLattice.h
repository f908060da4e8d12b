// ATTRIB_LATTICE_DATA ("latticedata"): a free-form lattice deformation kept on the body it deformed, with the
// lattice definition and a kernel copy of the body before the deformation, so the lattice tool can reopen and
// redo it, also after the document was saved and read back.
#pragma once

#include "modeler/scene/ModelerEntities.h"
#include "platform/kernel/Topology.h"

#include <cstdint>
#include <vector>

// The lattice: point counts along x, y and z, the box (corner to corner + size) and the control points, count x
// times count y times count z of them, x index outermost, z innermost.
class FFDLatticeDefinition {
public:
    FFDLatticeDefinition() = default;
    FFDLatticeDefinition(const FFDLatticeDefinition& other) = default;  // every field and point, in order
    FFDLatticeDefinition& operator=(const FFDLatticeDefinition& other) = default;

    int32_t count_x() const { return count_[0]; }
    int32_t count_y() const { return count_[1]; }
    int32_t count_z() const { return count_[2]; }
    void set_count_x(int32_t n) { count_[0] = n; }
    void set_count_y(int32_t n) { count_[1] = n; }
    void set_count_z(int32_t n) { count_[2] = n; }
    double size_x() const { return size_[0]; }
    double size_y() const { return size_[1]; }
    double size_z() const { return size_[2]; }
    void set_size_x(double v) { size_[0] = v; }
    void set_size_y(double v) { size_[1] = v; }
    void set_size_z(double v) { size_[2] = v; }
    double corner_x() const { return corner_[0]; }
    double corner_y() const { return corner_[1]; }
    double corner_z() const { return corner_[2]; }
    void set_corner_x(double v) { corner_[0] = v; }
    void set_corner_y(double v) { corner_[1] = v; }
    void set_corner_z(double v) { corner_[2] = v; }

    int point_count() const { return static_cast<int>(points_.size()); }
    const position& point(int i) const { return points_[static_cast<size_t>(i)]; }
    position& point(int i) { return points_[static_cast<size_t>(i)]; }
    void append_point(const position& p) { points_.push_back(p); }
    // Releases the control point array.
    void free_points() { std::vector<position>().swap(points_); }

private:
    int32_t count_[3] = {0, 0, 0};
    double size_[3] = {0, 0, 0};
    double corner_[3] = {0, 0, 0};
    std::vector<position> points_;
};

// The attribute's hold on a definition, shared with its journal images and copies made by make_copy.
class ffd_lattice_record : public kernel_record {
public:
    explicit ffd_lattice_record(FFDLatticeDefinition* d) : def(d) {}
    ~ffd_lattice_record() override { delete def; }
    FFDLatticeDefinition* def;
};

class ATTRIB_LATTICE_DATA : public ATTRIB_OV {
    KERNEL_ENTITY_DECL(ATTRIB_LATTICE_DATA, ATTRIB_OV)
public:
    ATTRIB_LATTICE_DATA();
    explicit ATTRIB_LATTICE_DATA(ENTITY* owner);

    FFDLatticeDefinition* lattice() const;
    BODY* undeformed_body() const { return body_; }
    // Frees the definition held, then keeps the new one (null clears).
    void set_lattice(FFDLatticeDefinition* lattice);
    // Deletes the body held with api_delent (its outcome ignored), then keeps the new one (null clears).
    void set_undeformed_body(BODY* body);

    ENTITY* copy_data(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY) const override;
    ENTITY* make_copy() const override;
    // Record: "latticedata" at level 3, ATTRIB_OV's body, a logical (a lattice is held), then version 0, the
    // counts, corner and size, the points and the undeformed body as a nested entity list.
    void save() const override;
    static ENTITY* restore();
    void restore_data();
    void lose() override;
    void split_owner(ENTITY* new_piece) override;
    void merge_owner(ENTITY* other, logical deleting_owner) override;
    void roll_notify(BULLETIN_TYPE type, ENTITY* image) override;
    void trans_owner(const transf& t) override;
    void dump_data(entity_dump& d) const override;

private:
    // Frees what the attribute holds (the definition, and the body through api_delent).
    void release();
    record_ref<ffd_lattice_record> lattice_;
    BODY* body_ = nullptr;
};

int32_t is_ATTRIB_LATTICE_DATA(const ENTITY* e);
#define ATTRIB_LATTICE_DATA_TYPE (ATTRIB_LATTICE_DATA::type_code())
