#!/usr/bin/env bash
# Installs the Debian packages that building molven needs, when missing:
#   setup.sh                 the compiler, its toolbox programs and the
#                            C compiler that builds the programs it writes
#   setup.sh --tests         also what the test suite needs (GoogleTest,
#                            clang with its sanitizer and fuzzer runtimes,
#                            tcc, GNU time, valgrind)
#   setup.sh --side-by-side  also the peers and tools that the benchmarks
#                            of tests/bench measure against or with (tcc,
#                            luac, GNU indent, valgrind, GNU time)
# apt-get runs through sudo only when this is not root.
set -euo pipefail
packages=(cmake make g++ gcc python3)
for option in "$@"; do
  case "$option" in
    --tests) packages+=(libgtest-dev libgmock-dev clang libclang-rt-dev tcc time valgrind) ;;
    --side-by-side) packages+=(tcc lua5.4 valgrind time indent) ;;
    *) echo "usage: setup.sh [--tests] [--side-by-side]" >&2; exit 2 ;;
  esac
done
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
as_root=()
if [ "$(id -u)" != 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup.sh: not root and no sudo: install these packages: ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "setup.sh: installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
