#!/bin/sh
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds Sorelume and starts the window; without a display, shows the
# command-line converter instead.
#
# A build folder that is already configured is not configured again (CMake
# does so by itself when a CMakeLists.txt changes); the programs run here are
# brought up to date only when a source file changed since they were last
# built, so a second start takes a moment.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
# The packages are checked again only when their list has changed.
stamp="$build/.packages-checked"
if [ ! -f "$stamp" ] || [ "$top/scripts/packages.txt" -nt "$stamp" ]; then
  "$top/scripts/install-deps.sh"
  mkdir -p "$build"
  touch "$stamp"
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
bin="$build/bin"
targets="sorelume-cli"
if grep -q '^SORELUME_GUI:BOOL=ON' "$build/CMakeCache.txt"; then
  targets="sorelume $targets"
fi
built="$build/.run-built"
changed() {
  [ ! -f "$built" ] && return 0
  for target in $targets; do
    [ -x "$bin/$target" ] || return 0
  done
  [ -n "$(find "$top" \( -path "$top/build*" -o -path "$top/.git" \) -prune -o -newer "$built" -print | head -n 1)" ]
}
if changed; then
  # Stamped before building, so that a file saved during the build counts
  # as a change next time.
  touch "$built.new"
  # shellcheck disable=SC2086 # one word per target
  cmake --build "$build" -j"$(nproc)" --target $targets
  mv "$built.new" "$built"
fi
if [ -x "$bin/sorelume" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$bin/sorelume"
fi
echo "No graphical display here, so the window cannot open."
echo "The command-line converter does the same conversion:"
echo
echo "  $bin/sorelume-cli 'てんじ　１２３'"
"$bin/sorelume-cli" 'てんじ　１２３'
echo "  $bin/sorelume-cli --view unicode '点字の本を読む。'"
"$bin/sorelume-cli" --view unicode '点字の本を読む。'
echo
echo "See '$bin/sorelume-cli --help' for the other views, or run the window"
echo "on a virtual display: xvfb-run -a $bin/sorelume"
