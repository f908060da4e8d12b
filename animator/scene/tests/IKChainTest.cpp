// The IK joint chain: forward kinematics against a numpy/scipy chain in the mirrored frame, the
// objective, the gradient against finite differences, and the pose operations.
#include "animator/scene/IKChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "animator/scene/IKVectors.h"
#include "animator/scene/tests/IKTestSupport.h"

namespace {

constexpr float kDegrees = 0.017453292f;   // the program's degrees-to-radians constant
constexpr double kPi = 3.14159265358979323846;

Geo_Vector3 Mirror(const Geo_Vector3& v) { return Geo_Vector3(v.x, v.y, -v.z); }

TEST(IKChain, ForwardKinematicsAgreesWithAnIndependentChainForEveryRotationOrder) {
    ik_test::Random random(6149);
    ik_test::MessageCatcher catcher;
    // Twelve chains of three joints; the orders run through 1-12 (and the codes 0 and 13). The joints
    // take element values mirrored, and their results mirrored back must be the scene's.
    for (int chainIndex = 0; chainIndex < 12; ++chainIndex) {
        IKChain chain;
        std::ostringstream problem;
        problem.precision(17);
        problem << "fk 3";
        for (int j = 0; j < 3; ++j) {
            IKJoint* joint = chain.AddJoint();
            int order = (chainIndex * 3 + j) % 12 + 1;
            if (chainIndex == 5 && j == 1) order = 13;
            if (chainIndex == 6 && j == 2) order = 0;
            joint->rotationOrder = int16_t(order);
            // Element values (degrees, scene frame); the joint takes them mirrored.
            const Geo_Vector3 degrees(random.Next(-180, 180), random.Next(-180, 180), random.Next(-180, 180));
            const Geo_Vector3 radians(kDegrees * degrees.x, kDegrees * degrees.y, kDegrees * degrees.z);
            const Geo_Vector3 position(random.Next(-2, 2), random.Next(-2, 2), random.Next(-2, 2));
            const Geo_Vector3 offset(random.Next(-1, 1), random.Next(-1, 1), random.Next(-1, 1));
            const Geo_Vector3 pivot(random.Next(-0.5, 0.5), random.Next(-0.5, 0.5), random.Next(-0.5, 0.5));
            joint->angles = IK_MirrorAngles(radians, order);
            joint->position = Mirror(position);
            joint->offset = Mirror(offset);
            joint->pivot = Mirror(pivot);
            problem << ' ' << order;
            for (const Geo_Vector3* v : {&radians, &position, &offset, &pivot}) problem << ' ' << v->x << ' ' << v->y << ' ' << v->z;
        }
        chain.ComputeWorld(-1);
        std::string error;
        const std::vector<double> expected = ik_test::Reference(problem.str(), &error);
        ASSERT_EQ(expected.size(), 36u) << error;
        const double sign[3] = {1, 1, -1};
        for (int j = 0; j < 3; ++j) {
            const IKJoint& joint = *chain.Joint(j);
            const double* e = &expected[size_t(j) * 12];
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(joint.worldPosition[a], sign[a] * e[a], 1e-12) << chainIndex << ' ' << j;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(joint.world.m[r][c], sign[r] * sign[c] * e[3 + r * 3 + c], 1e-12) << chainIndex << ' ' << j;
        }
    }
    const auto& messages = ik_test::MessageCatcher::Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], std::make_pair(12, std::string("joint 1: bad rotation order 13\r")));
    EXPECT_EQ(messages[1], std::make_pair(12, std::string("joint 2: bad rotation order 0\r")));
}

TEST(IKChain, MirroringFollowsTheAxisOfEachStep) {
    const Geo_Vector3 a(0.1, 0.2, 0.3);
    struct Case {
        int order;
        double x, y, z;
    };
    const Case cases[] = {{1, -0.1, -0.2, 0.3}, {5, -0.1, -0.2, 0.3}, {7, -0.1, -0.2, -0.3}, {8, -0.1, -0.2, 0.3},
                          {9, -0.1, -0.2, -0.3}, {11, -0.1, 0.2, 0.3}, {12, 0.1, -0.2, 0.3}, {13, -0.1, -0.2, 0.3}};
    for (const Case& c : cases) {
        const Geo_Vector3 m = IK_MirrorAngles(a, c.order);
        EXPECT_EQ(m.x, c.x) << c.order;
        EXPECT_EQ(m.y, c.y) << c.order;
        EXPECT_EQ(m.z, c.z) << c.order;
    }
    IKJoint joint;
    joint.rotationOrder = 11;   // z x z: slot y turns about z and keeps its sign
    const double minima[3] = {-0.1, -0.2, -0.3}, maxima[3] = {0.4, 0.5, 0.6};
    joint.SetRotationLimits(minima, maxima);
    EXPECT_EQ(joint.lowerRotation.x, -0.4);
    EXPECT_EQ(joint.upperRotation.x, 0.1);
    EXPECT_EQ(joint.lowerRotation.y, -0.2);
    EXPECT_EQ(joint.upperRotation.y, 0.5);
    EXPECT_EQ(joint.lowerRotation.z, -0.3);
    EXPECT_EQ(joint.upperRotation.z, 0.6);
}

TEST(IKChain, RecordedAxesAreTheParentRowsBeforeEachRotation) {
    IKChain chain;
    IKJoint* parent = chain.AddJoint();
    parent->angles = Geo_Vector3(0.3, -0.2, 0.5);
    IKJoint* joint = chain.AddJoint();
    joint->rotationOrder = 7;   // x y x with the slots x, y, z
    joint->angles = Geo_Vector3(0.4, 0.7, -0.9);
    chain.AddJoint();
    chain.ComputeWorld(-1);
    const Geo_Matrix4& p = parent->world;
    // The slot z rotation (the second x) acts first, so its axis is the parent's x row.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(joint->worldAxes[2][c], p.m[0][c], 1e-15);
    // Slot x is the last step: its axis is the x row after R_y(0.7)·R_x(-0.9) — the same x row turned
    // about y only by the rotations that act before it.
    Geo_Matrix4 before;
    Geo_EulerAngles(0, 0.7, -0.9, 7).ToMatrix(before);
    const Geo_Matrix4 turned = Geo_Product(before, p);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(joint->worldAxes[0][c], turned.m[0][c], 1e-12);
}

TEST(IKChain, ZeroScaleKeepsTheWorldMatrixInvertible) {
    for (int mode = 0; mode <= 1; ++mode) {
        IKChain chain;
        IKJoint* root = chain.AddJoint();
        root->scale = Geo_Vector3(2, 0, 1);
        root->scaleMode = mode;
        chain.AddJoint()->position = Geo_Vector3(0, 1, 0);
        chain.ComputeWorld(-1);
        EXPECT_DOUBLE_EQ(root->world.m[1][1], 1e-16) << mode;
        EXPECT_DOUBLE_EQ(root->world.m[0][0], 2.0) << mode;
    }
}

TEST(IKChain, ObjectiveAddsThePlainDistance) {
    IKChain chain;
    chain.AddJoint();
    IKJoint* effector = chain.AddJoint();
    effector->position = Geo_Vector3(1, 0, 0);
    effector->goalPosition = Geo_Vector3(1, 2, 0);
    effector->goalFlags = kIKPositionGoal;
    chain.objectiveLength = 4;
    float x[3] = {0, 0, 0};
    EXPECT_FLOAT_EQ(IKChain::Objective(&chain, x), 0.5f);
    // The analytic gradient is that of the squared term: 2 (p - g) / 16 projected on the derivative.
    float g[3];
    IKChain::Gradient(&chain, x, g);
    // Turning the root about z moves the effector along +y: (p - g)·(0, 1, 0) = -2.
    EXPECT_FLOAT_EQ(g[2], 2.0f * -2.0f / 16.0f);
    EXPECT_FLOAT_EQ(g[0], 0.0f);
}

// The squared terms whose gradient the chain computes.
double SquaredTerms(IKChain& chain, float* x) {
    IKChain::Objective(&chain, x);
    double f = 0;
    const double l2 = double(chain.objectiveLength) * chain.objectiveLength;
    for (int e = 1; e < chain.JointCount(); ++e) {
        const IKJoint& j = *chain.Joint(e);
        if (j.goalFlags & kIKPositionGoal)
            f += chain.positionWeight * Geo_Difference(j.worldPosition, j.goalPosition).LengthSquared() / l2;
        if (j.goalFlags & kIKOrientationGoal)
            for (int r = 0; r < 2; ++r) {
                const Geo_Vector3 d(j.world.m[r][0] - j.goalMatrix.m[r][0], j.world.m[r][1] - j.goalMatrix.m[r][1],
                                    j.world.m[r][2] - j.goalMatrix.m[r][2]);
                f += chain.orientationWeight * d.LengthSquared();
            }
    }
    for (int j = 0; j + 1 < chain.JointCount(); ++j)
        for (int k = 0; k < 3; ++k)
            if (!chain.Joint(j)->AxisLocked(k)) f += chain.PenaltyValue(j, k);
    return f;
}

TEST(IKChain, GradientAgreesWithFiniteDifferencesOfTheSquaredTerms) {
    enum Variant { Plain, Pivots, LockedAxis, ScaledJoints };
    for (Variant variant : {Plain, Pivots, LockedAxis, ScaledJoints}) {
        ik_test::Random random(100 + variant);
        IKChain chain;
        chain.objectiveLength = 3;
        chain.positionWeight = 1.5f;
        chain.orientationWeight = 0.7f;
        for (int j = 0; j < 4; ++j) {
            IKJoint* joint = chain.AddJoint();
            joint->rotationOrder = int16_t(j * 3 + 2);
            joint->position = Geo_Vector3(random.Next(-1, 1), random.Next(0.5, 1.5), random.Next(-1, 1));
            joint->angles = Geo_Vector3(random.Next(-1, 1), random.Next(-1, 1), random.Next(-1, 1));
            joint->restAngles = Geo_Vector3(random.Next(-1, 1), random.Next(-1, 1), random.Next(-1, 1));
            joint->previousAngles = Geo_Vector3(random.Next(-1, 1), random.Next(-1, 1), random.Next(-1, 1));
            joint->goalFlags = kIKRestTerm | kIKPreviousPoseTerm;
            if (variant == Pivots) joint->pivot = Geo_Vector3(random.Next(-1, 1), random.Next(-1, 1), random.Next(-1, 1));
        }
        if (variant == LockedAxis) chain.Joint(1)->lockedAxes |= 0x2;
        if (variant == ScaledJoints) {
            chain.Joint(1)->scale = Geo_Vector3(1.5, 1.5, 1.5);
            chain.Joint(1)->inheritance |= kIKInheritScale;
        }
        IKJoint* goalJoint = chain.Effector();
        goalJoint->goalFlags |= kIKPositionGoal | kIKOrientationGoal;
        goalJoint->goalPosition = Geo_Vector3(0.5, 2, -0.3);
        Geo_EulerAngles(0.2, -0.4, 1.1, 1).ToMatrix(goalJoint->goalMatrix);

        float x[9];
        int n = 0;
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                if (!chain.Joint(j)->AxisLocked(k)) x[n++] = float(chain.Joint(j)->angles[k]);
        float g[9];
        IKChain::Objective(&chain, x);
        IKChain::Gradient(&chain, x, g);
        for (int i = 0; i < n; ++i) {
            const float kept = x[i];
            const float step = 1e-2f;
            x[i] = kept + step;
            const double up = SquaredTerms(chain, x);
            x[i] = kept - step;
            const double down = SquaredTerms(chain, x);
            x[i] = kept;
            const double central = (up - down) / (double(kept + step) - double(kept - step));
            EXPECT_NEAR(g[i], central, 2e-3 * (1 + std::fabs(central))) << "variant " << variant << " variable " << i;
        }
    }
}

TEST(IKChain, ForwardDifferenceGradientStepsFromTheMinimiserValue) {
    IKChain chain;
    chain.AddJoint();
    IKJoint* effector = chain.AddJoint();
    effector->position = Geo_Vector3(1, 0, 0);
    effector->goalPosition = Geo_Vector3(0, 1, 0);
    effector->goalFlags = kIKPositionGoal;
    chain.flags = kIKForwardDifferences;
    float x[3] = {0, 0, 0};
    float value = IKChain::Objective(&chain, x);
    chain.minimizerValue = &value;
    float g[3];
    IKChain::Gradient(&chain, x, g);
    EXPECT_EQ(x[2], 0.0f);
    // Turning about z towards the goal lowers the distance: a negative slope of about -sqrt(2)/2.
    EXPECT_NEAR(g[2], -std::sqrt(0.5), 1e-3);
}

TEST(IKChain, AnglesWrapAndStayWithinLimits) {
    Geo_Vector3 a(kPi, -kPi, 1.5 * kPi);
    IK_WrapAngles(a);
    EXPECT_DOUBLE_EQ(a.x, kPi);
    EXPECT_DOUBLE_EQ(a.y, -kPi);
    EXPECT_NEAR(a.z, -0.5 * kPi, 1e-15);

    IKJoint joint;
    joint.lockedAxes = 0x38 | 0x4;
    joint.limitFlags = 0x1 | 0x10;   // lower x, upper y
    joint.lowerRotation.x = -0.5;
    joint.upperRotation.y = 0.25;
    joint.angles.z = 0.3;
    joint.SetAngles(Geo_Vector3(-1, 1, 2));
    EXPECT_EQ(joint.angles.x, -0.5);
    EXPECT_EQ(joint.angles.y, 0.25);
    EXPECT_EQ(joint.angles.z, 0.3);   // locked
    float increment = -1;
    joint.angles.x = 0;
    joint.ClampIncrement(0, increment);
    EXPECT_FLOAT_EQ(increment, -0.5f);
}

TEST(IKChain, UnbendStraightBendsOnlyTheMiddleOfACollinearChain) {
    IKChain chain;
    chain.AddJoint();
    chain.AddJoint()->position = Geo_Vector3(0, 1, 0);
    chain.AddJoint()->position = Geo_Vector3(0, 1, 0);
    chain.ComputeWorld(-1);
    EXPECT_TRUE(chain.UnbendStraight());
    EXPECT_EQ(chain.Joint(0)->angles.x, 0.0);
    EXPECT_DOUBLE_EQ(chain.Joint(1)->angles.x, kPi / 180);
    EXPECT_EQ(chain.Joint(2)->angles.x, 0.0);
}

TEST(IKChain, ReachTestsUseTheToleranceLength) {
    IKChain chain;
    chain.AddJoint();
    chain.AddJoint()->position = Geo_Vector3(0, 1, 0);
    chain.AddJoint()->position = Geo_Vector3(0, 1, 0);
    chain.ComputeWorld(-1);
    chain.toleranceLength = chain.Length();
    EXPECT_DOUBLE_EQ(chain.toleranceLength, 2.0);
    chain.Effector()->goalPosition = Geo_Vector3(2, 0, 0);
    EXPECT_TRUE(chain.GoalOutOfReach());   // exactly at the chain length counts as out of reach
    chain.Effector()->goalPosition = Geo_Vector3(0, 1.9999, 0);
    EXPECT_FALSE(chain.GoalOutOfReach());
    EXPECT_FALSE(chain.GoalAtShortRoot());
    chain.Effector()->goalPosition = Geo_Vector3(0, 0, 1e-6);
    EXPECT_TRUE(chain.GoalAtShortRoot());
    chain.Effector()->goalPosition = Geo_Vector3(0, 2, 1e-6);
    EXPECT_TRUE(chain.GoalReached());
}

TEST(IKChain, PoleVectorPointsFromTheRootLineTowardsTheSecondJoint) {
    IKChain chain;
    chain.AddJoint();
    chain.AddJoint()->position = Geo_Vector3(1, 1, 0);
    chain.AddJoint()->position = Geo_Vector3(-1, 1, 0);
    chain.ComputePoleVector();
    EXPECT_NEAR(chain.poleVector.x, 1, 1e-12);
    EXPECT_NEAR(chain.poleVector.y, 0, 1e-12);
    EXPECT_NEAR(chain.poleVector.z, 0, 1e-12);
}

}  // namespace
