// IK solves within the time limit (2 ticks of 1/60 s): for each solver and chains of 3, 10 and 30
// joints, solves of random reachable goals on the real clock. Prints the mean time per solve, the
// solves per second, and the share of solves that ended on their goal (within 1e-4 of a 3-long chain).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

#include "animator/scene/IKEngine.h"
#include "framework/app/FWPlatform.h"

namespace {

std::unique_ptr<IKEngine> MakeSolver(int type) {
    if (type == 0) return std::make_unique<IKEnginePI>();
    if (type == 1) return std::make_unique<IKEngineCG>();
    return std::make_unique<IKEngine2B>();
}

}  // namespace

int main() {
    const char* names[3] = {"pseudo-inverse", "conjugate gradient", "two-bone"};
    constexpr int kSolves = 200;
    std::printf("%-20s %7s %12s %12s %12s\n", "solver", "joints", "ms/solve", "solves/s", "on goal");
    for (int type = 0; type < 3; ++type) {
        for (int joints : {3, 10, 30}) {
            std::mt19937 random(1234);
            std::uniform_real_distribution<double> unit(-1, 1), reach(0.8, 2.4);
            auto engine = MakeSolver(type);
            IKChain chain;
            const double bone = 3.0 / (joints - 1);
            for (int j = 0; j < joints; ++j) {
                IKJoint* joint = chain.AddJoint();
                if (j > 0) joint->position = Geo_Vector3(0, bone, 0);
            }
            chain.Effector()->goalFlags = kIKPositionGoal | kIKRestTerm | kIKPreviousPoseTerm;
            chain.ComputeWorld(-1);
            chain.toleranceLength = chain.Length();
            chain.objectiveLength = float(chain.Length());
            chain.nullSpaceGain = 1.0;
            chain.SaveRestPose();
            int onGoal = 0;
            double seconds = 0;
            for (int n = 0; n < kSolves; ++n) {
                Geo_Vector3 direction(unit(random), unit(random), unit(random));
                direction.Normalize();
                const Geo_Vector3 goal = Geo_Scaled(direction, reach(random));
                const auto start = std::chrono::steady_clock::now();
                chain.ComputeWorld(-1);
                engine->SetGoals(&chain, chain.Effector(), &goal, nullptr);
                engine->Prepare(&chain);
                engine->deadline = IK_SolveDeadline();
                engine->Solve(&chain);
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (Geo_Difference(chain.Effector()->worldPosition, goal).Length() < 1e-4) ++onGoal;
            }
            std::printf("%-20s %7d %12.3f %12.0f %11.0f%%\n", names[type], joints, 1000 * seconds / kSolves,
                        kSolves / seconds, 100.0 * onGoal / kSolves);
        }
    }
    return 0;
}
