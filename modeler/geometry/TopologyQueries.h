// Yes/no questions about an entity's topology and volume that decide which kernel operation a caller may use.
#pragma once

#include "platform/kernel/KernelApi.h"

// Every edge of the entity has exactly two coedges (true too for an entity without edges).
bool AcisUtil_IsTwoManifold(ENTITY* entity);
// Some edge of the entity has a single coedge.
bool AcisUtil_HasFreeEdge(ENTITY* entity);
// Some face of the entity has a free edge.
bool AcisUtil_HasFaceWithFreeEdge(ENTITY* entity);
// The body's volume is greater than resabs (an inside-out body and a sheet answer false). The model is as it
// was afterwards, its history included.
bool AcisUtil_HasPositiveVolume(BODY* body);
// The surface of some face of the body is periodic in v or in u.
bool AcisUtil_HasPeriodicFace(BODY* body);
