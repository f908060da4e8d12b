// Plane and cube generator of the shape plug-in.
#include "plugins/shapes/PlaneCube.h"

#include "plugins/shapes/BallsAndSticks.h"
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeHost.h"

namespace shape {

namespace {

Point3 At(double a, double b, uint8_t o, double d) {
    switch (o) {
        case 0: return {a, b, d};
        case 1: return {a, d, b};
        default: return {d, a, b};
    }
}

Point3 Axis(uint8_t o, double sign) {
    switch (o) {
        case 0: return {0.0, 0.0, sign};
        case 1: return {0.0, sign, 0.0};
        default: return {sign, 0.0, 0.0};
    }
}

// The plane coordinates of grid column j / row i, reached by adding the step as the grid is walked.
struct Steps {
    double a0, b0, da, db;
};
Steps PlaneSteps(double w, double h, int32_t n) { return {-w / 2.0, -h / 2.0, w / n, h / n}; }

void Faces(double w, double h, int32_t n, uint8_t o, double d, bool facing, bool textured) {
    if (ParamByte(param::kFaces) == 0 || n < 1) return;
    const Colour colour = ParamColour(param::kFaceColour);
    const Point3 normal = Axis(o, facing ? 1.0 : -1.0);
    const Steps s = PlaneSteps(w, h, n);
    double b = s.b0;
    for (int32_t i = 0; i <= n; ++i, b += s.db) {
        double a = s.a0;
        for (int32_t j = 0; j <= n; ++j, a += s.da) {
            Point3 p = At(a, b, o, d);
            int32_t v = textured ? AddVertexNormalUV(colour, p.x, p.y, p.z, normal.x, normal.y, normal.z,
                                                     1.0 - (a + w / 2.0) / w, 1.0 - (b + h / 2.0) / h)
                                 : AddVertexNormal(colour, p.x, p.y, p.z, normal.x, normal.y, normal.z);
            GridSet(j, i, v);
        }
    }
    bool winding = (o == 1) ? facing : !facing;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            if (!winding) AddFacet(colour, 4, GridAt(j, i), GridAt(j + 1, i), GridAt(j + 1, i + 1), GridAt(j, i + 1));
            else AddFacet(colour, 4, GridAt(j, i), GridAt(j, i + 1), GridAt(j + 1, i + 1), GridAt(j + 1, i));
        }
}

bool BallsOn() { return ParamByte(param::kBallMode) != 0; }
bool SticksOn() { return ParamByte(param::kStickMode) != 0; }

}  // namespace

void PlaneFaces(double w, double h, int32_t n, uint8_t o, double d, bool facing) { Faces(w, h, n, o, d, facing, false); }
void PlaneFacesTextured(double w, double h, int32_t n, uint8_t o, double d, bool facing) {
    Faces(w, h, n, o, d, facing, true);
}

void PlaneInnerBallsAndSticks(double w, double h, int32_t n, uint8_t o, double d, bool facing) {
    if (n < 1) return;
    const Point3 direction = Axis(o, facing ? -1.0 : 1.0);
    const Steps s = PlaneSteps(w, h, n);
    if (BallsOn()) {
        double b = s.b0 + s.db;
        for (int32_t i = 1; i < n; ++i, b += s.db) {
            double a = s.a0 + s.da;
            for (int32_t j = 1; j < n; ++j, a += s.da) EmitBall(At(a, b, o, d), direction);
        }
    }
    if (SticksOn()) {
        double b = s.b0;
        for (int32_t i = 0; i < n; ++i, b += s.db) {
            double a = s.a0;
            for (int32_t j = 0; j < n; ++j, a += s.da) {
                if (i != 0) EmitStick(At(a, b, o, d), At(a + s.da, b, o, d));
                if (j != n - 1) EmitStick(At(a + s.da, b, o, d), At(a + s.da, b + s.db, o, d));
            }
        }
    }
}

void PlaneRimBallsAndSticks(double w, double h, int32_t n, uint8_t o, double d, bool facing) {
    if (n < 1) return;
    const Point3 direction = Axis(o, facing ? -1.0 : 1.0);
    const double da = w / n, db = h / n;
    // The outline walk: 4n points, each once, counter-clockwise in plane coordinates.
    auto walk = [&](auto&& visit) {
        double a = -w / 2.0, b = -h / 2.0;
        for (int32_t k = 0; k < n; ++k, a += da) visit(a, b);
        a = w / 2.0;
        for (int32_t k = 0; k < n; ++k, b += db) visit(a, b);
        b = h / 2.0;
        for (int32_t k = 0; k < n; ++k, a -= da) visit(a, b);
        a = -w / 2.0;
        for (int32_t k = 0; k < n; ++k, b -= db) visit(a, b);
    };
    if (BallsOn()) walk([&](double a, double b) { EmitBall(At(a, b, o, d), direction); });
    if (SticksOn()) {
        bool started = false;
        double pa = 0.0, pb = 0.0;
        walk([&](double a, double b) {
            if (started) EmitStick(At(pa, pb, o, d), At(a, b, o, d));
            started = true;
            pa = a;
            pb = b;
        });
        EmitStick(At(pa, pb, o, d), At(-w / 2.0, -h / 2.0, o, d));   // the last step closes the outline
    }
}

namespace {

struct Side {
    int which;     // 0 X by Y, 1 X by Z, 2 Y by Z
    uint8_t o;
    double sign;   // of the offset
    bool facing;
};
constexpr Side kSides[] = {{0, 0, -1, false}, {0, 0, 1, true}, {1, 1, -1, false},
                           {1, 1, 1, true},   {2, 2, -1, false}, {2, 2, 1, true}};

void SideSizes(const Side& side, double x, double y, double z, double& w, double& h, double& d) {
    switch (side.which) {
        case 0: w = x; h = y; d = side.sign * z / 2.0; break;
        case 1: w = x; h = z; d = side.sign * y / 2.0; break;
        default: w = y; h = z; d = side.sign * x / 2.0; break;
    }
}

}  // namespace

void CubeFaces(double x, double y, double z, int32_t n) {
    for (const Side& side : kSides) {
        double w, h, d;
        SideSizes(side, x, y, z, w, h, d);
        PlaneFaces(w, h, n, side.o, d, side.facing);
    }
}

void CubeFacesTextured(double x, double y, double z, int32_t n) {
    for (const Side& side : kSides) {
        double w, h, d;
        SideSizes(side, x, y, z, w, h, d);
        PlaneFacesTextured(w, h, n, side.o, d, side.facing);
    }
}

void CubeBallsAndSticks(double x, double y, double z, int32_t n) {
    if (n < 1) return;
    for (const Side& side : kSides) {
        double w, h, d;
        SideSizes(side, x, y, z, w, h, d);
        PlaneInnerBallsAndSticks(w, h, n, side.o, d, !side.facing);
    }
    PlaneRimBallsAndSticks(x, z, n, 1, -y / 2.0, true);
    PlaneRimBallsAndSticks(x, z, n, 1, y / 2.0, false);
    struct Edge {
        double ex, ez;
        Point3 direction;
    };
    const Edge edges[] = {{-x / 2.0, -z / 2.0, {-1, 0, 0}}, {x / 2.0, -z / 2.0, {0, 0, -1}},
                          {x / 2.0, z / 2.0, {1, 0, 0}},    {-x / 2.0, z / 2.0, {0, 0, 1}}};
    const double dy = y / n;
    if (BallsOn())
        for (const Edge& e : edges) {
            double yk = -y / 2.0 + dy;
            for (int32_t k = 1; k < n; ++k, yk += dy) EmitBall({e.ex, yk, e.ez}, e.direction);
        }
    if (SticksOn())
        for (const Edge& e : edges) {
            double yk = -y / 2.0;
            for (int32_t k = 0; k < n; ++k, yk += dy) EmitStick({e.ex, yk, e.ez}, {e.ex, yk + dy, e.ez});
        }
}

}  // namespace shape
