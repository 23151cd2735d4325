#!/bin/sh
# Installs the runtime component into a fresh prefix, builds the
# generated-program example against the installed incl/ and
# lib/keldar_exceptions.o (C99, warnings as errors), and checks the trap
# dumps it prints and its end by signal 15.
# Usage: installed_example_test.sh CMAKE BUILD_DIR PREFIX CC EXAMPLE.c
set -u
cmake=$1 build=$2 prefix=$3 cc=$4 example=$5
rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" --component molven_runtime \
  >/dev/null || exit 1
for file in incl/keldar_exceptions.h incl/keldar_predefined.h \
            incl/keldar_hash.h lib/keldar_exceptions.o; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
"$cc" -std=c99 -Wall -Wextra -Werror -I"$prefix/incl" "$example" \
  "$prefix/lib/keldar_exceptions.o" -o "$prefix/example" || exit 1

status=0
expect() {  # scenario, expected output
  out=$("$prefix/example" "$1"; echo "exit $?")
  if [ "$out" != "$2" ]; then
    printf 'scenario %s printed:\n%s\nexpected:\n%s\n' "$1" "$out" "$2"
    status=1
  fi
}
tab=$(printf '\t')
expect E2 "m.kdr:13: \"E2\" event raised
routine call stack:
${tab}A [m.kdr:4]
${tab}B [m.kdr:8]
${tab}C [m.kdr:12]
exit 143"
expect UNEXPECTED "$prefix/incl/keldar_predefined.h:683: \"UNEXPECTED\" event raised
routine call stack:
${tab}SUBTRACT [m.kdr:20]
exit 143"
exit $status
