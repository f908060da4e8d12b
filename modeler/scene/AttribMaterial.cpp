// ATTRIB_MATERIAL: the colour attribute.
#include "modeler/scene/AttribMaterial.h"

KERNEL_ENTITY_DEF(ATTRIB_MATERIAL, ATTRIB_OV, "color")

namespace {
// Registration with the kernel: restore function, empty method table, memory manager guard.
const restore_def kMaterialRestore(ATTRIB_MATERIAL::class_def(), &ATTRIB_MATERIAL::restore);
const METHOD_TABLE kMaterialMethods;
const nifty_mmgr_counter kMaterialGuard;
}  // namespace

ATTRIB_MATERIAL::ATTRIB_MATERIAL() = default;
ATTRIB_MATERIAL::ATTRIB_MATERIAL(ENTITY* owner) : ATTRIB_OV(owner) {}

ENTITY* ATTRIB_MATERIAL::copy_data(ENTITY_LIST& list, SCAN_TYPE) const {
    auto* c = new ATTRIB_MATERIAL;
    c->copy_common(list, this);
    c->colour_ = colour_;
    return c;
}

ENTITY* ATTRIB_MATERIAL::make_copy() const {
    auto* c = new ATTRIB_MATERIAL;
    c->colour_ = colour_;
    fixup_copy(c);
    return c;
}

void ATTRIB_MATERIAL::SetColor(const ColorARGB& c) {
    backup();
    colour_ = c;
}

void ATTRIB_MATERIAL::save() const {
    save_begin(0);
    write_id_level("color", 3);
    save_body();
    write_real(colour_.alpha);
    write_real(colour_.red);
    write_real(colour_.green);
    write_real(colour_.blue);
    save_end();
}

ENTITY* ATTRIB_MATERIAL::restore() {
    auto* a = new ATTRIB_MATERIAL;
    a->restore_data();
    return a;
}

void ATTRIB_MATERIAL::restore_data() {
    restore_common();
    const float a = static_cast<float>(read_real());
    const float r = static_cast<float>(read_real());
    const float g = static_cast<float>(read_real());
    const float b = static_cast<float>(read_real());
    colour_.Set(a, r, g, b);
}

void ATTRIB_MATERIAL::lose() {
    if (!entity()) return;
    ATTRIB::lose();
}

void ATTRIB_MATERIAL::dump_data(entity_dump& d) const {
    ATTRIB_OV::dump_data(d);
    d.real("a", colour_.alpha);
    d.real("r", colour_.red);
    d.real("g", colour_.green);
    d.real("b", colour_.blue);
}

int32_t is_ATTRIB_MATERIAL(const ENTITY* e) { return is_entity_of<ATTRIB_MATERIAL>(e) ? 1 : 0; }
