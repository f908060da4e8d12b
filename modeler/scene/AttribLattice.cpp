// ATTRIB_LATTICE_DATA: the lattice deformation attribute.
#include "modeler/scene/AttribLattice.h"

#include "platform/kernel/EntityFiles.h"
#include "platform/kernel/KernelApi.h"

#include <memory>

KERNEL_ENTITY_DEF(ATTRIB_LATTICE_DATA, ATTRIB_OV, "latticedata")

namespace {
const restore_def kLatticeRestore(ATTRIB_LATTICE_DATA::class_def(), &ATTRIB_LATTICE_DATA::restore);
const METHOD_TABLE kLatticeMethods;
const nifty_mmgr_counter kLatticeGuard;

// A record of a later format than this reader knows.
constexpr long kLatticeVersion = 0;
}  // namespace

ATTRIB_LATTICE_DATA::ATTRIB_LATTICE_DATA() = default;
ATTRIB_LATTICE_DATA::ATTRIB_LATTICE_DATA(ENTITY* owner) : ATTRIB_OV(owner) {}

FFDLatticeDefinition* ATTRIB_LATTICE_DATA::lattice() const { return lattice_ ? lattice_->def : nullptr; }

void ATTRIB_LATTICE_DATA::set_lattice(FFDLatticeDefinition* lattice) {
    backup();
    lattice_ = lattice ? record_ref<ffd_lattice_record>(new ffd_lattice_record(lattice)) : record_ref<ffd_lattice_record>();
}

void ATTRIB_LATTICE_DATA::set_undeformed_body(BODY* body) {
    backup();
    if (body_ && body_ != body && !body_->is_deleted()) api_delent(body_);
    body_ = body;
}

void ATTRIB_LATTICE_DATA::release() {
    backup();
    lattice_.reset();
    if (body_ && !body_->is_deleted()) api_delent(body_);
    body_ = nullptr;
}

ENTITY* ATTRIB_LATTICE_DATA::copy_data(ENTITY_LIST& list, SCAN_TYPE) const {
    auto* c = new ATTRIB_LATTICE_DATA;
    c->copy_common(list, this);
    if (FFDLatticeDefinition* l = lattice()) {
        c->lattice_ = record_ref<ffd_lattice_record>(new ffd_lattice_record(new FFDLatticeDefinition(*l)));
        if (body_) {
            BODY* copy = nullptr;
            if (!api_copy_body(body_, copy).ok()) sys_error(-1);
            c->body_ = copy;
        }
    }
    return c;
}

ENTITY* ATTRIB_LATTICE_DATA::make_copy() const {
    auto* c = new ATTRIB_LATTICE_DATA;
    c->lattice_ = lattice_;
    c->body_ = body_;
    fixup_copy(c);
    return c;
}

void ATTRIB_LATTICE_DATA::save() const {
    save_begin(0);
    write_id_level("latticedata", 3);
    save_body();
    const FFDLatticeDefinition* l = lattice();
    write_logical(l != nullptr);
    if (l) {
        write_long(kLatticeVersion);
        write_long(l->count_x());
        write_long(l->count_y());
        write_long(l->count_z());
        write_real(l->corner_x());
        write_real(l->corner_y());
        write_real(l->corner_z());
        write_real(l->size_x());
        write_real(l->size_y());
        write_real(l->size_z());
        write_newline();
        write_long(l->point_count());
        for (int i = 0; i < l->point_count(); ++i) {
            write_position(l->point(i));
            write_newline();
        }
        ENTITY_LIST nested;
        if (body_) nested.add(body_);
        if (!api_save_entity_list_file(get_savres_file(), nested).ok()) sys_error(-1);
    }
    save_end();
}

ENTITY* ATTRIB_LATTICE_DATA::restore() {
    auto* a = new ATTRIB_LATTICE_DATA;
    a->restore_data();
    return a;
}

void ATTRIB_LATTICE_DATA::restore_data() {
    restore_common();
    if (!read_logical()) return;
    if (read_long() > kLatticeVersion) sys_error(-1);
    auto def = std::make_unique<FFDLatticeDefinition>();
    long counts[3];
    for (long& n : counts) {
        n = read_long();
        if (n < 0 || n > 100000) sys_error(-1);
    }
    def->set_count_x(static_cast<int32_t>(counts[0]));
    def->set_count_y(static_cast<int32_t>(counts[1]));
    def->set_count_z(static_cast<int32_t>(counts[2]));
    def->set_corner_x(read_real());
    def->set_corner_y(read_real());
    def->set_corner_z(read_real());
    def->set_size_x(read_real());
    def->set_size_y(read_real());
    def->set_size_z(read_real());
    // The point count is stored apart from the three counts: a file where they disagree is refused, and the
    // count must fit the data left before anything is allocated for it.
    const long n = read_count("lattice point", 6);
    if (n != counts[0] * counts[1] * counts[2]) sys_error(-1);
    for (long i = 0; i < n; ++i) def->append_point(read_position());
    lattice_ = record_ref<ffd_lattice_record>(new ffd_lattice_record(def.release()));
    ENTITY_LIST nested;
    if (!api_restore_entity_list_file(get_savres_file(), nested).ok()) sys_error(-1);
    ENTITY* first = nested[0];
    if (first && !is_BODY(first)) sys_error(-1);
    body_ = static_cast<BODY*>(first);
}

void ATTRIB_LATTICE_DATA::lose() {
    if (!entity()) return;
    release();
    ATTRIB::lose();
}

void ATTRIB_LATTICE_DATA::split_owner(ENTITY*) { release(); }
void ATTRIB_LATTICE_DATA::merge_owner(ENTITY*, logical) { release(); }

void ATTRIB_LATTICE_DATA::roll_notify(BULLETIN_TYPE, ENTITY*) {
    // Inside a roll nothing may be journalled or deleted: the attribute drops its own hold on the definition
    // and forgets the body (the history still owns it).
    lattice_.reset();
    body_ = nullptr;
}

void ATTRIB_LATTICE_DATA::trans_owner(const transf& t) {
    if (const FFDLatticeDefinition* held = lattice()) {
        // Images of the journal share the held definition: the moved points go into a copy.
        backup();
        auto* moved = new FFDLatticeDefinition(*held);
        for (int i = 0; i < moved->point_count(); ++i) moved->point(i) *= t;
        lattice_ = record_ref<ffd_lattice_record>(new ffd_lattice_record(moved));
    }
    if (body_) api_apply_transf(body_, t);
}

void ATTRIB_LATTICE_DATA::dump_data(entity_dump& d) const {
    ATTRIB_OV::dump_data(d);
    const FFDLatticeDefinition* l = lattice();
    if (!l) return;
    d.integer("nx", l->count_x());
    d.integer("ny", l->count_y());
    d.integer("nz", l->count_z());
    d.pos("corner", position(l->corner_x(), l->corner_y(), l->corner_z()));
    d.vec("size", vector(l->size_x(), l->size_y(), l->size_z()));
    for (int i = 0; i < l->point_count(); ++i) d.pos("p", l->point(i));
    // The undeformed body stands apart from the owner's walk: its own dump, without ids.
    d.text("undeformed", body_ ? debug_dump(body_, false) : std::string());
}

int32_t is_ATTRIB_LATTICE_DATA(const ENTITY* e) { return is_entity_of<ATTRIB_LATTICE_DATA>(e) ? 1 : 0; }
