#!/usr/bin/env bash
# Builds molven alone (no test, benchmark or fuzz target), installs it into
# ./install, compiles the example program examples/hello.kdr to C, builds
# that C with the C compiler against the installed headers and exception
# runtime, and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLVEN_TESTS=OFF
cmake --build build -j "$(nproc)"
cmake --install build --prefix install
mkdir -p build/example
cd build/example
export KDRDIR="$root/install"
"$KDRDIR/bin/molven" -silent "$root/examples/hello.kdr"
cc -Wall -Wextra -I "$KDRDIR/incl" hello.c "$KDRDIR/lib/keldar_exceptions.o" -lm -o hello
./hello
