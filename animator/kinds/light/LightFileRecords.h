// A light's records in VIRU model files: information ('LINF'), attributes ('LATR'), glow ('LGLW'), fog
// ('LFOG') and shadow ('LSHD'). The chunks' bytes are the model-file code's (ElementBlocks); these fill
// each record from a light (a null request: the current values) and apply it to a light, keying the
// channels on their last key (a channel without keys takes the value as its constant).
#pragma once
#include <cstdint>

#include "animator/files/ElementBlocks.h"
#include "animator/scene/NodeHeader.h"
#include "animator/scene/TimeBase.h"

// Option bytes 0-23 in the records' numbering are the light record's option bytes in order.
void LightInfo_Init(LightInfoRecord& record);
void LightInfo_FromLight(LightInfoRecord& record, NodeHeader* light, const EvalRequest* request, int32_t childCount,
                         int32_t descendantCount);
void LightInfo_ToLight(const LightInfoRecord& record, NodeHeader* light, int32_t* childCount, int32_t* descendantCount);

void LightAttr_Init(LightAttributesRecord& record);
void LightAttr_FromLight(LightAttributesRecord& record, NodeHeader* light, const EvalRequest* request);
void LightAttr_ToLight(const LightAttributesRecord& record, NodeHeader* light);

void LightGlow_Init(LightGlowRecord& record);
void LightGlow_FromLight(LightGlowRecord& record, NodeHeader* light, const EvalRequest* request);
void LightGlow_ToLight(const LightGlowRecord& record, NodeHeader* light);
void LightFog_Init(LightGlowRecord& record);
void LightFog_FromLight(LightGlowRecord& record, NodeHeader* light, const EvalRequest* request);
void LightFog_ToLight(const LightGlowRecord& record, NodeHeader* light);

void LightShadow_InitRecord(LightShadowRecord& record);
void LightShadow_FromLight(LightShadowRecord& record, NodeHeader* light, const EvalRequest* request);
void LightShadow_ToLight(const LightShadowRecord& record, NodeHeader* light);
