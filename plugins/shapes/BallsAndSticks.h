// The ball and stick emitters every generator uses: a stick along a grid edge (a line or a cylinder without ends)
// and a ball at a grid point (a point, a needle or a sphere), in the stick and ball colours of the parameters.
#pragma once

namespace shape {

struct Point3 {
    double x, y, z;
};

// Mode 1: a line; mode 2: a cylinder of the stick radius; other modes: nothing. A stick whose ends coincide
// has no direction and is not emitted.
void EmitStick(Point3 first, Point3 second);
// Mode 1 point, 2 needle (direction used as given), 3 sphere, 4 sphere with its pole along the direction,
// 5 sphere with its equator holding the direction; other modes nothing. An oriented sphere with a zero
// direction is emitted as mode 3.
void EmitBall(Point3 centre, Point3 direction);

}  // namespace shape
