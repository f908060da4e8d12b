// ATTRIB_MATERIAL ("color"): the display colour of a body or face, kept on the kernel entity so it is saved
// and follows copies.
#pragma once

#include "framework/app/FWColor.h"
#include "modeler/scene/ModelerEntities.h"

class ATTRIB_MATERIAL : public ATTRIB_OV {
    KERNEL_ENTITY_DECL(ATTRIB_MATERIAL, ATTRIB_OV)
public:
    ATTRIB_MATERIAL();                      // colour all zero, no owner
    explicit ATTRIB_MATERIAL(ENTITY* owner);  // joins the owner's chain; colour all zero
    ENTITY* copy_data(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY) const override;
    ENTITY* make_copy() const override;

    const ColorARGB& GetColor() const { return colour_; }
    void SetColor(const ColorARGB& c);

    // Record: "color" at level 3, ATTRIB_OV's body, then alpha, red, green and blue as reals.
    void save() const override;
    // The restore function: a default attribute read from the current file.
    static ENTITY* restore();
    void restore_data();
    void lose() override;  // without an owner nothing happens; otherwise the kernel's lose
    void dump_data(entity_dump& d) const override;

private:
    ColorARGB colour_;
};

int32_t is_ATTRIB_MATERIAL(const ENTITY* e);
#define ATTRIB_MATERIAL_TYPE (ATTRIB_MATERIAL::type_code())
