// The plug-in host's instance list as project files store it: an instance read from a project keeps
// its stored owner until the project's references are restored; its library is bound later, and only
// from the plug-in folders.
#include "animator/app/PlugProjectStore.h"

#include <cstring>

#include "animator/app/PlugHost.h"
#include "animator/files/project/PlugInChunks.h"

namespace {

PlugInstance* Of(void* instance) { return static_cast<PlugInstance*>(instance); }

void* First() { return Plug_FirstInstance(); }
void* Next(void* instance) { return Node_GetNext(&Of(instance)->header); }

void Get(void* instance, Prj_PlugInFields& out) {
    const PlugInstance* i = Of(instance);
    out.stateFlags = i->flags;
    out.level = int16_t(i->level);
    out.id = int16_t(i->id);
    out.typeCode = i->typeCode;
    out.creatorCode = i->creatorCode;
    out.path = i->path;
    const auto* bytes = static_cast<const uint8_t*>(i->controlData.Data());
    out.settings.assign(bytes, bytes + (bytes ? i->controlData.Size() : 0));
}

NodeHeader* Owner(void* instance) { return Of(instance)->owner; }

void* Append(const Prj_PlugInFields& f) {
    PlugInstance* i = Plug_NewInstance(f.id, f.typeCode, &f.path, 0, nullptr, nullptr, f.creatorCode,
                                       f.settings.empty() ? nullptr : f.settings.data(), int32_t(f.settings.size()));
    i->flags = f.stateFlags;
    i->level = f.level;
    i->ownerKind = f.ownerKind;
    i->ownerIndex = f.ownerPosition;
    Plug_LinkInstance(nullptr, i);
    return i;
}

void StoredOwner(void* instance, int32_t& kind, int32_t& position) {
    kind = Of(instance)->ownerKind;
    position = Of(instance)->ownerIndex;
}

void Attach(void* instance, NodeHeader* owner) { Of(instance)->owner = owner; }

void Drop(void* instance) {
    PlugInstance* i = Of(instance);
    Plug_UnlinkInstance(i);
    Plug_FreeInstance(&i, false);
}

const Prj_PlugInStore kStore = {First, Next, Get, Owner, Append, StoredOwner, Attach, Drop};

}  // namespace

void Plug_InstallProjectStore() { Prj_SetPlugInStore(&kStore); }
