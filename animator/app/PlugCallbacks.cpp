// The host callbacks: the size and code checks every request goes through, which requests each of the three
// callbacks answers, and the answers about memory, identity, time, progress, names and scene objects.
#include "animator/app/PlugHost.h"

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"
#include "framework/app/FWPlatform.h"
#include "util/Containers.h"
#include "util/MemoryBlocks.h"
#include "util/StringLists.h"
#include "util/UserFeedback.h"

#include <cstring>
#include <memory>
#include <unordered_set>

void Plug_RecordAllocation(int32_t freeMemory, int32_t growth, int32_t failedBlock);

namespace {

// The request set: each code with the size of its record.
struct RequestSize {
    uint32_t code;
    int32_t size;
};
constexpr RequestSize kRequests[] = {
    {PlugCode("RCHN"), sizeof(HostInstanceRecord)},     {PlugCode("RSET"), sizeof(HostInstanceRecord)},
    {PlugCode("CHEK"), sizeof(HostCodeRecord)},         {PlugCode("CREA"), sizeof(HostCodeRecord)},
    {PlugCode("DELG"), sizeof(HostGroupRecord)},        {PlugCode("FREE"), sizeof(HostSizeRecord)},
    {PlugCode("MFRE"), sizeof(HostFreeRecord)},         {PlugCode("PFRE"), sizeof(HostFreeRecord)},
    {PlugCode("SYNC"), sizeof(HostCodeRecord)},         {PlugCode("BATR"), sizeof(HostGroupRecordRequest)},
    {PlugCode("BMAP"), sizeof(HostGroupRecordRequest)}, {PlugCode("CFIG"), sizeof(HostConfigureRec)},
    {PlugCode("CPYG"), sizeof(HostCopyGroupRecord)},    {PlugCode("DCHN"), sizeof(HostChannelIdRec)},
    {PlugCode("GATR"), sizeof(HostGroupRecordRequest)}, {PlugCode("GBLR"), sizeof(HostGroupRecordRequest)},
    {PlugCode("GINF"), sizeof(HostGroupRecordRequest)}, {PlugCode("MMAL"), sizeof(HostAllocateRecord)},
    {PlugCode("PMAL"), sizeof(HostAllocateRecord)},     {PlugCode("RMAP"), sizeof(HostGroupRecordRequest)},
    {PlugCode("TATR"), sizeof(HostGroupRecordRequest)}, {PlugCode("TMAP"), sizeof(HostGroupRecordRequest)},
    {PlugCode("ADDG"), sizeof(HostNewGroupRecord)},     {PlugCode("ALOC"), sizeof(HostDataBlocksRecord)},
    {PlugCode("DCHF"), sizeof(HostDeleteKeysRec)},      {PlugCode("DCHK"), sizeof(HostDeleteKeysRec)},
    {PlugCode("GCHN"), sizeof(HostChannelValueRec)},    {PlugCode("SCHN"), sizeof(HostChannelValueRec)},
    {PlugCode("ACHF"), sizeof(HostFrameValueRec)},      {PlugCode("ADDF"), sizeof(HostAddFacetRecord)},
    {PlugCode("GCHF"), sizeof(HostFrameValueRec)},      {PlugCode("AARV"), sizeof(HostAddVertexArrayRec)},
    {PlugCode("ACHK"), sizeof(HostAddKeyRec)},          {PlugCode("GCHK"), sizeof(HostGetKeyRec)},
    {PlugCode("GARV"), sizeof(HostGetVertexArrayRec)},  {PlugCode("GETF"), sizeof(HostGetFacetRecord)},
    {PlugCode("SCHK"), sizeof(HostSetKeysRec)},         {PlugCode("GCHI"), sizeof(HostChannelInfoRec)},
    {PlugCode("TINF"), sizeof(HostTimeInfoRec)},        {PlugCode("VERS"), sizeof(HostVersionRec)},
    {PlugCode("GETV"), sizeof(HostGetVertexRecord)},    {PlugCode("ADDV"), sizeof(HostAddVertexRecord)},
    {PlugCode("GNAM"), sizeof(HostNameRec)},            {PlugCode("SNAM"), sizeof(HostNameRec)},
    {PlugCode("DUPG"), sizeof(HostDuplicateRecord)},    {PlugCode("UOBJ"), sizeof(HostObjectInfoRec)},
    {PlugCode("ACHN"), sizeof(HostAddChannelRec)},      {PlugCode("PCHN"), sizeof(HostPlaceChannelRec)},
    {PlugCode("GETG"), sizeof(HostGetGroupRecord)},     {PlugCode("STAT"), sizeof(HostStatusRec)},
    {PlugCode("AOBJ"), sizeof(HostAddObjectRec)},
};
static_assert(sizeof kRequests / sizeof kRequests[0] == 51);

const RequestSize* FindRequest(uint32_t code) {
    for (const RequestSize& request : kRequests)
        if (request.code == code) return &request;
    return nullptr;
}

constexpr uint32_t kInfoAnswers[] = {PlugCode("ALOC"), PlugCode("CHEK"), PlugCode("CREA"),
                                     PlugCode("FREE"), PlugCode("MFRE"), PlugCode("MMAL"),
                                     PlugCode("PFRE"), PlugCode("PMAL"), PlugCode("VERS")};
constexpr uint32_t kFlareAnswers[] = {
    PlugCode("ACHF"), PlugCode("ACHK"), PlugCode("ACHN"), PlugCode("ALOC"), PlugCode("AOBJ"), PlugCode("CHEK"),
    PlugCode("CREA"), PlugCode("DCHF"), PlugCode("DCHK"), PlugCode("DCHN"), PlugCode("FREE"), PlugCode("GCHF"),
    PlugCode("GCHI"), PlugCode("GCHK"), PlugCode("GCHN"), PlugCode("GNAM"), PlugCode("MFRE"), PlugCode("MMAL"),
    PlugCode("PCHN"), PlugCode("PFRE"), PlugCode("PMAL"), PlugCode("RCHN"), PlugCode("SCHK"), PlugCode("SCHN"),
    PlugCode("SNAM"), PlugCode("SYNC"), PlugCode("TINF"), PlugCode("UOBJ"), PlugCode("VERS")};

template <size_t N>
bool Answers(const uint32_t (&codes)[N], uint32_t code) {
    for (uint32_t c : codes)
        if (c == code) return true;
    return false;
}

// The record's instance word, or null.
PlugInstance* InstanceOf(void* record) {
    return record != nullptr ? static_cast<PlugInstance*>(*static_cast<void**>(record)) : nullptr;
}

template <typename R>
R* Checked(void* record) {
    return record != nullptr && InstanceOf(record) != nullptr ? static_cast<R*>(record) : nullptr;
}

int32_t gLastError = 0;

// --- Memory -------------------------------------------------------------------------------------------------------

int32_t FreeMemoryFor(const PlugInstance* instance) {
    return instance->typeCode == kPlugKindFlare ? 131072 : 8388608;
}

int32_t AnswerFreeMemory(void* record) {
    auto* r = Checked<HostSizeRecord>(record);
    if (r == nullptr) return 3;
    r->bytes = FreeMemoryFor(InstanceOf(record));
    return 0;
}

int32_t AnswerAllocate(void* record) {
    auto* r = Checked<HostDataBlocksRecord>(record);
    if (r == nullptr || r->sizeA < 0 || r->sizeB < 0) return 3;
    PlugInstance* instance = InstanceOf(record);
    int32_t growth = 0;
    if (r->sizeB != instance->pluginData.length) growth += r->sizeB;
    if (r->sizeA != instance->controlData.length) growth += r->sizeA;
    gLastError = 0;
    if (instance->pluginData.length != r->sizeB) {
        if (Plug_ResizeBlock(&instance->pluginData, r->sizeB, 10) != 0) {
            Plug_RecordAllocation(FreeMemoryFor(instance), growth, gLastError);
            return 1;
        }
        r->blockB = instance->pluginData.data;
    }
    if (instance->controlData.length != r->sizeA) {
        if (Plug_ResizeBlock(&instance->controlData, r->sizeA, 0) != 0) {
            Plug_RecordAllocation(FreeMemoryFor(instance), growth, gLastError);
            return 1;
        }
        r->blockA = instance->controlData.data;
    }
    Plug_RecordAllocation(FreeMemoryFor(instance), growth, 0);
    return 0;
}

// A negative size is refused; the block at 8 stays as it was when memory runs out.
// The memory blocks the host gave plug-ins: only these may be resized or freed through a request, so a
// stale or foreign address is refused instead of reaching the allocator.
std::unordered_set<void*>& GivenBlocks() {
    static std::unordered_set<void*> blocks;
    return blocks;
}

int32_t AnswerMemAlloc(void* record) {
    auto* r = Checked<HostAllocateRecord>(record);
    if (r == nullptr || r->size < 0) return 3;
    if (r->block != nullptr && !GivenBlocks().count(r->block)) return 3;
    try {
        if (r->block == nullptr) {
            r->block = Mem_Alloc(r->size);
            GivenBlocks().insert(r->block);
        } else {
            void* block = r->block;
            Mem_Resize(&block, r->size);
            GivenBlocks().erase(r->block);
            GivenBlocks().insert(block);
            r->block = block;
        }
    } catch (const AllocException&) {
        return 1;
    }
    return 0;
}

int32_t AnswerMemFree(void* record) {
    auto* r = Checked<HostFreeRecord>(record);
    if (r == nullptr || r->block == nullptr || !GivenBlocks().count(r->block)) return 3;
    GivenBlocks().erase(r->block);
    Mem_Free(&r->block);
    return 0;
}

// --- Identity and time --------------------------------------------------------------------------------------------

int32_t AnswerCreator(void* record) {
    if (record == nullptr) return 3;
    static_cast<HostCodeRecord*>(record)->code = kPlugHostAnimator;
    return 0;
}

int32_t AnswerVersion(void* record) {
    if (record == nullptr) return 3;
    auto* r = static_cast<HostVersionRec*>(record);
    r->major = 2;
    r->minor = 9;
    r->third = 1;
    r->fourth = 0;
    std::memset(r->text, 0, sizeof r->text);
    PString_FromC(r->text, "S.0.1");
    r->region = PlugCode("USA_");
    return 0;
}

int32_t AnswerCheck(void* record) {
    if (Checked<HostCodeRecord>(record) == nullptr) return 3;
    return Plug_CheckHostSelector(static_cast<HostCodeRecord*>(record)->code);
}

int32_t AnswerTimeInfo(void* record) {
    auto* r = Checked<HostTimeInfoRec>(record);
    if (r == nullptr) return 3;
    const TimeSettings& time = Time_Settings();
    r->startTime = time.startTime;
    r->currentTime = time.currentTime;
    r->framesPerSecond = time.frameRate;
    r->fields = time.fields != 0 ? 1 : 0;
    r->frameCount = time.totalFrames;
    r->framesSkipped = time.stepMode == 1 && time.frameStep > 1 ? time.frameStep - 1 : 0;
    switch (time.selectionMode) {
        case kSelectAllFrames:
            r->firstFrame = 0;
            r->lastFrame = time.totalFrames - 1;
            break;
        case kSelectRange:
            r->firstFrame = time.rangeStart - 1;
            r->lastFrame = time.rangeEnd - 1;
            if (time.reverse) std::swap(r->firstFrame, r->lastFrame);
            break;
        case kSelectCurrentFrame:
            r->firstFrame = r->lastFrame = time.currentFrame - 1;
            break;
        default: break;
    }
    return 0;
}

// --- Progress -----------------------------------------------------------------------------------------------------

struct PlugStatus {
    std::unique_ptr<User_Progress> section;
};
std::unique_ptr<PlugStatus> gStatus;
FWDynamicString gStatusTitle;
int32_t gStatusState = 0;

int32_t AnswerStatus(void* record) {
    auto* r = Checked<HostStatusRec>(record);
    if (r == nullptr) return 3;
    if (gStatusState == 1 && gStatus != nullptr) {
        FWStr<255> title;
        MacRes_GetString(title, kPlugStatusTexts, 13);
        gStatus->section = std::make_unique<User_Progress>(title, 30);
        gStatusState = 2;
    }
    if (gStatus != nullptr) {
        if (r->started != 0) User_SetProgress(uint64_t(r->currentValue > 0 ? r->currentValue : 0));
        else User_AddProgressStep(FWStr<255>(), FWStr<255>(), r->firstValue, r->lastValue, 0);
    }
    const int32_t result = User_IsCancelKeyDown() ? 4 : 0;
    r->started = FW_TickCount() + 30;
    User_SpinCursor();
    return result;
}

// --- Names and objects --------------------------------------------------------------------------------------------

NodeHeader* ElementOf(PlugInstance* instance, int32_t id) {
    return id == 0 ? instance->owner : Scene_FindById(id);
}

int32_t AnswerGetName(void* record) {
    auto* r = Checked<HostNameRec>(record);
    if (r == nullptr) return 3;
    NodeHeader* element = ElementOf(InstanceOf(record), r->elementId);
    if (element == nullptr) return 3;
    FWDynamicString name;
    Elem_GetName(element, name);
    r->name[0] = uint8_t(name.GetLength() < 255 ? name.GetLength() : 255);
    std::memcpy(r->name + 1, name.GetText(), r->name[0]);
    return 0;
}

int32_t AnswerSetName(void* record) {
    auto* r = Checked<HostNameRec>(record);
    if (r == nullptr) return 3;
    NodeHeader* element = ElementOf(InstanceOf(record), r->elementId);
    if (element == nullptr) return 3;
    FWDynamicString name(reinterpret_cast<const char*>(r->name + 1), r->name[0]);
    Elem_SetName(element, name);
    Notify_PostRecord(31, element, 0x4FFFFFF);
    Notify_Post(15, 412, 0x7FFFF0FF);
    return 0;
}

bool HasModelPlugIn(const NodeHeader* group) {
    for (PlugInstance* i = Plug_FirstInstance(); i != nullptr;
         i = reinterpret_cast<PlugInstance*>(Node_GetNext(&i->header)))
        if (i->owner == group && i->typeCode == kPlugKindModel) return true;
    return false;
}

// The object code of a full element; false for IK handles, which report no code.
bool ObjectCode(const NodeHeader* element, uint32_t& code) {
    static constexpr const char* kLights[] = {"CLTE", "PLTE", "RLTE", "ALTE", "SLTE", "TLTE"};
    switch (Node_GetKind(element)) {
        case 1: code = PlugCode("CAMA"); return true;
        case 4: {
            const int32_t type = Light_GetType(element);
            const char* name = type >= 1 && type <= 6 ? kLights[type - 1] : "CLTE";
            code = (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
                   (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
            return true;
        }
        case 5: code = HasModelPlugIn(element) ? PlugCode("PLUG") : PlugCode("GRUP"); return true;
        case 6: code = PlugCode("EFFR"); return true;
        case 10: code = PlugCode("SMOK"); return true;
        default: return false;
    }
}

void DescribeElement(HostObjectInfoRec* r, const NodeHeader* element) {
    r->elementId = Node_GetId(element);
    FWDynamicString name;
    Elem_GetName(element, name);
    r->name[0] = uint8_t(name.GetLength() < 255 ? name.GetLength() : 255);
    std::memcpy(r->name + 1, name.GetText(), r->name[0]);
    const NodeHeader* parent = Node_GetParent(element);
    r->parentId = parent != nullptr ? Node_GetId(parent) : 0;
}

int32_t AnswerObjectInfo(void* record) {
    auto* r = Checked<HostObjectInfoRec>(record);
    if (r == nullptr) return 3;
    if (r->index == -1) {
        r->sceneIndex = Scene_CountFull();
        return 0;
    }
    if (r->index == 0) {
        NodeHeader* owner = InstanceOf(record)->owner;
        if (owner == nullptr) return 3;
        DescribeElement(r, owner);
        r->typeCode = PlugCode("PLUG");
        r->sceneIndex = Node_GetCategory(owner) == kCategoryFull ? Scene_IndexOfFull(owner) : 0;
        return 0;
    }
    if (r->index < -1 || r->index > Scene_CountFull()) return 3;
    NodeHeader* element = Scene_NthFull(r->index);
    DescribeElement(r, element);
    r->sceneIndex = r->index;
    uint32_t code = 0;
    if (ObjectCode(element, code)) r->typeCode = code;
    return 0;
}

// --- The callbacks ------------------------------------------------------------------------------------------------

// Requests of this callback's set that the host answers here; channel and key requests, object creation and
// geometry are not available yet and answer 2 (unsupported), never success.
int32_t Dispatch(uint32_t request, int32_t size, void* record, bool answered) {
    int32_t result = Plug_CheckHostBlockSize(request, size);
    if (result == 0) result = Plug_CheckHostSelector(request);
    if (result != 0) return result;
    if (!answered) return 0;
    switch (request) {
        case PlugCode("FREE"): return AnswerFreeMemory(record);
        case PlugCode("ALOC"): return AnswerAllocate(record);
        case PlugCode("MMAL"):
        case PlugCode("PMAL"): return AnswerMemAlloc(record);
        case PlugCode("MFRE"):
        case PlugCode("PFRE"): return AnswerMemFree(record);
        case PlugCode("CREA"): return AnswerCreator(record);
        case PlugCode("VERS"): return AnswerVersion(record);
        case PlugCode("CHEK"): return AnswerCheck(record);
        case PlugCode("SYNC"): return 0;
        case PlugCode("TINF"): return AnswerTimeInfo(record);
        case PlugCode("STAT"): return AnswerStatus(record);
        case PlugCode("GNAM"): return AnswerGetName(record);
        case PlugCode("SNAM"): return AnswerSetName(record);
        case PlugCode("UOBJ"): return AnswerObjectInfo(record);
        default: return 2;
    }
}

}  // namespace

int16_t Plug_ResizeBlock(PlugDataBlock* block, int32_t newSize, int16_t errorBase) {
    if (block->Resize(newSize)) return 0;
    gLastError = errorBase + 1;
    return 1;
}

int32_t Plug_LastErrorCode() { return gLastError; }

int32_t Plug_CheckHostBlockSize(uint32_t code, int32_t size) {
    const RequestSize* request = FindRequest(code);
    if (request == nullptr) return 2;
    return request->size == size ? 0 : 3;
}

int32_t Plug_CheckHostSelector(uint32_t code) { return FindRequest(code) != nullptr ? 0 : 3; }

int32_t Plug_InfoCallback(uint32_t request, int32_t size, void* record) {
    return Dispatch(request, size, record, Answers(kInfoAnswers, request));
}

int32_t Plug_FlareCallback(uint32_t request, int32_t size, void* record) {
    return Dispatch(request, size, record, Answers(kFlareAnswers, request));
}

int32_t Plug_ModelCallback(uint32_t request, int32_t size, void* record) {
    return Dispatch(request, size, record, true);
}

void Plug_BeginStatus(const FWString& title) {
    gStatusTitle.Assign(title.GetText(), title.GetLength() < 255 ? title.GetLength() : 255);
    gStatusState = 1;
    gStatus = std::make_unique<PlugStatus>();
}

void Plug_EndStatus() {
    gStatus.reset();
    gStatusState = 0;
}

int32_t Plug_StatusState() { return gStatusState; }
