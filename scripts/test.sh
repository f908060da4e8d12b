#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the whole suite with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. Exits non-zero on any failure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build="${SUITE_BUILD_DIR:-$top/build/asan}"
jobs="${SUITE_JOBS:-$(nproc)}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"
# The X keyboard library reads atom names with strndup past their end inside the X client libraries the Qt
# back end loads under Xvfb; our code does not use strndup, so its interceptor is off.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_strndup=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600
