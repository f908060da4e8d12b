// Defining and removing a deformation's channels, and writing their values.
#include "animator/deform/host/DeformChannels.h"

#include <cstring>

#include "animator/deform/host/DeformHost.h"
#include "animator/deform/host/DeformRegistry.h"
#include "animator/deform/host/Deformation.h"
#include "util/StringLists.h"

namespace {

struct FolderRecord {
    Deformation* d;
    const PStr* name;
    int32_t after;
    int32_t newId;
};
struct EntryFolderRecord {
    Deformation* d;
    const PStr* name;
    int32_t nameId;
    int32_t parent;
    int32_t after;
    int32_t newId;
};
struct IdRecord {
    Deformation* d;
    int32_t id;
};
struct SignalRecord {
    Deformation* d;
    uint32_t sub;
};

int32_t Call(Deformation* d, const char (&selector)[5], void* record) {
    return d->hostCallback != nullptr ? d->hostCallback(Deform_Code(selector), record) : 1;
}

void Signal(Deformation* d, const char (&sub)[5]) {
    SignalRecord r{d, Deform_Code(sub)};
    Call(d, "UDCH", &r);
}

const void* RegionValue(DeformRegion* r, int32_t index, uint32_t* kind) {
    *kind = Deform_Code(index >= 2 && index <= 4 ? "REAL" : "CORD");
    switch (index) {
        case 1: return r->data.position;
        case 2:
        case 3:
        case 4: return &r->data.angles[index - 2];
        case 5: return r->data.low;
        default: return r->data.high;
    }
}

// Channel names of the region's six channels: items of string list 8100.
constexpr int32_t kRegionNameItems[6] = {17, 24, 25, 26, 19, 20};

}  // namespace

int32_t Deform_DefineRegionChannels(Deformation* d, DeformRegion* region) {
    if (d == nullptr || d->hostCallback == nullptr) return 0;
    FolderRecord folder{d, region->data.name, region->previous != nullptr ? region->previous->data.regionId : 0, 0};
    int32_t result = Call(d, "ADRG", &folder);
    if (result == 0) {
        region->data.regionId = folder.newId;
        int32_t after = 0;
        for (int32_t i = 0; i < 6 && result == 0; ++i) {
            uint32_t kind;
            const void* value = RegionValue(region, i + 1, &kind);
            PStr name[256];
            MacRes_GetPascalString(name, 8100, kRegionNameItems[i]);
            DeformHostAddChannel add{d, kind, name, value, folder.newId, after, 0};
            result = Call(d, "ADCH", &add);
            if (result == 0) region->channels[i] = after = add.newId;
        }
    }
    Signal(d, "STRC");
    return result;
}

int32_t Deform_RemoveRegionChannels(Deformation* d, DeformRegion* region) {
    if (d == nullptr || d->hostCallback == nullptr) return 0;
    for (int32_t& id : region->channels) {
        if (id == 0) continue;
        IdRecord r{d, id};
        Call(d, "RDCH", &r);
        id = 0;
    }
    IdRecord folder{d, region->data.regionId};
    int32_t result = Call(d, "RDRG", &folder);
    Signal(d, "STRC");
    return result;
}

int32_t Deform_DefineEntryChannels(Deformation* d, DeformRegion* region, DeformerEntry* entry, const PStr* label) {
    if (d == nullptr || d->hostCallback == nullptr) return 0;
    PStr name[256] = {0};
    Deform_TypeName(entry->settings.type, name);
    EntryFolderRecord folder{d, name, 0, region->data.regionId,
                             entry->previous != nullptr ? entry->previous->settings.entryId : 0, 0};
    int32_t result = Call(d, "ADFM", &folder);
    if (result == 0) {
        entry->settings.entryId = folder.newId;
        entry->settings.nameId = folder.nameId;
        PStr empty[1] = {0};
        DeformHostAddChannel amount{d, Deform_Code("REAL"), label != nullptr ? label : empty, &entry->settings.amount,
                                    folder.newId, folder.newId, 0};
        result = Call(d, "ADCH", &amount);
        if (result == 0) {
            entry->channels[0] = amount.newId;
            DeformChannelsAddedRecord added{};
            Deform_GetCallbacks(entry->settings.type, &added.header);
            added.header.version = kDeformProtocolVersion;
            added.settings = &entry->settings;
            added.amountChannel = amount.newId;
            added.channels = entry->channels;
            int32_t answer = Deform_Send(entry->settings.type, d, Deform_Code("DACH"), int32_t(sizeof added), &added);
            if (answer != kDeformNotHandled) result = answer;
        }
    }
    Signal(d, "STRC");
    return result;
}

int32_t Deform_WriteRegionChannel(Deformation* d, DeformRegion* region, int32_t index, bool tracking) {
    if (d == nullptr || d->hostCallback == nullptr || index < 1 || index > 6) return 0;
    uint32_t kind;
    const void* value = RegionValue(region, index, &kind);
    DeformHostChannelValue r{d, region->channels[index - 1], kind, const_cast<void*>(value)};
    return Call(d, tracking ? "TRCH" : "SDCH", &r);
}

int32_t Deform_WriteEntryAmount(Deformation* d, DeformerEntry* entry, bool tracking) {
    if (d == nullptr || d->hostCallback == nullptr) return 0;
    DeformHostChannelValue r{d, entry->channels[0], Deform_Code("REAL"), &entry->settings.amount};
    return Call(d, tracking ? "TRCH" : "SDCH", &r);
}
