// A light's flare plug-in: the host callback every flare instance gets, and attaching, choosing,
// replacing and removing a light's flare with its channels (folder 3010, category 10). The light kind
// owns the record fields; it lends them here through an access table, and until it registers one no
// light has a flare (the operations that would install one fail).
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"

struct PlugInstance;

struct LightFlareAccess {
    PlugInstance* (*getInstance)(const NodeHeader* light);
    void (*setInstance)(NodeHeader* light, PlugInstance* instance);
    uint32_t (*getOptions)(const NodeHeader* light);   // the flare option word; bits 0-6 edited by the dialog
    void (*setOptions)(NodeHeader* light, uint32_t options);
};
void Light_SetFlareAccess(const LightFlareAccess* access);   // null: no light has a flare

// Flare instance state bits.
inline constexpr int32_t kFlareLayoutChanged = 1 << 1;
inline constexpr int32_t kFlareRebuildAsked = 1 << 5;

int32_t Light_FlareHostCallback(uint32_t request, int32_t size, void* block);
using FlareHostCallback = int32_t (*)(uint32_t request, int32_t size, void* block);
FlareHostCallback Light_GetFlareHostCallback();

void Light_AttachFlareInstance(PlugInstance* instance, NodeHeader* light);
// Completes an instance the project reader attached; false (and no flare, options 0) when the plug-in
// refused 'INIT' or 'ICHN'. A dropped flare is reported by light and plug-in name.
bool Light_LoadFlare(NodeHeader* light, int32_t fileVersion);
// Index 0 or below removes the flare (true). Otherwise a new instance of flare gallery entry `index` with
// its settings interface; any failure gives the light back its old instance, channels and options.
bool Light_ChooseFlare(NodeHeader* light, int32_t index);
// The importer's variant without the settings interface.
bool Light_SetFlare(NodeHeader* light, int32_t index);
bool Light_RunFlareInterface(NodeHeader* light);   // true when the plug-in's channels changed layout
void Light_ReloadFlareChannels(NodeHeader* light);
bool Light_FlareHasChannels(const NodeHeader* light);
