// The IK solvers on chains posed headless: the two-bone law of cosines, the stretch fallback, the
// short-cuts, the shared passes, the pseudo-inverse step against numpy, and every solver on chains
// of 3, 10 and 30 joints under the window layer's test clock.
#include "animator/scene/IKEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "animator/scene/IKMinimizer.h"
#include "animator/scene/IKVectors.h"
#include "animator/scene/tests/IKTestSupport.h"
#include "framework/app/FWPlatform.h"
#include "platform/win32/Win32Test.h"

namespace {

enum class SolverKind { PseudoInverse, ConjugateGradient, TwoBone };

std::unique_ptr<IKEngine> MakeSolver(SolverKind kind) {
    switch (kind) {
    case SolverKind::PseudoInverse: return std::make_unique<IKEnginePI>();
    case SolverKind::ConjugateGradient: return std::make_unique<IKEngineCG>();
    case SolverKind::TwoBone: return std::make_unique<IKEngine2B>();
    }
    return nullptr;
}

// A chain of `count` joints standing along +y with the given bone lengths, set up as the IK handle
// sets up its chain: world results, tolerance and objective lengths, rest pose, weights.
void Build(IKChain& chain, int count, double bone = 1.0) {
    for (int j = 0; j < count; ++j) {
        IKJoint* joint = chain.AddJoint();
        if (j > 0) joint->position = Geo_Vector3(0, bone, 0);
    }
    chain.Effector()->goalFlags = kIKPositionGoal;
    chain.ComputeWorld(-1);
    chain.toleranceLength = chain.Length();
    chain.objectiveLength = float(chain.Length());
    chain.nullSpaceGain = 1.0;
    chain.SaveRestPose();
}

// Goals set, the solver prepared and a deadline `ticks` from now, as the handle does before a solve.
int Solve(IKEngine& engine, IKChain& chain, const Geo_Vector3& goal, int32_t ticks) {
    chain.ComputeWorld(-1);
    engine.SetGoals(&chain, chain.Effector(), &goal, nullptr);
    const int prepared = engine.Prepare(&chain);
    if (prepared != 0) return prepared;
    engine.deadline = FW_TickCount() + ticks;
    return engine.Solve(&chain);
}

double Distance(const IKChain& chain) {
    return Geo_Difference(chain.Effector()->worldPosition, chain.Effector()->goalPosition).Length();
}

bool AnglesAreNumbers(const IKChain& chain) {
    for (int j = 0; j < chain.JointCount(); ++j)
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(chain.Joint(j)->angles[k])) return false;
    return true;
}

std::vector<Geo_Vector3> Angles(const IKChain& chain) {
    std::vector<Geo_Vector3> angles;
    for (int j = 0; j < chain.JointCount(); ++j) angles.push_back(chain.Joint(j)->angles);
    return angles;
}

bool SameAngles(const std::vector<Geo_Vector3>& a, const std::vector<Geo_Vector3>& b) {
    for (size_t j = 0; j < a.size(); ++j)
        if (a[j].x != b[j].x || a[j].y != b[j].y || a[j].z != b[j].z) return false;
    return true;
}

class IKSolvers : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
    }
    void TearDown() override { Win32Test::Reset(); }
};

TEST_F(IKSolvers, TwoBoneBendsByTheLawOfCosines) {
    IKChain chain;
    Build(chain, 3);
    IKEngine2B engine;
    const Geo_Vector3 goal(0.9, 1.2, 0);   // 1.5 from the root
    EXPECT_EQ(Solve(engine, chain, goal, 2), kIKSolveReached);
    const Geo_Vector3 u = Geo_Difference(chain.Joint(1)->worldPosition, chain.Root()->worldPosition);
    const Geo_Vector3 v = Geo_Difference(chain.Effector()->worldPosition, chain.Joint(1)->worldPosition);
    EXPECT_NEAR(u.AngleTo(v), std::acos(0.125), 1e-6);
    EXPECT_LT(Distance(chain), 1e-5);
}

TEST_F(IKSolvers, GoalOutOfReachTakesTheStretchFallback) {
    for (SolverKind kind : {SolverKind::PseudoInverse, SolverKind::ConjugateGradient, SolverKind::TwoBone}) {
        IKChain chain;
        Build(chain, 3);
        auto engine = MakeSolver(kind);
        const Geo_Vector3 goal(1.5, 2.0, 0);   // 2.5 from the root
        EXPECT_EQ(Solve(*engine, chain, goal, 2), kIKSolveNotReached) << int(kind);
        // Stretched towards the goal: the effector lies on the way to it, at the chain's length.
        const Geo_Vector3 tip = chain.Effector()->worldPosition;
        EXPECT_NEAR(tip.Length(), 2.0, 1e-6) << int(kind);
        EXPECT_NEAR(tip.x / tip.Length(), 0.6, 1e-6) << int(kind);
        EXPECT_NEAR(tip.y / tip.Length(), 0.8, 1e-6) << int(kind);
        EXPECT_EQ(chain.fallbackCount, 1) << int(kind);
        EXPECT_TRUE(AnglesAreNumbers(chain));
    }
}

TEST_F(IKSolvers, GoalOnTheRootOfAShortChainMovesNothing) {
    for (SolverKind kind : {SolverKind::PseudoInverse, SolverKind::ConjugateGradient, SolverKind::TwoBone}) {
        IKChain chain;
        Build(chain, 3);
        chain.Joint(1)->angles = Geo_Vector3(0.2, 0, 0.1);
        chain.Joint(1)->restPose = chain.Joint(1)->angles;
        auto engine = MakeSolver(kind);
        chain.ComputeWorld(-1);
        engine->SetGoals(&chain, chain.Effector(), &Geo_ZeroVector, nullptr);
        const std::vector<Geo_Vector3> before = Angles(chain);
        // The conjugate-gradient preparation starts from the rest pose, which is the current pose here.
        engine->Prepare(&chain);
        engine->deadline = FW_TickCount() + 2;
        EXPECT_EQ(engine->Solve(&chain), kIKSolveReached) << int(kind);
        EXPECT_TRUE(SameAngles(before, Angles(chain))) << int(kind);
    }
}

TEST_F(IKSolvers, ZeroLengthBoneLeavesThePoseAndAnswersTheStretchResult) {
    IKChain chain;
    chain.AddJoint();
    chain.AddJoint()->position = Geo_Vector3(0, 1, 0);
    chain.AddJoint();   // on top of the second joint
    chain.Effector()->goalFlags = kIKPositionGoal;
    chain.Joint(1)->angles = Geo_Vector3(0.3, 0, 0);
    chain.ComputeWorld(-1);
    chain.toleranceLength = chain.Length();
    chain.SaveRestPose();
    IKEngine2B engine;
    const std::vector<Geo_Vector3> before = Angles(chain);
    EXPECT_EQ(Solve(engine, chain, Geo_Vector3(0.5, 0.5, 0), 2), kIKSolveNotReached);
    EXPECT_TRUE(SameAngles(before, Angles(chain)));
    Geo_Quaternion q1, q2;
    EXPECT_FALSE(IKEngine2B::TwoBone(Geo_ZeroVector, Geo_UnitY, Geo_UnitY, Geo_UnitX, q1, q2));
    EXPECT_EQ(q1.w, 1.0);
    EXPECT_EQ(q2.w, 1.0);
}

TEST_F(IKSolvers, TwoJointChainOnlyTurnsTheRoot) {
    IKChain chain;
    Build(chain, 2);
    IKEngine2B engine;
    EXPECT_EQ(Solve(engine, chain, Geo_Vector3(0, 0, 1), 2), kIKSolveReached);
    EXPECT_NEAR(chain.Effector()->worldPosition.z, 1.0, 1e-9);
    EXPECT_EQ(chain.Effector()->angles.x, 0.0);
}

TEST_F(IKSolvers, RootLockedInEveryAxisIsNotAimed) {
    IKChain chain;
    Build(chain, 3);
    chain.Root()->lockedAxes |= 7;
    chain.Effector()->goalPosition = Geo_Vector3(1, 0, 0);
    EXPECT_EQ(IKEngine::AimRoot(&chain), kIKSolveReached);
    EXPECT_EQ(chain.Root()->angles.z, 0.0);
}

TEST_F(IKSolvers, OppositeDirectionsTurnHalfWayAboutAPerpendicular) {
    const Geo_Quaternion q = IKEngine::RotationBetween(Geo_ZeroVector, Geo_UnitX, Geo_Vector3(-1, 0, 0));
    EXPECT_NEAR(q.w, 0, 1e-12);
    EXPECT_NEAR(q.y, -1, 1e-12);
    Geo_Vector3 v = Geo_UnitX;
    q.Rotate(v);
    EXPECT_NEAR(v.x, -1, 1e-12);
}

TEST_F(IKSolvers, PreparationLocksAxesWithAnEmptyRange) {
    IKChain chain;
    Build(chain, 3);
    IKJoint& joint = *chain.Joint(1);
    joint.limitFlags = 0x1 | 0x8 | 0x2 | 0x10;   // both limits of x and y
    joint.lowerRotation = Geo_Vector3(0.5, 0.3, -1);
    joint.upperRotation = Geo_Vector3(0.5, 0.2, 1);
    IKEnginePI engine;
    engine.Prepare(&chain);
    EXPECT_EQ(joint.lockedAxes & 7, 3);
    EXPECT_EQ(chain.freeAxes, 4);
    EXPECT_EQ(chain.hasLimits, 1);
}

TEST_F(IKSolvers, NoPoleAndNoTwistLeaveTheRoot) {
    IKChain chain;
    Build(chain, 3);
    chain.twist = 0.00001;
    EXPECT_FALSE(IKEngine::ApplyPoleAndTwist(&chain));
    chain.twist = 0.5;
    EXPECT_TRUE(IKEngine::ApplyPoleAndTwist(&chain));
    EXPECT_NE(chain.Root()->angles.y, 0.0);
}

TEST_F(IKSolvers, OrientationGoalFollowsTheRotationOrderItIsGivenIn) {
    IKChain chain;
    Build(chain, 3);
    IKEngineCG engine;
    const Geo_EulerAngles order5(0.3, -0.6, 0.9, 5);
    engine.SetGoals(&chain, chain.Effector(), nullptr, &order5);
    Geo_Matrix4 expected;
    order5.ToMatrix(expected);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(chain.Effector()->goalMatrix.m[r][c], expected.m[r][c], 1e-15);
    // The same goal handed over as a matrix.
    IKChain other;
    Build(other, 3);
    engine.SetGoals(&other, other.Effector(), nullptr, expected);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(other.Effector()->goalMatrix.m[r][c], expected.m[r][c], 1e-12);
}

TEST_F(IKSolvers, PseudoInverseStepAgreesWithNumpy) {
    ik_test::Random random(150);
    struct Shape {
        int m, n;
    };
    for (Shape shape : {Shape{3, 7}, Shape{3, 3}, Shape{6, 9}, Shape{6, 4}}) {
        IKMatf j(shape.m, shape.n);
        IKVecf e(shape.m), h(shape.n), out(shape.n);
        const float gain = 0.7f;
        std::ostringstream problem;
        problem.precision(9);
        problem << "pinv " << shape.m << ' ' << shape.n << ' ' << gain;
        for (int r = 1; r <= shape.m; ++r)
            for (int c = 1; c <= shape.n; ++c) {
                j[r][c] = float(random.Next(-1, 1));
                problem << ' ' << j[r][c];
            }
        for (int r = 1; r <= shape.m; ++r) {
            e[r] = float(random.Next(-1, 1));
            problem << ' ' << e[r];
        }
        for (int c = 1; c <= shape.n; ++c) {
            h[c] = float(random.Next(-1, 1));
            problem << ' ' << h[c];
        }
        std::string error;
        const std::vector<double> expected = ik_test::Reference(problem.str(), &error);
        ASSERT_EQ(expected.size(), size_t(shape.n)) << error;
        ASSERT_EQ(IKEnginePI::Step(gain, j, e, h, out), 0);
        for (int c = 1; c <= shape.n; ++c)
            EXPECT_NEAR(out[c], expected[size_t(c - 1)], 2e-4 * (1 + std::fabs(expected[size_t(c - 1)])))
                << shape.m << " x " << shape.n << " column " << c;
    }
}

TEST_F(IKSolvers, PseudoInverseReachesAnOrientationGoalToo) {
    IKChain chain;
    Build(chain, 4);
    IKEnginePI engine;
    const Geo_Vector3 goal(1.0, 1.5, 0.5);
    // The effector's frame turned 0.4 about z: reachable by the chain's three free joints.
    const Geo_EulerAngles orientation(0, 0, 0.4, 1);
    chain.ComputeWorld(-1);
    engine.SetGoals(&chain, chain.Effector(), &goal, &orientation);
    engine.Prepare(&chain);
    engine.deadline = FW_TickCount() + 600;
    const int result = engine.Solve(&chain);
    EXPECT_EQ(result, kIKSolveReached);
    EXPECT_LT(Distance(chain), 1e-4);
    EXPECT_TRUE(AnglesAreNumbers(chain));
    const Geo_Matrix4& w = chain.Effector()->world;
    const Geo_Matrix4& g = chain.Effector()->goalMatrix;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(w.m[r][c], g.m[r][c], 1e-2) << r << ' ' << c;
}

TEST_F(IKSolvers, PseudoInverseJacobianKeepsOnlyTheAxesThatCanMove) {
    // Six free axes and an orientation goal: with one axis beyond its limit, five columns remain for
    // six rows, and the least-squares step needs a Jacobian of exactly those five.
    IKChain chain;
    Build(chain, 3);
    IKJoint& root = *chain.Root();
    root.limitFlags = 0x4 | 0x20;   // both limits of z
    root.lowerRotation.z = 0.5;
    root.upperRotation.z = 1.0;
    // Bent, so that no two axes turn the effector alike.
    root.angles.x = 0.3;
    chain.Joint(1)->angles.x = 0.4;
    IKEnginePI engine;
    const Geo_Vector3 goal(0.4, 1.6, 0.5);
    const Geo_EulerAngles orientation(0.2, 0, 0.3, 1);
    chain.ComputeWorld(-1);
    engine.SetGoals(&chain, chain.Effector(), &goal, &orientation);
    engine.Prepare(&chain);
    ASSERT_EQ(chain.freeAxes, 6);
    chain.UpdateBeyondLimits();   // the root's z angle 0 lies below its range
    ASSERT_EQ(root.beyondLimits, 4);
    chain.ComputeWorld(0);
    const double before = Distance(chain);
    IKMatf jacobian(6, 6);
    IKVecf error(6), penalty(6), increments(6);
    engine.deadline = FW_TickCount() + 6;
    const int result = engine.Iterate(&chain, 0.00001 * chain.toleranceLength, goal, jacobian, error, penalty, increments);
    EXPECT_NE(result, kIKSolveSingular);
    EXPECT_EQ(jacobian.Columns(), 5);
    EXPECT_EQ(increments.Length(), 5);
    EXPECT_EQ(root.angles.z, 0.0);
    EXPECT_LT(Distance(chain), before);
    EXPECT_TRUE(AnglesAreNumbers(chain));
}

TEST_F(IKSolvers, ConjugateGradientTakesExactlyOneStepAfterTheDeadline) {
    const Geo_Vector3 goal(1.2, 1.6, 0.4);
    IKChain chain, twin;
    Build(chain, 4);
    Build(twin, 4);
    IKEngineCG engine, reference;
    chain.ComputeWorld(-1);
    engine.SetGoals(&chain, chain.Effector(), &goal, nullptr);
    engine.Prepare(&chain);
    engine.deadline = FW_TickCount() + 2;
    Win32Test::AdvanceClock(1000);   // the deadline has passed before the solve starts
    engine.Solve(&chain);

    twin.ComputeWorld(-1);
    reference.SetGoals(&twin, twin.Effector(), &goal, nullptr);
    reference.Prepare(&twin);
    reference.minimizer->Step(0.000001f);
    IKChain::Objective(&twin, reference.minimizer->p);
    twin.WrapAngles();
    EXPECT_TRUE(SameAngles(Angles(chain), Angles(twin)));
    // A second step would have moved on.
    reference.minimizer->Step(0.000001f);
    IKChain::Objective(&twin, reference.minimizer->p);
    EXPECT_FALSE(SameAngles(Angles(chain), Angles(twin)));
}

TEST_F(IKSolvers, PseudoInverseStopsAtTheDeadline) {
    IKChain chain;
    Build(chain, 10, 0.3);
    IKEnginePI engine;
    chain.ComputeWorld(-1);
    const Geo_Vector3 goal(1.0, 1.0, 0.5);
    engine.SetGoals(&chain, chain.Effector(), &goal, nullptr);
    engine.Prepare(&chain);
    engine.deadline = FW_TickCount() + 2;
    Win32Test::AdvanceClock(100);
    EXPECT_EQ(engine.Solve(&chain), kIKSolveTimedOut);
    EXPECT_TRUE(AnglesAreNumbers(chain));
}

// Every solver on chains of 3, 10 and 30 joints, goals reachable: the tip never ends farther from the
// goal than it started, no angle is not a number, and with time enough the iterative solvers get there.
struct ChainCase {
    SolverKind kind;
    int joints;
};

class IKSolverChains : public IKSolvers, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(IKSolverChains, BringTheTipTowardsReachableGoals) {
    const ChainCase c = GetParam();
    ik_test::Random random(uint32_t(c.joints * 10 + int(c.kind)));
    const double bone = 3.0 / (c.joints - 1);   // every chain is 3 long
    for (int trial = 0; trial < 4; ++trial) {
        IKChain chain;
        Build(chain, c.joints, bone);
        auto engine = MakeSolver(c.kind);
        // A goal between 0.8 and 2.4 from the root, anywhere around it.
        Geo_Vector3 direction(random.Next(-1, 1), random.Next(-1, 1), random.Next(-1, 1));
        direction.Normalize();
        const Geo_Vector3 goal = Geo_Scaled(direction, random.Next(0.8, 2.4));
        chain.Effector()->goalPosition = goal;
        const double start = Distance(chain);
        // Within the solve's own short deadline, driven by the real clock.
        Solve(*engine, chain, goal, 2);
        EXPECT_TRUE(AnglesAreNumbers(chain)) << trial;
        EXPECT_LE(Distance(chain), start + 1e-9) << trial;
        // With time enough.
        const int result = Solve(*engine, chain, goal, 600);
        EXPECT_TRUE(AnglesAreNumbers(chain)) << trial;
        const double end = Distance(chain);
        EXPECT_LE(end, start + 1e-9) << trial;
        if (c.kind == SolverKind::PseudoInverse) {
            EXPECT_EQ(result, kIKSolveReached) << trial;
            EXPECT_LT(end, 1e-4) << trial;
        }
        if (c.kind == SolverKind::ConjugateGradient) {
            EXPECT_LT(end, 0.01 * start) << trial;
        }
        if (c.kind == SolverKind::TwoBone && c.joints == 3) {
            EXPECT_EQ(result, kIKSolveReached) << trial;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chains, IKSolverChains,
                         ::testing::Values(ChainCase{SolverKind::PseudoInverse, 3}, ChainCase{SolverKind::PseudoInverse, 10},
                                           ChainCase{SolverKind::PseudoInverse, 30},
                                           ChainCase{SolverKind::ConjugateGradient, 3},
                                           ChainCase{SolverKind::ConjugateGradient, 10},
                                           ChainCase{SolverKind::ConjugateGradient, 30}, ChainCase{SolverKind::TwoBone, 3},
                                           ChainCase{SolverKind::TwoBone, 10}, ChainCase{SolverKind::TwoBone, 30}));

TEST(IKTimeLimit, DeadlineIsTheTimeLimitInTicks) {
    EXPECT_FLOAT_EQ(Prefs_IKTimeLimit(), 0.03f);
    const int32_t now = FW_TickCount();
    const int32_t deadline = IK_SolveDeadline();
    EXPECT_GE(deadline - now, 2);
    EXPECT_LE(deadline - now, 3);
    Prefs_SetIKTimeLimit(0.5f);
    EXPECT_GE(IK_SolveDeadline() - FW_TickCount(), 29);
    Prefs_SetIKTimeLimit(0.03f);
}

}  // namespace
