#include "animator/files/ModelElements.h"

#include <algorithm>
#include <unordered_set>

#include "animator/files/AttributeBlocks.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/SceneList.h"

namespace {

// Model records made by this kind; anything else of kind 3 is a plain small record without file data.
std::unordered_set<const NodeHeader*>& LiveModels() {
    static std::unordered_set<const NodeHeader*> models;
    return models;
}

void InitModelFields(ModelElementRecord* record) {
    record->link.model = &record->small.header;
    record->filePath.Clear();
    record->sourceCode = 0;
    record->fileNumber = 0;
    record->pointTotal = record->polygonTotal = record->objectCount = record->fileWord4 = 0;
    Model_MakeBoundsEmpty(&record->small.header);
}

NodeHeader* CreateModel(const char*) {   // models take their name from their file
    auto* record = new ModelElementRecord{};
    Elem_InitSmall(&record->small, kKindModel);
    LiveModels().insert(&record->small.header);
    InitModelFields(record);
    return &record->small.header;
}

void FreeModel(NodeHeader* element) {
    ModelElementRecord* record = Model_AsRecord(element);
    if (!record) return;
    Elem_FreeLists(element);
    LiveModels().erase(element);
    delete record;
}

// A model's users belong to its file; a copy of a model element shares nothing with it.
void CopyModel(const NodeHeader*, NodeHeader*) {}

int32_t ObjectNumber(const NodeHeader* element) {
    int32_t number = 0;
    Elem_GetModelLink(element, nullptr, nullptr, &number, nullptr);
    return number;
}

// The model's one channel row: channel 40000, named by item 199 of the channel names.
constexpr int32_t kModelLayoutRows[] = {40000};

int32_t ModelChannelName(int32_t channelId) { return channelId == 40000 ? 199 : 0; }

} // namespace

void Model_RegisterKind() {
    ElementKindFunctions functions{};
    functions.create = CreateModel;
    functions.free = FreeModel;
    functions.copy = CopyModel;
    functions.channelNameId = ModelChannelName;
    functions.layoutRowNameId = ModelChannelName;
    functions.layoutRows = kModelLayoutRows;
    functions.layoutRowCount = 1;
    Elem_RegisterKindFunctions(kKindModel, functions);
}

ModelElementRecord* Model_AsRecord(NodeHeader* element) {
    if (!element || !LiveModels().count(element)) return nullptr;
    return reinterpret_cast<ModelElementRecord*>(element);   // the header is the record's first field
}

const ModelElementRecord* Model_AsRecord(const NodeHeader* element) {
    return Model_AsRecord(const_cast<NodeHeader*>(element));
}

void Model_GetFilePath(const NodeHeader* model, FS_Path& path) {
    const ModelElementRecord* record = Model_AsRecord(model);
    if (record) path = record->filePath;
    else path.Clear();
}

void Model_SetFilePath(NodeHeader* model, const FS_Path* path) {
    ModelElementRecord* record = Model_AsRecord(model);
    if (!record) return;
    if (path) record->filePath = *path;
    else record->filePath.Clear();
}

bool Model_HasFilePath(const NodeHeader* model) {
    const ModelElementRecord* record = Model_AsRecord(model);
    return record && record->filePath.GetNumNames() > 0;
}

int32_t Model_GetFileNumber(const NodeHeader* model) {
    const ModelElementRecord* record = Model_AsRecord(model);
    return record ? record->fileNumber : 0;
}

void Model_SetFileNumber(NodeHeader* model, int32_t number) {
    if (ModelElementRecord* record = Model_AsRecord(model)) record->fileNumber = number;
}

int32_t Model_GetSourceCode(const NodeHeader* model) {
    const ModelElementRecord* record = Model_AsRecord(model);
    return record ? record->sourceCode : 0;
}

void Model_SetSourceCode(NodeHeader* model, int32_t code) {
    if (ModelElementRecord* record = Model_AsRecord(model)) record->sourceCode = code;
}

void Model_SetFileInfo(const FileInfoRecord& info, NodeHeader* model) {
    ModelElementRecord* record = Model_AsRecord(model);
    if (!record) return;
    record->pointTotal = info.pointTotal;
    record->polygonTotal = info.polygonTotal;
    record->objectCount = info.objectCount;
    record->fileWord4 = info.fileWord4;
    for (int i = 0; i < 6; ++i) record->bounds[i] = info.box[i];
    record->boundsEmpty = false;
}

void Model_MakeBoundsEmpty(NodeHeader* model) {
    ModelElementRecord* record = Model_AsRecord(model);
    if (!record) return;
    record->boundsEmpty = true;
    std::fill(std::begin(record->bounds), std::end(record->bounds), 0.0);
}

void Model_AddBounds(NodeHeader* model, const double box[6]) {
    ModelElementRecord* record = Model_AsRecord(model);
    if (!record) return;
    if (record->boundsEmpty) {
        std::copy(box, box + 6, record->bounds);
        record->boundsEmpty = false;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        record->bounds[i] = std::min(record->bounds[i], box[i]);
        record->bounds[i + 3] = std::max(record->bounds[i + 3], box[i + 3]);
    }
}

bool Model_GetBounds(const NodeHeader* model, double box[6]) {
    const ModelElementRecord* record = Model_AsRecord(model);
    if (!record || record->boundsEmpty) {
        std::fill(box, box + 6, 0.0);
        return false;
    }
    std::copy(record->bounds, record->bounds + 6, box);
    return true;
}

ModelLinkRecord* Model_GetLink(NodeHeader* model) {
    ModelElementRecord* record = Model_AsRecord(model);
    return record ? &record->link : nullptr;
}

bool Model_IsUsedBy(const NodeHeader* model, const NodeHeader* element) {
    if (!model || !element) return false;
    ModelLinkRecord* link = nullptr;
    Elem_GetModelLink(element, &link, nullptr, nullptr, nullptr);
    return link && link->model == model;
}

NodeHeader* Model_FirstUser(const NodeHeader* model, ModelUserList& list) {
    list.users.clear();
    list.next = 0;
    for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e))
        if (Model_IsUsedBy(model, e)) list.users.push_back(e);
    std::stable_sort(list.users.begin(), list.users.end(),
                     [](const NodeHeader* a, const NodeHeader* b) { return ObjectNumber(a) < ObjectNumber(b); });
    return Model_NextUser(list);
}

NodeHeader* Model_NextUser(ModelUserList& list) {
    return list.next < list.users.size() ? list.users[list.next++] : nullptr;
}

void Model_FreeUsers(const NodeHeader* model) {
    ModelUserList list;
    for (NodeHeader* e = Model_FirstUser(model, list); e; e = Model_NextUser(list)) {
        Scene_RemoveElement(e);
        Elem_Free(e);
    }
}
