// The glow layer list of the project and its record operations.
#include "animator/render/GlowLayers.h"

#include <algorithm>
#include <cstring>

namespace {

// The list links run through the header, the record's first member.
GlowLayer* FromHeader(NodeHeader* header) { return reinterpret_cast<GlowLayer*>(header); }
NodeHeader* Header(GlowLayer* layer) { return layer == nullptr ? nullptr : &layer->header; }

}  // namespace

GlowLayer*& Render_GlowLayers() {
    static GlowLayer* head = nullptr;
    return head;
}

GlowLayer* Render_CreateGlowLayer(const uint8_t* name, double radius, double strength) {
    auto* layer = new GlowLayer{};
    Node_Init(&layer->header, kGlowLayerKind, kCategorySubRecord);
    Render_SetGlowLayerName(layer, name);
    layer->flags = kGlowLayerOn;
    layer->radius = radius;
    layer->strength = strength;
    return layer;
}

void Render_DestroyGlowLayer(GlowLayer*& layer) {
    delete layer;
    layer = nullptr;
}

void Render_InsertGlowLayer(GlowLayer*& head, GlowLayer* layer, GlowLayer* after) {
    if (layer == nullptr) return;
    if (head == nullptr) {
        Node_ClearLinks(&layer->header);
        head = layer;
        return;
    }
    Node_InsertAfter(after != nullptr ? Header(after) : Node_GetLast(Header(head)), Header(layer));
}

void Render_RemoveGlowLayer(GlowLayer*& head, GlowLayer* layer) {
    if (head == nullptr || layer == nullptr) return;
    head = FromHeader(Node_Remove(Header(head), Header(layer)));
}

GlowLayer* Render_ExtractMarkedGlowLayers(GlowLayer*& head) {
    GlowLayer* chain = nullptr;
    GlowLayer* chainTail = nullptr;
    for (GlowLayer* layer = head; layer != nullptr;) {
        GlowLayer* next = Render_NextGlowLayer(layer);
        if ((layer->flags & kGlowLayerMarked) != 0) {
            Render_RemoveGlowLayer(head, layer);
            Render_InsertGlowLayer(chain, layer, chainTail);
            chainTail = layer;
        }
        layer = next;
    }
    return chain;
}

void Render_FreeGlowLayerList(GlowLayer*& head) {
    while (head != nullptr) {
        GlowLayer* layer = head;
        Render_RemoveGlowLayer(head, layer);
        Render_DestroyGlowLayer(layer);
    }
}

void Render_FreeGlowLayers() { Render_FreeGlowLayerList(Render_GlowLayers()); }

GlowLayer* Render_NextGlowLayer(const GlowLayer* layer) {
    return layer == nullptr ? nullptr : FromHeader(Node_GetNext(&layer->header));
}

GlowLayer* Render_PrevGlowLayer(const GlowLayer* layer) {
    return layer == nullptr ? nullptr : FromHeader(Node_GetPrev(&layer->header));
}

GlowLayer* Render_GetNthGlowLayer(GlowLayer* head, int32_t n) {
    if (n <= 0) return nullptr;
    GlowLayer* layer = head;
    for (int32_t i = 1; i < n && layer != nullptr; ++i) layer = Render_NextGlowLayer(layer);
    return layer;
}

GlowLayer* Render_FindGlowLayer(GlowLayer* head, int32_t serialId) {
    return head == nullptr ? nullptr : FromHeader(Node_FindById(Header(head), serialId));
}

int32_t Render_GlowLayerIndex(const GlowLayer* layer) { return layer == nullptr ? 0 : Node_GetIndex(&layer->header); }

void Render_GetGlowLayerName(const GlowLayer* layer, uint8_t name[256]) {
    if (layer == nullptr) return;
    std::memcpy(name, layer->name, size_t(layer->name[0]) + 1);
}

void Render_SetGlowLayerName(GlowLayer* layer, const uint8_t* name) {
    if (layer == nullptr) return;
    std::memset(layer->name, 0, sizeof layer->name);
    if (name != nullptr) std::memcpy(layer->name, name, size_t(name[0]) + 1);
}

uint32_t Render_GetGlowLayerFlags(const GlowLayer* layer) { return layer == nullptr ? 0 : layer->flags; }

void Render_SetGlowLayerFlags(GlowLayer* layer, uint32_t flags) {
    if (layer != nullptr) layer->flags = flags;
}

void Render_GetGlowLayerValues(const GlowLayer* layer, double* radius, double* strength) {
    if (layer == nullptr) return;
    if (radius != nullptr) *radius = layer->radius;
    if (strength != nullptr) *strength = layer->strength;
}

void Render_SetGlowLayerValues(GlowLayer* layer, const double* radius, const double* strength) {
    if (layer == nullptr) return;
    if (radius != nullptr) layer->radius = *radius;
    if (strength != nullptr) layer->strength = *strength;
}

bool Render_RemoveGlowMember(GlowLayer* layer, const NodeHeader* element) {
    if (layer == nullptr) return false;
    auto& members = layer->members;
    const auto kept = std::remove_if(members.begin(), members.end(),
                                     [&](const GlowMember& m) { return m.element == element; });
    const bool found = kept != members.end();
    members.erase(kept, members.end());
    return found;
}

int32_t Render_CountGlowMembers(const GlowLayer* layer) {
    return layer == nullptr ? 0 : int32_t(layer->members.size());
}

void Render_ClearGlowMarks() {
    for (GlowLayer* layer = Render_GlowLayers(); layer != nullptr; layer = Render_NextGlowLayer(layer))
        layer->flags &= ~kGlowLayerMarked;
}
