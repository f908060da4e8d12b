// The IK joint chain: a private model of a run of elements (one joint per element, root first, the
// effector last) with its forward kinematics, the objective and gradient the conjugate-gradient
// minimiser works on, the Jacobian of the pseudo-inverse solver, and the pose and limit operations
// the solvers share.
//
// The chain works in a frame mirrored in z against the scene: a scene position (x, y, z) is
// (x, y, -z) here and element angles (x, y, z) are (-x, -y, z). Angles are radians. Matrices act on
// row vectors (p' = p·M), so A·M applies A on the local side of M.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/tarvik/GeoRotation.h"
#include "framework/tarvik/GeoVector.h"

struct ElementRecord;
class IKVecf;
class IKMatf;

// Goal flags of a joint.
inline constexpr int32_t kIKPositionGoal = 1 << 0;
inline constexpr int32_t kIKOrientationGoal = 1 << 1;
inline constexpr int32_t kIKRestTerm = 1 << 8;
inline constexpr int32_t kIKPreviousPoseTerm = 1 << 9;

// Inheritance flags of a joint.
inline constexpr int32_t kIKInheritTranslation = 1 << 0;
inline constexpr int32_t kIKInheritRotation = 1 << 1;
inline constexpr int32_t kIKInheritScale = 1 << 2;
inline constexpr int32_t kIKHasExtraRotation = 1 << 29;
inline constexpr int32_t kIKHasFrameMatrix = 1 << 30;
inline constexpr int32_t kIKExtraRotationFirst = int32_t(1u << 31);

// Chain flags.
inline constexpr int32_t kIKForwardDifferences = 1 << 0;

// The part of a distance that counts as reached, of the chain's tolerance length.
inline constexpr double kIKTolerance = 0.00001;

// Wraps each angle into -pi .. pi (both ends kept).
void IK_WrapAngles(Geo_Vector3& angles);

// Element angles of a rotation order to the chain's mirrored frame and back (the same conversion both
// ways): the angle of a step about x or y changes sign, one about z keeps it. For the orders that turn
// about three different axes this is (-x, -y, z); for the repeated-axis orders the slot that turns
// about the repeated axis follows that axis. Codes outside 1-12 give (-x, -y, z).
Geo_Vector3 IK_MirrorAngles(const Geo_Vector3& angles, int32_t order);

struct IKJoint {
    IKJoint() { Reset(); }
    void Reset();   // zero vectors, identity matrices, then the defaults below

    // Unlocked axes take the value, held into their enabled limits; locked axes keep their angle.
    void SetAngles(const Geo_Vector3& values);
    void SetAnglesFromEuler(const Geo_EulerAngles& euler) { SetAngles(Geo_Vector3(euler.x, euler.y, euler.z)); }
    // Cuts an increment of axis k so that the angle stays within its enabled limits.
    void ClampIncrement(int k, float& increment) const;
    void ClampToLimits();
    void UpdateBeyondLimits();
    bool AxisLocked(int k) const { return (lockedAxes >> k) & 1; }

    // Conversions from and to the element convention (scene frame). Rotation limits follow the
    // joint's rotation order (set it first): a slot whose angle changes sign swaps its bounds.
    void SetRotationLimits(const double minima[3], const double maxima[3]);
    void SetPositionLimits(const double minima[3], const double maxima[3]);
    void SetFrameMatrix(const Geo_Matrix4& elementMatrix, int32_t order);
    void SetExtraRotation(const Geo_Matrix4& elementMatrix, int32_t order);
    Geo_Vector3 GetRotation() const { return IK_MirrorAngles(angles, rotationOrder); }
    Geo_Vector3 GetPosition() const { return Geo_Vector3(position.x, position.y, -position.z); }
    Geo_Vector3 GetScale() const { return scale; }

    ElementRecord* element;
    Geo_Vector3 angles;
    Geo_Vector3 position, scale, pivot, offset;
    Geo_Vector3 lowerRotation, upperRotation;
    Geo_Vector3 lowerPosition, upperPosition;   // kept for the element's constraint; unused here
    Geo_Matrix4 frameMatrix;
    Geo_Matrix4 extraRotation;
    int32_t scaleMode;     // 1: the scale enters the matrix handed to the descendants
    int32_t goalFlags;
    int32_t lockedAxes;    // bits 0-2 rotation about x, y, z; bits 3-5 movement (unused here)
    int32_t limitFlags;    // bits 0-2 lower, 3-5 upper rotation limits enabled; 6-11 positions
    int32_t inheritance;
    int32_t beyondLimits;  // bits 0-2: the angle lies strictly outside an enabled limit
    int16_t rotationOrder;
    Geo_Vector3 restAngles, restWeights, previousWeights;
    Geo_Vector3 goalPosition;
    Geo_EulerAngles goalOrientation;   // in the rotation order it was given in
    Geo_Vector3 restPose, stretchPose;
    Geo_Vector3 worldPosition, worldPivot;
    Geo_Vector3 worldAxes[3];          // world axis about which each angle slot turns the joint
    Geo_Vector3 previousAngles;
    Geo_Matrix4 world;
    Geo_Matrix4 goalMatrix;
};

class IKChain {
public:
    IKChain() = default;
    ~IKChain();
    IKChain(const IKChain&) = delete;
    IKChain& operator=(const IKChain&) = delete;

    // ---- Construction and access ----
    IKJoint* AddJoint();   // a default joint appended after the others
    void DeleteJoints();
    int JointCount() const { return int(joints.size()); }
    IKJoint* Joint(int i) const { return i >= 0 && i < JointCount() ? joints[size_t(i)] : nullptr; }
    IKJoint* Root() const { return Joint(0); }
    IKJoint* Effector() const { return Joint(JointCount() - 1); }
    int IndexOf(const IKJoint* joint) const;   // -1 when absent
    IKJoint* NextJoint(const IKJoint* joint) const;
    IKJoint* PreviousJoint(const IKJoint* joint) const;

    // ---- Set-up from the scene ----
    void SetBase(const Geo_Matrix4& world, int32_t order);
    void SetBaseScale(double x, double y, double z) { baseScale = Geo_Vector3(x, y, z); }
    Geo_Vector3 BaseDirectionToWorld(const Geo_Vector3& direction) const;
    Geo_Vector3 WorldDirectionToBase(const Geo_Vector3& direction) const;

    // ---- Kinematics, poses and tests ----
    // start -1: the whole chain from the base; 0: relative to the root (the root at the origin of its
    // frame, no base); i > 0: from joint i on, after joint i-1's world matrix.
    void ComputeWorld(int start);
    double Length() const;
    void SaveRestPose();
    void RestoreRestPose();
    void RestoreStretchPose();
    void ClampToLimits();
    void WrapAngles();
    bool UnbendStraight();
    void ComputePoleVector();
    bool PositionReached() const;
    bool GoalReached() const { return PositionReached(); }
    bool GoalAtShortRoot() const;
    bool GoalOutOfReach() const;
    void ResetLimitState();
    void UpdateBeyondLimits();

    // ---- The solvers' interface ----
    // Variables: joints 0 .. count-2, within a joint x, y, z, skipping locked axes.
    static float Objective(IKChain* chain, float* x);
    static void Gradient(IKChain* chain, float* x, float* g);
    Geo_Vector3 PositionDerivative(int i, int k, int e) const;
    Geo_Vector3 AxisDerivative(int i, int k, int e, const Geo_Vector3& d) const;
    double PenaltyValue(int j, int k) const;
    double PenaltyGradient(int j, int k) const;
    void JacobianShape(int& rows, int& columns) const;
    void CountActiveAxes(int& rows, int& columns) const;
    // Active axes: unlocked and not beyond a limit. Columns 1 .. active count of J.
    void FillJacobian(IKMatf& jacobian) const;
    void ApplyIncrements(IKVecf& increments);
    void UndoIncrements(const IKVecf& increments);

    Geo_Vector3 baseScale{1, 1, 1};
    Geo_Matrix4 base;
    int32_t flags = 0;
    float objectiveLength = 1.0f;
    double toleranceLength = 0;
    float positionWeight = 1.0f, orientationWeight = 1.0f, restWeight = 0.1f, previousWeight = 0.1f;
    double twist = 0;
    Geo_Vector3 poleVector;
    double nullSpaceGain = 0;
    float* minimizerValue = nullptr;   // the attached minimiser's current value; null without one
    int32_t freeAxes = 0;
    uint8_t hasLimits = 0;
    int32_t fallbackCount = 0;

private:
    std::vector<IKJoint*> joints;
};
