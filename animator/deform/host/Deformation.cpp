// Deformation records: making, freeing and copying them, the region matrix, the deformers' set-up, and
// moving points the direct way.
#include "animator/deform/host/Deformation.h"

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <utility>

#include "animator/deform/DeformKernels.h"
#include "animator/deform/DeformMath.h"
#include "animator/deform/host/DeformHost.h"
#include "animator/deform/host/DeformRegistry.h"
#include "animator/scene/BakeServices.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementServices.h"
#include "util/M3D.h"

namespace {

void FreeEntry(DeformerEntry* entry) {
    std::free(entry->work);
    delete entry;
}

void FreeCage(DeformCage& cage) {
    delete[] cage.undeformed;
    delete[] cage.deformed;
    delete[] cage.edges;
    cage = {};
}

DeformRegion* LastRegion(Deformation* d) {
    DeformRegion* r = d->firstRegion;
    while (r != nullptr && r->next != nullptr) r = r->next;
    return r;
}

void AppendEntryTo(DeformRegion* region, DeformerEntry* entry) {
    DeformerEntry* last = region->firstDeformer;
    while (last != nullptr && last->next != nullptr) last = last->next;
    entry->previous = last;
    if (last != nullptr) last->next = entry;
    else region->firstDeformer = entry;
    region->deformerCount += 1;
}

// Sends 'DFRM' for one deformer: the host handle is the deformation.
int32_t SendPoint(Deformation* d, DeformerEntry* e, DeformRegion* r, double* point) {
    DeformPointRecord record{};
    Deform_GetCallbacks(e->settings.type, &record.header);
    record.header.version = kDeformProtocolVersion;
    record.settings = &e->settings;
    record.region = &r->data;
    record.point = point;
    record.work = e->work;
    return Deform_Send(e->settings.type, d, Deform_Code("DFRM"), int32_t(sizeof record), &record);
}

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// After one deformer moved the three frame rows: keep the most changed row, rebuild the other two
// orthogonal to it, the least changed one keeping its side.
void FixFrame(double frame[16], double before[3][3]) {
    double d[3];
    for (int i = 0; i < 3; ++i) {
        double a[3] = {before[i][0], before[i][1], before[i][2]};
        double b[3] = {frame[4 * i], frame[4 * i + 1], frame[4 * i + 2]};
        Deform_Normalise(a);
        Deform_Normalise(b);
        d[i] = 1.0 - Dot(a, b);
    }
    int order[3] = {0, 1, 2};
    auto swapIf = [&](int x, int y) {
        if (d[order[x]] > d[order[y]]) std::swap(order[x], order[y]);
    };
    swapIf(0, 1), swapIf(1, 2), swapIf(0, 1);
    double* a = frame + 4 * order[0];
    double* b = frame + 4 * order[1];
    double* c = frame + 4 * order[2];
    Deform_Cross(c, b, a);
    Deform_Cross(a, c, b);
    if (Dot(a, before[order[0]]) < 0.0) Deform_ScaleVector(a, -1.0);
}

}  // namespace

// ---- Records ----

Deformation* Deform_New(NodeHeader* element) {
    auto* d = new Deformation;
    d->owner = element;
    d->hostCallback = Deform_HostCallback;
    return d;
}

void Deform_Free(Deformation* d) {
    if (d == nullptr) return;
    for (DeformRegion* r = d->firstRegion; r != nullptr;) {
        DeformRegion* next = r->next;
        for (DeformerEntry* e = r->firstDeformer; e != nullptr;) {
            DeformerEntry* after = e->next;
            FreeEntry(e);
            e = after;
        }
        FreeCage(r->cage);
        delete r;
        r = next;
    }
    d->firstRegion = nullptr;
    d->regionCount = 0;
}

void Deform_Delete(Deformation** field) {
    if (field == nullptr || *field == nullptr) return;
    Deform_Free(*field);
    delete *field;
    *field = nullptr;
}

DeformRegion* Deform_AppendRegion(Deformation* d, const double low[3], const double high[3]) {
    if (d == nullptr) return nullptr;
    auto* region = new DeformRegion;
    std::memcpy(region->data.low, low, sizeof region->data.low);
    std::memcpy(region->data.high, high, sizeof region->data.high);
    Deform_BuildRegionMatrix(d, region->data);
    DeformRegion* last = LastRegion(d);
    region->previous = last;
    if (last != nullptr) last->next = region;
    else d->firstRegion = region;
    d->regionCount += 1;
    return region;
}

int32_t Deform_InitEntry(Deformation* d, DeformerEntry* e, DeformRegion* r, uint8_t reset) {
    std::free(e->work);
    e->work = nullptr;
    e->workBytes = 0;
    int32_t size = 0;
    DeformQueryRecord query{};
    Deform_GetCallbacks(e->settings.type, &query.header);
    query.header.version = kDeformProtocolVersion;
    query.query = Deform_Code("DDSZ");
    query.answer = &size;
    Deform_Send(e->settings.type, nullptr, Deform_Code("DQRY"), int32_t(sizeof query), &query);
    if (size > 0) {
        e->work = std::calloc(1, std::size_t(size));
        if (e->work == nullptr) return kDeformNoWorkMemory;
        e->workBytes = size;
    }
    DeformInitRecord init{};
    Deform_GetCallbacks(e->settings.type, &init.header);
    init.header.version = kDeformProtocolVersion;
    init.settings = &e->settings;
    init.region = &r->data;
    init.reset = reset;
    init.work = 1;
    init.workData = e->work;
    return Deform_Send(e->settings.type, d, Deform_Code("DIND"), int32_t(sizeof init), &init);
}

DeformerEntry* Deform_AppendEntry(Deformation* d, DeformRegion* region, int16_t type) {
    if (d == nullptr || region == nullptr || type < 0 || type >= kDeformTypeCount) return nullptr;
    auto* entry = new DeformerEntry;
    entry->settings.type = type;
    // The host's initial settings, for kinds that do not answer 'DIND': along y, x enabled.
    entry->settings.axis = 1;
    entry->settings.enable[0] = 1;
    entry->settings.flags = (1 << 8) | (1 << 11);
    int32_t result = Deform_InitEntry(d, entry, region, 1);
    // 'DIND' is optional: a kind that does not answer it keeps the host's initial settings.
    if (result != 0 && result != kDeformNotHandled) {
        FreeEntry(entry);
        return nullptr;
    }
    AppendEntryTo(region, entry);
    return entry;
}

Deformation* Deform_Copy(const Deformation* source, NodeHeader* element) {
    if (source == nullptr) return nullptr;
    Deformation* copy = Deform_New(element);
    copy->format = source->format;
    copy->flags = source->flags;
    std::memcpy(copy->centre, source->centre, sizeof copy->centre);
    copy->hostCallback = source->hostCallback;
    for (const DeformRegion* r = source->firstRegion; r != nullptr; r = r->next) {
        DeformRegion* region = Deform_AppendRegion(copy, r->data.low, r->data.high);
        region->data = r->data;
        std::memcpy(region->channels, r->channels, sizeof region->channels);
        for (const DeformerEntry* e = r->firstDeformer; e != nullptr; e = e->next) {
            auto* entry = new DeformerEntry;
            entry->settings.type = e->settings.type;
            int32_t result = Deform_InitEntry(copy, entry, region, 1);
            if (result != 0 && result != kDeformNotHandled) {
                FreeEntry(entry);
                Deform_Delete(&copy);
                return nullptr;
            }
            DeformerSettings& s = entry->settings;
            s.entryId = e->settings.entryId;
            s.nameId = e->settings.nameId;
            s.amount = e->settings.amount;
            s.axis = e->settings.axis;
            std::memcpy(s.enable, e->settings.enable, sizeof s.enable);
            s.flags = e->settings.flags;
            std::memcpy(entry->channels, e->channels, sizeof entry->channels);
            AppendEntryTo(region, entry);
            DeformDuplicateRecord dupe{};
            Deform_GetCallbacks(s.type, &dupe.header);
            dupe.header.version = kDeformProtocolVersion;
            dupe.settings = &s;
            dupe.region = &region->data;
            dupe.source = &e->settings;
            Deform_Send(s.type, copy, Deform_Code("DUPE"), int32_t(sizeof dupe), &dupe);
            if (e->work != nullptr && entry->work != nullptr && entry->workBytes == e->workBytes)
                std::memcpy(entry->work, e->work, std::size_t(e->workBytes));
        }
    }
    return copy;
}

void Deform_ReplaceWithCopy(const Deformation* source, Deformation** target, NodeHeader* element) {
    if (source == nullptr || target == nullptr || *target == nullptr) return;
    Deformation* copy = Deform_Copy(source, element);
    if (copy == nullptr) return;
    Deform_Delete(target);
    *target = copy;
}

void Deform_BuildRegionMatrix(const Deformation* d, DeformRegionData& region) {
    constexpr double kToRadians = 0.017453292;
    double* m = region.matrix;
    Deform_MatIdentity(m);
    double ax = region.angles[0] * kToRadians, ay = region.angles[1] * kToRadians, az = region.angles[2] * kToRadians;
    Deform_MatRotateX(m, std::sin(ax), std::cos(ax));
    Deform_MatRotateY(m, std::sin(ay), std::cos(ay));
    Deform_MatRotateZ(m, std::sin(az), std::cos(az));
    double t[3] = {region.position[0], region.position[1], region.position[2]};
    if (d != nullptr)
        for (int i = 0; i < 3; ++i) t[i] += d->centre[i];
    Deform_MatTranslate(m, t[0], t[1], t[2]);
    double square[4][4], inverse[4][4];
    std::memcpy(square, m, sizeof square);
    M3D_MatInvert(square, inverse);
    std::memcpy(region.inverse, inverse, sizeof inverse);
}

void Deform_SetCentre(Deformation* d, const double centre[3], bool force) {
    if (d == nullptr || ((d->flags & 1) != 0 && !force)) return;
    std::memcpy(d->centre, centre, sizeof d->centre);
    d->flags |= 1;
}

bool Deform_UsesType(const Deformation* d, uint32_t typeCode) {
    if (d == nullptr) return false;
    int16_t type = Deform_TypeFromCode(typeCode);
    if (type < 0) return false;
    for (const DeformRegion* r = d->firstRegion; r != nullptr; r = r->next)
        for (const DeformerEntry* e = r->firstDeformer; e != nullptr; e = e->next)
            if (e->settings.type == type) return true;
    return false;
}

// ---- Evaluation, the direct way ----

int32_t Deform_ApplyDeformation(Deformation* d, double point[3], double frame[16]) {
    if (frame != nullptr) Deform_MatIdentity(frame);
    if (d == nullptr || point == nullptr || Deform_IsDisabled()) return kDeformOk;
    int32_t result = kDeformOk;
    const double start[3] = {point[0], point[1], point[2]};
    for (DeformRegion* r = d->firstRegion; r != nullptr; r = r->next) {
        double local[3] = {start[0], start[1], start[2]};
        Deform_TransformPoint(r->data.inverse, local);
        Deform_TransformPoint(r->data.inverse, point);
        double step = 0.0;
        if (frame != nullptr) {
            Deform_MatTimes3x3(frame, r->data.inverse);
            step = Deform_RegionStep(r->data);
        }
        for (DeformerEntry* e = r->firstDeformer; e != nullptr; e = e->next) {
            if (!Deform_BoxTest(local, e->settings.flags & 0xFFFF, r->data.low, r->data.high)) continue;
            double before[3] = {point[0], point[1], point[2]};
            int32_t answer = SendPoint(d, e, r, point);
            if ((answer & 0xFFFF) != 0) result = answer;
            if (frame == nullptr || answer != 0) continue;
            double kept[3][3];
            for (int i = 0; i < 3; ++i) {
                double* row = frame + 4 * i;
                Deform_SetVectorLength(row, step);
                std::memcpy(kept[i], row, sizeof kept[i]);
                double q[3] = {before[0] + row[0], before[1] + row[1], before[2] + row[2]};
                SendPoint(d, e, r, q);
                for (int k = 0; k < 3; ++k) row[k] = q[k] - point[k];
            }
            FixFrame(frame, kept);
        }
        Deform_TransformPoint(r->data.matrix, point);
        if (frame != nullptr) Deform_MatTimes3x3(frame, r->data.matrix);
    }
    if (frame != nullptr)
        for (int i = 0; i < 3; ++i) Deform_SetVectorLength(frame + 4 * i, 1.0);
    return result;
}

Deformation* Deform_OfElement(const NodeHeader* element) {
    return element != nullptr ? static_cast<Deformation*>(Elem_GetDeformer(element)) : nullptr;
}

bool Deform_DeformPointOfElement(NodeHeader* element, double point[3], double matrix[4][4]) {
    if (!Elem_HasActiveDeformer(element)) return false;
    double p[3] = {point[0], point[1], point[2]}, frame[16];
    if (Deform_ApplyDeformation(Deform_OfElement(element), p, frame) != 0) return false;
    std::memcpy(point, p, sizeof p);
    std::memcpy(matrix, frame, sizeof frame);
    return true;
}

void Deform_RegionExtents(Deformation* d, double low[3], double high[3]) {
    bool first = true;
    for (DeformRegion* r = d ? d->firstRegion : nullptr; r != nullptr; r = r->next) {
        for (int i = 0; i < 3; ++i) {
            double a = std::fmin(r->data.low[i], r->data.high[i]), b = std::fmax(r->data.low[i], r->data.high[i]);
            low[i] = first ? a : std::fmin(low[i], a);
            high[i] = first ? b : std::fmax(high[i], b);
        }
        first = false;
        for (DeformerEntry* e = r->firstDeformer; e != nullptr; e = e->next) {
            double box[6] = {low[0], low[1], low[2], high[0], high[1], high[2]};
            int32_t answer = 0;
            DeformQueryRecord query{};
            Deform_GetCallbacks(e->settings.type, &query.header);
            query.header.version = kDeformProtocolVersion;
            query.query = Deform_Code("DEXT");
            query.settings = &e->settings;
            query.region = &r->data;
            query.answer = &answer;
            query.data = box;
            Deform_Send(e->settings.type, d, Deform_Code("DQRY"), int32_t(sizeof query), &query);
            if (answer == 1) std::memcpy(low, box, 24), std::memcpy(high, box + 3, 24);
        }
    }
}

// ---- Channel ids for saving ----

namespace {
template <int N>
int32_t CountSet(const int32_t (&ids)[N]) {
    int32_t n = 0;
    for (int32_t id : ids) n += id != 0;
    return n;
}
template <int N>
int32_t NthSet(const int32_t (&ids)[N], int32_t n) {
    for (int32_t id : ids)
        if (id != 0 && --n == 0) return id;
    return 0;
}
}  // namespace

int32_t Deform_RegionChannelCount(const DeformRegion& r) { return CountSet(r.channels); }
int32_t Deform_RegionChannelAt(const DeformRegion& r, int32_t n) { return n < 1 ? 0 : NthSet(r.channels, n); }
int32_t Deform_EntryChannelCount(const DeformerEntry& e) { return CountSet(e.channels); }
int32_t Deform_EntryChannelAt(const DeformerEntry& e, int32_t n) { return n < 1 ? 0 : NthSet(e.channels, n); }

// ---- Scene services ----

namespace {

void FreeInstance(void** instance) {
    auto** field = reinterpret_cast<Deformation**>(instance);
    Deform_Delete(field);
}

void CopyInstance(const void* source, void** destination, NodeHeader* element) {
    Deform_ReplaceWithCopy(static_cast<const Deformation*>(source), reinterpret_cast<Deformation**>(destination),
                           element);
}

bool HasData(const void* instance) {
    return instance != nullptr && static_cast<const Deformation*>(instance)->regionCount > 0;
}

const DeformServices kServices{FreeInstance, CopyInstance, HasData};

}  // namespace

void Deform_InstallSceneServices() {
    Deform_SetServices(&kServices);
    BakeServices bake = Bake_Services();   // the other entries stay as their owners set them
    bake.deformPoint = Deform_DeformPointOfElement;
    Bake_SetServices(&bake);
}
