// Length and angle fields of dialogs: a value put into an edit text as a unit text, and read back from
// whatever the user wrote there ("5m 20cm", "30deg 15'").
#pragma once

#include "framework/app/FWView.h"
#include "framework/util/FWUnit.h"

#include <cstdint>

// Shows a length (in the base length unit) in the window's edit text with that ID, written in the
// unit (the metre when none is given), and gives the field the length scanner with the token-list
// test, so every edit must leave a list of length parts. Nothing when the view is no edit text.
void FWU_SetLengthField(FWViewWindow* window, int32_t id, double value, FWLengthUnit* unit);
// The same for an angle given in radians; the unit must be given (nothing without one).
void FWU_SetAngleField(FWViewWindow* window, int32_t id, double radians, FWAngleUnit* unit);
// Reads the field's text as lengths or angles: the value in the unit of the first part. Whether the
// text was read to its end is not reported; value 0 and no unit when the view is no edit text.
void FWU_GetLengthField(FWViewWindow* window, int32_t id, double& value, FWLengthUnit*& unit);
void FWU_GetAngleField(FWViewWindow* window, int32_t id, double& value, FWAngleUnit*& unit);
