#!/usr/bin/env bash
# Builds molven with its tests and runs the whole test suite (unit,
# end-to-end, fixture, example, sanitizer and fuzz tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLVEN_TESTS=ON
cmake --build build -j "$(nproc)"
cd build
ctest --output-on-failure -j "$(nproc)"
