// Time of moving the current time at 1,000 and 10,000 animated elements: the new frame is applied
// and the scene brought there (channels, on-states, the dependency pass with every placement).
// Elements hang in chains of ten under their roots. Prints milliseconds per frame for each size.
#include <chrono>
#include <cstdio>

#include "animator/scene/ChannelKeys.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/CurrentTime.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/ElementValues.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "util/M3D.h"

namespace {

// The kind update a group would make: the animation matrix from the position channel.
void Rebuild(NodeHeader* e) {
    ElementRecord* f = Elem_AsFull(e);
    double p[3];
    Elem_GetPosition(e, nullptr, p);
    M3D_MatIdentity(f->transform.animation);
    M3D_MatTranslate(f->transform.animation, p[0], p[1], p[2]);
    for (double& s : f->transform.ownScale) s = 1.0;
}

void BuildScene(int count) {
    Scene_FreeAll();
    Scene_Reset();
    Scene_RegisterStandardKinds();
    NodeHeader* parent = nullptr;
    for (int i = 0; i < count; ++i) {
        NodeHeader* e = Elem_CreateRecord(kKindGroup);
        Scene_AddElement(e);
        Node_SetParent(e, i % 10 == 0 ? nullptr : parent);
        parent = e;
        ChannelRecord* c = Chan_Create(kChannelVector, 1010, 0, 1, 1, 1, e, nullptr, 0, 0, 5, nullptr, 0, kValueVector,
                                       nullptr);
        Elem_SetChannels(e, c);
        Elem_UpdateChannelLayout(e);
        const double a[3] = {0, 0, 0}, b[3] = {double(i % 7), 1, 2};
        Chan_SetKeyValue(c, 1, kValueVector, a);
        Chan_AddKey(c, 5.0, kValueVector, b);
    }
    Hier_RebuildLinks();
}

double MillisecondsPerFrame(int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        Time_Settings().currentFrame = 1 + (f * 7) % 150;
        Time_ApplyCurrentFrame();
        Time_ApplySettings();   // the work of message 33 once it is dispatched
        while (!Notify_IsEmpty()) Notify_RemoveHead();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

}  // namespace

int main() {
    Elem_InstallSceneAccess();
    Elem_RegisterRecordKinds();
    ElementKindFunctions group = Elem_GetKindFunctions(kKindGroup);
    group.rebuildTransform = Rebuild;
    Elem_RegisterKindFunctions(kKindGroup, group);
    Time_InitDefaults();
    for (int count : {1000, 10000}) {
        BuildScene(count);
        MillisecondsPerFrame(2);   // warm-up
        std::printf("time change, %5d animated elements: %8.3f ms per frame\n", count,
                    MillisecondsPerFrame(count >= 10000 ? 10 : 50));
    }
    Scene_FreeAll();
    Scene_Reset();
    Notify_DestroyHub();
    return 0;
}
