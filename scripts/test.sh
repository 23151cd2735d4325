#!/usr/bin/env bash
# Builds molven with its tests and runs the whole test suite (unit,
# end-to-end, fixture, example, sanitizer and fuzz tests).  A warning of the
# compiler's own build fails it (MOLVEN_WERROR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLVEN_TESTS=ON -DMOLVEN_WERROR=ON
cmake --build build -j "$(nproc)"
cd build
ctest --output-on-failure -j "$(nproc)"
