#!/usr/bin/env bash
# Builds molven, installs it into ./install, compiles an example program
# (examples/hello.kdr) to C, builds that C with the C compiler against the
# installed headers and exception runtime, and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
cmake --install build --prefix install
mkdir -p build/example
cd build/example
KDRDIR="$root/install" "$root/install/bin/molven" "$root/examples/hello.kdr"
cc -Wall -Wextra -I "$root/install/incl" hello.c "$root/install/lib/keldar_exceptions.o" -lm -o hello
./hello
