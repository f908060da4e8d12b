// Plug-in information: texts with line breaks, and what the information instances' callback answers.
#include <gtest/gtest.h>

#include "animator/app/PlugAbout.h"
#include "framework/plugin_api/PlugInABI.h"

namespace {

TEST(PlugAbout, BarsBecomeLineBreaks) {
    FWStr<255> text;
    text.AssignCString("First line|second|");
    PlugAbout_LineBreaks(text);
    EXPECT_STREQ(text.GetText(), "First line\rsecond\r");
}

TEST(PlugAbout, CallbackAnswersItsRequestsOnly) {
    PlugInstance* instance =
        Plug_NewInstance(1, kPlugKindModel, nullptr, 0, Plug_AboutHostCallback, nullptr, kPlugCreatorModel, nullptr, 0);
    HostVersionRec version{};
    version.instance = instance;
    EXPECT_EQ(Plug_AboutHostCallback(PlugCode("VERS"), int32_t(sizeof version), &version), 0);
    EXPECT_EQ(version.major, 2);
    EXPECT_EQ(Plug_AboutHostCallback(PlugCode("VERS"), int32_t(sizeof version) - 1, &version), 3);
    EXPECT_EQ(Plug_AboutHostCallback(PlugCode("ZZZZ"), 4, &version), 2);
    HostStatusRec status{};
    status.instance = instance;
    EXPECT_EQ(Plug_AboutHostCallback(PlugCode("STAT"), int32_t(sizeof status), &status), 0);   // known, not answered

    // Memory: only blocks the host gave out can be resized or freed.
    HostAllocateRecord alloc{instance, 32, nullptr};
    ASSERT_EQ(Plug_AboutHostCallback(PlugCode("MMAL"), int32_t(sizeof alloc), &alloc), 0);
    ASSERT_NE(alloc.block, nullptr);
    alloc.size = 64;
    EXPECT_EQ(Plug_AboutHostCallback(PlugCode("MMAL"), int32_t(sizeof alloc), &alloc), 0);
    int32_t foreign[4] = {};
    HostAllocateRecord stranger{instance, 8, foreign};
    EXPECT_EQ(Plug_AboutHostCallback(PlugCode("MMAL"), int32_t(sizeof stranger), &stranger), 3);
    HostFreeRecord freeForeign{instance, foreign};
    EXPECT_EQ(Plug_AboutHostCallback(PlugCode("MFRE"), int32_t(sizeof freeForeign), &freeForeign), 3);
    HostFreeRecord release{instance, alloc.block};
    EXPECT_EQ(Plug_AboutHostCallback(PlugCode("MFRE"), int32_t(sizeof release), &release), 0);
    HostFreeRecord again{instance, alloc.block};
    EXPECT_EQ(Plug_AboutHostCallback(PlugCode("MFRE"), int32_t(sizeof again), &again), 3);   // freed already
    Plug_FreeInstance(&instance, false);
}

}  // namespace
