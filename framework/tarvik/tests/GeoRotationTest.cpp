// Quaternions and Euler angles: the Part's cases, then every order and quaternion operation against
// scipy's Rotation (whose matrices act on column vectors: ours are their transposes).
#include "framework/tarvik/GeoRotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

void ExpectNear(const Geo_Matrix4& a, const Geo_Matrix4& b, double tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << "," << c;
}

Geo_Matrix4 MatrixOf(const Geo_EulerAngles& e) {
    Geo_Matrix4 m;
    e.ToMatrix(m);
    return m;
}

TEST(GeoQuaternion, AxisAngleAndVectorPairs) {
    Geo_Quaternion q(Geo_Vector3(0, 0, 2), kPi / 2);
    EXPECT_DOUBLE_EQ(q.z, std::sin(kPi / 4));
    EXPECT_DOUBLE_EQ(q.w, std::cos(kPi / 4));
    EXPECT_EQ(q.x, 0);
    Geo_Quaternion zero(Geo_ZeroVector, 1.0);
    EXPECT_EQ(zero.w, 1);
    EXPECT_EQ(zero.z, 0);

    Geo_Quaternion flip(Geo_Vector3(1, 0, 0), Geo_Vector3(-1, 0, 0));
    EXPECT_EQ(flip.x, 0);
    EXPECT_TRUE(std::signbit(flip.x));   // the axis is (-0, 1, 0)
    EXPECT_EQ(flip.y, 1);
    EXPECT_NEAR(flip.w, 0, 1e-15);
    Geo_Quaternion same(Geo_Vector3(1, 0, 0), Geo_Vector3(2, 0, 0));
    EXPECT_EQ(same.w, 1);
    EXPECT_EQ(same.x, 0);
    Geo_Quaternion none(Geo_ZeroVector, Geo_UnitX);
    EXPECT_EQ(none.w, 1);

    Geo_Vector3 a(1, 2, 3), b(-2, 0.5, 1);
    Geo_Quaternion turn(a, b);
    Geo_Vector3 turned = a;
    turn.Rotate(turned);
    turned.Normalize();
    Geo_Vector3 target = b;
    target.Normalize();
    EXPECT_NEAR(turned.x, target.x, 1e-12);
    EXPECT_NEAR(turned.y, target.y, 1e-12);
    EXPECT_NEAR(turned.z, target.z, 1e-12);
}

TEST(GeoQuaternion, RotateAgreesWithItsMatrix) {
    Geo_Quaternion q(Geo_UnitZ, kPi / 2);
    Geo_Vector3 v(1, 0, 0);
    q.Rotate(v);
    EXPECT_NEAR(v.x, 0, 1e-15);
    EXPECT_NEAR(v.y, 1, 1e-15);
    Geo_Matrix4 m;
    q.ToMatrix(m);
    Geo_Vector3 w(1, 0, 0);
    w.TransformDirection(m);
    EXPECT_NEAR(w.y, 1, 1e-15);
    Geo_Quaternion nothing(0, 0, 0, 0);
    nothing.ToMatrix(m);
    EXPECT_TRUE(m.IsEqual(Geo_Identity));
}

TEST(GeoEuler, DefaultsAndGimbalLock) {
    Geo_EulerAngles e;
    EXPECT_EQ(e.order, 5);
    Geo_EulerAngles lock(0.3, kPi / 2, 0.2, 1);
    Geo_Matrix4 m = MatrixOf(lock);
    Geo_EulerAngles back(0, 0, 0, 1);
    back.SetFromMatrix(m);
    EXPECT_DOUBLE_EQ(back.y, kPi / 2);
    EXPECT_EQ(back.z, 0);
    ExpectNear(MatrixOf(back), m, 1e-12);
    for (int order = 1; order <= 6; ++order) {
        Geo_EulerAngles a(0.1, 0.2, 0.3, order), b(0, 0, 0, order);
        b.SetFromMatrix(MatrixOf(a));
        EXPECT_NEAR(b.x, 0.1, 1e-14) << order;
        EXPECT_NEAR(b.y, 0.2, 1e-14) << order;
        EXPECT_NEAR(b.z, 0.3, 1e-14) << order;
        // At gimbal lock the angles change but the matrix stays.
        Geo_EulerAngles locked(0.4, 0.5, 0.6, order);
        double* middle = order == 1 || order == 6 ? &locked.y : order == 2 || order == 4 ? &locked.z : &locked.x;
        *middle = -kPi / 2;
        Geo_EulerAngles read(0, 0, 0, order);
        read.SetFromMatrix(MatrixOf(locked));
        ExpectNear(MatrixOf(read), MatrixOf(locked), 1e-12);
    }
    Geo_EulerAngles odd(1, 2, 3, 13);
    Geo_Matrix4 untouched;
    untouched.m[0][1] = 7;
    odd.ToMatrix(untouched);
    EXPECT_EQ(untouched.m[0][1], 7);
    odd.SetFromMatrix(Geo_Identity);
    EXPECT_EQ(odd.x, 1);
}

TEST(GeoEuler, ComposesAndRotates) {
    Geo_EulerAngles a(0.3, -0.2, 0.9, 2), b(-0.5, 0.1, 0.4, 7);
    Geo_Matrix4 expected = Geo_Product(MatrixOf(a), MatrixOf(b));
    a.PostMultiply(b);
    EXPECT_EQ(a.order, 2);
    ExpectNear(MatrixOf(a), expected, 1e-12);
    Geo_Vector3 v(1, 2, 3), w = v;
    a.Rotate(v);
    w.TransformDirection(expected);
    EXPECT_NEAR(v.x, w.x, 1e-12);
    Geo_Quaternion q;
    a.ToQuaternion(q);
    Geo_EulerAngles c(0, 0, 0, 2);
    c.SetFromQuaternion(q);
    ExpectNear(MatrixOf(c), expected, 1e-12);
    Geo_Quaternion fromEuler(a);
    EXPECT_NEAR(std::fabs(fromEuler.w), std::fabs(q.w), 1e-15);
}

// ---- Against scipy ----

std::string RunPython(const std::string& program, const std::string& input) {
    std::string pattern = (std::filesystem::temp_directory_path() / "geo_test_XXXXXX").string();
    std::string folder = mkdtemp(pattern.data());
    std::ofstream(folder + "/check.py") << program;
    std::ofstream(folder + "/in.txt") << input;
    std::string command = "/usr/bin/python3 " + folder + "/check.py < " + folder + "/in.txt > " + folder + "/out.txt";
    std::string output;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(folder + "/out.txt");
        std::stringstream s;
        s << in.rdbuf();
        output = s.str();
    }
    std::filesystem::remove_all(folder);
    return output;
}

const char* kScipyRotations = R"PY(
import sys
import numpy as np
from scipy.spatial.transform import Rotation as R
sequences = [None, 'xyz', 'xzy', 'yxz', 'yzx', 'zxy', 'zyx', 'xyx', 'xzx', 'yxy', 'yzy', 'zxz', 'zyz']
def out(values):
    print(' '.join(repr(float(v)) for v in values))
for line in sys.stdin:
    f = line.split()
    if f[0] == 'euler':
        order = int(f[1]); angles = {'x': float(f[2]), 'y': float(f[3]), 'z': float(f[4])}
        seq = sequences[order]
        # The repeated axis takes the angle of the axis the order leaves out.
        names = seq[:2] + (seq[2] if seq[2] not in seq[:2] else ({'x', 'y', 'z'} - set(seq[:2])).pop())
        rotation = R.from_euler(seq, [angles[n] for n in names])
        out(rotation.as_matrix().T.flatten())
        back = rotation.as_euler(seq)
        result = dict(zip(names, back))
        out([result['x'], result['y'], result['z']])
    elif f[0] == 'quat':
        p = R.from_quat([float(v) for v in f[1:5]]); q = R.from_quat([float(v) for v in f[5:9]])
        out(p.as_matrix().T.flatten())
        out((q * p).as_quat())
        out(R.from_matrix(p.as_matrix()).as_quat())
)PY";

std::vector<double> Numbers(std::istream& in) {
    std::string line;
    std::getline(in, line);
    std::istringstream s(line);
    std::vector<double> v;
    double d;
    while (s >> d) v.push_back(d);
    return v;
}

TEST(GeoRotationAgainstScipy, EveryOrderAndQuaternionOperation) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> angle(-3, 3), middle(-1.5, 1.5), proper(0.05, 3.09), unit(-1, 1);
    std::ostringstream input;
    input.precision(17);
    std::vector<Geo_EulerAngles> eulers;
    for (int order = 1; order <= 12; ++order) {
        for (int i = 0; i < 20; ++i) {
            Geo_EulerAngles e(angle(random), angle(random), angle(random), order);
            // Keep the middle angle inside the range where the decomposition is unique.
            double m = order <= 6 ? middle(random) : proper(random);
            static const int kMiddle[13] = {0, 1, 2, 0, 2, 0, 1, 1, 2, 0, 2, 0, 1};
            (kMiddle[order] == 0 ? e.x : kMiddle[order] == 1 ? e.y : e.z) = m;
            eulers.push_back(e);
            input << "euler " << order << " " << e.x << " " << e.y << " " << e.z << "\n";
        }
    }
    std::vector<std::pair<Geo_Quaternion, Geo_Quaternion>> quats;
    for (int i = 0; i < 40; ++i) {
        Geo_Quaternion p(unit(random), unit(random), unit(random), unit(random));
        Geo_Quaternion q(unit(random), unit(random), unit(random), unit(random));
        for (Geo_Quaternion* r : {&p, &q}) {
            double n = std::sqrt(r->x * r->x + r->y * r->y + r->z * r->z + r->w * r->w);
            r->x /= n; r->y /= n; r->z /= n; r->w /= n;
        }
        quats.emplace_back(p, q);
        input << "quat " << p.x << " " << p.y << " " << p.z << " " << p.w << " " << q.x << " " << q.y << " " << q.z
              << " " << q.w << "\n";
    }
    std::istringstream output(RunPython(kScipyRotations, input.str()));
    ASSERT_FALSE(output.str().empty()) << "scipy did not answer";

    for (const Geo_EulerAngles& e : eulers) {
        std::vector<double> matrix = Numbers(output), angles = Numbers(output);
        ASSERT_EQ(matrix.size(), 9u);
        Geo_Matrix4 ours = MatrixOf(e);
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(ours.m[k / 3][k % 3], matrix[static_cast<size_t>(k)], 1e-12) << e.order;
        Geo_EulerAngles read(0, 0, 0, e.order);
        read.SetFromMatrix(ours);
        EXPECT_NEAR(read.x, angles[0], 1e-10) << "order " << e.order;
        EXPECT_NEAR(read.y, angles[1], 1e-10) << "order " << e.order;
        EXPECT_NEAR(read.z, angles[2], 1e-10) << "order " << e.order;
    }
    for (const auto& [p, q] : quats) {
        std::vector<double> matrix = Numbers(output), product = Numbers(output), fromMatrix = Numbers(output);
        ASSERT_EQ(product.size(), 4u);
        Geo_Matrix4 ours;
        p.ToMatrix(ours);
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(ours.m[k / 3][k % 3], matrix[static_cast<size_t>(k)], 1e-12);
        // p followed by q.
        Geo_Quaternion r = Geo_QuaternionProduct(p, q);
        double sign = (r.w * product[3] < 0) ? -1 : 1;
        EXPECT_NEAR(r.x, sign * product[0], 1e-12);
        EXPECT_NEAR(r.y, sign * product[1], 1e-12);
        EXPECT_NEAR(r.z, sign * product[2], 1e-12);
        EXPECT_NEAR(r.w, sign * product[3], 1e-12);
        Geo_Matrix4 qm, rm;
        q.ToMatrix(qm);
        r.ToMatrix(rm);
        ExpectNear(rm, Geo_Product(ours, qm), 1e-12);
        Geo_Quaternion back;
        back.SetFromMatrix(ours);
        sign = (back.w * fromMatrix[3] < 0) ? -1 : 1;
        EXPECT_NEAR(back.x, sign * fromMatrix[0], 1e-12);
        EXPECT_NEAR(back.w, sign * fromMatrix[3], 1e-12);
        Geo_Vector3 v(0.3, -1.2, 2.0), w = v;
        p.Rotate(v);
        w.TransformDirection(ours);
        EXPECT_NEAR(v.x, w.x, 1e-12);
        EXPECT_NEAR(v.y, w.y, 1e-12);
        EXPECT_NEAR(v.z, w.z, 1e-12);
    }
}

}  // namespace
