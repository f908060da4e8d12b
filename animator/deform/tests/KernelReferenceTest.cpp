// The deformer kernels against a numpy reference written from their formulas: every type built here, over
// a grid of points inside, on and beyond the region box, the direct way and the blob way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "animator/deform/DeformBlob.h"
#include "animator/deform/tests/DeformTestSupport.h"

namespace {

struct Case {
    int16_t type;
    double amount;
    int8_t axis;
    uint8_t enable[3];
    double params[7];
};

const double kLow[3] = {-2.0, -1.0, 0.5};
const double kHigh[3] = {10.0, 4.0, 6.5};

void Apply(DeformerSettings& s, const Case& c) {
    using namespace deform_param;
    s.amount = c.amount;
    s.axis = c.axis;
    std::memcpy(s.enable, c.enable, 3);
    s.flags = 0;   // no side of the box limits the deformer: every grid point is deformed
    const double* q = c.params;
    switch (c.type) {
        case kDeformTaper: Deform_SetParamByte(s, kTaperEaseIn, uint8_t(q[0])), Deform_SetParamByte(s, kTaperEaseOut, uint8_t(q[1])); break;
        case kDeformBend: Deform_SetParamByte(s, kBendMode, uint8_t(q[0])); break;
        case kDeformBulge: Deform_SetParamByte(s, kBulgeMode, uint8_t(q[0])); break;
        case kDeformWaveLinear:
            Deform_SetParamDouble(s, kWaveLinearWaves, q[0]);
            Deform_SetParamDouble(s, kWaveLinearPhase, q[1]);
            Deform_SetParamInt16(s, kWaveLinearMode, int16_t(q[2]));
            break;
        case kDeformWaveCircular: Deform_SetParamInt16(s, kWaveCircularWaves, int16_t(q[0])); break;
        case kDeformStretch:
            for (int i = 0; i < 3; ++i) {
                Deform_SetParamDouble(s, kStretchSourceLow + 8 * i, q[i]);
                Deform_SetParamDouble(s, kStretchSourceHigh + 8 * i, q[3 + i]);
            }
            Deform_SetParamDouble(s, kStretchSoftness, q[6]);
            break;
        default: break;
    }
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    const uint8_t enables[4][3] = {{1, 1, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
    for (double a : {50.0, -100.0, 0.0, 5e-8})
        for (int e = 0; e < 2; ++e) cases.push_back({kDeformScale, a, -1, {enables[e][0], enables[e][1], enables[e][2]}, {}});
    for (int8_t axis : {0, 1, 2})
        for (double a : {30.0, 90.0, -45.0})
            for (auto& e : enables) {
                cases.push_back({kDeformShear, a, axis, {e[0], e[1], e[2]}, {}});
                cases.push_back({kDeformTwist, a, axis, {e[0], e[1], e[2]}, {}});
            }
    for (int8_t axis : {0, 1, 2, -1})
        for (double a : {100.0, -50.0})
            for (int ease = 0; ease < 4; ++ease)
                cases.push_back({kDeformTaper, a, axis, {1, 1, 1}, {double(ease & 1), double(ease >> 1)}});
    const uint8_t toward[4][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int8_t axis : {0, 1, 2})
        for (double a : {90.0, -45.0, 200.0})
            for (double mode : {0.0, 1.0})
                for (auto& t : toward) cases.push_back({kDeformBend, a, axis, {t[0], t[1], t[2]}, {mode}});
    for (int8_t axis : {0, 1, 2, -1})
        for (double a : {50.0, -100.0})
            for (double mode : {0.0, 1.0}) cases.push_back({kDeformBulge, a, axis, {1, 1, 1}, {mode}});
    for (int8_t axis : {0, 1, 2})
        for (double a : {1.5, -2.0})
            for (double waves : {2.0, 3.5})
                for (double phase : {0.0, 30.0})
                    for (double mode : {0.0, 1.0})
                        cases.push_back({kDeformWaveLinear, a, axis, {1, 1, 1}, {waves, phase, mode}});
    for (int8_t axis : {0, 1, 2})
        for (double a : {100.0, 50.0, 180.0, -10.0})
            for (double waves : {3.0, 1.0}) cases.push_back({kDeformWaveCircular, a, axis, {1, 1, 1}, {waves}});
    const double sources[3][6] = {{-2, -1, 0.5, 10, 4, 6.5}, {0, 0, 1, 4, 2, 3}, {1, -1, 2, 1, 3, 5}};
    for (double a : {100.0, 50.0, -30.0})
        for (auto& src : sources)
            for (double soft : {0.0, 1.0, 0.5})
                for (int e = 0; e < 2; ++e) {
                    Case c{kDeformStretch, a, -1, {enables[e * 2][0], enables[e * 2][1], enables[e * 2][2]}, {}};
                    std::memcpy(c.params, src, sizeof src);
                    c.params[6] = soft;
                    cases.push_back(c);
                }
    return cases;
}

std::vector<std::array<double, 3>> Grid() {
    std::vector<std::array<double, 3>> points;
    auto values = [](int i) {
        return std::vector<double>{kLow[i] - 3.0, kLow[i], kLow[i] + 0.3 * (kHigh[i] - kLow[i]),
                                   (kLow[i] + kHigh[i]) / 2, kHigh[i], kHigh[i] + 2.5};
    };
    for (double x : values(0))
        for (double y : values(1))
            for (double z : values(2)) points.push_back({x, y, z});
    return points;
}

TEST(KernelReference, DirectAndBlobWaysMatchTheNumpyReference) {
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("deform_reference_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::vector<Case> cases = Cases();
    const auto grid = Grid();
    std::ofstream in(folder / "in.txt");
    in.precision(17);
    std::vector<std::array<double, 3>> direct, walked;
    for (const Case& c : cases) {
        OneDeformer one(c.type, kLow, kHigh);
        ASSERT_NE(one.entry, nullptr);
        Apply(one.settings(), c);
        AlignedBlob blob(one.Blob());
        for (const auto& g : grid) {
            in << c.type << ' ' << c.amount << ' ' << int(c.axis) << ' ' << int(c.enable[0]) << ' '
               << int(c.enable[1]) << ' ' << int(c.enable[2]);
            for (double v : kLow) in << ' ' << v;
            for (double v : kHigh) in << ' ' << v;
            for (double v : g) in << ' ' << v;
            for (double v : c.params) in << ' ' << v;
            in << '\n';
            double p[3] = {g[0], g[1], g[2]};
            ASSERT_EQ(Deform_ApplyDeformation(one.deformation, p, nullptr), 0);
            direct.push_back({p[0], p[1], p[2]});
            double q[3] = {g[0], g[1], g[2]};
            ASSERT_EQ(Deform_ApplyToPointBounded(blob.data(), blob.size(), q, nullptr, nullptr), 0);
            walked.push_back({q[0], q[1], q[2]});
        }
    }
    in.close();
    std::string script = std::string(std::getenv("SUITE_SOURCE_DIR")) + "/animator/deform/tests/kernel_reference.py";
    std::string command = "/usr/bin/python3 " + script + " " + (folder / "in.txt").string() + " " +
                          (folder / "out.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream out(folder / "out.txt");
    std::size_t line = 0, differences = 0;
    for (double e[3]; out >> e[0] >> e[1] >> e[2]; ++line) {
        ASSERT_LT(line, direct.size());
        for (int i = 0; i < 3; ++i) {
            double tolerance = 1e-9 * std::max(1.0, std::fabs(e[i]));
            if (std::fabs(direct[line][i] - e[i]) > tolerance || std::fabs(walked[line][i] - e[i]) > tolerance) {
                if (++differences <= 10)
                    ADD_FAILURE() << "case " << line / grid.size() << " (type " << cases[line / grid.size()].type
                                  << ") point " << line % grid.size() << " coordinate " << i << ": reference " << e[i]
                                  << ", direct " << direct[line][i] << ", blob " << walked[line][i];
            }
        }
    }
    EXPECT_EQ(line, direct.size());
    EXPECT_EQ(differences, 0u);
    fs::remove_all(folder);
}

}  // namespace
