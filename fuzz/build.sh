#!/usr/bin/env bash
# Configures and builds the fuzz targets with clang into BUILD_DIR (default build/fuzz).
# Optimised, with debug info and without NDEBUG, as fuzzing wants.
# --configure-only stops before the build (the lint needs only the compile commands).
#
# Usage: fuzz/build.sh [BUILD_DIR] [--configure-only]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/fuzz}
CXX=${CXX:-clang++} cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DTAVRIK_BUILD_FUZZERS=ON -DTAVRIK_BUILD_GUI=OFF -DTAVRIK_BUILD_TESTS=OFF -DTAVRIK_BUILD_BENCHMARKS=OFF
[ "${2:-}" = --configure-only ] || cmake --build "$build_dir" --target fuzzers
