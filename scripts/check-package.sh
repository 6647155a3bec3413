#!/bin/sh
# SPDX-License-Identifier: LGPL-2.1-or-later
# Installs the Debian package as a user would and checks what it installed:
# the installed sorelume-cli converts as the build's does, both programs
# carry the package's version, and the installed window starts (offscreen)
# and ends cleanly when asked to. Needs root (apt-get).
#
#   scripts/check-package.sh PACKAGE.deb BUILD-FOLDER
set -eu
deb=$(realpath "$1")
build=$(realpath "$2")
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q "$deb"

version=$(dpkg-deb -f "$deb" Version)
fail() { echo "check-package: $*" >&2; exit 1; }
[ "$(/usr/bin/sorelume-cli --version)" = "sorelume-cli $version" ] || fail "sorelume-cli --version is not $version"
[ "$(/usr/bin/sorelume --version)" = "sorelume $version" ] || fail "sorelume --version is not $version"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
sentence='今日は２０２４年５月です。カナ１２、ａｂｃ？「点字」を☆○で，５㌃。'
for view in cells unicode raised; do
  /usr/bin/sorelume-cli --view "$view" "$sentence" >"$scratch/installed"
  "$build/bin/sorelume-cli" --view "$view" "$sentence" >"$scratch/built"
  cmp -s "$scratch/installed" "$scratch/built" || fail "installed sorelume-cli --view $view differs from the build's"
done
printf '%s\n%s\n' "$sentence" 'てんじ　の　ほん' >"$scratch/document.txt"
/usr/bin/sorelume-cli --document "$scratch/document.txt" >"$scratch/installed"
"$build/bin/sorelume-cli" --document "$scratch/document.txt" >"$scratch/built"
cmp -s "$scratch/installed" "$scratch/built" || fail "installed sorelume-cli --document differs from the build's"

# The window, as an ordinary user with a home of its own: no display
# (offscreen), speech pointed at a socket where nothing listens so that no
# speech server is started. It must still be running after a few seconds,
# keep its settings in the user's configuration folder, and close cleanly
# (exit status 0) on SIGTERM, the signal a session sends at log-out. (Its data
# files are those the installed sorelume-cli has just read from the same
# folder.)
home="$scratch/home"
mkdir -p "$home/runtime"
chmod 755 "$scratch"
chmod 700 "$home/runtime"
chown -R nobody: "$home"
setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
  SPEECHD_ADDRESS="unix_socket:$home/no-speech-server" \
  /usr/bin/sorelume >"$scratch/window.out" 2>"$scratch/window.err" &
pid=$!
sleep 5
kill -0 "$pid" 2>/dev/null || { cat "$scratch/window.err" >&2; fail "the installed window ended on its own"; }
kill -TERM "$pid"
status=0
wait "$pid" 2>/dev/null || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/window.err" >&2; fail "the window ended with status $status on SIGTERM instead of closing cleanly"; }
[ -f "$home/.config/sorelume/Sorelume.ini" ] || { cat "$scratch/window.err" >&2; fail "the window kept no settings in ~/.config/sorelume"; }
if [ -s "$scratch/window.err" ]; then
  echo "check-package: the window wrote to standard error:" >&2
  cat "$scratch/window.err" >&2
fi
echo "check-package: $deb installs and runs"
