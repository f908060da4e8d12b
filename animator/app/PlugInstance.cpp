// Plug-in instances: their data blocks, making, copying and freeing them, the live list, and the small services
// the calls and host requests use (call header, scratch buffer, INFO flags).
#include "animator/app/PlugHost.h"

#include "animator/app/AppAlerts.h"
#include "animator/scene/SceneList.h"
#include "util/Containers.h"
#include "util/MemoryBlocks.h"

#include <cstring>
#include <new>

namespace {

PlugInstance* gLiveHead = nullptr;

// Frees what an instance owns and the record itself (it must be unlinked).
void DeleteInstance(PlugInstance* instance) {
    delete[] instance->scratch;
    instance->pluginData.Free();
    instance->controlData.Free();
    delete instance;
}

// The gallery whose files a project's plug-in of this kind is looked for among.
PlugGallery* GalleryOfKind(uint32_t kind) {
    if (kind == kPlugKindFlare) return &Plug_FlareGallery();
    if (kind == kPlugKindModel) return &Plug_ModelGallery();
    return nullptr;
}

}  // namespace

// --- Data blocks --------------------------------------------------------------------------------------------------

void PlugDataBlock::Free() {
    Mem_Free(&data);
    length = 0;
}

bool PlugDataBlock::CopyFrom(const PlugDataBlock& source) {
    Clear();
    length = source.length;
    if (source.length > 0 && source.data != nullptr) {
        try {
            data = Mem_Alloc(source.length);
        } catch (const AllocException&) {
            length = 0;
            return false;
        }
        std::memcpy(data, source.data, size_t(source.length));
    }
    return true;
}

bool PlugDataBlock::Resize(int32_t n) {
    if (n < 1) {
        Free();
        return true;
    }
    try {
        if (data == nullptr) data = Mem_Alloc(n);
        else Mem_Resize(&data, n);
    } catch (const AllocException&) {
        return false;
    }
    length = n;
    return true;
}

// --- Making and freeing -------------------------------------------------------------------------------------------

PlugInstance* Plug_NewInstance(int32_t id, uint32_t typeCode, const FS_Path* path, int32_t libraryIndex,
                               PlugHostCallback callback, NodeHeader* owner, uint32_t creatorCode,
                               const void* initialData, int32_t initialLength) {
    PlugInstance* instance = nullptr;
    try {
        instance = new PlugInstance;
        Node_Init(&instance->header, 9, 0);
        Node_ClearLinks(&instance->header);
        instance->id = id;
        instance->typeCode = typeCode;
        instance->creatorCode = creatorCode;
        if (path != nullptr) instance->path = *path;
        instance->callback = callback;
        instance->libraryIndex = libraryIndex;
        instance->owner = owner;
        if (owner != nullptr) {
            instance->ownerKind = Node_GetKind(owner);
            instance->ownerIndex = Scene_IndexInKind(owner);
        }
        instance->scratch = new uint8_t[kPlugScratchBytes];
        if (initialData != nullptr && initialLength > 0 && instance->controlData.Resize(initialLength))
            std::memcpy(instance->controlData.data, initialData, size_t(initialLength));
        return instance;
    } catch (const std::bad_alloc&) {
        if (instance != nullptr) DeleteInstance(instance);
        FWDynamicString text;
        Plug_Message(text, kPlugInstanceTexts, 87);
        App_ShowAlert(3, text);
        throw;
    }
}

void Plug_FreeInstance(PlugInstance** instance, bool sendFinish) {
    if (instance == nullptr || *instance == nullptr) return;
    const bool reports = Plug_ReportErrors();
    Plug_SetReportErrors(false);
    if (sendFinish) Plug_Finish(*instance);
    Plug_SetReportErrors(reports);
    DeleteInstance(*instance);
    *instance = nullptr;
}

// The capability cache is not copied: the copy asks the plug-in again.
void Plug_CopyInstance(const PlugInstance* source, PlugInstance** destination, NodeHeader* newOwner) {
    if (source == nullptr || destination == nullptr) return;
    const bool made = *destination == nullptr;
    try {
        if (made)
            *destination = Plug_NewInstance(0, PlugCode("????"), nullptr, 0, nullptr, nullptr, PlugCode("????"),
                                            nullptr, 0);
        PlugInstance* copy = *destination;
        copy->flags = source->flags;
        copy->options = source->options;
        copy->level = source->level;
        copy->id = source->id;
        copy->typeCode = source->typeCode;
        copy->creatorCode = source->creatorCode;
        copy->path = source->path;
        copy->libraryIndex = source->libraryIndex;
        copy->callback = source->callback;
        copy->evalMode = source->evalMode;
        copy->evalFrame = source->evalFrame;
        copy->evalTime = source->evalTime;
        copy->scratchUsed = source->scratchUsed;
        copy->owner = newOwner;
        copy->ownerKind = newOwner != nullptr ? Node_GetKind(newOwner) : 0;
        copy->ownerIndex = newOwner != nullptr ? Scene_IndexInKind(newOwner) : 0;
        copy->pluginData.Free();
        copy->controlData.Free();
        if (!copy->pluginData.CopyFrom(source->pluginData) || !copy->controlData.CopyFrom(source->controlData))
            throw std::bad_alloc();
        Plug_LinkInstance(nullptr, copy);
    } catch (...) {
        if (made && *destination != nullptr) DeleteInstance(*destination);
        *destination = nullptr;
    }
}

// --- Live list ----------------------------------------------------------------------------------------------------

void Plug_LinkInstance(PlugInstance* after, PlugInstance* instance) {
    if (instance == nullptr) return;
    if (gLiveHead == nullptr) {
        Node_ClearLinks(&instance->header);
        gLiveHead = instance;
        return;
    }
    NodeHeader* anchor = after != nullptr ? &after->header : Node_GetLast(&gLiveHead->header);
    Node_InsertAfter(anchor, &instance->header);
}

void Plug_UnlinkInstance(PlugInstance* instance) {
    if (instance == nullptr || gLiveHead == nullptr) return;
    NodeHeader* head = Node_Remove(&gLiveHead->header, &instance->header);
    gLiveHead = reinterpret_cast<PlugInstance*>(head);
}

PlugInstance* Plug_FirstInstance() { return gLiveHead; }

void Plug_FreeAllInstances() {
    const bool reports = Plug_ReportErrors();
    Plug_SetReportErrors(false);
    PlugInstance* instance = gLiveHead;
    gLiveHead = nullptr;
    while (instance != nullptr) {
        auto* next = reinterpret_cast<PlugInstance*>(Node_GetNext(&instance->header));
        Plug_FreeInstance(&instance, true);
        instance = next;
    }
    Plug_SetReportErrors(reports);
}

PlugInstance* Plug_FindInstanceByPath(const FS_Path& path) {
    for (PlugInstance* i = gLiveHead; i != nullptr; i = reinterpret_cast<PlugInstance*>(Node_GetNext(&i->header)))
        if (FS_Path::IsEqual(i->path, path)) return i;
    return nullptr;
}

bool Plug_WarnFlaggedInstances() {
    int32_t flagged = 0;
    for (PlugInstance* i = gLiveHead; i != nullptr; i = reinterpret_cast<PlugInstance*>(Node_GetNext(&i->header)))
        if (uint32_t(Plug_InfoFlags(i)) & 0x80000000u) ++flagged;
    if (flagged == 0) return true;
    FWDynamicString text;
    Plug_Message(text, kPlugInstanceTexts, flagged == 1 ? 89 : 90);
    App_ShowAlert(1, text);
    return false;
}

void Plug_RebindLibrary(PlugInstance* instance) {
    if (instance == nullptr) return;
    instance->libraryIndex = 0;
    PlugGallery* gallery = GalleryOfKind(instance->typeCode);
    if (gallery == nullptr || instance->path.GetNumNames() == 0) return;
    const int32_t entry = Gallery_FindByName(*gallery, instance->path.LastName());
    if (entry == 0) return;
    FS_Path installed;
    Gallery_GetPath(*gallery, entry, installed);
    instance->path = installed;
    instance->libraryIndex = Plug_FindLibrary(instance->typeCode, installed);
    if (instance->libraryIndex == 0 && Plug_IsPlugInFile(installed, instance->typeCode))
        instance->libraryIndex = Plug_AddLibrary(instance->typeCode, installed);
}

// --- Services -----------------------------------------------------------------------------------------------------

void Plug_SetEvalContext(PlugInstance* instance, int32_t mode, int32_t frame, double time) {
    if (instance == nullptr) return;
    instance->evalMode = mode;
    instance->evalFrame = frame;
    instance->evalTime = time;
}

void Plug_FillCallHeader(const PlugInstance* instance, PluginInfoRec& header) {
    header.controlData = instance->controlData.data;
    header.theControlDataSize = instance->controlData.length;
    header.pluginData = instance->pluginData.data;
    header.thePluginDataSize = instance->pluginData.length;
    header.callback = instance->callback;
    header.instance = const_cast<PlugInstance*>(instance);
}

void Plug_ScratchReset(PlugInstance* instance) {
    if (instance != nullptr) instance->scratchUsed = 0;
}

void* Plug_ScratchAlloc(PlugInstance* instance, int32_t n) {
    if (instance == nullptr || instance->scratch == nullptr || n < 0 || n > instance->scratchCapacity) return nullptr;
    if (instance->scratchUsed + n > instance->scratchCapacity) instance->scratchUsed = 0;
    void* block = instance->scratch + instance->scratchUsed;
    instance->scratchUsed += n;
    return block;
}

int32_t Plug_InfoFlags(PlugInstance* instance) {
    if (instance == nullptr) return 0;
    PlugInfoTexts info;
    return Plug_GetInfo(instance, info) ? info.flags : 0;
}

void Plug_ApplyInfoFlags(PlugInstance* instance) {
    if (instance == nullptr) return;
    PlugInfoTexts info;
    if (!Plug_GetInfo(instance, info)) return;
    const int32_t f = info.flags;
    if (f & 1) {
        if (!(f & 2)) instance->options &= ~1;
        if (!(f & 4)) instance->options &= ~2;
        if (!(f & 8)) instance->options &= ~4;
    } else {
        instance->options &= ~6;
    }
}
