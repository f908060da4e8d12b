#include "animator/exchange/glossanlib/GloModules.h"

#include <memory>

#include "framework/tarvik/Env_Init.h"

namespace {

struct Glo_Registry {
    std::vector<std::unique_ptr<Glo_Importer>> importers;
    std::vector<std::unique_ptr<Glo_Exporter>> exporters;
};

Glo_Registry* gRegistry = nullptr;
Glo_UseCounter gLibraryUses;
Glo_UseCounter gRegistryUses;

void Glo_CreateRegistry() { gRegistry = new Glo_Registry; }

// Importers first, then exporters, each in list order, then the record.
void Glo_DestroyRegistry() {
    if (!gRegistry) return;
    for (auto& m : gRegistry->importers) m.reset();
    for (auto& m : gRegistry->exporters) m.reset();
    delete gRegistry;
    gRegistry = nullptr;
}

} // namespace

void Glo_Initialize() {
    if (!gLibraryUses.Acquire()) return;
    Env_InitializeCore();
    try {
        Env_Initialize();
        try {
            Glo_InitializeRegistry();
        } catch (...) {
            Env_Terminate();
            throw;
        }
    } catch (...) {
        Env_TerminateCore();
        throw;
    }
}

void Glo_Terminate() {
    if (!gLibraryUses.Release()) return;
    Glo_TerminateRegistry();
    Env_Terminate();
    Env_TerminateCore();
}

void Glo_InitializeRegistry() {
    if (!gRegistryUses.Acquire()) return;
    Env_InitializeCore();
    Env_Initialize();
    Glo_CreateRegistry();
}

void Glo_TerminateRegistry() {
    if (!gRegistryUses.Release()) return;
    Glo_DestroyRegistry();
    Env_Terminate();
    Env_TerminateCore();
}

bool Glo_HasRegistry() { return gRegistry != nullptr; }

void Glo_RegisterImporter(const Glo_Importer& prototype) {
    if (gRegistry) gRegistry->importers.emplace_back(prototype.Clone());
}

void Glo_RegisterExporter(const Glo_Exporter& prototype) {
    if (gRegistry) gRegistry->exporters.emplace_back(prototype.Clone());
}

void Glo_GetImporters(std::vector<Glo_Importer*>& list) {
    list.clear();
    if (!gRegistry) return;
    for (auto& m : gRegistry->importers) list.push_back(m.get());
}

void Glo_GetExporters(std::vector<Glo_Exporter*>& list) {
    list.clear();
    if (!gRegistry) return;
    for (auto& m : gRegistry->exporters) list.push_back(m.get());
}

Glo_Importer* Glo_FindImporter(uint32_t fileType, Strm_Stream& stream) {
    if (!gRegistry) return nullptr;
    for (auto& m : gRegistry->importers)
        if (m && m->GetFileType() == fileType && m->CanRead(stream)) return m.get();
    for (auto& m : gRegistry->importers)
        if (m && m->CanRead(stream)) return m.get();
    return nullptr;
}
