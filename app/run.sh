#!/bin/sh
# Starts the Sorelume window from a build; without a display, says so and
# shows how to use the command-line program instead.
# Usage: app/run.sh [build folder]   (default: build)
build=${1:-build}
bin="$build/bin"
if [ ! -x "$bin/sorelume" ]; then
    echo "sorelume is not built yet: cmake -S . -B $build && cmake --build $build -j2" >&2
    exit 1
fi
if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ] && [ -z "$QT_QPA_PLATFORM" ]; then
    cat >&2 <<MSG
No display: the Sorelume window needs a graphical desktop (X11 or Wayland),
and this session has none (DISPLAY and WAYLAND_DISPLAY are unset).
Convert text on the command line instead, for example:
    $bin/sorelume-cli 'カナ１２'
or run the window on a virtual display:
    xvfb-run -a $bin/sorelume
MSG
    exit 2
fi
exec "$bin/sorelume"
