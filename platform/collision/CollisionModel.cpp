// Collision models on FCL's bounding-volume hierarchies of triangles. See CollisionModel.h.
#include "platform/collision/CollisionModel.h"

#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/collision.h>
#include <fcl/narrowphase/collision_object.h>

#include <vector>

namespace {
using Model = fcl::BVHModel<fcl::OBBRSSd>;
}

struct RAPID_model::impl {
    std::shared_ptr<Model> model;
    std::vector<fcl::Vector3d> points;  // as added, three per triangle
    std::vector<fcl::Triangle> tris;
    bool building = false;
    bool built = false;
    // The placement: p_world = R (s p) + T; FCL's transforms carry no scale, so s lives in the stored points.
    fcl::Matrix3d R = fcl::Matrix3d::Identity();
    fcl::Vector3d T = fcl::Vector3d::Zero();
    double s = 1;
};

RAPID_model::RAPID_model() : d_(std::make_unique<impl>()) {}
RAPID_model::~RAPID_model() = default;

int RAPID_model::BeginModel() {
    *d_ = impl();
    d_->building = true;
    return 0;
}

int RAPID_model::AddTri(const double p1[3], const double p2[3], const double p3[3], int) {
    if (!d_->building) return 1;
    const int base = static_cast<int>(d_->points.size());
    for (const double* p : {p1, p2, p3}) d_->points.emplace_back(p[0], p[1], p[2]);
    d_->tris.emplace_back(base, base + 1, base + 2);
    return 0;
}

int RAPID_model::EndModel() {
    if (!d_->building) return 1;
    d_->building = false;
    if (d_->tris.empty()) {
        d_->built = true;
        return 0;
    }
    auto m = std::make_shared<Model>();
    if (m->beginModel(static_cast<int>(d_->tris.size()), static_cast<int>(d_->points.size())) != fcl::BVH_OK) return 1;
    if (m->addSubModel(d_->points, d_->tris) != fcl::BVH_OK) return 1;
    if (m->endModel() != fcl::BVH_OK) return 1;
    d_->model = m;
    d_->built = true;
    return 0;
}

void RAPID_model::Move(const double R[3][3], const double T[3], double s) {
    fcl::Matrix3d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r(i, j) = R[i][j];
    const fcl::Vector3d t(T[0], T[1], T[2]);
    // s R (R0 s0 p + T0) + T = (R R0)(s s0 p) + (s R T0 + T).
    d_->T = s * (r * d_->T) + t;
    d_->R = r * d_->R;
    if (s != 1) {
        d_->s *= s;
        if (d_->model) {
            d_->model->beginReplaceModel();
            std::vector<fcl::Vector3d> scaled(d_->points.size());
            for (size_t i = 0; i < scaled.size(); ++i) scaled[i] = d_->points[i] * d_->s;
            d_->model->replaceSubModel(scaled);
            d_->model->endReplaceModel(true, false);  // refit the tree to the rescaled triangles
        }
    }
}

int RAPID_model::num_tris() const { return static_cast<int>(d_->tris.size()); }
bool RAPID_model::built() const { return d_->built; }

void RAPID_model::placed_tri(int i, double p1[3], double p2[3], double p3[3]) const {
    double* out[3] = {p1, p2, p3};
    for (int k = 0; k < 3; ++k) {
        const fcl::Vector3d p = d_->R * (d_->s * d_->points[static_cast<size_t>(3 * i + k)]) + d_->T;
        for (int c = 0; c < 3; ++c) out[k][c] = p[c];
    }
}

int RAPID_Collide(const RAPID_model& a, const RAPID_model& b, int flag) {
    if (!a.d_->model || !b.d_->model) return 0;
    fcl::Transform3d ta = fcl::Transform3d::Identity(), tb = fcl::Transform3d::Identity();
    ta.linear() = a.d_->R;
    ta.translation() = a.d_->T;
    tb.linear() = b.d_->R;
    tb.translation() = b.d_->T;
    fcl::CollisionRequestd request(flag == RAPID_FIRST_CONTACT ? 1 : 1000000, false);
    fcl::CollisionResultd result;
    fcl::collide(a.d_->model.get(), ta, b.d_->model.get(), tb, request, result);
    return static_cast<int>(result.numContacts());
}
