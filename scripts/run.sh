#!/bin/sh
# Builds Sorelume and starts the window; without a display, shows the
# command-line converter instead.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j"$(nproc)"
bin="$top/build/bin"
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
