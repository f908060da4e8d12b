#!/usr/bin/python3
"""Where a texture's texels land on a rendered plane or sphere, computed apart from the engine.

  texture_oracle.py pattern OUT.ppm
      writes the 64 x 64 test pattern: 8 x 8 blocks in seven colours, laid out so that no flip, turn or
      shift of the pattern maps it onto itself.
  texture_oracle.py planar IMAGE UO VO US VS
      the render of a plane [-1, 1] x [-1, 1] facing the camera with a planar map u = UO + US x,
      v = VO + VS y (texel column u, row 63 - v).
  texture_oracle.py planar-turned IMAGE UO VO US VS
      the same plane whose vertices carry map coordinates turned a quarter: (x, y) has (-y, x).
  texture_oracle.py spherical IMAGE UO VO US VS
      the render of a unit sphere with a spherical map u = UO + US atan2(x, -z), v = VO + VS asin(y).
  texture_oracle.py cylindrical IMAGE UO VO US VS
      the same sphere with a cylindrical map u = UO + US atan2(x, -z), v = VO + VS y.
  texture_oracle.py cubic IMAGE UO VO US VS
      the same sphere with a cubic map: each facet takes one face of the map's box by its normal, and that
      face's two axes give u and v (see cube_face_axes).

The plane's corners and the sphere's outline are found in the image itself (everything not background),
so the camera's projection is measured, not taken from the engine; the camera looks along +z with x to the
right and y down the image. At sample points away from block
edges the pixel's colour must be the block's: a channel is on when it is above half the pixel's
brightest channel (the light and the highlight change brightness, not which channels are on).
Prints "match M of N" and exits 1 when fewer than 90% of at least 100 points match.
"""
import math
import subprocess
import sys
import os

SIZE, BLOCK = 64, 8
COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def _blocks():
    # A fixed scramble of the seven colours over the 8 x 8 blocks (a small linear congruential sequence).
    table, state = [], 12345
    for _ in range(64):
        state = (state * 1103515245 + 12345) % 2**31
        table.append(COLOURS[(state >> 16) % 7])
    return table


BLOCKS = _blocks()


def block_colour(bx, by):
    return BLOCKS[by * 8 + bx]


def write_pattern(path):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (SIZE, SIZE))
        for row in range(SIZE):
            for col in range(SIZE):
                f.write(bytes(block_colour(col // BLOCK, row // BLOCK)))


def read_render(path):
    reader = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "renderengine", "tests",
                          "read_native_image.py")
    text = subprocess.run([sys.executable, reader, path], capture_output=True, text=True, check=True).stdout
    frame = next(l for l in text.splitlines() if l.startswith("frame ")).split()
    width, height = int(frame[5]), int(frame[6])
    hexes = next(l for l in text.splitlines() if l.startswith("pixels ")).split()[1]
    data = bytes.fromhex(hexes)
    unit = 4 if int(frame[3]) == 8 else 3
    pixels = [tuple(data[i + unit - 3:i + unit]) for i in range(0, width * height * unit, unit)]
    alpha = [data[i] if unit == 4 else max(data[i:i + 3]) for i in range(0, width * height * unit, unit)]
    return width, height, pixels, alpha


def on_channels(rgb):
    top = max(rgb)
    return tuple(c > top / 2 for c in rgb) if top > 0 else None


def expected_at(u, v):
    """The block colour at texel (u, v), or None near a block edge or off the map."""
    if not (0 <= u < SIZE and 0 <= v < SIZE):
        return None
    row = SIZE - 1 - v
    for t in (u, row):
        if not 1.5 <= t % BLOCK <= BLOCK - 1.5:
            return None
    return block_colour(int(u) // BLOCK, int(row) // BLOCK)


def covered(width, height, alpha):
    return [(x, y) for y in range(height) for x in range(width) if alpha[y * width + x] > 0]


def check(width, height, pixels, points):
    match = total = 0
    for x, y, uv in points:
        want = expected_at(*uv)
        if want is None:
            continue
        total += 1
        if on_channels(pixels[y * width + x]) == on_channels(want):
            match += 1
    print("match %d of %d" % (match, total))
    return 0 if total >= 100 and match >= 0.9 * total else 1


def planar(path, uo, vo, us, vs, turned=False):
    width, height, pixels, alpha = read_render(path)
    cover = covered(width, height, alpha)
    left = min(x for x, _ in cover)
    right = max(x for x, _ in cover) + 1
    top = min(y for _, y in cover)
    bottom = max(y for _, y in cover) + 1
    points = []
    for y in range(top + 2, bottom - 2, 3):
        for x in range(left + 2, right - 2, 3):
            ox = -1 + 2 * (x + 0.5 - left) / (right - left)
            oy = -1 + 2 * (y + 0.5 - top) / (bottom - top)
            if turned:
                ox, oy = -oy, ox
            points.append((x, y, (uo + us * ox, vo + vs * oy)))
    return check(width, height, pixels, points)


def cube_face_axes(x, y, z):
    """The two map axes of the box face a point of the unit sphere takes, or None near a face's edge.

    A facet of an unmirrored object chooses its face by its normal turned away from the viewer (its flip), so
    the facets facing -z take the +z face (x, y), those facing -x the +x face (-z, y), those facing +x the -x
    face (z, y), those facing -y the +y face (-x, z) and those facing +y the -y face (x, z).
    """
    ax, ay, az = abs(x), abs(y), abs(z)
    ranked = sorted((ax, ay, az))
    if ranked[2] - ranked[1] < 0.1:
        return None
    if az >= ay and az >= ax:
        return (x, y) if z < 0 else (-x, y)
    if ay > ax:
        return (x, z) if y > 0 else (-x, z)
    return (-z, y) if x < 0 else (z, y)


def spherical(path, uo, vo, us, vs, distance=3.0, cylindrical=False, cubic=False):
    width, height, pixels, alpha = read_render(path)
    cover = covered(width, height, alpha)
    cx = sum(x + 0.5 for x, _ in cover) / len(cover)
    cy = sum(y + 0.5 for _, y in cover) / len(cover)
    radius = math.sqrt(len(cover) / math.pi)
    # A unit sphere at the given distance subtends tan(asin(1 / d)) on each side of the view axis.
    focal = radius / math.tan(math.asin(1.0 / distance))
    points = []
    for y in range(int(cy - radius) + 1, int(cy + radius), 3):
        for x in range(int(cx - radius) + 1, int(cx + radius), 3):
            dx, dy = (x + 0.5 - cx) / focal, (y + 0.5 - cy) / focal
            # Ray t (dx, dy, 1) against the sphere about (0, 0, d); the near hit, in the sphere's own space.
            a = dx * dx + dy * dy + 1
            disc = distance * distance - a * (distance * distance - 1)
            if disc <= 0.05:
                continue
            t = (distance - math.sqrt(disc)) / a
            px, py, pz = t * dx, t * dy, t - distance
            if cubic:
                axes = cube_face_axes(px, py, pz)
                if axes is None:
                    continue
                u, v = uo + us * axes[0], vo + vs * axes[1]
            else:
                u = uo + us * math.atan2(px, -pz)
                v = vo + vs * (py if cylindrical else math.asin(max(-1.0, min(1.0, py))))
            points.append((x, y, (u, v)))
    return check(width, height, pixels, points)


if __name__ == "__main__":
    if sys.argv[1] == "pattern":
        write_pattern(sys.argv[2])
        sys.exit(0)
    args = [float(a) for a in sys.argv[3:7]]
    if sys.argv[1] == "cubic":
        sys.exit(spherical(sys.argv[2], *args, cubic=True))
    if sys.argv[1] == "cylindrical":
        sys.exit(spherical(sys.argv[2], *args, cylindrical=True))
    if sys.argv[1] == "planar-turned":
        sys.exit(planar(sys.argv[2], *args, turned=True))
    sys.exit({"planar": planar, "spherical": spherical}[sys.argv[1]](sys.argv[2], *args))
