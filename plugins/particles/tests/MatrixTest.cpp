// The plug-in's vectors and matrices, their stream form, and matrices taken apart and interpolated.
#include "plugins/particles/Source/DMath.h"
#include "plugins/particles/Source/HostBinding.h"
#include "plugins/particles/Source/Unmatrix.h"
#include "plugins/particles/tests/ParticlesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace spindrel;

namespace {

DMatrix4_c Sample(double degrees, DVector4_c axis, double sx, double sy, double sz, double tx, double ty,
                  double tz) {
    DMatrix4_c m = Identity<4>();
    Rotate(m, degrees, axis);
    Scale(m, sx, sy, sz);
    Translate(m, tx, ty, tz);
    return m;
}

void ExpectNear(const DMatrix4_c& a, const DMatrix4_c& b, double tolerance = 1e-9) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

DMatrix4_c Counting() {
    DMatrix4_c m;
    for (int i = 0; i < 16; ++i) m.m[i] = 1.5 * i - 7.25 + (i % 3 == 0 ? 0.125 * i * i : 0.0);
    return m;
}

}  // namespace

TEST(Matrices, TransformsFollowTheColumnVectorReading) {
    DCoord_s c(4, 5, 6);
    TransformCoord(Identity<4>(), c);
    EXPECT_EQ(c.x, 4); EXPECT_EQ(c.y, 5); EXPECT_EQ(c.z, 6);
    TransformCoord(TranslationMatrix(1, 2, 3), c);
    EXPECT_EQ(c.x, 5); EXPECT_EQ(c.y, 7); EXPECT_EQ(c.z, 9);
    EXPECT_EQ(TranslationMatrix(1, 2, 3).m[12], 1);   // translation in column 3

    DMatrix4_c r = Identity<4>();
    Rotate(r, 90, DVector4_c(0, 0, 1));
    DPoint4_c p = MultiplyPoint(r, DPoint4_c(1, 0, 0));
    EXPECT_NEAR(p.x, 0, 1e-15); EXPECT_NEAR(p.y, -1, 1e-15); EXPECT_NEAR(p.z, 0, 1e-15); EXPECT_EQ(p.w, 1);
    EXPECT_EQ(MultiplyVector(TranslationMatrix(1, 2, 3), DVector4_c(1, 1, 1)).x, 1);   // vectors do not move

    // Translate(Scale(Rotate(I))): the upper-left block is S*R, so row r has length s_r.
    DMatrix4_c m = Sample(33, DVector4_c(1, 2, 3), 2, 3, 4, 5, 6, 7);
    EXPECT_NEAR(Length(RowVector(m, 0)), 2, 1e-12);
    EXPECT_NEAR(Length(RowVector(m, 1)), 3, 1e-12);
    EXPECT_NEAR(Length(RowVector(m, 2)), 4, 1e-12);
    EXPECT_EQ(m[0][3], 5);
}

TEST(Matrices, DeterminantInverseAndProducts) {
    EXPECT_EQ(Determinant(Identity<4>()), 1.0);
    DMatrix4_c a = Counting();
    DMatrix4_c zeroRow = a;
    zeroRow[0][0] = zeroRow[0][1] = zeroRow[0][2] = zeroRow[0][3] = 0;
    EXPECT_EQ(Determinant(zeroRow), 0.0);

    DMatrix4_c zero = MultiplyScalar(0.0, Identity<4>());
    ExpectNear(Inverse(zero), zero, 0);                 // the adjoint, nothing reported
    DMatrix4_c s = Sample(40, DVector4_c(0, 1, 1), 1, 2, 0.5, 3, -1, 2);
    ExpectNear(Multiply(Inverse(s), s), Identity<4>(), 1e-12);
    ExpectNear(InverseLU(s), Inverse(s), 1e-12);
    bool ok = true;
    InverseLU(zero, &ok);
    EXPECT_FALSE(ok);

    DMatrix4_c b = Sample(75, DVector4_c(1, 0, 0), 1, 1, 2, 0, 4, 0);
    ExpectNear(ArrayProduct(a, b), Multiply(b, a), 1e-12);
    DVector4_c x(1, 2, 3), y(-2, 0.5, 4);
    DVector4_c cross = Cross(x, y);
    EXPECT_DOUBLE_EQ(cross.x, 2 * 4 - 3 * 0.5);
    EXPECT_DOUBLE_EQ(cross.y, 3 * -2 - 1 * 4);
    EXPECT_DOUBLE_EQ(cross.z, 1 * 0.5 - 2 * -2);
    EXPECT_EQ(Length(Normalize(DVector4_c())), 0.0);
}

TEST(Matrices, StreamFormIsSixteenBigEndianDoubles) {
    particles_test::TempFolder temp;
    std::string path = temp.path + "/m.bin";
    OV_FileRef file = OV_MakeFileRef(temp.Directory(), "m", 0, "bin");
    ASSERT_NE(file, nullptr);

    DMatrix4_c a = Counting();
    a.m[5] = 1.0 / 3.0;
    OV_Stream out = OV_OpenFileStream(file, 1);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(WriteMatrix(a, out), 0);
    OV_CloseStream(out);

    std::string od = "od -An -v -t f8 -w8 --endian=big '" + path + "'";
    FILE* pipe = popen(od.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    for (int i = 0; i < 16; ++i) {
        double v = 0;
        ASSERT_EQ(fscanf(pipe, "%lf", &v), 1);
        EXPECT_NEAR(v, a.m[i], std::fabs(a.m[i]) * 1e-15) << i;
    }
    pclose(pipe);

    OV_Stream in = OV_OpenFileStream(file, 0);
    ASSERT_NE(in, nullptr);
    DMatrix4_c back;
    EXPECT_EQ(ReadMatrix(back, in), 0);
    EXPECT_EQ(0, std::memcmp(back.m, a.m, sizeof a.m));
    EXPECT_EQ(ReadMatrix(back, in), -1);   // past the end

    // The geometry record: 264 bytes, written and read back; a stream that ends early reads -4.
    GeometryRecord record{7, -3, a, Sample(10, DVector4_c(0, 0, 1), 1, 1, 1, 0, 0, 0)};
    EXPECT_EQ(OV_SetStreamPosition(in, 0), 0);
    OV_CloseStream(in);
    OV_Stream rec = OV_OpenFileStream(file, 1);
    EXPECT_EQ(WriteGeometryRecord(record, rec), 0);
    EXPECT_EQ(OV_GetStreamSize(rec), GeometryRecordSize());
    OV_CloseStream(rec);
    rec = OV_OpenFileStream(file, 0);
    GeometryRecord read;
    EXPECT_EQ(ReadGeometryRecord(read, rec), 0);
    EXPECT_EQ(read.frame, 7);
    EXPECT_EQ(read.model, -3);
    EXPECT_EQ(0, std::memcmp(read.second.m, record.second.m, sizeof read.second.m));
    EXPECT_EQ(ReadGeometryRecord(read, rec), -4);
    OV_CloseStream(rec);
    OV_DestroyFileRef(file);
}

TEST(Interpolation, WrapAndLerpAngles) {
    struct { double in, out; } wraps[] = {{-360, 0}, {360, 0}, {-90, 270}, {725, 5}, {0, 0}, {359.5, 359.5},
                                          {1e12, std::fmod(1e12, 360.0)}, {-1e300, 360 - std::fmod(1e300, 360.0)},
                                          {NAN, 0}, {INFINITY, 0}};
    for (auto w : wraps) EXPECT_NEAR(grWrapAngle360(w.in), w.out == 360 ? 0 : w.out, 1e-9) << w.in;
    EXPECT_NEAR(grLerpAngle(350, 10, 0.5), 0, 1e-12);
    EXPECT_NEAR(grLerpAngle(10, 350, 0.25), 5, 1e-12);
    EXPECT_NEAR(grLerpAngle(90, 30, 0.25), 75, 1e-12);
    EXPECT_NEAR(grLerpAngle(0, 180, 0.5), 90, 1e-12);
    EXPECT_NEAR(grLerpAngle(180, 0, 0.5), 270, 1e-12);
}

TEST(Interpolation, LerpRotation) {
    EXPECT_EQ(Length(grLerpRotation(DVector4_c(), DVector4_c(), 0.3)), 0.0);
    DVector4_c r = grLerpRotation(DVector4_c(), DVector4_c(0, 0, 1), 0.5);   // the other axis, half the angle
    EXPECT_NEAR(r.z, 0.5, 1e-12);
    // Axes within acos(0.98): the second axis from the start, only the angle moves.
    DVector4_c a = ScaleVector(0.4, Normalize(DVector4_c(0.1, 0, 1))), b = DVector4_c(0, 0, 0.8);
    DVector4_c mid = grLerpRotation(a, b, 0.0);
    EXPECT_NEAR(mid.x, 0, 1e-12);
    EXPECT_NEAR(mid.z, 0.4, 1e-12);
    // Far apart: the axis turns from A's to B's.
    DVector4_c x = grLerpRotation(DVector4_c(1, 0, 0), DVector4_c(0, 1, 0), 0.5);
    EXPECT_NEAR(x.x, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(x.y, std::sqrt(0.5), 1e-12);
}

TEST(Interpolation, LerpMatrix) {
    struct { double degrees; DVector4_c axis; } rotations[] = {
        {30, DVector4_c(0, 0, 1)}, {120, DVector4_c(1, 2, -1)}, {179.999, DVector4_c(0, 1, 0)},
        {180, DVector4_c(0, 0, 1)}, {180, DVector4_c(1, 1, 0)}, {180, DVector4_c(-2, 1, 3)}, {0, DVector4_c(1, 0, 0)}};
    for (auto& r : rotations) {
        DMatrix4_c a = Sample(r.degrees, r.axis, 1.5, 2, 0.5, 1, -2, 3);
        for (double t : {0.0, 0.25, 0.9}) ExpectNear(grLerpMatrix(a, a, t), a, 1e-9);
    }
    DMatrix4_c a = Sample(20, DVector4_c(0, 0, 1), 1, 1, 1, 0, 0, 0);
    DMatrix4_c b = Sample(80, DVector4_c(0, 0, 1), 3, 3, 3, 10, 0, 0);
    ExpectNear(grLerpMatrix(a, b, 0), a);
    ExpectNear(grLerpMatrix(a, b, 0.5), Sample(50, DVector4_c(0, 0, 1), 2, 2, 2, 5, 0, 0));

    DMatrix4_c w2 = MultiplyScalar(2.0, a);   // M[3][3] = 2 is divided out first
    ExpectNear(grLerpMatrix(w2, a, 0), a);
    DMatrix4_c flat = a;
    flat[3][3] = 0;
    ExpectNear(grLerpMatrix(flat, b, 0.2), b, 0);

    UnmatrixRec_s mirror = unmatrix(Sample(30, DVector4_c(1, 0, 0), -1, 1, 1, 0, 0, 0));
    ASSERT_EQ(mirror.valid, 1);
    EXPECT_LT(mirror.scale.x, 0); EXPECT_LT(mirror.scale.y, 0); EXPECT_LT(mirror.scale.z, 0);
    UnmatrixRec_s half = unmatrix(Sample(180, DVector4_c(0, 0, 1), 1, 1, 1, 0, 0, 0));
    EXPECT_NEAR(half.angle, M_PI, 1e-12);
    EXPECT_NEAR(std::fabs(half.axis.z), 1, 1e-12);
}
