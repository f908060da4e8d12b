// Collision models against a brute-force triangle test (numpy, outside the process), with rotations,
// translations and scale changes of the placement.
#include "platform/collision/CollisionModel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

using Tri = std::array<std::array<double, 3>, 3>;

// A unit cube centred on the origin (12 triangles) and an octahedron of radius 1 (8 triangles).
std::vector<Tri> Cube() {
    std::vector<Tri> out;
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    auto corner = [](int i) {
        return std::array<double, 3>{(i & 1) - 0.5, ((i >> 1) & 1) - 0.5, ((i >> 2) & 1) - 0.5};
    };
    for (const auto& q : quads) {
        out.push_back({corner(q[0]), corner(q[1]), corner(q[2])});
        out.push_back({corner(q[0]), corner(q[2]), corner(q[3])});
    }
    return out;
}

std::vector<Tri> Octahedron() {
    const std::array<double, 3> px{1, 0, 0}, nx{-1, 0, 0}, py{0, 1, 0}, ny{0, -1, 0}, pz{0, 0, 1}, nz{0, 0, -1};
    return {{px, py, pz}, {py, nx, pz}, {nx, ny, pz}, {ny, px, pz}, {py, px, nz}, {nx, py, nz}, {ny, nx, nz}, {px, ny, nz}};
}

void Build(RAPID_model& m, const std::vector<Tri>& tris) {
    ASSERT_EQ(m.BeginModel(), 0);
    int id = 0;
    for (const Tri& t : tris) ASSERT_EQ(m.AddTri(t[0].data(), t[1].data(), t[2].data(), id++), 0);
    ASSERT_EQ(m.EndModel(), 0);
}

// A random rotation from a random unit quaternion.
void RandomRotation(std::mt19937& rng, double R[3][3]) {
    std::normal_distribution<double> g;
    double q[4] = {g(rng), g(rng), g(rng), g(rng)};
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (double& x : q) x /= n;
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    const double m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                            {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                            {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) R[i][j] = m[i][j];
}

void WritePlaced(std::ostream& out, const RAPID_model& m) {
    out.precision(17);
    for (int i = 0; i < m.num_tris(); ++i) {
        double p[3][3];
        m.placed_tri(i, p[0], p[1], p[2]);
        for (auto& v : p) out << v[0] << ' ' << v[1] << ' ' << v[2] << ' ';
        out << '\n';
    }
}

}  // namespace

TEST(CollisionModel, RandomPlacementsAgreeWithABruteForceTriangleTest) {
    std::mt19937 rng(105);
    std::uniform_real_distribution<double> where(-1.6, 1.6), scale(0.4, 1.8);
    const auto dir = std::filesystem::temp_directory_path() / ("collision_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "trials.txt";
    std::ofstream out(path);
    RAPID_model a, b;
    const double none[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int trial = 0; trial < 1000; ++trial) {
        Build(a, Cube());
        Build(b, Octahedron());
        double R[3][3], T[3];
        RandomRotation(rng, R);
        for (double& t : T) t = where(rng);
        // The octahedron is moved twice: a scale about the origin, then a rotation and translation.
        const double zero[3] = {0, 0, 0};
        b.Move(none, zero, scale(rng));
        b.Move(R, T, 1.0);
        RandomRotation(rng, R);
        for (double& t : T) t = where(rng) * 0.3;
        a.Move(R, T, trial % 3 == 0 ? scale(rng) : 1.0);
        const int first = RAPID_Collide(a, b, RAPID_FIRST_CONTACT);
        const int all = RAPID_Collide(a, b, RAPID_ALL_CONTACTS);
        EXPECT_LE(first, 1);
        EXPECT_EQ(first > 0, all > 0);
        out << first << ' ' << a.num_tris() << ' ' << b.num_tris() << '\n';
        WritePlaced(out, a);
        WritePlaced(out, b);
    }
    out.close();
    const char* src = std::getenv("SUITE_SOURCE_DIR");
    // The system's interpreter, where numpy comes from the distribution's packages.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string cmd = python + " '" + std::string(src ? src : ".") +
                            "/platform/collision/tests/brute_force.py' '" + path.string() + "'";
    std::string answer;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) answer += buf;
        pclose(p);
    }
    std::istringstream in(answer);
    int trials = 0, collided = 0, ambiguous = 0, wrong = -1;
    in >> trials >> collided >> ambiguous >> wrong;
    EXPECT_EQ(trials, 1000) << answer;
    EXPECT_EQ(wrong, 0) << answer;
    EXPECT_LE(ambiguous, 5);
    // Both answers occur often enough to mean something.
    EXPECT_GT(collided, 150);
    EXPECT_LT(collided, 850);
    std::filesystem::remove_all(dir);
}

TEST(CollisionModel, EmptyAndUnbuiltModelsTouchNothing) {
    RAPID_model a, b;
    EXPECT_EQ(RAPID_Collide(a, b, RAPID_ALL_CONTACTS), 0);
    const double p[3] = {0, 0, 0}, q[3] = {1, 0, 0}, r[3] = {0, 1, 0};
    EXPECT_NE(a.AddTri(p, q, r, 0), 0);  // not begun
    ASSERT_EQ(a.BeginModel(), 0);
    ASSERT_EQ(a.EndModel(), 0);
    EXPECT_TRUE(a.built());
    Build(b, Cube());
    EXPECT_EQ(RAPID_Collide(a, b, RAPID_ALL_CONTACTS), 0);
    // A translation moves the placement only: the cube moved onto itself touches, moved away does not.
    RAPID_model c;
    Build(c, Cube());
    EXPECT_GT(RAPID_Collide(b, c, RAPID_FIRST_CONTACT), 0);
    const double I[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, away[3] = {5, 0, 0};
    c.Move(I, away, 1.0);
    EXPECT_EQ(RAPID_Collide(b, c, RAPID_FIRST_CONTACT), 0);
}
