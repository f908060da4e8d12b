// A small scene for the link, placement, order and time tests: full elements made from plain records
// of their kind, channels added by id, a kind update that builds the animation matrix from the
// position channels, and the notifications posted, in order.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "animator/scene/ChannelChangeQueue.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/ElementValues.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"
#include "animator/scene/UndoJournal.h"
#include "util/M3D.h"

namespace linktest {

inline int gRebuilds = 0;

// The kind update of the test kinds: T3 = T(position), B = scale, from the channels' current values.
inline void RebuildFromChannels(NodeHeader* e) {
    ++gRebuilds;
    ElementRecord* f = Elem_AsFull(e);
    if (!f) return;
    double p[3], s[3];
    Elem_GetPosition(e, nullptr, p);
    Elem_GetScale(e, nullptr, s);
    M3D_MatIdentity(f->transform.animation);
    M3D_MatTranslate(f->transform.animation, p[0], p[1], p[2]);
    for (int i = 0; i < 3; ++i) f->transform.ownScale[i] = s[i];
}

class LinkScene : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Elem_InstallSceneAccess();
        Elem_ClearKindFunctions();
        Elem_RegisterRecordKinds();
        RegisterRebuild(kKindGroup);
        RegisterRebuild(kKindCamera);
        RegisterRebuild(kKindLight);
        Time_InitDefaults();
        Notify_DestroyHub();
        Elem_ClearChannelChangeQueue();
        gRebuilds = 0;
    }
    void TearDown() override {
        if (Undo_IsOpen()) Undo_CloseLog();
        Elem_ClearChannelChangeQueue();
        Scene_FreeAll();
        Scene_Reset();
        Elem_ClearKindFunctions();
        Scene_SetElementAccess(nullptr);
        Notify_DestroyHub();
    }

    // Keeps the kind's record functions and adds the test update.
    static void RegisterRebuild(int16_t kind) {
        ElementKindFunctions f = Elem_GetKindFunctions(kind);
        f.rebuildTransform = RebuildFromChannels;
        Elem_RegisterKindFunctions(kind, f);
    }

    NodeHeader* Make(int16_t kind, NodeHeader* parent = nullptr) {
        NodeHeader* e = Elem_CreateRecord(kind);
        Scene_AddElement(e);
        Node_SetParent(e, parent);
        Hier_RebuildLinks();
        return e;
    }

    static ChannelRecord* AddChannel(NodeHeader* e, int16_t kind, int32_t id) {
        const int16_t valueType = kind == kChannelVector ? kValueVector : kValueDouble;
        ChannelRecord* c = Chan_Create(kind, id, 0, 1, 1, 1, e, nullptr, 0, 0, 5, nullptr, 0, valueType, nullptr);
        ChannelRecord* list = Elem_GetChannels(e);
        Chan_Insert(&list, c, nullptr);
        Elem_SetChannels(e, list);
        Elem_UpdateChannelLayout(e);
        return c;
    }

    void OpenUndo() {
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/links-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        Undo_OpenLog(folder.c_str());
    }

    // The codes posted since the last call, in queue order; the hub is emptied.
    static std::vector<int32_t> Posted() {
        std::vector<int32_t> codes;
        while (!Notify_IsEmpty()) {
            int32_t code = 0;
            intptr_t argument = 0;
            uint32_t mask = 0;
            Notify_PeekHead(&code, &argument, &mask);
            codes.push_back(code);
            Notify_RemoveHead();
        }
        return codes;
    }

    std::string folder;
};

}  // namespace linktest
