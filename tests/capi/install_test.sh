#!/bin/sh
# SPDX-License-Identifier: LGPL-2.1-or-later
# Installs the build into a scratch prefix, builds tests/capi/example.c
# against the installed header and library through pkg-config alone, runs
# it on the installed tables and compares its output.
#
#   install_test.sh BUILD_DIR SOURCE_DIR [CFLAGS]
set -eu
build=$1
source=$2
cflags=${3:-}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/sorelume-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
pc=$(find "$scratch/prefix" -name sorelume.pc)
[ -n "$pc" ] || { echo "install_test: no sorelume.pc installed" >&2; exit 1; }
export PKG_CONFIG_PATH="${pc%/*}"
# shellcheck disable=SC2046,SC2086
cc -std=c99 -Wall -Wextra -Werror $cflags "$source/tests/capi/example.c" -o "$scratch/example" \
  $(pkg-config --cflags --libs sorelume)
libdir=$(pkg-config --variable=libdir sorelume)
[ -L "$libdir/libsorelume.so" ] && [ -e "$libdir/libsorelume.so.0" ] || {
  echo "install_test: libsorelume.so and its SONAME link are not installed" >&2; exit 1; }
LD_LIBRARY_PATH="$libdir" "$scratch/example" "$(pkg-config --variable=tablesdir sorelume)" >"$scratch/out"
diff -u "$source/tests/capi/example.expected" "$scratch/out"
echo "install_test: the installed library works"

# The same program built by a CMake project through find_package(sorelume).
cmake -S "$source/tests/capi/cmake-consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$scratch/prefix" \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$cflags" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
"$scratch/consumer/example" "$(cat "$scratch/consumer/tables-dir.txt")" >"$scratch/out-cmake"
diff -u "$source/tests/capi/example.expected" "$scratch/out-cmake"
echo "install_test: find_package(sorelume) and sorelume::sorelume work"
