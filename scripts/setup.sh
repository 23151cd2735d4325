#!/usr/bin/env bash
# Installs what building and testing molven needs, when it is missing.
set -euo pipefail
need=()
command -v cmake >/dev/null        || need+=(cmake)
command -v g++ >/dev/null          || need+=(g++)
command -v clang >/dev/null        || need+=(clang)
command -v tcc >/dev/null          || need+=(tcc)
command -v clang-format >/dev/null || need+=(clang-format)
command -v python3 >/dev/null      || need+=(python3)
[ -f /usr/include/gtest/gtest.h ]  || need+=(libgtest-dev)
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" = 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${need[@]}"
fi
