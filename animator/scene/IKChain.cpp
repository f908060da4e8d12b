// The IK joint chain: forward kinematics, objective, gradient, Jacobian and the shared pose operations.
#include "animator/scene/IKChain.h"

#include <cmath>

#include "animator/scene/IKVectors.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Axis sequence and angle slot of each step of a rotation order (0 x, 1 y, 2 z).
struct RotationSteps {
    int axes[3];
    int slots[3];
};
constexpr RotationSteps kRotationOrders[13] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{0, 1, 2}, {0, 1, 2}}, {{0, 2, 1}, {0, 2, 1}}, {{1, 0, 2}, {1, 0, 2}},
    {{1, 2, 0}, {1, 2, 0}}, {{2, 0, 1}, {2, 0, 1}}, {{2, 1, 0}, {2, 1, 0}},
    {{0, 1, 0}, {0, 1, 2}}, {{0, 2, 0}, {0, 2, 1}}, {{1, 0, 1}, {1, 0, 2}},
    {{1, 2, 1}, {1, 2, 0}}, {{2, 0, 2}, {2, 0, 1}}, {{2, 1, 2}, {2, 1, 0}},
};

Geo_Vector3 Row(const Geo_Matrix4& m, int r) { return Geo_Vector3(m.m[r][0], m.m[r][1], m.m[r][2]); }

// M := R_axis(angle)·M: the two other rows turn towards each other (row j towards row k).
void PreRotate(Geo_Matrix4& m, int axis, double angle) {
    const int j = (axis + 1) % 3, k = (axis + 2) % 3;
    const double c = std::cos(angle), s = std::sin(angle);
    for (int col = 0; col < 4; ++col) {
        const double rj = m.m[j][col], rk = m.m[k][col];
        m.m[j][col] = c * rj + s * rk;
        m.m[k][col] = c * rk - s * rj;
    }
}

// The rotation of a matrix mirrored in the plane z = 0 through its Euler angles of an order: the
// x and y angles change sign.
Geo_Matrix4 MirroredRotation(const Geo_Matrix4& m, int32_t order) {
    Geo_EulerAngles e(0, 0, 0, order);
    e.SetFromMatrix(m);
    e.x = -e.x;
    e.y = -e.y;
    Geo_Matrix4 r;
    e.ToMatrix(r);
    return r;
}

Geo_Vector3 Difference(const Geo_Vector3& a, const Geo_Vector3& b) { return Geo_Difference(a, b); }

}  // namespace

void IK_WrapAngles(Geo_Vector3& angles) {
    for (int k = 0; k < 3; ++k) {
        double a = std::fmod(angles[k], 2 * kPi);
        if (a > kPi) a -= 2 * kPi;
        else if (a < -kPi) a += 2 * kPi;
        angles[k] = a;
    }
}

Geo_Vector3 IK_MirrorAngles(const Geo_Vector3& angles, int32_t order) {
    Geo_Vector3 mirrored(-angles.x, -angles.y, angles.z);
    if (order < 1 || order > 12) return mirrored;
    const RotationSteps& steps = kRotationOrders[order];
    for (int step = 0; step < 3; ++step) {
        const int slot = steps.slots[step];
        mirrored[slot] = steps.axes[step] == 2 ? angles[slot] : -angles[slot];
    }
    return mirrored;
}

// ---- Joints ----

void IKJoint::Reset() {
    element = nullptr;
    angles = position = pivot = offset = Geo_Vector3();
    scale = Geo_Vector3(1, 1, 1);
    lowerRotation = Geo_Vector3(-kPi, -kPi, -kPi);
    upperRotation = Geo_Vector3(kPi, kPi, kPi);
    lowerPosition = upperPosition = Geo_Vector3();
    frameMatrix = extraRotation = Geo_Matrix4();
    scaleMode = 0;
    goalFlags = 0;
    lockedAxes = 0x38;
    limitFlags = 0;
    inheritance = kIKInheritTranslation | kIKInheritRotation;
    beyondLimits = 0;
    rotationOrder = 1;
    restAngles = Geo_Vector3();
    restWeights = previousWeights = Geo_Vector3(1, 1, 1);
    goalPosition = Geo_Vector3();
    goalOrientation = Geo_EulerAngles(0, 0, 0, 1);
    restPose = stretchPose = Geo_Vector3();
    worldPosition = worldPivot = Geo_Vector3();
    for (Geo_Vector3& axis : worldAxes) axis = Geo_Vector3();
    previousAngles = Geo_Vector3();
    world = goalMatrix = Geo_Matrix4();
}

void IKJoint::SetAngles(const Geo_Vector3& values) {
    for (int k = 0; k < 3; ++k) {
        if (AxisLocked(k)) continue;
        double a = values[k];
        if ((limitFlags >> k & 1) && a < lowerRotation[k]) a = lowerRotation[k];
        if ((limitFlags >> (k + 3) & 1) && a > upperRotation[k]) a = upperRotation[k];
        angles[k] = a;
    }
}

void IKJoint::ClampIncrement(int k, float& increment) const {
    if ((limitFlags >> k & 1) && angles[k] + increment < lowerRotation[k]) increment = float(lowerRotation[k] - angles[k]);
    if ((limitFlags >> (k + 3) & 1) && angles[k] + increment > upperRotation[k]) increment = float(upperRotation[k] - angles[k]);
}

void IKJoint::ClampToLimits() {
    for (int k = 0; k < 3; ++k) {
        if ((limitFlags >> k & 1) && angles[k] < lowerRotation[k]) angles[k] = lowerRotation[k];
        else if ((limitFlags >> (k + 3) & 1) && angles[k] > upperRotation[k]) angles[k] = upperRotation[k];
    }
}

void IKJoint::UpdateBeyondLimits() {
    beyondLimits = 0;
    for (int k = 0; k < 3; ++k) {
        const bool below = (limitFlags >> k & 1) && angles[k] < lowerRotation[k];
        const bool above = (limitFlags >> (k + 3) & 1) && angles[k] > upperRotation[k];
        if (below || above) beyondLimits |= 1 << k;
    }
}

void IKJoint::SetRotationLimits(const double minima[3], const double maxima[3]) {
    const Geo_Vector3 signs = IK_MirrorAngles(Geo_Vector3(1, 1, 1), rotationOrder);
    for (int k = 0; k < 3; ++k) {
        lowerRotation[k] = signs[k] < 0 ? -maxima[k] : minima[k];
        upperRotation[k] = signs[k] < 0 ? -minima[k] : maxima[k];
    }
}

void IKJoint::SetPositionLimits(const double minima[3], const double maxima[3]) {
    lowerPosition = Geo_Vector3(minima[0], minima[1], -maxima[2]);
    upperPosition = Geo_Vector3(maxima[0], maxima[1], -minima[2]);
}

void IKJoint::SetFrameMatrix(const Geo_Matrix4& m, int32_t order) {
    frameMatrix = MirroredRotation(m, order);
    frameMatrix.m[3][0] = m.m[3][0];
    frameMatrix.m[3][1] = m.m[3][1];
    frameMatrix.m[3][2] = -m.m[3][2];
}

void IKJoint::SetExtraRotation(const Geo_Matrix4& m, int32_t order) { extraRotation = MirroredRotation(m, order); }

// ---- Chain: construction and access ----

IKChain::~IKChain() { DeleteJoints(); }

IKJoint* IKChain::AddJoint() {
    joints.push_back(new IKJoint());
    return joints.back();
}

void IKChain::DeleteJoints() {
    for (IKJoint* joint : joints) delete joint;
    joints.clear();
}

int IKChain::IndexOf(const IKJoint* joint) const {
    for (size_t i = 0; i < joints.size(); ++i) {
        if (joints[i] == joint) return int(i);
    }
    return -1;
}

IKJoint* IKChain::NextJoint(const IKJoint* joint) const {
    const int i = IndexOf(joint);
    return i < 0 ? nullptr : Joint(i + 1);
}

IKJoint* IKChain::PreviousJoint(const IKJoint* joint) const {
    const int i = IndexOf(joint);
    return i < 0 ? nullptr : Joint(i - 1);
}

// ---- Set-up ----

void IKChain::SetBase(const Geo_Matrix4& world, int32_t order) {
    base = MirroredRotation(world, order);
    base.m[3][0] = world.m[3][0];
    base.m[3][1] = world.m[3][1];
    base.m[3][2] = -world.m[3][2];
}

Geo_Vector3 IKChain::BaseDirectionToWorld(const Geo_Vector3& direction) const {
    Geo_Vector3 d(direction.x, direction.y, -direction.z);
    d.TransformDirection(base);
    d.z = -d.z;
    return d;
}

Geo_Vector3 IKChain::WorldDirectionToBase(const Geo_Vector3& direction) const {
    Geo_Matrix4 inverse = Geo_RotationPart(base);
    inverse.Invert();
    Geo_Vector3 d(direction.x, direction.y, -direction.z);
    d.TransformDirection(inverse);
    d.z = -d.z;
    return d;
}

// ---- Forward kinematics ----

void IKChain::ComputeWorld(int start) {
    const int count = JointCount();
    if (start >= count) return;
    Geo_Matrix4 m;
    if (start < 0) m = base;
    else if (start > 0) m = joints[size_t(start - 1)]->world;
    Geo_Vector3 s = baseScale;
    for (int j = start > 0 ? start : 0; j < count; ++j) {
        IKJoint& joint = *joints[size_t(j)];
        const bool placed = !(start == 0 && j == 0);
        const int32_t inherit = joint.inheritance;
        const bool hasFrame = inherit & kIKHasFrameMatrix;
        const bool hasExtra = inherit & kIKHasExtraRotation;
        if (!(inherit & kIKInheritRotation)) m = Geo_TranslationPart(m);
        if (!(inherit & kIKInheritTranslation)) m.m[3][0] = m.m[3][1] = m.m[3][2] = 0;
        if (placed) m.PreTranslate(joint.offset.x, joint.offset.y, joint.offset.z);
        Geo_Matrix4 frameInverse;
        if (hasFrame) {
            frameInverse = joint.frameMatrix;
            frameInverse.Invert();
            m = Geo_Product(frameInverse, m);
        }
        if (hasExtra && (inherit & kIKExtraRotationFirst)) m = Geo_Product(joint.extraRotation, m);
        if (placed) m.PreTranslate(joint.pivot.x + joint.position.x, joint.pivot.y + joint.position.y, joint.pivot.z + joint.position.z);
        joint.worldPivot = Row(m, 3);
        const int order = joint.rotationOrder;
        if (order >= 1 && order <= 12) {
            // Third step first: each axis is recorded before its own rotation turns the rows.
            const RotationSteps& steps = kRotationOrders[order];
            for (int step = 2; step >= 0; --step) {
                const int axis = steps.axes[step], slot = steps.slots[step];
                joint.worldAxes[slot] = Row(m, axis);
                PreRotate(m, axis, joint.angles[slot]);
            }
        } else {
            IK_Message(12, "joint %d: bad rotation order %ld\r", j, long(order));
        }
        if (placed) m.PreTranslate(-joint.pivot.x, -joint.pivot.y, -joint.pivot.z);
        if (hasExtra && !(inherit & kIKExtraRotationFirst)) m = Geo_Product(joint.extraRotation, m);
        if (joint.scaleMode == 1) {
            m.PreScale(joint.scale.x * s.x, joint.scale.y * s.y, joint.scale.z * s.z);
            s = Geo_Vector3(1, 1, 1);
            if (hasFrame) m = Geo_Product(joint.frameMatrix, m);
            joint.world = m;
        } else {
            if (inherit & kIKInheritScale) s = Geo_Vector3(s.x * joint.scale.x, s.y * joint.scale.y, s.z * joint.scale.z);
            else s = joint.scale;
            joint.world = m;
            joint.world.PreScale(s.x, s.y, s.z);
            if (hasFrame) {
                joint.world = Geo_Product(joint.frameMatrix, joint.world);
                m = Geo_Product(joint.frameMatrix, m);
            }
        }
        joint.worldPosition = Row(m, 3);
    }
}

double IKChain::Length() const {
    double length = 0;
    for (int j = 1; j < JointCount(); ++j)
        length += Difference(joints[size_t(j)]->worldPosition, joints[size_t(j - 1)]->worldPosition).Length();
    return length;
}

// ---- Poses and limits ----

void IKChain::SaveRestPose() {
    for (int j = 0; j + 1 < JointCount(); ++j) joints[size_t(j)]->restPose = joints[size_t(j)]->angles;
}

void IKChain::RestoreRestPose() {
    for (int j = 0; j + 1 < JointCount(); ++j) joints[size_t(j)]->angles = joints[size_t(j)]->restPose;
}

void IKChain::RestoreStretchPose() {
    for (int j = 1; j + 1 < JointCount(); ++j) joints[size_t(j)]->angles = joints[size_t(j)]->stretchPose;
}

void IKChain::ClampToLimits() {
    for (int j = 0; j + 1 < JointCount(); ++j) joints[size_t(j)]->ClampToLimits();
}

void IKChain::WrapAngles() {
    for (IKJoint* joint : joints) IK_WrapAngles(joint->angles);
}

bool IKChain::UnbendStraight() {
    const int count = JointCount();
    if (count < 3) return false;
    bool changed = false;
    Geo_Vector3 d0 = Difference(joints[1]->worldPosition, joints[0]->worldPosition);
    for (int j = 2; j < count; ++j) {
        const Geo_Vector3 d = Difference(joints[size_t(j)]->worldPosition, joints[size_t(j - 1)]->worldPosition);
        if (Geo_IsParallel(d0, d)) {
            joints[size_t(j - 1)]->angles.x += kPi / 180;
            changed = true;
        }
        d0 = d;
    }
    return changed;
}

void IKChain::ComputePoleVector() {
    poleVector = Geo_Vector3();
    const int count = JointCount();
    if (count < 3) return;
    ComputeWorld(-1);
    const Geo_Vector3 root = joints[0]->worldPosition;
    const Geo_Vector3 a = Difference(joints[1]->worldPosition, root);
    const Geo_Vector3 b = Difference(joints[size_t(count - 1)]->worldPosition, root);
    Geo_Vector3 pole = b.Cross(a.Cross(b));
    pole.Normalize();
    Geo_Matrix4 inverse = base;
    inverse.Invert();
    pole.TransformDirection(inverse);
    pole.Normalize();
    poleVector = pole;
}

bool IKChain::PositionReached() const {
    const IKJoint* e = Effector();
    if (!e) return false;
    return Difference(e->worldPosition, e->goalPosition).Length() < kIKTolerance * toleranceLength;
}

bool IKChain::GoalAtShortRoot() const {
    const IKJoint* r = Root();
    const IKJoint* e = Effector();
    if (!r || !e || JointCount() > 3) return false;
    return Difference(e->goalPosition, r->worldPosition).Length() < kIKTolerance * toleranceLength;
}

bool IKChain::GoalOutOfReach() const {
    const IKJoint* r = Root();
    const IKJoint* e = Effector();
    if (!r || !e) return false;
    return Difference(e->goalPosition, r->worldPosition).Length() > toleranceLength * (1 - 2 * kIKTolerance);
}

void IKChain::ResetLimitState() {
    hasLimits = 0;
    for (IKJoint* joint : joints) {
        joint->beyondLimits = 0;
        if (joint->limitFlags & 0x3F) hasLimits = 1;
    }
}

void IKChain::UpdateBeyondLimits() {
    for (IKJoint* joint : joints) joint->UpdateBeyondLimits();
}

// ---- Objective and gradient ----

double IKChain::PenaltyValue(int j, int k) const {
    const IKJoint& joint = *joints[size_t(j)];
    float v = 0;
    if (joint.goalFlags & kIKRestTerm) {
        const float d = float(joint.angles[k] - joint.restAngles[k]);
        v += restWeight * float(joint.restWeights[k]) * d * d;
    }
    if (joint.goalFlags & kIKPreviousPoseTerm) {
        const float d = float(joint.angles[k] - joint.previousAngles[k]);
        v += previousWeight * float(joint.previousWeights[k]) * d * d;
    }
    return v;
}

double IKChain::PenaltyGradient(int j, int k) const {
    const IKJoint& joint = *joints[size_t(j)];
    double g = 0;
    if (joint.goalFlags & kIKRestTerm) g += 2 * joint.restWeights[k] * restWeight * (joint.angles[k] - joint.restAngles[k]);
    if (joint.goalFlags & kIKPreviousPoseTerm)
        g += 2 * joint.previousWeights[k] * previousWeight * (joint.angles[k] - joint.previousAngles[k]);
    return g;
}

float IKChain::Objective(IKChain* chain, float* x) {
    const int count = chain->JointCount();
    int i = 0;
    for (int j = 0; j + 1 < count; ++j) {
        IKJoint& joint = *chain->joints[size_t(j)];
        for (int k = 0; k < 3; ++k) {
            if (joint.AxisLocked(k)) continue;
            if (float(joint.angles[k]) != x[i]) joint.angles[k] = x[i];
            ++i;
        }
    }
    chain->ComputeWorld(-1);
    const double u = 1.0 / chain->objectiveLength;
    float f = 0;
    for (int e = 1; e < count; ++e) {
        const IKJoint& joint = *chain->joints[size_t(e)];
        if (joint.goalFlags & kIKPositionGoal)
            f += float(chain->positionWeight * Geo_Scaled(Difference(joint.worldPosition, joint.goalPosition), u).Length());
        if (joint.goalFlags & kIKOrientationGoal) {
            const double d0 = Difference(Row(joint.world, 0), Row(joint.goalMatrix, 0)).Length();
            const double d1 = Difference(Row(joint.world, 1), Row(joint.goalMatrix, 1)).Length();
            f += float(chain->orientationWeight * (d0 + d1));
        }
    }
    for (int j = 0; j + 1 < count; ++j) {
        for (int k = 0; k < 3; ++k) {
            if (!chain->joints[size_t(j)]->AxisLocked(k)) f += float(chain->PenaltyValue(j, k));
        }
    }
    return f;
}

void IKChain::Gradient(IKChain* chain, float* x, float* g) {
    if (!chain || chain->JointCount() < 2) return;
    const int count = chain->JointCount();
    if (chain->flags & kIKForwardDifferences) {
        const float f0 = chain->minimizerValue ? *chain->minimizerValue : 0.0f;
        int n = 0;
        for (int j = 0; j + 1 < count; ++j)
            for (int k = 0; k < 3; ++k) n += chain->joints[size_t(j)]->AxisLocked(k) ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            const float kept = x[i];
            x[i] += 0.001f;
            g[i] = (Objective(chain, x) - f0) / 0.001f;
            x[i] = kept;
        }
        return;
    }
    // Analytic: the gradient of the squared goal distances, from the latest forward kinematics.
    int i = 0;
    for (int j = 0; j + 1 < count; ++j)
        for (int k = 0; k < 3; ++k)
            if (!chain->joints[size_t(j)]->AxisLocked(k)) g[i++] = float(chain->PenaltyGradient(j, k));
    const double c = 1.0 / (double(chain->objectiveLength) * chain->objectiveLength);
    for (int e = 1; e < count; ++e) {
        const IKJoint& goalJoint = *chain->joints[size_t(e)];
        const bool position = goalJoint.goalFlags & kIKPositionGoal;
        const bool orientation = goalJoint.goalFlags & kIKOrientationGoal;
        if (!position && !orientation) continue;
        const Geo_Vector3 v = Geo_Scaled(Difference(goalJoint.worldPosition, goalJoint.goalPosition), 2 * chain->positionWeight * c);
        const Geo_Vector3 w0 = Row(goalJoint.world, 0), w1 = Row(goalJoint.world, 1);
        const Geo_Vector3 r = Geo_Scaled(Difference(w0, Row(goalJoint.goalMatrix, 0)), 2 * chain->orientationWeight);
        const Geo_Vector3 s = Geo_Scaled(Difference(w1, Row(goalJoint.goalMatrix, 1)), 2 * chain->orientationWeight);
        i = 0;
        for (int h = 0; h + 1 < count; ++h) {
            for (int k = 0; k < 3; ++k) {
                if (chain->joints[size_t(h)]->AxisLocked(k)) continue;
                if (h < e) {
                    double sum = 0;
                    if (position) sum += v.Dot(chain->PositionDerivative(h, k, e));
                    if (orientation)
                        sum += r.Dot(chain->AxisDerivative(h, k, e, w0)) + s.Dot(chain->AxisDerivative(h, k, e, w1));
                    g[i] = float(g[i] + sum);
                }
                ++i;
            }
        }
    }
}

Geo_Vector3 IKChain::PositionDerivative(int i, int k, int e) const {
    int firstFixedRotation = -1, lastFixedTranslation = -1;
    for (int j = i + 1; j <= e; ++j) {
        const int32_t inherit = joints[size_t(j)]->inheritance;
        if (!(inherit & kIKInheritRotation) && firstFixedRotation < 0) firstFixedRotation = j;
        if (!(inherit & kIKInheritTranslation)) lastFixedTranslation = j;
    }
    if (firstFixedRotation >= 0 && lastFixedTranslation >= firstFixedRotation) return Geo_Vector3();
    const Geo_Vector3 q = joints[size_t(firstFixedRotation >= 0 ? firstFixedRotation : e)]->worldPosition;
    const Geo_Vector3 centre = lastFixedTranslation < 0 ? joints[size_t(i)]->worldPivot : Geo_Vector3();
    return joints[size_t(i)]->worldAxes[k].Cross(Difference(q, centre));
}

Geo_Vector3 IKChain::AxisDerivative(int i, int k, int e, const Geo_Vector3& d) const {
    for (int j = i + 1; j <= e; ++j) {
        if (!(joints[size_t(j)]->inheritance & kIKInheritRotation)) return Geo_Vector3();
    }
    return joints[size_t(i)]->worldAxes[k].Cross(d);
}

// ---- Jacobian ----

void IKChain::JacobianShape(int& rows, int& columns) const {
    const IKJoint* e = Effector();
    rows = e && (e->goalFlags & kIKOrientationGoal) ? 6 : 3;
    columns = freeAxes;
}

void IKChain::CountActiveAxes(int& rows, int& columns) const {
    const IKJoint* e = Effector();
    rows = e && (e->goalFlags & kIKOrientationGoal) ? 6 : 3;
    columns = 0;
    for (int j = 0; j + 1 < JointCount(); ++j) {
        const IKJoint& joint = *joints[size_t(j)];
        for (int k = 0; k < 3; ++k) columns += (joint.AxisLocked(k) || (joint.beyondLimits >> k & 1)) ? 0 : 1;
    }
}

void IKChain::FillJacobian(IKMatf& jac) const {
    const int count = JointCount();
    const bool orientation = Effector() && (Effector()->goalFlags & kIKOrientationGoal) && jac.Rows() >= 6;
    int c = 1;
    for (int j = 0; j + 1 < count; ++j) {
        const IKJoint& joint = *joints[size_t(j)];
        for (int k = 0; k < 3; ++k) {
            if (joint.AxisLocked(k) || (joint.beyondLimits >> k & 1)) continue;
            if (c > jac.Columns()) return;
            const Geo_Vector3 d = PositionDerivative(j, k, count - 1);
            for (int r = 0; r < 3; ++r) jac[r + 1][c] = float(d[r]);
            if (orientation) {
                for (int r = 0; r < 3; ++r) jac[r + 4][c] = float(joint.worldAxes[k][r]);
            }
            ++c;
        }
    }
}

void IKChain::ApplyIncrements(IKVecf& v) {
    int i = 1;
    for (int j = 0; j + 1 < JointCount(); ++j) {
        IKJoint& joint = *joints[size_t(j)];
        for (int k = 0; k < 3; ++k) {
            if (joint.AxisLocked(k) || (joint.beyondLimits >> k & 1)) continue;
            if (i > v.Length()) return;
            joint.ClampIncrement(k, v[i]);
            joint.angles[k] += v[i];
            ++i;
        }
    }
}

void IKChain::UndoIncrements(const IKVecf& v) {
    int i = 1;
    for (int j = 0; j + 1 < JointCount(); ++j) {
        IKJoint& joint = *joints[size_t(j)];
        for (int k = 0; k < 3; ++k) {
            if (joint.AxisLocked(k) || (joint.beyondLimits >> k & 1)) continue;
            if (i > v.Length()) return;
            joint.angles[k] -= v[i];
            ++i;
        }
    }
}
