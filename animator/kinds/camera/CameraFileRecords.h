// A camera's records in VIRU model files: the camera information ('CINF', the camera as it stands at one
// time) and the older camera attributes ('CATR', a set of render settings, read only). The chunks'
// bytes are the model-file code's (ElementBlocks); these are the conversions to and from a camera and
// the project's render settings.
#pragma once
#include <cstdint>

#include "animator/files/ElementBlocks.h"
#include "animator/scene/NodeHeader.h"
#include "animator/scene/TimeBase.h"

using CameraInfoBlock = CameraInfoRecord;
using CameraAttributeBlock = CameraAttributesRecord;

void CameraInfo_Init(CameraInfoBlock& block);
// A null request reads the current values.
void CameraInfo_FromCamera(CameraInfoBlock& block, NodeHeader* camera, const EvalRequest* request, int32_t childCount,
                           int32_t descendantCount);
// Gives a newly read camera the block's values (no undo, no notification) and hands back the counts.
void CameraInfo_ApplyToCamera(const CameraInfoBlock& block, NodeHeader* camera, int32_t* childCount,
                              int32_t* descendantCount);
// The defaults, with gamma 1.0, anti-aliasing level 2 and spread 0 for the fields a short chunk leaves.
void CameraAttributes_Init(CameraAttributeBlock& block);
// Replaces the project's render settings with the block's values; the others keep theirs.
void CameraAttributes_ToRenderSettings(const CameraAttributeBlock& block, const NodeHeader* camera);
