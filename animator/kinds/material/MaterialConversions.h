// A surface's parameters made into the older records: the surface attribute record that model files
// keep for a group, the outline record, and the display engine's material the views draw with; and
// the surface and outline records read back into parameters.
#pragma once
#include <cstdint>

#include "animator/kinds/material/MaterialKind.h"
#include "animator/scene/GroupRecord.h"
#include "util/RecordDefaults.h"

using OutlineAttributes = GroupGOUTRecord;

// Fills each record that is given (null skips it), starting from the records' defaults.
void Material_ParamsToSurface(const MaterialParams* params, SurfaceAttributes* surface, OutlineAttributes* outline);
// Defaults, then what the given records hold; format 1 reads the surface record as format 1, any other
// value as format 0.
void Material_ParamsFromSurface(MaterialParams* params, const SurfaceAttributes* surface,
                                const OutlineAttributes* outline, int32_t format);
// The display material from parameters, or from a group's or material's channels at the request (null:
// current values). With a luminance type other than 0 or 1 the emission colour is left as it was.
void Material_DisplayFromParams(GroupDisplayMaterial* display, const MaterialParams* params);
void Material_DisplayFromChannels(GroupDisplayMaterial* display, NodeHeader* element, const EvalRequest* request);
// Scales the red, green and blue bytes (alpha, red, green, blue order) by the factor: <= 0 clears them,
// >= 1 leaves them.
void Color_ScaleRGB(uint8_t argb[4], double factor);
