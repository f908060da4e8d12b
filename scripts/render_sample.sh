#!/usr/bin/env bash
# Builds the suite and renders the bundled sample scene (a turning cube) with the renderer, without a window,
# then prints where the rendered movie is. Exits non-zero when the build or the render fails.
#
#   bash scripts/render_sample.sh [--build-dir DIR] [--no-build]
#
# The build goes to build/debug (or SUITE_BUILD_DIR, or --build-dir); --no-build renders with what is built.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${SUITE_BUILD_DIR:-$top/build/debug}"
do_build=1
while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) build="$2"; shift 2 ;;
        --no-build) do_build=0; shift ;;
        *) echo "usage: $0 [--build-dir DIR] [--no-build]" >&2; exit 2 ;;
    esac
done

if [ "$do_build" -eq 1 ]; then
    "$top/scripts/setup.sh"
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$top" -B "$build" -G Ninja >/dev/null
    fi
    cmake --build "$build" -j "$(nproc)"
fi

build=$(realpath -m "$build")
sample="$build/sample"
maker="$build/samples/make_sample_scene"
for needed in "$sample/Zedivu" "$sample/Zedivu.rsrc" "$maker"; do
    if [ ! -f "$needed" ]; then
        echo "render_sample: $needed is missing; build the suite first (run without --no-build)" >&2
        exit 1
    fi
done

# The renderer takes its control file away after a finished render: the scene is written afresh for every run.
movie="$sample/Sample Cube.mov"
rm -f "$movie"
"$maker" "$sample"

# Without a window the renderer renders "Zedivu.ccn" from its own folder, prints its progress and quits.
log="$sample/render.log"
status=0
SUITE_WINDOWS=headless ASAN_OPTIONS="${ASAN_OPTIONS:-intercept_strndup=0}" \
    timeout 900 "$sample/Zedivu" 2>&1 | tee "$log" || status=$?
if [ "$status" -ne 0 ] || grep -q "Zedivu Error" "$log" || ! grep -q "^Render finished\.$" "$log"; then
    echo "render_sample: the render failed (see $log)" >&2
    exit 1
fi
if [ ! -s "$movie" ]; then
    echo "render_sample: the renderer finished but wrote no movie at $movie" >&2
    exit 1
fi
echo
echo "The sample scene rendered to:"
echo "  $movie"
echo "Play it with: ffplay \"$movie\""
