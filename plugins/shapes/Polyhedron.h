// Kind 11 of the shape plug-in: a uniform polyhedron read from its text in the plug-in's resource file ('objc'
// 1001 + solid number): a stick section of cylinders, a ball section of spheres and a face section of
// triangles, each entry on its own line (lines end with a carriage return).
#pragma once

#include "plugins/shapes/BallsAndSticks.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace shape {

// Receives the entries of the sections read, points as written in the text (unscaled).
struct PolyhedronSink {
    std::function<void(Point3, Point3)> stick;
    std::function<void(Point3)> ball;
    std::function<void(Point3, Point3, Point3)> triangle;
};

// Reads the sections whose receivers are set. Every skip and scan stops at the end of the text: an entry cut
// short, or one whose numbers are not where they belong, ends the reading (what was read before stays).
void ReadPolyhedronText(const char* text, size_t size, const PolyhedronSink& sink);

// Emits the solid: sticks (stick mode >= 1), balls (ball mode >= 1) and faces (faces set), scaled. 0, or 6 when
// the resource file cannot be opened; a refused host block builds nothing and answers 0.
int32_t PolyhedronGenerate(uint8_t solid, double scale, uint8_t stickMode, uint8_t ballMode, bool faces);

}  // namespace shape
