// The IK solvers: the shared passes of IKEngine (aiming the root, the stretch fallback for a goal out
// of reach, the final turn towards the pole vector and by the twist) and three solvers over a joint
// chain: pseudo-inverse iteration, bounded conjugate-gradient minimisation of the chain objective, and
// the closed-form two-bone solution. A solver changes only the joints' angles. The iterative solvers
// stop at a deadline in ticks of 1/60 s (FW_TickCount).
#pragma once

#include <cstdint>

#include "animator/scene/IKChain.h"

class CGMinimizer;
class IKMatf;
class IKVecf;

// Results of IKEngine::Solve.
inline constexpr int kIKSolveReached = 0;      // within 0.00001 of the goal, or nothing to do
inline constexpr int kIKSolveTimedOut = 1;     // the pseudo-inverse iteration ran out of time
inline constexpr int kIKSolveNotReached = 2;   // farther than 0.00001 (always after the stretch fallback)
inline constexpr int kIKSolveNoMemory = 4;
inline constexpr int kIKSolveSizeMismatch = 5;
inline constexpr int kIKSolveSingular = 6;
inline constexpr int kIKSolveNoChain = 13;     // no chain, no root or effector, or no minimiser

// The IK time limit in seconds (the preferences own it; 0.03 until the application shell sets it).
float Prefs_IKTimeLimit();
void Prefs_SetIKTimeLimit(float seconds);
// The deadline of a solve that starts now: FW_TickCount() + floor(time limit x 60 + 0.5).
int32_t IK_SolveDeadline();

// Turns a joint by a rotation acting on the local side of its own (the new rotation matrix is
// M(q)·M(current)), through SetAnglesFromEuler (unlocked axes, held into their limits) and wrapping.
void IK_TurnJoint(IKJoint& joint, const Geo_Quaternion& q);

class IKEngine {
public:
    virtual ~IKEngine() = default;
    virtual int Solve(IKChain* chain) = 0;
    // Locks axes whose limits leave an empty range, counts the free axes, resets the limit state and
    // chooses forward differences when a joint hands its scale on. 0.
    virtual int Prepare(IKChain* chain);
    virtual int Hook(int32_t) { return 0; }

    // Goals of the effector (null: that goal is left as it is). The orientation is taken in the
    // rotation order it carries, or as a rotation matrix. Every other joint's previous-pose angles
    // become its current angles. 0.
    int SetGoals(IKChain* chain, IKJoint* effector, const Geo_Vector3* position, const Geo_EulerAngles* orientation);
    int SetGoals(IKChain* chain, IKJoint* effector, const Geo_Vector3* position, const Geo_Matrix4& orientation);

    static int AimRoot(IKChain* chain);
    static Geo_Quaternion RotationBetween(const Geo_Vector3& centre, const Geo_Vector3& a, const Geo_Vector3& b);
    static bool PoleRotation(const Geo_Vector3& pole, const Geo_Vector3& bend, const Geo_Vector3& axis, Geo_Quaternion& q);
    static bool ApplyPoleAndTwist(IKChain* chain);
    static void FollowGoal(IKChain* chain);
    static int StretchFallback(IKChain* chain);

    int32_t deadline = 0;   // set by the caller before every solve
};

class IKEngine2B : public IKEngine {
public:
    int Solve(IKChain* chain) override;
    // Positions in the root's frame. False (and identity rotations) when a bone has no length.
    static bool TwoBone(const Geo_Vector3& a, const Geo_Vector3& b, const Geo_Vector3& e, const Geo_Vector3& g,
                        Geo_Quaternion& rootRotation, Geo_Quaternion& secondRotation);
    static void AimLastBone(IKChain* chain);
};

class IKEngineCG : public IKEngine {
public:
    ~IKEngineCG() override;
    int Prepare(IKChain* chain) override;   // 0, or 4 when the minimiser cannot be made
    int Solve(IKChain* chain) override;

    CGMinimizer* minimizer = nullptr;   // owned; made for the chain's free-axis count
};

class IKEnginePI : public IKEngine {
public:
    int Solve(IKChain* chain) override;
    int Iterate(IKChain* chain, double tolerance, const Geo_Vector3& target, IKMatf& jacobian, IKVecf& error,
                IKVecf& penalty, IKVecf& increments);
    static void PenaltyGradient(IKChain* chain, IKVecf& out);
    // out = J⁺e - γ(I - J⁺J)h, or the least-squares solution of J·out = e when J has more rows than
    // columns. 0 or an error of the matrix operations.
    static int Step(float gain, IKMatf& jacobian, IKVecf& error, IKVecf& penalty, IKVecf& out);
};
