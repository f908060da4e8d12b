// The host callback of deformations: the element's deformation channels (folder 30000 with a folder per
// region and per deformer), their values, the journal and redraw signals, and the bone requests.
#include "animator/deform/host/DeformHost.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <string>

#include "animator/deform/DeformRecords.h"
#include "animator/deform/host/Deformation.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelAutoKey.h"
#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ChannelEvaluation.h"
#include "animator/scene/TimeBase.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/UndoChannelRecords.h"
#include "animator/scene/UndoJournal.h"

namespace {

constexpr int32_t kDeformFolder = 30000;
constexpr int32_t kDeformIdBase = 30000;
constexpr int32_t kDeformCategory = 0;

std::string NameOf(const PStr* name) {
    return name != nullptr ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : std::string();
}

ChannelRecord* Find(const Deformation* d, int32_t id) {
    return d != nullptr && d->owner != nullptr ? Chan_Find(Scene_ElementChannels(d->owner), id) : nullptr;
}

void PostStructure() { Notify_Post(37, 0, 0x7FFFFFFF); }

// Defines one channel (or folder) inside the element's deformation folder: its id, 0 when none was made.
int32_t Define(Deformation* d, int32_t type, const PStr* name, const void* initial, int32_t after, int32_t parent) {
    Elem_BeginChannelDefinition(d->owner, kDeformCategory, 0, kDeformFolder, 0, kDeformIdBase);
    int32_t id = 0;
    try {
        std::string text = NameOf(name);
        id = Elem_DefineChannel(type, 0, text.c_str(), 0, true, false, initial, after, parent);
    } catch (...) {
        Elem_EndChannelDefinition();
        throw;
    }
    Elem_EndChannelDefinition();
    return id;
}

// After a failed definition the deformation folder goes again when nothing is left in it.
void DropEmptyFolder(Deformation* d) {
    ChannelRecord* folder = Find(d, kDeformFolder);
    if (folder == nullptr) return;
    for (ChannelRecord* c = Scene_ElementChannels(d->owner); c != nullptr; c = Chan_GetNext(c))
        if (c->parent == folder) return;
    Elem_RemoveChannelSubtree(d->owner, kDeformFolder);
}

int32_t AddFolder(Deformation* d, const PStr* name, int32_t after, int32_t parent, int32_t* newId) {
    if (d == nullptr || d->owner == nullptr) return 1;
    try {
        *newId = Define(d, kDefineFolder, name, nullptr, Find(d, after) != nullptr ? after : 0, parent);
    } catch (const std::exception&) {
        DropEmptyFolder(d);
        return 1;
    }
    PostStructure();
    return *newId != 0 ? 0 : 1;
}

int32_t AddChannel(DeformHostAddChannel& r) {
    if (r.deformation == nullptr || r.deformation->owner == nullptr) return 1;
    int32_t type;
    double scalar = 0.0, vector[3] = {0, 0, 0};
    const void* initial;
    switch (r.dataKind) {
        case Deform_Code("BOOL"):
            type = kDefineSwitch;
            scalar = r.initial != nullptr ? double(*static_cast<const uint8_t*>(r.initial) != 0) : 1.0;
            initial = &scalar;
            break;
        case Deform_Code("CHAR"):
            type = kDefineSigned;
            scalar = r.initial != nullptr ? double(*static_cast<const int8_t*>(r.initial)) : 0.0;
            initial = &scalar;
            break;
        case Deform_Code("SHRT"):
            type = kDefineSigned;
            if (r.initial != nullptr) {
                int16_t v;
                std::memcpy(&v, r.initial, 2);
                scalar = v;
            }
            initial = &scalar;
            break;
        case Deform_Code("LONG"):
            type = kDefineSigned;
            if (r.initial != nullptr) {
                int32_t v;
                std::memcpy(&v, r.initial, 4);
                scalar = v;
            }
            initial = &scalar;
            break;
        case Deform_Code("REAL"):
            type = kDefineReal;
            if (r.initial != nullptr) std::memcpy(&scalar, r.initial, 8);
            initial = &scalar;
            break;
        case Deform_Code("CORD"):
            type = kDefineVector;
            if (r.initial != nullptr) std::memcpy(vector, r.initial, 24);
            initial = vector;
            break;
        default: return 3;
    }
    try {
        r.newId = Define(r.deformation, type, r.name, initial, r.after, r.parent);
    } catch (const std::exception&) {
        return 1;
    }
    return r.newId != 0 ? 0 : 1;
}

// Value type of the scene for a data kind: 4 one double, 9 three doubles; 0 for a kind not known.
int16_t ValueType(uint32_t kind) {
    switch (kind) {
        case Deform_Code("BOOL"):
        case Deform_Code("CHAR"):
        case Deform_Code("SHRT"):
        case Deform_Code("LONG"):
        case Deform_Code("REAL"): return 4;
        case Deform_Code("CORD"): return 9;
        default: return 0;
    }
}

void StoreValue(uint32_t kind, const double* v, void* out) {
    switch (kind) {
        case Deform_Code("BOOL"): *static_cast<uint8_t*>(out) = v[0] >= 0.5 ? 1 : 0; break;
        case Deform_Code("CHAR"): *static_cast<int8_t*>(out) = int8_t(std::floor(v[0])); break;
        case Deform_Code("SHRT"): {
            int16_t s = int16_t(std::floor(v[0]));
            std::memcpy(out, &s, 2);
            break;
        }
        case Deform_Code("LONG"): {
            int32_t l = int32_t(std::floor(v[0]));
            std::memcpy(out, &l, 4);
            break;
        }
        case Deform_Code("REAL"): std::memcpy(out, v, 8); break;
        case Deform_Code("CORD"): std::memcpy(out, v, 24); break;
        default: break;
    }
}

void LoadValue(uint32_t kind, const void* in, double* v) {
    switch (kind) {
        case Deform_Code("BOOL"): v[0] = *static_cast<const uint8_t*>(in) != 0 ? 1.0 : 0.0; break;
        case Deform_Code("CHAR"): v[0] = *static_cast<const int8_t*>(in); break;
        case Deform_Code("SHRT"): {
            int16_t s;
            std::memcpy(&s, in, 2);
            v[0] = s;
            break;
        }
        case Deform_Code("LONG"): {
            int32_t l;
            std::memcpy(&l, in, 4);
            v[0] = l;
            break;
        }
        case Deform_Code("REAL"): std::memcpy(v, in, 8); break;
        case Deform_Code("CORD"): std::memcpy(v, in, 24); break;
        default: break;
    }
}

int32_t GetValue(DeformHostChannelValue& r) {
    int16_t type = ValueType(r.dataKind);
    if (type == 0) return 3;
    ChannelRecord* channel = Find(r.deformation, r.channel);
    if (channel == nullptr) return 0;   // a missing channel leaves the value as it was
    // Evaluated at the current time, not read from the channel's cache, so a value just set counts.
    int32_t frame = 0;
    double time = 0.0;
    Time_GetPosition(2, &frame, &time);
    Chan_Evaluate(channel, 5, frame, time);
    double v[3] = {0, 0, 0};
    Chan_GetCurrentValue(channel, type, v);
    StoreValue(r.dataKind, v, r.value);
    return 0;
}

int32_t SetValue(DeformHostChannelValue& r) {
    int16_t type = ValueType(r.dataKind);
    if (type == 0) return 3;
    ChannelRecord* channel = Find(r.deformation, r.channel);
    if (channel == nullptr) return 3;
    double current[3] = {0, 0, 0}, wanted[3] = {0, 0, 0};
    Chan_GetCurrentValue(channel, type, current);
    std::memcpy(wanted, current, sizeof wanted);
    LoadValue(r.dataKind, r.value, wanted);
    if (std::memcmp(current, wanted, sizeof current) != 0) Elem_SetChannelValue(channel, type, wanted, 0);
    PostStructure();
    return 0;
}

int32_t RemoveChannel(Deformation* d, int32_t id, bool dropEmptyFolder) {
    if (Find(d, id) == nullptr) return 3;
    Undo_RecordChannelDeletion(d->owner, id);
    Elem_RemoveChannelSubtree(d->owner, id);
    if (dropEmptyFolder) DropEmptyFolder(d);
    PostStructure();
    return 0;
}

}  // namespace

int32_t Deform_HostCallback(uint32_t selector, void* record) {
    switch (selector) {
        case Deform_Code("ADRG"): {
            struct Record { Deformation* d; const PStr* name; int32_t after; int32_t newId; };
            auto& r = *static_cast<Record*>(record);
            return AddFolder(r.d, r.name, r.after, kDeformFolder, &r.newId);
        }
        case Deform_Code("ADFM"): {
            struct Record { Deformation* d; const PStr* name; int32_t nameId; int32_t parent; int32_t after; int32_t newId; };
            auto& r = *static_cast<Record*>(record);
            return AddFolder(r.d, r.name, r.after, r.parent, &r.newId);
        }
        case Deform_Code("ADCH"): return AddChannel(*static_cast<DeformHostAddChannel*>(record));
        case Deform_Code("RDRG"):
        case Deform_Code("RDFM"):
        case Deform_Code("RDCH"): {
            struct Record { Deformation* d; int32_t id; };
            auto& r = *static_cast<Record*>(record);
            return RemoveChannel(r.d, r.id, selector == Deform_Code("RDRG"));
        }
        case Deform_Code("GDCH"): return GetValue(*static_cast<DeformHostChannelValue*>(record));
        case Deform_Code("SDCH"):
        case Deform_Code("TRCH"): return SetValue(*static_cast<DeformHostChannelValue*>(record));
        case Deform_Code("UDCH"): {
            struct Record { Deformation* d; uint32_t sub; };
            auto& r = *static_cast<Record*>(record);
            if (r.sub == Deform_Code("OPUN")) Undo_BeginStep();
            if (r.sub == Deform_Code("CLUN")) Undo_EndStep();
            if (r.sub == Deform_Code("DATA") || r.sub == Deform_Code("STRC")) {
                if (r.sub == Deform_Code("DATA")) Notify_Post(7, 0, 0x7FFFF000);
                Notify_Post(43, reinterpret_cast<intptr_t>(r.d ? r.d->owner : nullptr), 0x7FFFF0FF);
                PostStructure();
            }
            if (r.sub == Deform_Code("TOOL")) Notify_Post(7, 0, 0x7FFFF000), Notify_Post(1, 0, 0x7FFFFF00);
            if (r.sub == Deform_Code("DLOG")) Notify_Post(10, 8100, 0x7FFFF0FF);
            return 0;
        }
        // Bones are effectors of the bone type, which this build does not have yet: no bones, no sets.
        case Deform_Code("BLST"): {
            auto& r = *static_cast<DeformHostBoneList*>(record);
            r.count = 0;
            r.bones = nullptr;
            for (int i = 0; i < 16; ++i) r.matrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
            return 0;
        }
        case Deform_Code("BREL"): {
            struct Record { Deformation* d; void** bones; };
            auto& r = *static_cast<Record*>(record);
            if (r.bones != nullptr) {
                delete[] static_cast<void**>(*r.bones);
                *r.bones = nullptr;
            }
            return 0;
        }
        case Deform_Code("BINF"):
        case Deform_Code("BACT"): return 3;   // the element is not a bone
        // Names of deformations are not kept by this build: the request fails rather than seeming done.
        case Deform_Code("GNAM"):
        case Deform_Code("SNAM"): return 3;
        default: return 0;
    }
}
