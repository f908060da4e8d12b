// The box of an element's motion path: the path sampled at every frame over the span in which its
// curves change (widened by their per-frame caches), and the Bezier handle points of the current key
// that the views draw. A path is three main curves plus three offset curves; a missing curve gives 0.
#pragma once
#include <cstdint>

#include "animator/scene/KeyCurve.h"
#include "animator/scene/NodeHeader.h"

// The frames to sample: first frame and end frame (one past the last). False when the main x curve is
// missing or the span lies wholly outside the project's frames.
bool PathExtent_FrameRange(KeyCurve* mx, KeyCurve* my, KeyCurve* mz, KeyCurve* ox, KeyCurve* oy, KeyCurve* oz,
                           int32_t* first, int32_t* end);
// Samples every frame of the span, both ends included, each point transformed by the matrix when one is
// given. False (outputs untouched) when the span is empty.
bool PathExtent_Sample(KeyCurve* mx, KeyCurve* my, KeyCurve* mz, KeyCurve* ox, KeyCurve* oy, KeyCurve* oz,
                       const double (*matrix)[4], double minimum[3], double maximum[3]);
// The handle points of the current keys (Bezier-handle keys, interpolation type 4); false when none was
// added or the main x curve has fewer than two keys.
bool PathExtent_AddKeyHandles(KeyCurve* mx, KeyCurve* my, KeyCurve* mz, KeyCurve* ox, KeyCurve* oy, KeyCurve* oz,
                              const double (*matrix)[4], double minimum[3], double maximum[3]);
// Path kind 1 the position path, 2 the second (target) path, by the element's channel layout.
bool Elem_GetPathExtent(NodeHeader* element, int16_t kind, const double (*matrix)[4], double minimum[3],
                        double maximum[3]);
