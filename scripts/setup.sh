#!/usr/bin/env bash
# Installs what building and testing molven needs, when it is missing.
# With --side-by-side, also the two peers that tests/bench/side_by_side.py
# times molven against (the C compiler tcc and the Lua compiler luac) and
# the tools it measures with (GNU time, valgrind); the test suite never
# needs them.
set -euo pipefail
need=()
command -v cmake >/dev/null        || need+=(cmake)
command -v g++ >/dev/null          || need+=(g++)
command -v clang >/dev/null        || need+=(clang)
command -v tcc >/dev/null          || need+=(tcc)
command -v clang-format >/dev/null || need+=(clang-format)
command -v python3 >/dev/null      || need+=(python3)
[ -f /usr/include/gtest/gtest.h ]  || need+=(libgtest-dev)
if [ "${1:-}" = "--side-by-side" ]; then
  command -v tcc >/dev/null                                || need+=(tcc)
  command -v luac >/dev/null || command -v luac5.4 >/dev/null || need+=(lua5.4)
  command -v valgrind >/dev/null                           || need+=(valgrind)
  [ -x /usr/bin/time ]                                     || need+=(time)
  command -v indent >/dev/null                             || need+=(indent)
fi
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" = 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${need[@]}"
fi
