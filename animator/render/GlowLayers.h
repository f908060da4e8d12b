// Glow layers: named sets of scene elements that glow together, kept as one ordered list of the project.
#pragma once

#include <cstdint>
#include <vector>

#include "animator/scene/NodeHeader.h"

inline constexpr int16_t kGlowLayerKind = 17;   // category 0 (sub-record)
inline constexpr uint32_t kGlowLayerOn = 1u << 0;
inline constexpr uint32_t kGlowLayerMarked = 1u << 31;   // transient, cleared again by the list operations
inline constexpr uint32_t kGlowMemberOn = 1u << 0;
inline constexpr uint32_t kGlowMemberMarked = 1u << 31;

struct GlowMember {
    uint32_t flags;
    NodeHeader* element;   // not owned: a selection set or element of the scene
};

struct GlowLayer {
    NodeHeader header;
    uint8_t name[256];       // counted, at most 255 characters
    uint32_t flags;          // new layers get kGlowLayerOn
    std::vector<GlowMember> members;
    double radius;           // first value: the glow filter's radius grows with it
    double strength;         // second value: the glow filter's strength factor
};

// The project's list (null when empty).
GlowLayer*& Render_GlowLayers();

// Every operation accepts a null layer or head where it can and then does nothing and returns 0 or null.
// A new unlinked layer with flags 1 and no members; a null name gives an empty name.
GlowLayer* Render_CreateGlowLayer(const uint8_t* name, double radius, double strength);
void Render_DestroyGlowLayer(GlowLayer*& layer);
// Into an empty list the layer becomes the head; otherwise after `after`, or after the last layer.
void Render_InsertGlowLayer(GlowLayer*& head, GlowLayer* layer, GlowLayer* after);
void Render_RemoveGlowLayer(GlowLayer*& head, GlowLayer* layer);
// Unlinks every layer whose bit 31 is set and answers them as one chain in their old order.
GlowLayer* Render_ExtractMarkedGlowLayers(GlowLayer*& head);
void Render_FreeGlowLayerList(GlowLayer*& head);
void Render_FreeGlowLayers();

GlowLayer* Render_NextGlowLayer(const GlowLayer* layer);
GlowLayer* Render_PrevGlowLayer(const GlowLayer* layer);
GlowLayer* Render_GetNthGlowLayer(GlowLayer* head, int32_t n);   // 1-based; null for n <= 0 or past the end
GlowLayer* Render_FindGlowLayer(GlowLayer* head, int32_t serialId);
int32_t Render_GlowLayerIndex(const GlowLayer* layer);            // 1-based position in its list

void Render_GetGlowLayerName(const GlowLayer* layer, uint8_t name[256]);
void Render_SetGlowLayerName(GlowLayer* layer, const uint8_t* name);
uint32_t Render_GetGlowLayerFlags(const GlowLayer* layer);
void Render_SetGlowLayerFlags(GlowLayer* layer, uint32_t flags);
// Either output may be null.
void Render_GetGlowLayerValues(const GlowLayer* layer, double* radius, double* strength);
void Render_SetGlowLayerValues(GlowLayer* layer, const double* radius, const double* strength);

// True when the element was a member (all its entries are removed).
bool Render_RemoveGlowMember(GlowLayer* layer, const NodeHeader* element);
int32_t Render_CountGlowMembers(const GlowLayer* layer);
void Render_ClearGlowMarks();
