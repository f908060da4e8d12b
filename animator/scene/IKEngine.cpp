// The IK solvers and the passes they share.
//
// Sections: time limit; turning joints; shared passes; two-bone; conjugate gradients; pseudo-inverse.
#include "animator/scene/IKEngine.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "animator/scene/IKMinimizer.h"
#include "animator/scene/IKVectors.h"
#include "framework/app/FWPlatform.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kReached = 0.00001;   // the solvers' own reached tests are absolute

float gTimeLimit = 0.03f;

Geo_Matrix4 Inverse(const Geo_Matrix4& m) {
    Geo_Matrix4 inverse = m;
    inverse.Invert();
    return inverse;
}

Geo_Vector3 Direction(Geo_Vector3 v, const Geo_Matrix4& m) {
    v.TransformDirection(m);
    return v;
}

double GoalDistance(const IKChain* chain) {
    const IKJoint* e = chain->Effector();
    return Geo_Difference(e->worldPosition, e->goalPosition).Length();
}

bool Before(int32_t deadline, int32_t now) { return int64_t(deadline) < int64_t(now); }

}  // namespace

// ---- Time limit ----

float Prefs_IKTimeLimit() { return gTimeLimit; }
void Prefs_SetIKTimeLimit(float seconds) { gTimeLimit = seconds; }

int32_t IK_SolveDeadline() { return FW_TickCount() + int32_t(std::floor(double(gTimeLimit) * 60 + 0.5)); }

// ---- Turning joints ----

void IK_TurnJoint(IKJoint& joint, const Geo_Quaternion& q) {
    const int32_t order = joint.rotationOrder;
    if (order < 1 || order > 12) return;
    Geo_Matrix4 turn, current;
    q.ToMatrix(turn);
    Geo_EulerAngles(joint.angles.x, joint.angles.y, joint.angles.z, order).ToMatrix(current);
    Geo_EulerAngles result(0, 0, 0, order);
    result.SetFromMatrix(Geo_Product(turn, current));
    joint.SetAnglesFromEuler(result);
    IK_WrapAngles(joint.angles);
}

// ---- Shared passes ----

int IKEngine::Prepare(IKChain* chain) {
    if (!chain) return 0;
    bool handsOnScale = false;
    int32_t free = 0;
    for (int j = 0; j + 1 < chain->JointCount(); ++j) {
        IKJoint& joint = *chain->Joint(j);
        if (joint.scaleMode == 1) handsOnScale = true;
        for (int k = 0; k < 3; ++k) {
            const bool bothLimits = (joint.limitFlags >> k & 1) && (joint.limitFlags >> (k + 3) & 1);
            if (bothLimits && joint.upperRotation[k] <= joint.lowerRotation[k]) joint.lockedAxes |= 1 << k;
            if (!joint.AxisLocked(k)) ++free;
        }
    }
    chain->ResetLimitState();
    if (handsOnScale) chain->flags |= kIKForwardDifferences;
    else chain->flags &= ~kIKForwardDifferences;
    chain->freeAxes = free;
    return 0;
}

int IKEngine::SetGoals(IKChain* chain, IKJoint* effector, const Geo_Vector3* position, const Geo_EulerAngles* orientation) {
    if (!chain || !effector) return 0;
    if (position) {
        effector->goalPosition = *position;
        effector->goalFlags |= kIKPositionGoal;
    }
    if (orientation) {
        effector->goalOrientation = *orientation;
        effector->goalFlags |= kIKOrientationGoal;
        Geo_Matrix4 rotation;
        orientation->ToMatrix(rotation);
        Geo_Matrix4 goal;
        goal.PreTranslate(effector->goalPosition.x, effector->goalPosition.y, effector->goalPosition.z);
        effector->goalMatrix = Geo_Product(goal, rotation);
    }
    for (int j = 0; j + 1 < chain->JointCount(); ++j) chain->Joint(j)->previousAngles = chain->Joint(j)->angles;
    return 0;
}

int IKEngine::SetGoals(IKChain* chain, IKJoint* effector, const Geo_Vector3* position, const Geo_Matrix4& orientation) {
    Geo_EulerAngles angles(0, 0, 0, 1);
    angles.SetFromMatrix(orientation);
    return SetGoals(chain, effector, position, &angles);
}

Geo_Quaternion IKEngine::RotationBetween(const Geo_Vector3& o, const Geo_Vector3& a, const Geo_Vector3& b) {
    const Geo_Vector3 u = Geo_Difference(a, o), v = Geo_Difference(b, o);
    const double lengths = u.Length() * v.Length();
    const double c = lengths > 0.00001 ? u.Dot(v) / lengths : 0;
    if (std::fabs(c + 1) < 0.00001) {
        const int i = v.MajorAxis();
        Geo_Vector3 w;
        w[i] = -v[(i + 1) % 3];
        w[(i + 1) % 3] = v[i];
        w[(i + 2) % 3] = 0;
        return Geo_Quaternion(w, kPi);
    }
    return Geo_Quaternion(u, v);
}

int IKEngine::AimRoot(IKChain* chain) {
    if (!chain || chain->JointCount() < 2) return kIKSolveNoChain;
    IKJoint& root = *chain->Root();
    IKJoint& effector = *chain->Effector();
    if ((root.lockedAxes & 7) == 7) return kIKSolveReached;
    root.angles = root.restPose;
    root.ClampToLimits();
    chain->ComputeWorld(-1);
    const Geo_Matrix4 inverse = Inverse(root.world);
    IK_TurnJoint(root, RotationBetween(Geo_TransformPoint(root.worldPosition, inverse),
                                       Geo_TransformPoint(effector.worldPosition, inverse),
                                       Geo_TransformPoint(effector.goalPosition, inverse)));
    chain->ComputeWorld(-1);
    return GoalDistance(chain) <= kReached ? kIKSolveReached : kIKSolveNotReached;
}

bool IKEngine::PoleRotation(const Geo_Vector3& p, const Geo_Vector3& s, const Geo_Vector3& a, Geo_Quaternion& q) {
    if (a.LengthSquared() <= 0.00001 || Geo_IsParallel(p, a) || Geo_IsParallel(s, a)) return false;
    const Geo_Vector3 unit = Geo_Scaled(a, 1 / a.Length());
    const Geo_Vector3 sPerp = Geo_Difference(s, Geo_Scaled(unit, s.Dot(unit)));
    const Geo_Vector3 pPerp = Geo_Difference(p, Geo_Scaled(unit, p.Dot(unit)));
    const double lengths = sPerp.Length() * pPerp.Length();
    const double c = lengths > 0.00001 ? sPerp.Dot(pPerp) / lengths : 0;
    if (std::fabs(c + 1) < 0.00001) q = Geo_Quaternion(a, kPi);
    else q = Geo_Quaternion(sPerp, pPerp);
    return true;
}

bool IKEngine::ApplyPoleAndTwist(IKChain* chain) {
    if (!chain || chain->JointCount() < 2) return false;
    IKJoint& root = *chain->Root();
    const IKJoint& second = *chain->Joint(1);
    const IKJoint& effector = *chain->Effector();
    const Geo_Matrix4 inverse = Inverse(root.world);
    Geo_Quaternion q;
    bool turned = false;
    if (chain->poleVector.Length() > 0.00001) {
        const Geo_Vector3 s = Direction(Geo_Difference(second.worldPosition, root.worldPosition), inverse);
        const Geo_Vector3 a = Direction(Geo_Difference(effector.worldPosition, root.worldPosition), inverse);
        const Geo_Vector3 p = Direction(Direction(chain->poleVector, chain->base), inverse);
        PoleRotation(p, s, a, q);
        turned = true;
    }
    if (std::fabs(chain->twist) > 0.00001) {
        const Geo_Vector3 a = Direction(Geo_Difference(effector.worldPosition, root.worldPosition), inverse);
        q = Geo_QuaternionProduct(q, Geo_Quaternion(a, -chain->twist));
        turned = true;
    }
    if (turned) IK_TurnJoint(root, q);
    return turned;
}

void IKEngine::FollowGoal(IKChain* chain) {
    const Geo_Vector3 goal = chain->Effector()->goalPosition;
    for (int i = 1; i < chain->JointCount(); ++i) {
        IKJoint& joint = *chain->Joint(i - 1);
        const Geo_Matrix4 inverse = Inverse(joint.world);
        IK_TurnJoint(joint, RotationBetween(Geo_TransformPoint(joint.worldPosition, inverse),
                                            Geo_TransformPoint(chain->Joint(i)->worldPosition, inverse),
                                            Geo_TransformPoint(goal, inverse)));
        joint.stretchPose = joint.angles;
        chain->ComputeWorld(-1);
    }
}

int IKEngine::StretchFallback(IKChain* chain) {
    if (!chain || chain->JointCount() < 2) return kIKSolveNoChain;
    if (chain->fallbackCount == 0) {
        chain->RestoreRestPose();
        chain->ClampToLimits();
        chain->ComputeWorld(-1);
        FollowGoal(chain);
    }
    ++chain->fallbackCount;
    chain->RestoreStretchPose();
    chain->ClampToLimits();
    AimRoot(chain);
    if (ApplyPoleAndTwist(chain)) chain->ComputeWorld(-1);
    return kIKSolveNotReached;
}

// ---- Two-bone ----

bool IKEngine2B::TwoBone(const Geo_Vector3& a, const Geo_Vector3& b, const Geo_Vector3& e, const Geo_Vector3& g,
                         Geo_Quaternion& rootRotation, Geo_Quaternion& secondRotation) {
    rootRotation = secondRotation = Geo_Quaternion();
    const Geo_Vector3 u = Geo_Difference(b, a), v = Geo_Difference(e, b), w = Geo_Difference(g, a);
    const double l1 = u.Length(), l2 = v.Length(), d = w.Length();
    // A bone without length has no direction to bend: the law of cosines would divide by zero.
    if (l1 <= 1e-10 || l2 <= 1e-10) return false;
    const double t0 = u.AngleTo(v);
    const Geo_Vector3 n = u.Cross(v);
    const double c = std::clamp((d * d - l1 * l1 - l2 * l2) / (2 * l1 * l2), -1.0, 1.0);
    const double t = std::acos(c);
    Geo_Vector3 bent = v;
    Geo_Quaternion(n, t - t0).Rotate(bent);
    rootRotation = Geo_Quaternion(Geo_Sum(u, bent), w);
    secondRotation = Geo_Quaternion(n, t);
    return true;
}

void IKEngine2B::AimLastBone(IKChain* chain) {
    IKJoint* effector = chain->Effector();
    IKJoint* joint = chain->PreviousJoint(effector);
    if (!joint) return;
    const Geo_Matrix4 inverse = Inverse(joint->world);
    IK_TurnJoint(*joint, RotationBetween(Geo_TransformPoint(joint->worldPosition, inverse),
                                         Geo_TransformPoint(effector->worldPosition, inverse),
                                         Geo_TransformPoint(effector->goalPosition, inverse)));
}

int IKEngine2B::Solve(IKChain* chain) {
    if (!chain || chain->JointCount() < 2) return kIKSolveNoChain;
    if (chain->JointCount() == 2) return AimRoot(chain);
    IKJoint& root = *chain->Root();
    IKJoint& second = *chain->NextJoint(&root);
    IKJoint& effector = *chain->Effector();
    if (chain->GoalAtShortRoot()) return kIKSolveReached;
    if (chain->GoalOutOfReach()) return StretchFallback(chain);
    chain->ComputeWorld(-1);
    if (Geo_Difference(second.worldPosition, root.worldPosition).Length() <= 1e-10 ||
        Geo_Difference(effector.worldPosition, second.worldPosition).Length() <= 1e-10)
        return kIKSolveNotReached;   // a bone without length: the pose stays as it is

    chain->RestoreRestPose();
    chain->ComputeWorld(-1);
    if (chain->UnbendStraight()) chain->ComputeWorld(-1);
    AimRoot(chain);
    chain->ComputeWorld(-1);

    const Geo_Matrix4 inverse = Inverse(root.world);
    Geo_Quaternion q1, q2;
    if (!TwoBone(Geo_TransformPoint(root.worldPosition, inverse), Geo_TransformPoint(second.worldPosition, inverse),
                 Geo_TransformPoint(effector.worldPosition, inverse), Geo_TransformPoint(effector.goalPosition, inverse),
                 q1, q2))
        return kIKSolveNotReached;
    IK_TurnJoint(root, q1);
    // The second joint is set absolutely: its rotation is q2 with its extra rotation taken out.
    if (second.rotationOrder >= 1 && second.rotationOrder <= 12) {
        Geo_Matrix4 rotation;
        q2.ToMatrix(rotation);
        if (second.inheritance & kIKHasExtraRotation) rotation = Geo_Product(rotation, Inverse(second.extraRotation));
        Geo_EulerAngles angles(0, 0, 0, second.rotationOrder);
        angles.SetFromMatrix(rotation);
        second.SetAnglesFromEuler(angles);
        IK_WrapAngles(second.angles);
    }
    chain->ComputeWorld(-1);
    if (GoalDistance(chain) > kReached) {
        AimLastBone(chain);
        chain->ComputeWorld(-1);
    }
    if (ApplyPoleAndTwist(chain)) chain->ComputeWorld(-1);
    return GoalDistance(chain) <= kReached ? kIKSolveReached : kIKSolveNotReached;
}

// ---- Conjugate gradients ----

namespace {

float ChainObjective(void* chain, float* x) { return IKChain::Objective(static_cast<IKChain*>(chain), x); }
void ChainGradient(void* chain, float* x, float* g) { IKChain::Gradient(static_cast<IKChain*>(chain), x, g); }

}  // namespace

IKEngineCG::~IKEngineCG() { delete minimizer; }

int IKEngineCG::Prepare(IKChain* chain) {
    IKEngine::Prepare(chain);
    if (!chain) return 0;
    chain->minimizerValue = nullptr;
    if (minimizer && minimizer->n != chain->freeAxes) {
        delete minimizer;
        minimizer = nullptr;
    }
    if (!minimizer) {
        minimizer = new (std::nothrow) CGMinimizer(chain->freeAxes, chain, ChainObjective, ChainGradient);
        if (minimizer && !minimizer->Valid()) {
            delete minimizer;
            minimizer = nullptr;
        }
        if (!minimizer) return kIKSolveNoMemory;
    }
    minimizer->userData = chain;
    chain->minimizerValue = &minimizer->currentValue;

    chain->RestoreRestPose();
    chain->ClampToLimits();
    chain->ComputeWorld(-1);
    if (chain->UnbendStraight()) chain->ComputeWorld(-1);
    AimRoot(chain);
    chain->ComputeWorld(-1);

    int i = 0;
    for (int j = 0; j + 1 < chain->JointCount(); ++j) {
        const IKJoint& joint = *chain->Joint(j);
        for (int k = 0; k < 3; ++k) {
            if (joint.AxisLocked(k)) continue;
            minimizer->p[i] = float(joint.angles[k]);
            minimizer->flags[i] = 0;
            if (joint.limitFlags >> k & 1) {
                minimizer->lower[i] = float(joint.lowerRotation[k]);
                minimizer->flags[i] |= kCGHasLower;
            }
            if (joint.limitFlags >> (k + 3) & 1) {
                minimizer->upper[i] = float(joint.upperRotation[k]);
                minimizer->flags[i] |= kCGHasUpper;
            }
            ++i;
        }
    }
    minimizer->InitBounds();
    return 0;
}

int IKEngineCG::Solve(IKChain* chain) {
    if (!chain || !minimizer || chain->JointCount() < 2) return kIKSolveNoChain;
    if (chain->GoalAtShortRoot()) return kIKSolveReached;
    if (chain->GoalOutOfReach()) return StretchFallback(chain);
    constexpr float kTolerance = 0.000001f;
    int r = minimizer->Step(kTolerance);
    // The line search leaves the chain at the point it evaluated last; the solve's pose is the
    // minimiser's.
    IKChain::Objective(chain, minimizer->p);
    chain->WrapAngles();
    while (r == 0 && Before(FW_TickCount(), deadline)) {
        r = minimizer->Step(kTolerance);
        IKChain::Objective(chain, minimizer->p);
        chain->WrapAngles();
    }
    chain->ComputeWorld(-1);
    if (ApplyPoleAndTwist(chain)) chain->ComputeWorld(-1);
    return GoalDistance(chain) <= kReached ? kIKSolveReached : kIKSolveNotReached;
}

// ---- Pseudo-inverse ----

namespace {

// The effector's rotation in the frame of the forward kinematics relative to the root, its rows
// made unit length (a joint's scale does not turn it).
Geo_Matrix4 EffectorTurn(const IKChain& chain) {
    const IKJoint& e = *chain.Effector();
    Geo_Matrix4 turn;
    for (int r = 0; r < 3; ++r) {
        Geo_Vector3 row(e.world.m[r][0], e.world.m[r][1], e.world.m[r][2]);
        row.Normalize();
        for (int c = 0; c < 3; ++c) turn.m[r][c] = row[c];
    }
    return turn;
}

// The rotation that takes the orientation `from` to `to` (turning in the outer frame, as the
// Jacobian's rows 4-6 do) as a rotation vector: axis times angle, the angle at most pi.
Geo_Vector3 RotationVector(const Geo_Matrix4& from, const Geo_Matrix4& to) {
    Geo_Matrix4 transposed;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) transposed.m[r][c] = from.m[c][r];
    Geo_Quaternion q;
    q.SetFromMatrix(Geo_Product(transposed, Geo_RotationPart(to)));
    if (q.w < 0) q = Geo_Quaternion(-q.x, -q.y, -q.z, -q.w);
    const double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (s <= 1e-12) return Geo_Vector3();
    const double angle = 2 * std::atan2(s, q.w);
    return Geo_Vector3(q.x / s * angle, q.y / s * angle, q.z / s * angle);
}

// A subgoal of the pseudo-inverse iteration: a position, with an orientation goal also an
// orientation (in the relative frame), and the distance within which it counts as reached.
struct Subgoal {
    Geo_Vector3 position;
    Geo_Matrix4 turn;
    double tolerance;
};

}  // namespace

void IKEnginePI::PenaltyGradient(IKChain* chain, IKVecf& out) {
    int i = 1;
    for (int j = 0; j + 1 < chain->JointCount(); ++j) {
        const IKJoint& joint = *chain->Joint(j);
        for (int k = 0; k < 3; ++k) {
            if (joint.AxisLocked(k) || (joint.beyondLimits >> k & 1)) continue;
            if (i > out.Length()) return;
            out[i++] = float(chain->PenaltyGradient(j, k));
        }
    }
}

int IKEnginePI::Step(float gain, IKMatf& jacobian, IKVecf& error, IKVecf& penalty, IKVecf& out) {
    const int m = jacobian.Rows(), n = jacobian.Columns();
    IKMatf normal;
    if (int result = jacobian.NormalMatrix(normal)) return result;
    if (m > n) {
        for (int k = 1; k <= n; ++k) out[k] = error.DotColumn(jacobian, k);
        return normal.Solve(out);
    }
    IKVecf y(m);
    if (y.Length() != m) return kIKNoMemory;
    for (int i = 1; i <= m; ++i) y[i] = gain * penalty.DotRaw(jacobian[i]) + error[i];
    if (int result = normal.Solve(y)) return result;
    for (int k = 1; k <= n; ++k) out[k] = y.DotColumn(jacobian, k) - gain * penalty[k];
    return kIKOk;
}

int IKEnginePI::Iterate(IKChain* chain, double tolerance, const Geo_Vector3& target, IKMatf& jacobian, IKVecf& error,
                        IKVecf& penalty, IKVecf& increments) {
    IKJoint& effector = *chain->Effector();
    // With an orientation goal a subgoal carries an orientation too: the goal's, seen without the
    // base's rotation as the relative forward kinematics sees it. A midpoint turns half-way, and a
    // subgoal is reached when its orientation lies within the tolerance taken as an arc on the chain.
    const bool orientationGoal = effector.goalFlags & kIKOrientationGoal;
    const Geo_Matrix4 goalTurn =
        Geo_Product(Geo_RotationPart(effector.goalMatrix), Inverse(Geo_RotationPart(chain->base)));
    const double arc = chain->toleranceLength > 0 ? chain->toleranceLength : 1.0;
    std::vector<Subgoal> subgoals{Subgoal{target, goalTurn, tolerance}};
    int status = 0;
    while (!subgoals.empty()) {
        status = 0;
        if (Before(deadline, FW_TickCount())) {
            status = kIKSolveTimedOut;
            break;
        }
        const Subgoal subgoal = subgoals.back();
        subgoals.pop_back();
        const Geo_Vector3 r = Geo_Difference(subgoal.position, effector.worldPosition);
        int rows = 0, active = 0;
        chain->CountActiveAxes(rows, active);
        if (rows == 0 || active == 0) break;
        // Sized to the axes that can move now, so no column is left over from an earlier pass.
        if (jacobian.Resize(rows, active) || error.Resize(rows) || penalty.Resize(active) || increments.Resize(active))
            return kIKSolveNoMemory;
        chain->FillJacobian(jacobian);
        for (int i = 0; i < 3; ++i) error[i + 1] = float(r[i]);
        const bool turning = orientationGoal && rows == 6;
        const Geo_Matrix4 turnBefore = EffectorTurn(*chain);
        const Geo_Vector3 turnError = turning ? RotationVector(turnBefore, subgoal.turn) : Geo_Vector3();
        if (turning) {
            for (int i = 0; i < 3; ++i) error[i + 4] = float(turnError[i]);
        }
        PenaltyGradient(chain, penalty);
        status = Step(float(chain->nullSpaceGain), jacobian, error, penalty, increments);
        if (status != 0) continue;
        const Geo_Vector3 positionBefore = effector.worldPosition;
        chain->ApplyIncrements(increments);
        chain->WrapAngles();
        chain->ComputeWorld(0);
        bool missed = Geo_Difference(effector.worldPosition, subgoal.position).Length() > subgoal.tolerance;
        if (turning && RotationVector(EffectorTurn(*chain), subgoal.turn).Length() * arc > subgoal.tolerance)
            missed = true;
        if (missed) {
            // Overshot: take the step back and try the way to the midpoint first, then the subgoal.
            chain->UndoIncrements(increments);
            chain->ComputeWorld(0);
            subgoals.push_back(subgoal);
            Subgoal midpoint{Geo_Scaled(Geo_Sum(positionBefore, subgoal.position), 0.5), subgoal.turn, 3 * subgoal.tolerance};
            if (turning) {
                const double angle = turnError.Length();
                Geo_Matrix4 half;
                if (angle > 0) Geo_Quaternion(turnError, angle / 2).ToMatrix(half);
                midpoint.turn = Geo_Product(turnBefore, half);
            }
            subgoals.push_back(midpoint);
        }
        if (chain->hasLimits) chain->UpdateBeyondLimits();
    }
    return status;
}

int IKEnginePI::Solve(IKChain* chain) {
    if (!chain || chain->JointCount() < 2) return kIKSolveNoChain;
    if (chain->GoalReached()) {
        AimRoot(chain);
        if (ApplyPoleAndTwist(chain)) chain->ComputeWorld(-1);
        return kIKSolveReached;
    }
    if (chain->GoalAtShortRoot()) return kIKSolveReached;
    if (chain->GoalOutOfReach()) return StretchFallback(chain);

    chain->fallbackCount = 0;
    chain->RestoreRestPose();
    chain->ClampToLimits();
    chain->ComputeWorld(-1);
    if (chain->UnbendStraight()) chain->ComputeWorld(-1);
    int r = AimRoot(chain);
    if (chain->JointCount() == 2) return r;

    const Geo_Vector3 target = Direction(Geo_Difference(chain->Effector()->goalPosition, chain->Root()->worldPosition),
                                         Inverse(Geo_RotationPart(chain->base)));
    int rows = 0, columns = 0;
    chain->JacobianShape(rows, columns);
    IKMatf jacobian(rows, columns);
    IKVecf error(rows), penalty(columns), increments(columns);
    if (jacobian.Rows() != rows || error.Length() != rows || penalty.Length() != columns || increments.Length() != columns)
        return kIKSolveNoMemory;
    chain->ComputeWorld(0);
    r = Iterate(chain, kIKTolerance * chain->toleranceLength, target, jacobian, error, penalty, increments);
    chain->ComputeWorld(-1);
    if (ApplyPoleAndTwist(chain)) chain->ComputeWorld(-1);
    return r;
}
