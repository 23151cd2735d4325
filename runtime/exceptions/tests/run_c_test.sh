#!/bin/sh
# Compiles a runtime C test with the given compiler as C99, warnings as
# errors, under AddressSanitizer and UndefinedBehaviorSanitizer, and runs it.
# Usage: run_c_test.sh COMPILER OUTPUT SOURCE... [-IDIR | -DNAME ...]
set -e
compiler=$1
output=$2
shift 2
"$compiler" -std=c99 -Wall -Wextra -Werror -g -fno-omit-frame-pointer \
  -fsanitize=address,undefined -fno-sanitize-recover=all \
  -D_POSIX_C_SOURCE=200809L "$@" -o "$output"
exec "$output"
