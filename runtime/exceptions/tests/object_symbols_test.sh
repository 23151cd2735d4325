#!/bin/sh
# Checks that the exception runtime's object, as it is installed, defines no
# global symbol that keldar_exceptions.h does not name: what its units share
# only between themselves must have been made local by the build, so that
# it cannot clash with a program's own names.
# Usage: object_symbols_test.sh NM OBJECT HEADER
set -u
nm=$1 object=$2 header=$3
symbols=$("$nm" -g --defined-only "$object" | awk 'NF == 3 { print $3 }') \
  || exit 1
[ -n "$symbols" ] || { echo "$object: no global symbol"; exit 1; }
status=0
for symbol in $symbols; do
  if ! grep -qw -- "$symbol" "$header"; then
    echo "$object: $symbol is global but $header does not name it"
    status=1
  fi
done
exit $status
