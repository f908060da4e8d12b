// The flare plug-in of lights: callback, channel reconciliation and the choice of a flare.
#include "animator/kinds/flare/LightFlare.h"

#include "animator/app/PlugHost.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/CurrentTime.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/Notifications.h"
#include "framework/util/FWException.h"
#include "framework/util/FWString.h"

namespace {

LightFlareAccess gAccess{};

constexpr int32_t kFlareFolder = 3010;

PlugInstance* FlareOf(const NodeHeader* light) { return gAccess.getInstance ? gAccess.getInstance(light) : nullptr; }
void SetFlare(NodeHeader* light, PlugInstance* instance) {
    if (gAccess.setInstance) gAccess.setInstance(light, instance);
}
void SetOptions(NodeHeader* light, uint32_t options) {
    if (gAccess.setOptions) gAccess.setOptions(light, options);
}
uint32_t Options(const NodeHeader* light) { return gAccess.getOptions ? gAccess.getOptions(light) : 0; }

// The folder 3010 with everything below it, taken out of the light's channel list (null when none).
ChannelRecord* DetachFolder(NodeHeader* light) {
    ChannelRecord* list = Elem_GetChannels(light);
    ChannelRecord* folder = Chan_Find(list, kFlareFolder);
    if (!folder) return nullptr;
    ChannelRecord* chain = Chan_DetachFolder(&list, folder);
    Elem_SetChannels(light, list);
    Chan_RebuildFolderCounts(list);
    return chain;
}

void PutBack(NodeHeader* light, ChannelRecord* chain) {
    if (!chain) return;
    ChannelRecord* list = Elem_GetChannels(light);
    ChannelRecord* last = list;
    while (last && Chan_GetNext(last)) last = Chan_GetNext(last);
    Chan_InsertChain(&list, chain, last);
    Elem_SetChannels(light, list);
    Chan_RebuildFolderCounts(list);
}

void DeleteFolder(NodeHeader* light) {
    ChannelRecord* chain = DetachFolder(light);
    Chan_DestroyList(&chain);
}

void BeginScope(NodeHeader* light) { Elem_BeginChannelDefinition(light, 10, 90, kFlareFolder, 135, 30000); }

bool SameLayout(const ChannelRecord* oldChain, NodeHeader* light) {
    const ChannelRecord* fresh = Chan_Find(Elem_GetChannels(light), kFlareFolder);
    if (!oldChain || !fresh) return !oldChain && !fresh;
    return Chan_SameSubtreeShape(oldChain, fresh);
}

// Keeps the old channels (and their keys) when the new ones have the same layout; else the new ones.
void Reconcile(NodeHeader* light, PlugInstance* instance, ChannelRecord* oldChain, bool rebuilt) {
    instance->flags &= ~kFlareLayoutChanged;
    if (rebuilt && !SameLayout(oldChain, light)) {
        Chan_DestroyList(&oldChain);
        instance->flags |= kFlareLayoutChanged;
        return;
    }
    if (oldChain) {
        DeleteFolder(light);
        PutBack(light, oldChain);
    }
}

void ReportDropped(NodeHeader* light, PlugInstance* instance) {
    FWStr<255> lightName;
    Elem_GetName(light, lightName);
    FWDynamicString plugIn;
    Plug_InstanceName(plugIn, instance, false);
    std::string text = "The flare \"";
    text.append(plugIn.GetText(), plugIn.GetLength());
    text += "\" of the light \"";
    text.append(lightName.GetText(), lightName.GetLength());
    text += "\" could not be started and was removed";
    FW_ShowAlertSentence(text.c_str());
}

void FreeInstance(PlugInstance* instance, bool sendFinish) {
    if (!instance) return;
    Plug_UnlinkInstance(instance);
    Plug_FreeInstance(&instance, sendFinish);
}

}  // namespace

void Light_SetFlareAccess(const LightFlareAccess* access) { gAccess = access ? *access : LightFlareAccess{}; }

int32_t Light_FlareHostCallback(uint32_t request, int32_t size, void* block) {
    return Plug_FlareCallback(request, size, block);
}

FlareHostCallback Light_GetFlareHostCallback() { return Light_FlareHostCallback; }

void Light_AttachFlareInstance(PlugInstance* instance, NodeHeader* light) {
    if (!instance || !light) return;
    instance->owner = light;
    instance->callback = Light_FlareHostCallback;
    SetFlare(light, instance);
}

void Light_ReloadFlareChannels(NodeHeader* light) {
    PlugInstance* instance = FlareOf(light);
    if (!instance || !(instance->flags & kFlareRebuildAsked)) return;
    ChannelRecord* old = DetachFolder(light);
    BeginScope(light);
    const bool rebuilt = Plug_InitChannels(instance);
    Elem_EndChannelDefinition();
    Reconcile(light, instance, old, rebuilt);
    instance->flags &= ~kFlareRebuildAsked;
}

bool Light_LoadFlare(NodeHeader* light, int32_t fileVersion) {
    PlugInstance* instance = FlareOf(light);
    if (!instance) return false;
    ChannelRecord* old = DetachFolder(light);
    BeginScope(light);
    bool ok = Plug_Init(instance);
    if (ok) {
        Plug_ApplyInfoFlags(instance);
        ok = Plug_InitChannels(instance);
    }
    Elem_EndChannelDefinition();
    instance->flags &= ~kFlareLayoutChanged;
    if (!ok) {
        Chan_DestroyList(&old);
        DeleteFolder(light);
        SetFlare(light, nullptr);
        SetOptions(light, 0);
        ReportDropped(light, instance);
        FreeInstance(instance, false);
        return false;
    }
    if (!SameLayout(old, light) || !old) {
        Chan_DestroyList(&old);
        instance->flags |= kFlareLayoutChanged;
        return true;
    }
    (void)fileVersion;   // link words of old projects are carried by the channel layer when it reads them
    DeleteFolder(light);
    PutBack(light, old);
    return true;
}

bool Light_ChooseFlare(NodeHeader* light, int32_t index) {
    if (!light || !gAccess.setInstance) return false;
    PlugInstance* old = FlareOf(light);
    if (index <= 0) {
        SetFlare(light, nullptr);
        FreeInstance(old, true);
        DeleteFolder(light);
        return true;
    }
    const uint32_t oldOptions = Options(light);
    if (old) Plug_UnlinkInstance(old);
    ChannelRecord* oldChannels = DetachFolder(light);
    SetFlare(light, nullptr);
    PlugInstance* fresh = Plug_CreateInstance(Plug_FlareGallery(), index, Light_FlareHostCallback, light);
    bool success = false;
    bool interfaceRan = false;
    if (fresh) {
        BeginScope(light);
        if (Plug_Init(fresh)) {
            Plug_ApplyInfoFlags(fresh);
            if (Plug_InitChannels(fresh) && Plug_RunInterface(fresh)) {
                Plug_ApplyInfoFlags(fresh);
                interfaceRan = true;
                SetFlare(light, fresh);
                SetOptions(light, 1);
                success = (fresh->flags & kFlareRebuildAsked) || Plug_UpdateChannels(fresh);
            }
        }
        Elem_EndChannelDefinition();
        if (interfaceRan) Light_ReloadFlareChannels(light);
    }
    if (success) {
        if (old) Plug_FreeInstance(&old, true);
        Chan_DestroyList(&oldChannels);
        return true;
    }
    // Roll back: the old flare, its place among the live instances, its channels and its options.
    SetFlare(light, nullptr);
    FreeInstance(fresh, false);
    DeleteFolder(light);
    SetFlare(light, old);
    if (old) Plug_LinkInstance(nullptr, old);
    PutBack(light, oldChannels);
    SetOptions(light, oldOptions);
    return false;
}

bool Light_SetFlare(NodeHeader* light, int32_t index) {
    if (!light || !gAccess.setInstance) return false;
    PlugInstance* old = FlareOf(light);
    SetFlare(light, nullptr);
    FreeInstance(old, true);
    DeleteFolder(light);
    if (index <= 0) return false;
    PlugInstance* fresh = Plug_CreateInstance(Plug_FlareGallery(), index, Light_FlareHostCallback, light);
    if (!fresh) return false;
    BeginScope(light);
    bool ok = Plug_Init(fresh);
    if (ok) {
        Plug_ApplyInfoFlags(fresh);
        ok = Plug_InitChannels(fresh);
    }
    if (ok) {
        SetFlare(light, fresh);
        SetOptions(light, 1);
        ok = Plug_UpdateChannels(fresh);
    } else {
        FreeInstance(fresh, false);
    }
    Elem_EndChannelDefinition();
    return ok;
}

bool Light_RunFlareInterface(NodeHeader* light) {
    PlugInstance* instance = FlareOf(light);
    if (!instance) return false;
    Plug_SetEvalContext(instance, 5, 0, 0.0);
    Elem_UpdateChannels(light, 0);
    instance->flags &= ~kFlareLayoutChanged;
    BeginScope(light);
    const bool ran = Plug_LoadChannels(instance) && Plug_RunInterface(instance);
    if (ran) {
        if (!(instance->flags & kFlareRebuildAsked)) Plug_UpdateChannels(instance);
        Notify_Post(1, 4, 0x7FFFFF00);
    }
    Elem_EndChannelDefinition();
    if (ran) Light_ReloadFlareChannels(light);
    return instance->flags & kFlareLayoutChanged;
}

bool Light_FlareHasChannels(const NodeHeader* light) {
    const ChannelRecord* folder = Chan_Find(Elem_GetChannels(light), kFlareFolder);
    return folder && folder->descendantCount > 0;
}
