// The life of a frame's scene: the reset at the start of a frame command, the set-up once the frame's groups
// are read (groups sorted and pruned, buffers sized, maps loaded, displaced groups completed), and the end of
// the frame.
#include "renderengine/frame/Rfrm.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/scene/Clip.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/services/Helpers.h"
#include "renderengine/post/Lens.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/raytrace/Rayt.h"
#include "renderengine/control/Rec.h"
#include "renderengine/scene/Rfac.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/control/Scal.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/scene/Surface.h"
#include "renderengine/control/World.h"

FrameSetUp gFrameSetUp;

namespace {

constexpr uint32_t kDropCandidate = 1u << 15;     // renderFlags: the group may be wholly clear
constexpr uint32_t kSecondPassGroup = 1u << 14;   // renderFlags: rendered after all others, in the glow pass
constexpr uint32_t kKeepsClearGroup = 1u << 19;   // shadeFlags
constexpr uint32_t kNeedsClearGroup = 1u << 22;   // needsMask
constexpr uint32_t kRayTracedShading = 0xFu << 24;
constexpr uint32_t kDisplacedGroup = 1u << 29;    // mapFlags

enum AttachmentKind : int32_t {
    kTextureMap = 0, kReflectionMap = 1, kLightShaderEntry = 2, kLightShaderFileEntry = 3, kShaderEntry = 4,
};

bool Bit(uint32_t word, int bit) { return (word & (1u << bit)) != 0; }

// Hands the named file, when it exists, to the hook; a missing file is no error.
template <typename Hook>
void LookForFile(const char* name, Hook hook) {
    bool exists = false;
    EngineFile* file = ANIO_OpenByName(name, &exists);
    if (file != nullptr && exists) hook(file);
    ANIO_DisposeFile(file);
}

// The whole-frame motion store: one row per pixel row of the sample rectangle, 12 bytes per pixel. The
// motion-blur passes read rows 0 .. H of W + 1 records, which the sample rectangle's margin always covers.
void AllocateMotionStore() {
    const FrameSettings& f = gFrame;
    int32_t rows = f.sampleRect.height >> f.gridShift;
    int32_t records = f.sampleRect.width >> f.gridShift;
    if (rows < f.height + 1) rows = f.height + 1;
    if (records < f.width + 1) records = f.width + 1;
    uint64_t rowBytes = uint64_t(records) * 12;
    void** store = Scan_AllocateRows(uint32_t(rows), rowBytes);
    if (store == nullptr) {
        Err_ReportOutOfMemory(kRfrmCode, kRfrmMotionRows, int64_t(rows) * int64_t(rowBytes), nullptr);
        return;
    }
    for (int32_t y = 0; y < rows; ++y) std::memset(store[y], 0, rowBytes);
    gMotionStore = MotionStore{reinterpret_cast<uint8_t**>(store), f.width, f.height, int32_t(f.grid),
                               gCamera.blurStepLimit};
    gShadeFrame.motionRows = reinterpret_cast<float**>(store);
}

void AllocateShadingBuffers(int32_t attachmentCount, int32_t layerWords) {
    FrameSetUp& s = gFrameSetUp;
    // One slot per sub-sample column and a grid's margin: a row word and a facet pointer, then (attachments + 2)
    // vectors of three floats; the facet pointer is a native one, so the slot keeps pointer alignment.
    constexpr uint32_t kPointerBytes = sizeof(void*);
    auto aligned = [](uint32_t n) { return (n + kPointerBytes - 1) / kPointerBytes * kPointerBytes; };
    s.shadingRecordSize = aligned(aligned(sizeof(int32_t)) + kPointerBytes + uint32_t(attachmentCount + 2) * 12);
    s.shadingBufferBytes = uint64_t(int64_t(gFrame.sampleRect.width) + gFrame.grid) * s.shadingRecordSize;
    s.shadingBuffer = static_cast<uint8_t*>(Arena_Allocate(s.shadingBufferBytes));
    if (s.shadingBuffer == nullptr) {
        Err_ReportOutOfMemory(kRfrmCode, kRfrmShadingBuffer, int64_t(s.shadingBufferBytes), nullptr);
        return;
    }
    std::memset(s.shadingBuffer, 0, s.shadingBufferBytes);
    gShadeFrame.neighbourSlots = s.shadingBuffer;
    gShadeFrame.neighbourSlotBytes = s.shadingRecordSize;
    gShadeFrame.neighbourSlotCount = uint32_t(int64_t(gFrame.sampleRect.width) + gFrame.grid);
    uint64_t tableBytes = uint64_t(layerWords) * 20;
    s.layerTable = static_cast<uint8_t*>(Arena_Allocate(tableBytes));
    if (s.layerTable == nullptr && tableBytes != 0)
        Err_ReportOutOfMemory(kRfrmCode, kRfrmLayerTable, int64_t(tableBytes), nullptr);
}

// A general 4 x 4 inverse by elimination with pivoting; false for a singular matrix.
bool Invert4(const double m[16], double out[16]) {
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? m[4 * r + c] : (c - 4 == r ? 1.0 : 0.0);
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        if (a[pivot][c] == 0.0) return false;
        if (pivot != c)
            for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
        double d = a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[r][c] == 0.0) continue;
            double f = a[r][c];
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[4 * r + c] = a[r][c + 4];
    return true;
}

// Rows made unit length and orthogonal, each after the ones before it; a degenerate row becomes its axis.
void Orthonormalize3x3(float m[9]) {
    for (int i = 0; i < 3; ++i) {
        double row[3] = {m[3 * i], m[3 * i + 1], m[3 * i + 2]};
        for (int j = 0; j < i; ++j) {
            double d = row[0] * m[3 * j] + row[1] * m[3 * j + 1] + row[2] * m[3 * j + 2];
            for (int k = 0; k < 3; ++k) row[k] -= d * m[3 * j + k];
        }
        double length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        if (length < 1e-12) {
            for (int k = 0; k < 3; ++k) m[3 * i + k] = k == i ? 1.0f : 0.0f;
            continue;
        }
        for (int k = 0; k < 3; ++k) m[3 * i + k] = float(row[k] / length);
    }
}

// The rotation from the map's own axes into camera space: the upper 3 x 3 of the inverse placement times the
// group's transform.
void SetMapFrame(MapListEntry* map, const RenderGroup* group) {
    double placement[16], inverse[16];
    for (int i = 0; i < 16; ++i) placement[i] = map->placement[i];
    if (!Invert4(placement, inverse)) Rec_SetIdentity4d(inverse);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double v = 0.0;
            for (int k = 0; k < 4; ++k) v += inverse[4 * r + k] * group->transform[4 * k + c];
            map->frameMatrix[3 * r + c] = float(v);
        }
    Orthonormalize3x3(map->frameMatrix);
}

// The frame's buffers live in the frame command's job memory: nobody may reach them after it.
void ForgetFrameBuffers() {
    gFrameSetUp.shadingBuffer = gFrameSetUp.layerTable = nullptr;
    gMotionStore = MotionStore{};
    gShadeFrame.neighbourSlots = nullptr;
    gShadeFrame.neighbourSlotBytes = gShadeFrame.neighbourSlotCount = 0;
    gShadeFrame.motionRows = nullptr;
}

struct AttachmentList {
    MapListHeader* head = nullptr;
    MapListHeader* tail = nullptr;
    void Append(MapListHeader* entry) {
        entry->next = nullptr;
        if (tail != nullptr) tail->next = entry;
        else head = entry;
        tail = entry;
    }
    void Join(const AttachmentList& other) {
        if (other.head == nullptr) return;
        if (tail != nullptr) tail->next = other.head;
        else head = other.head;
        tail = other.tail;
    }
};

uint32_t ShaderFlagsOf(const MapListHeader* entry) {
    return reinterpret_cast<const ShaderInstance*>(entry)->call.attributeWord;
}

// Counts one group's attachments and reorders them: kept entries, then reflection maps, then shaders.
void CountGroupAttachments(RenderGroup* group, int32_t a0, int32_t b0, int32_t* A, int32_t* B, int32_t* M) {
    FrameSetUp& s = gFrameSetUp;
    int32_t a = a0, b = b0, f1 = 0, f2 = 0;
    AttachmentList kept, reflections, shaders;
    for (MapListHeader* entry = group->attachments; entry != nullptr;) {
        MapListHeader* next = entry->next;
        AttachmentList* target = &kept;
        switch (entry->kind) {
        case kTextureMap: {
            auto* map = reinterpret_cast<MapListEntry*>(entry);
            if ((map->flags & kMapDropped) != 0) break;
            SetMapFrame(map, group);
            if (TRTN_FindOrAddMap(&map->image)) ++*M;
            b += (map->flags & kMapBump) != 0 ? 12 : 3;
            ++a;
            ++s.textureCount;
            break;
        }
        case kReflectionMap: {
            auto* map = reinterpret_cast<MapListEntry*>(entry);
            target = &reflections;
            if ((map->flags & kMapDropped) != 0) break;
            if (TRTN_FindOrAddMap(&map->image)) ++*M;
            ++a;
            ++s.reflectionCount;
            if ((map->flags & kMapNeighbours) != 0) f1 = 1;
            break;
        }
        case kLightShaderEntry:
            ++s.kind2Count;
            ++*M;
            break;
        case kLightShaderFileEntry:
            ++s.kind3Count;
            ++*M;
            break;
        case kShaderEntry: {
            uint32_t flags = ShaderFlagsOf(entry);
            b += Bit(flags, 16) ? 12 : 3;
            if (Bit(flags, 29)) f2 = 1;
            if (Bit(flags, 30)) f1 = 1;
            ++a;
            ++*M;
            if (Bit(flags, 0)) target = &shaders;
            break;
        }
        default: break;
        }
        target->Append(entry);
        entry = next;
    }
    kept.Join(reflections);
    kept.Join(shaders);
    group->attachments = kept.head;
    group->attachmentsTail = kept.tail;
    if (a + f1 + f2 > *A) *A = a + f1 + f2;
    if (b > *B) *B = b;
}

}  // namespace

void RFRM_ResetScene() {
    // Lists and counters: the records of the last frame lived in job memory that its command gave back.
    GRPR_ResetGroups();
    CTRL_ResetLights();
    RFAC_ResetCounters();
    CLCS_ResetSurfaceStatistics();
    gFrameSetUp = FrameSetUp{};
    ForgetFrameBuffers();
    gFrame.gammaAOn = gFrame.gammaBOn = gFrame.gammaRatioOn = false;
    gFrame.decodeA = gFrame.decodeB = ByteToUnit;
    gFrame.linearA = gFrame.encodeA = gFrame.linearB = gFrame.encodeB = gFrame.gammaRatio = nullptr;

    RFRM_SetRenderOptions(4, 3, 0, 640, 480, 0, 255, 1.0f);

    FrameCamera& c = gCamera;
    CTRL_ResetCamera();
    c.frameNumber = 0;
    c.frameTime = 0.0;
    c.frameDuration = 1.0 / 30.0;
    c.nearDistance = double(0.1f);
    c.clipPlane = false;
    c.clipPlaneX = c.clipPlaneY = 0.0;
    c.clipPlaneOffset = 0.1;
    c.clipPlaneSide = 0;
    c.centreX = c.centreY = c.blurCentreX = c.blurCentreY = 0.0;
    c.motionScale = 0.5;
    c.blurStepLimit = 0;
    Rec_SetIdentity4d(c.viewMatrix);
    Rec_SetIdentity4d(c.viewInverse);
    Rec_SetIdentity4d(c.blurViewMatrix);
    c.pixelRatio = c.pixelRatioInverse = c.blurPixelRatio = 1.0;
    c.generalProjection = c.blurGeneralProjection = false;
    c.parallel = false;
    c.projectionScale = c.blurProjectionScale = 2.0 * double(gFrame.width) * double(gFrame.grid);
    c.projectionScaleInverse = 1.0 / c.projectionScale;
    c.farUnprojectX = c.farUnprojectY = 1e100 * c.projectionScaleInverse;
    c.gammaA = c.gammaB = 1.0f;

    FrameWorld& w = gWorld;
    std::memset(&w, 0, sizeof w);
    w.worldValue = 1.0003f;
    w.greatestDepth = 0.0;

    CLCS_ResetFrameClipping();
    Hook_FrameStart();
    SCAL_ClearInstanceList();
}

void RFRM_SortGroups() {
    // Wholly clear groups go first, while the list they are freed from is still whole.
    for (RenderGroup* group = gGroupList.head; group != nullptr;) {
        RenderGroup* next = group->next;
        bool clear = (group->renderFlags & kDropCandidate) != 0 && (group->shadeFlags & kKeepsClearGroup) == 0 &&
                     (group->needsMask & kNeedsClearGroup) == 0 && group->attributes.alpha4 == 0.0f;
        if (clear) {
            // A group held back for its displacement was never counted in the totals.
            if ((group->mapFlags & kDisplacedGroup) == 0) {
                gGroupStatistics.vertices -= group->vertexCount;
                gGroupStatistics.verticesSecond -= group->vertexCount;
                gGroupStatistics.facets -= group->facetCount;
            }
            GRPR_FreeGroup(group);
        } else {
            // The geometry is final: deformations and kept record copies are no longer needed.
            if (group->deformBlob2 != group->deformBlob) Arena_Free(group->deformBlob2);
            Arena_Free(group->deformBlob);
            Arena_Free(group->extension);
            group->deformBlob2 = group->deformBlob = nullptr;
            group->extension = nullptr;
        }
        group = next;
    }
    // The second-pass groups move behind all others, each part in its order.
    RenderGroup *firstHead = nullptr, *firstTail = nullptr, *secondHead = nullptr, *secondTail = nullptr;
    auto append = [](RenderGroup*& head, RenderGroup*& tail, RenderGroup* g) {
        g->previous = tail;
        g->next = nullptr;
        if (tail != nullptr) tail->next = g;
        else head = g;
        tail = g;
    };
    for (RenderGroup* group = gGroupList.head; group != nullptr;) {
        RenderGroup* next = group->next;
        if ((group->renderFlags & kSecondPassGroup) != 0) append(secondHead, secondTail, group);
        else append(firstHead, firstTail, group);
        group = next;
    }
    if (secondHead != nullptr) {
        gLights.glowPassOn = true;
        if (firstTail != nullptr) {
            firstTail->next = secondHead;
            secondHead->previous = firstTail;
        } else {
            firstHead = secondHead;
        }
        firstTail = secondTail;
    }
    gGroupList.head = firstHead;
    gGroupList.tail = firstTail;
}

void RFRM_CountFrameMaps(int32_t* attachmentCount, int32_t* layerWords, int32_t* mapCount) {
    int32_t A = 0, B = 0, M = 0;
    for (ImagePlane* list : {gWorld.otherPlanes, gWorld.kind2Planes})
        for (ImagePlane* plane = list; plane != nullptr; plane = plane->next)
            if (TRTN_FindOrAddMap(plane)) ++M;
    int32_t a0 = 0, b0 = 10;
    for (LightRecord* light = gLights.first; light != nullptr; light = light->next) {
        if (light->projector == nullptr) continue;
        if (TRTN_FindOrAddMap(light->projector)) ++M;
        a0 += 1;
        b0 += 3;
    }
    A = a0;
    B = b0;
    for (RenderGroup* group = gGroupList.head; group != nullptr; group = group->next) {
        if ((group->shadeFlags & kRayTracedShading) != 0) gLights.rayShadows = true;
        CountGroupAttachments(group, a0, b0, &A, &B, &M);
    }
    for (LightRecord* light = gLights.first; light != nullptr; light = light->next)
        if (light->shadowView != nullptr && SHDO_FindOrAddCacheEntry(light)) ++M;
    *attachmentCount = A;
    *layerWords = B;
    *mapCount = M;
}

void RFRM_OpenLightShaderFiles() {
    bool kind2 = gFrameSetUp.kind2Count != 0, kind3 = gFrameSetUp.kind3Count != 0;
    if (!kind2 && !kind3) return;
    if (kind2) LookForFile("Ambient.sl", Hook_AmbientShaderFile);
    if (kind3) LookForFile("Ambient.ls", Hook_AmbientShaderFile);
    int32_t n = 1;
    for (LightRecord* light = gLights.first; light != nullptr && !Err_Aborted(); light = light->next, ++n) {
        char name[32];
        auto hook = [light](EngineFile* file) { Hook_LightShaderFile(light, file); };
        if (kind2) {
            std::snprintf(name, sizeof name, "Light%d.sl", n);
            LookForFile(name, hook);
        }
        if (kind3) {
            std::snprintf(name, sizeof name, "Light%d.ls", n);
            LookForFile(name, hook);
        }
    }
}

void RFRM_SetUpFrame() {
    if (!Err_Aborted()) RFRM_SortGroups();
    if (!Err_Aborted() && gFrame.motionBlur) AllocateMotionStore();
    FrameSetUp& s = gFrameSetUp;
    if (!Err_Aborted()) RFRM_CountFrameMaps(&s.attachmentCount, &s.layerWords, &s.mapCount);
    if (!Err_Aborted()) RFRM_OpenLightShaderFiles();
    if (!Err_Aborted()) AllocateShadingBuffers(s.attachmentCount, s.layerWords);
    if (!Err_Aborted()) RFRM_ReadMaps(s.mapCount);
    // Groups displaced by their maps were held back until the maps were in.
    for (RenderGroup* group = gGroupList.head; group != nullptr && !Err_Aborted();) {
        RenderGroup* next = group->next;
        if ((group->mapFlags & kDisplacedGroup) != 0) {
            CLCS_Displace(group);
            if (!Err_Aborted()) GRPR_CompleteGroup(group);
        }
        group = next;
    }
    if (!Err_Aborted() && (gFrame.rayTracing || gLights.rayShadows)) RAYT_BeginFrame(gSettings.rayLevels, gSettings.subdivisionThreshold);
}

void RFRM_EndFrame() {
    LENS_CloseFlareFile(0);
    LENS_CloseFlareFile(1);
    RFRM_ReleaseMaps();
    SCAL_UnloadAll();
    Hook_FrameEnd();
    RAYT_ResetFrameState();
    ForgetFrameBuffers();
}
