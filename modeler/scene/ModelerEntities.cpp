// The modeller's plain entity and organisation attribute.
#include "modeler/scene/ModelerEntities.h"

#include <vector>

KERNEL_ENTITY_DEF(ENTITY_OV, ENTITY, "ov")
KERNEL_ENTITY_DEF(ATTRIB_OV, ATTRIB, "ov")

// ---- ENTITY_OV ---------------------------------------------------------------------------------------------
ENTITY_OV::ENTITY_OV() = default;

ENTITY* ENTITY_OV::make_copy() const {
    auto* c = new ENTITY_OV;
    fixup_copy(c);
    return c;
}

void ENTITY_OV::save() const {
    save_begin(0);
    save_body();
    save_end();
}
void ENTITY_OV::save_body() const {
    write_id_level("ov", 1);
    save_common();
}
void ENTITY_OV::restore_data() { restore_common(); }
void ENTITY_OV::debug_ent(FILE* fp) const { ENTITY::debug_ent(fp); }
int ENTITY_OV::call_method(const METHOD_ID& id, const METHOD_ARGS& args) { return ENTITY::call_method(id, args); }
void ENTITY_OV::lose() { ENTITY::lose(); }

int ENTITY_OV::lookup(logical create) const {
    static std::vector<const ENTITY_OV*> list;
    if (list.empty() && !create) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == this) return static_cast<int>(i);
    if (!create) return -1;
    list.push_back(this);
    return static_cast<int>(list.size()) - 1;
}

// ---- ATTRIB_OV ---------------------------------------------------------------------------------------------
ATTRIB_OV::ATTRIB_OV() = default;
ATTRIB_OV::ATTRIB_OV(ENTITY* owner) : ATTRIB(owner) {}

ENTITY* ATTRIB_OV::make_copy() const {
    auto* c = new ATTRIB_OV;
    fixup_copy(c);
    return c;
}

void ATTRIB_OV::save() const {
    save_begin(0);
    save_body();
    save_end();
}
void ATTRIB_OV::save_body() const {
    write_id_level("ov", 2);
    save_common();
}
void ATTRIB_OV::restore_data() { restore_common(); }
void ATTRIB_OV::debug_ent(FILE* fp) const { ATTRIB::debug_ent(fp); }
int ATTRIB_OV::call_method(const METHOD_ID& id, const METHOD_ARGS& args) { return ATTRIB::call_method(id, args); }
void ATTRIB_OV::lose() { ATTRIB::lose(); }

int32_t is_ENTITY_OV(const ENTITY* e) { return is_entity_of<ENTITY_OV>(e) ? 1 : 0; }
int32_t is_ATTRIB_OV(const ENTITY* e) { return is_entity_of<ATTRIB_OV>(e) ? 1 : 0; }
