#include "animator/files/MaterialElements.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"

namespace {

std::unordered_set<const NodeHeader*>& LiveMaterials() {
    static std::unordered_set<const NodeHeader*> materials;
    return materials;
}

NodeHeader* CreateMaterial(const char* name) {
    auto* record = new MaterialElementRecord{};
    Elem_InitSmall(&record->small, kKindMaterial);
    LiveMaterials().insert(&record->small.header);
    if (name) Elem_SetName(&record->small.header, FWStr<255>(name));
    return &record->small.header;
}

void FreeMaterial(NodeHeader* element) {
    MaterialElementRecord* record = Material_AsRecord(element);
    if (!record) return;
    Elem_FreeLists(element);
    LiveMaterials().erase(element);
    delete record;
}

void CopyMaterial(const NodeHeader* source, NodeHeader* target) {
    MaterialElementRecord* from = Material_AsRecord(const_cast<NodeHeader*>(source));
    MaterialElementRecord* to = Material_AsRecord(target);
    if (!from || !to) return;
    Elem_FreeLists(target);
    Elem_CopyCommon(source, target);
    std::copy(std::begin(from->words), std::end(from->words), to->words);
}

} // namespace

NodeHeader* Material_NewRecord(const char* name) { return CreateMaterial(name); }
void Material_FreeRecord(NodeHeader* material) { FreeMaterial(material); }
void Material_CopyRecord(const NodeHeader* source, NodeHeader* target) { CopyMaterial(source, target); }

void Material_RegisterRecordKind() {
    ElementKindFunctions functions{};
    functions.create = CreateMaterial;
    functions.free = FreeMaterial;
    functions.copy = CopyMaterial;
    Elem_RegisterKindFunctions(kKindMaterial, functions);
}

MaterialElementRecord* Material_AsRecord(NodeHeader* element) {
    if (!element || !LiveMaterials().count(element)) return nullptr;
    return reinterpret_cast<MaterialElementRecord*>(element);   // the header is the record's first field
}

uint32_t Material_GetWord(const NodeHeader* material, int32_t word) {
    const MaterialElementRecord* record = Material_AsRecord(const_cast<NodeHeader*>(material));
    return record && word >= 0 && word < kMaterialWordCount ? record->words[word] : 0;
}

void Material_SetWord(NodeHeader* material, int32_t word, uint32_t value) {
    MaterialElementRecord* record = Material_AsRecord(material);
    if (record && word >= 0 && word < kMaterialWordCount) record->words[word] = value;
}
