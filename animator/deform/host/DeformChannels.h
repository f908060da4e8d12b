// Defining and removing the channels of a deformation's regions and deformers through the host callback,
// and writing their values back.
#pragma once

#include <cstdint>

#include "util/CountedStrings.h"

struct Deformation;
struct DeformRegion;
struct DeformerEntry;

// The region's folder after the previous region's, then its six channels with the region's current values,
// each after the one before; stops at the first failure (answered), then signals the structure change.
int32_t Deform_DefineRegionChannels(Deformation* deformation, DeformRegion* region);
// The region's six channels and its folder removed, then the structure change signalled.
int32_t Deform_RemoveRegionChannels(Deformation* deformation, DeformRegion* region);
// The deformer's folder (named with its type's name) after the previous deformer's, its amount channel
// (named with the label, empty when null), then 'DACH' so the deformer adds its own channels.
int32_t Deform_DefineEntryChannels(Deformation* deformation, DeformRegion* region, DeformerEntry* entry,
                                   const PStr* label);
// The region's current value of channel index 1 (position), 2-4 (angles), 5 (box low) or 6 (box high) into its
// channel ('TRCH' while tracking, else 'SDCH').
int32_t Deform_WriteRegionChannel(Deformation* deformation, DeformRegion* region, int32_t index, bool tracking);
int32_t Deform_WriteEntryAmount(Deformation* deformation, DeformerEntry* entry, bool tracking);
