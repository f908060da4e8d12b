// Surfaces from a profile and a trajectory: the nets are checked point by point against their formulas,
// including the trajectory point on the z axis and the mirrored points below the x axis.
#include "modeler/geometry/SurfacesFromCurves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SurfacesFromCurves : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

// An open linear B-spline through the points (weights given: rational).
bs3_curve Polyline(std::initializer_list<position> pts, const double* weights = nullptr) {
    const int n = static_cast<int>(pts.size());
    std::vector<double> k{0};
    for (int i = 0; i < n; ++i) k.push_back(i);
    k.push_back(n - 1);
    return bs3_curve_from_ctrlpts(1, weights != nullptr, FALSE, FALSE, n, std::data(pts), weights, resabs,
                                  static_cast<int>(k.size()), k.data(), resnor);
}

struct Net {
    explicit Net(bs3_surface s) {
        bs3_surface_to_array(s, dim, ru, rv, fu, fv, pu, pv, nu, nv, pts, w, du, nuk, uk, dv, nvk, vk);
    }
    ~Net() {
        delete[] pts;
        delete[] w;
        delete[] uk;
        delete[] vk;
    }
    position at(int i, int j) const { return pts[i * nv + j]; }
    int dim, fu, fv, pu, pv, nu, nv, du, nuk, dv, nvk;
    logical ru, rv;
    position* pts = nullptr;
    double *w = nullptr, *uk = nullptr, *vk = nullptr;
};

void ExpectAt(const position& got, const position& want) { EXPECT_LT((got - want).len(), 1e-12); }

}  // namespace

TEST_F(SurfacesFromCurves, ProfileAlongTrajectoryFollowsTheAngleAboutZ) {
    bs3_curve profile = Polyline({position(1, 2, 0), position(3, 4, 5)});
    // On the z axis (r taken as 1: c = 0, s = 1), at 45° and below the x axis at -60°.
    const double h = std::sqrt(0.5);
    bs3_curve trajectory = Polyline({position(0, 0, 7), position(2 * h, 2 * h, 0), position(0.5, -std::sqrt(0.75), 0)});
    bs3_surface s = nullptr;
    NlibBridge_ProfileAlongTrajectory(profile, trajectory, s, 2.0);
    ASSERT_NE(s, nullptr);
    const Net net(s);
    ASSERT_EQ(net.nu, 2);
    ASSERT_EQ(net.nv, 3);
    EXPECT_FALSE(net.ru || net.rv);
    ExpectAt(net.at(0, 0), position(0, 2 * 2 * 1, 0));
    ExpectAt(net.at(1, 1), position(2 * 3 * h + 2 * h, 2 * 4 * h + 2 * h, 5));
    // sin(-60°) is negative, but s stays positive: the point is mirrored above the trajectory point.
    ExpectAt(net.at(1, 2), position(2 * 3 * 0.5 + 0.5, 2 * 4 * std::sqrt(0.75) - std::sqrt(0.75), 5));
    bs3_surface_delete(s);

    // A rational trajectory gives weights wP wT (the profile's are 1).
    const double w[2] = {2, 0.5};
    bs3_curve weighted = Polyline({position(1, 0, 0), position(0, 1, 0)}, w);
    bs3_surface r = nullptr;
    NlibBridge_ProfileAlongTrajectory(profile, weighted, r, 1.0);
    ASSERT_NE(r, nullptr);
    const Net rn(r);
    ASSERT_NE(rn.w, nullptr);
    EXPECT_DOUBLE_EQ(rn.w[0], 2);
    EXPECT_DOUBLE_EQ(rn.w[1], 0.5);
    EXPECT_DOUBLE_EQ(rn.w[3], 0.5);
    bs3_surface_delete(r);
    bs3_surface untouched = nullptr;
    NlibBridge_ProfileAlongTrajectory(nullptr, trajectory, untouched, 1.0);
    EXPECT_EQ(untouched, nullptr);
    bs3_curve_delete(profile);
    bs3_curve_delete(trajectory);
    bs3_curve_delete(weighted);
}

TEST_F(SurfacesFromCurves, SwungSurfaceBecomesASheet) {
    bs3_curve profile = Polyline({position(1, 0, 0), position(2, 0, 1)});
    bs3_curve trajectory = Polyline({position(1, 0, 0), position(0, 1, 0)});
    BODY* body = nullptr;
    ASSERT_TRUE(NlibBridge_SwungSurfaceBody(profile, trajectory, body).ok());
    ASSERT_NE(body, nullptr);
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    ASSERT_EQ(faces.count(), 1);
    FACE* f = static_cast<FACE*>(faces[0]);
    ASSERT_TRUE(is_SPLINE(f->geometry()));
    const Net net(static_cast<SPLINE*>(f->geometry())->def().sur());
    ExpectAt(net.at(1, 1), position(2 * 0, 2 * 1, 1));
    ExpectAt(net.at(1, 0), position(2, 0, 1));
    BODY* none = nullptr;
    EXPECT_EQ(NlibBridge_SwungSurfaceBody(nullptr, trajectory, none).error_number(), 1);
    EXPECT_EQ(none, nullptr);
    bs3_curve_delete(profile);
    bs3_curve_delete(trajectory);
}
