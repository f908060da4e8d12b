// Unit text in edit fields: the unit scanners as the fields' acceptance test, and values in and out.
#include "framework/controls/FWUnitFields.h"

#include "framework/controls/ControlSupport.h"
#include "framework/controls/EditText.h"
#include "framework/util/FWUnitInput.h"

namespace {
EditText* FieldOf(FWViewWindow* window, int32_t id) { return dynamic_cast<EditText*>(FW_FindViewByID(window, id)); }

void Show(EditText* field, REScanner& scanner, double inUnit, const FWUnit& unit) {
    field->SetScanner(&scanner, true);
    FWDynamicString text;
    unit.Format(inUnit, text);
    field->SetText(text);
}
}  // namespace

void FWU_SetLengthField(FWViewWindow* window, int32_t id, double value, FWLengthUnit* unit) {
    FWLengthUnit& shown = unit ? *unit : FWU_GetDefaultLengthUnit();
    if (EditText* field = FieldOf(window, id)) Show(field, FWU_GetLengthScanner(), shown.FromBase(value), shown);
}

void FWU_SetAngleField(FWViewWindow* window, int32_t id, double radians, FWAngleUnit* unit) {
    if (!unit) return;
    if (EditText* field = FieldOf(window, id)) Show(field, FWU_GetAngleScanner(), unit->FromBase(radians), *unit);
}

void FWU_GetLengthField(FWViewWindow* window, int32_t id, double& value, FWLengthUnit*& unit) {
    value = 0;
    unit = nullptr;
    EditText* field = FieldOf(window, id);
    if (!field) return;
    FWDynamicString text;
    field->GetText(&text);
    FWU_ParseLength(text, value, unit);
}

void FWU_GetAngleField(FWViewWindow* window, int32_t id, double& value, FWAngleUnit*& unit) {
    value = 0;
    unit = nullptr;
    EditText* field = FieldOf(window, id);
    if (!field) return;
    FWDynamicString text;
    field->GetText(&text);
    FWU_ParseAngle(text, value, unit);
}
