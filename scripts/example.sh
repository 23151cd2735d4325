#!/usr/bin/env bash
# Builds molven, installs it into ./install and runs it on an example program
# (examples/hello.kdr), checking the whole program without writing C.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
cmake --install build --prefix install
KDRDIR="$PWD/install" ./install/bin/molven -analysis examples/hello.kdr
