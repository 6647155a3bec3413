#!/bin/sh
# SPDX-License-Identifier: LGPL-2.1-or-later
# The window program, offscreen, asked to stop as a session does at log-out
# (SIGTERM) or a terminal does (SIGHUP, SIGINT): it closes as after Ctrl+Q,
# with exit status 0, rather than being killed mid-write.
#
#   ends-on-signal.sh PROGRAM
set -u
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
status=0
for signal in TERM HUP INT; do
  env HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen \
    SPEECHD_ADDRESS="unix_socket:$scratch/no-speech-server" "$program" 2>"$scratch/err" &
  pid=$!
  # Time enough to start on a loaded machine; the handler is in place long before.
  sleep 3
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the window ended on its own before SIG$signal:" >&2
    cat "$scratch/err" >&2
    exit 1
  fi
  kill -"$signal" "$pid"
  ended=0
  wait "$pid" || ended=$?
  if [ "$ended" -ne 0 ]; then
    echo "SIG$signal: exit status $ended, not 0" >&2
    cat "$scratch/err" >&2
    status=1
  fi
done
exit $status
