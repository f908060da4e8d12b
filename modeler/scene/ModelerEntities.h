// The modeller's own classes on the kernel: the plain entity ENTITY_OV and the organisation attribute
// ATTRIB_OV that every attribute of the modeller derives from.
//
// Levels: the kernel's ENTITY is level 0 and ATTRIB level 1, so ENTITY_OV is level 1, ATTRIB_OV level 2 and
// the modeller's attributes level 3. A level-3 attribute's save body writes its own type id at level 3, then
// ATTRIB_OV's body ("ov" at level 2 and the kernel's ATTRIB links), then its own data.
#pragma once

#include "platform/kernel/Attrib.h"
#include "platform/kernel/SaveFile.h"

#include <cstdint>

class ENTITY_OV : public ENTITY {
    KERNEL_ENTITY_DECL(ENTITY_OV, ENTITY)
public:
    ENTITY_OV();
    KERNEL_ENTITY_COPY_DATA(ENTITY_OV)
    ENTITY* make_copy() const override;
    void save() const override;
    void save_body() const;
    void restore_data();
    void debug_ent(FILE* fp) const override;
    int call_method(const METHOD_ID& id, const METHOD_ARGS& args) override;
    void lose() override;
    // The entity's index in the class's debug list; -1 when there is no list and create is false.
    int lookup(logical create) const;
};

class ATTRIB_OV : public ATTRIB {
    KERNEL_ENTITY_DECL(ATTRIB_OV, ATTRIB)
public:
    ATTRIB_OV();
    explicit ATTRIB_OV(ENTITY* owner);
    KERNEL_ENTITY_COPY_DATA(ATTRIB_OV)
    ENTITY* make_copy() const override;
    void save() const override;
    // "ov" at level 2 and the kernel's ATTRIB links: the common part of every modeller attribute's record.
    void save_body() const;
    void restore_data();
    void debug_ent(FILE* fp) const override;
    int call_method(const METHOD_ID& id, const METHOD_ARGS& args) override;
    void lose() override;
};

int32_t is_ENTITY_OV(const ENTITY* e);
int32_t is_ATTRIB_OV(const ENTITY* e);

#define ENTITY_OV_TYPE (ENTITY_OV::type_code())
#define ATTRIB_OV_TYPE (ATTRIB_OV::type_code())
