// The transform record: initial state, the saved copies and their extrapolation.
#include "animator/scene/TransformRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace {

bool IsIdentity(const M3D_Matrix m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != (r == c ? 1.0 : 0.0)) return false;
    return true;
}

}  // namespace

TEST(TransformRecord, FreshRecordIsIdentityAndLeavesTheCopyAlone) {
    TransformRecord record;
    std::memset(&record, 0x5a, sizeof record);
    Xform_Init(&record);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(record.accumulatedScale[i], 1.0);
        EXPECT_EQ(record.ownScale[i], 1.0);
    }
    for (const M3D_Matrix* m : {&record.axis, &record.unscaledPlacement, &record.animation, &record.rest,
                                &record.transform, &record.fullChain, &record.savedRest, &record.savedTransform,
                                &record.savedChain})
        EXPECT_TRUE(IsIdentity(*m));
    const unsigned char* t4 = reinterpret_cast<const unsigned char*>(&record.transformCopy);
    EXPECT_EQ(t4[0], 0x5a);
}

TEST(TransformRecord, ExtrapolationRepeatsTheStepBeyondTheCurrentMatrix) {
    TransformRecord record;
    Xform_Init(&record);
    M3D_MatRotateZ(record.rest, 30.0);
    M3D_MatTranslate(record.fullChain, 0, 3, 0);
    Xform_SaveMatrices(&record);
    Xform_ExtrapolateSaved(&record);   // saved equal to current: unchanged
    M3D_Matrix out;
    Xform_GetSavedRest(&record, out);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(out[r][c], record.rest[r][c], 1e-12);

    Xform_Init(&record);
    M3D_MatTranslate(record.transform, 1, 0, 0);   // now at x 1, saved at x 0
    Xform_ExtrapolateSaved(&record);
    double x, y, z;
    M3D_MatGetTranslation(record.savedTransform, &x, &y, &z);
    EXPECT_NEAR(x, 2.0, 1e-12);
    EXPECT_NEAR(y, 0.0, 1e-12);
    EXPECT_NEAR(z, 0.0, 1e-12);
}

TEST(TransformRecord, ScaleAndAnimationChangeOnlyTheirMembers) {
    TransformRecord record, before;
    Xform_Init(&record);
    Xform_SaveTransformCopy(&record);
    before = record;
    M3D_Matrix m;
    M3D_MatIdentity(m);
    M3D_MatTranslate(m, 4, 5, 6);
    const M3D_Vector scale = {2, 3, 4};
    Xform_SetScaleAndAnimation(&record, scale, m);
    EXPECT_EQ(record.ownScale[1], 3.0);
    EXPECT_EQ(std::memcmp(record.animation, m, sizeof m), 0);
    std::memcpy(record.ownScale, before.ownScale, sizeof before.ownScale);
    std::memcpy(record.animation, before.animation, sizeof before.animation);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
}
