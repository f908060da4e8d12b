// The shape parameter checks: the messages of a refused block, in order, and warnings that do not refuse.
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace param = shape::param;

namespace {

struct Checked {
    bool accepted = false;
    std::vector<std::string> messages;   // "E " or "W " and the message
};

Checked Check(const std::vector<uint8_t>& block) {
    Checked out;
    out.accepted = shape::CheckShapeParameters(block.data(), [&](shape::AlertKind kind, const char* message) {
        out.messages.push_back((kind == shape::AlertKind::Error ? "E " : "W ") + std::string(message));
    });
    return out;
}

std::vector<uint8_t> Defaults(uint8_t kind) {
    std::vector<uint8_t> block(shape::kParameterBytes);
    shape::DefaultParameters(block.data());
    block[param::kKind] = kind;
    block[param::kStickMode] = 0;
    block[param::kBallMode] = 0;
    return block;
}

template <typename T>
void Set(std::vector<uint8_t>& block, size_t offset, T value) {
    shape::SetField<T>(block.data(), offset, value);
}

}  // namespace

TEST(ShapeChecks, DefaultsOfEveryKindPass) {
    for (uint8_t kind = 0; kind <= 12; ++kind) {
        Checked c = Check(Defaults(kind));
        EXPECT_TRUE(c.accepted) << int(kind);
        EXPECT_TRUE(c.messages.empty()) << int(kind) << ": " << (c.messages.empty() ? "" : c.messages[0]);
    }
}

TEST(ShapeChecks, RefusedBlocksShowEveryMessageInOrder) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> edit;
        uint8_t kind;
        bool accepted;
        std::vector<std::string> messages;
    } cases[] = {
        {"teapot detail and ball latitude", [](auto& b) { Set<int32_t>(b, 480, 1); Set<int32_t>(b, 64, 1); },
         shape::kTeapot, false,
         {"E Teapot detail must be greater than or equal to 2.", "E Ball Latitude divisions must be greater than 1."}},
        {"teapot warnings", [](auto& b) { b[param::kStickMode] = 1; b[param::kBallMode] = 3; Set<int32_t>(b, 480, 4); },
         shape::kTeapot, true, {"W Teapots do not generate Sticks.", "W Teapots do not generate Balls."}},
        {"buckyball", [](auto& b) { b[param::kBuckyball] = 1; b[412] = 2; Set<int32_t>(b, 408, 4); b[param::kFaces] = 1; },
         shape::kGeodesic, false,
         {"E Buckyballs must be Class 1.", "E Buckyballs subdivisions must be a multiple of 3.",
          "E Buckyballs do not generate faces."}},
        {"buckyball class 3", [](auto& b) { b[param::kBuckyball] = 1; b[412] = 3; Set<int32_t>(b, 408, 3); b[param::kFaces] = 0; },
         shape::kGeodesic, true, {}},
        {"sphere render latitude", [](auto& b) { Set<int32_t>(b, 256, 10); Set<int32_t>(b, 264, 1); },
         shape::kSphere, false, {"E Latitude divisions must be greater than 1."}},
        {"stick radius with sticks off", [](auto& b) { Set<double>(b, param::kStickRadius, 0.0); },
         shape::kCube, false, {"E Stick radius must be greater than 0.0."}},
        {"capsule radius exactly half", [](auto& b) { Set<double>(b, 432, 4.0); Set<double>(b, 440, 2.0); },
         shape::kCapsule, true, {}},
        {"capsule radius above half", [](auto& b) { Set<double>(b, 432, 4.0); Set<double>(b, 440, std::nextafter(2.0, 3.0)); },
         shape::kCapsule, false, {"E Capsule radius must be less than half the length."}},
        {"polyhedron scale NaN passes", [](auto& b) { Set<double>(b, 416, std::numeric_limits<double>::quiet_NaN()); },
         shape::kPolyhedron, true, {}},
        {"polyhedron scale 0", [](auto& b) { Set<double>(b, 416, 0.0); },
         shape::kPolyhedron, false, {"E Scale must be greater than 0.0."}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = Defaults(c.kind);
        c.edit(block);
        Checked got = Check(block);
        EXPECT_EQ(got.accepted, c.accepted) << c.name;
        EXPECT_EQ(got.messages, c.messages) << c.name;
    }
}
