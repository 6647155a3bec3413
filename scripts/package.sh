#!/bin/sh
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds the Debian package of Sorelume in build-package/ and checks it with
# lintian: a build without the tests, with Debian's hardening flags,
# installed under /usr, packed by cpack. Prints the package's path last.
#
#   scripts/package.sh
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${SORELUME_PACKAGE_BUILD:-$top/build-package}
"$top/scripts/install-deps.sh"
jobs=$(nproc)

# The flags Debian builds its own packages with, all hardening on (fortified
# functions, stack protector, position-independent executables, read-only
# relocations, immediate binding).
DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_BUILD_MAINT_OPTIONS
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DSORELUME_BENCH=OFF -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j"$jobs"
rm -f "$build"/sorelume_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/sorelume_*.deb)

# Errors fail the build; the warnings that remain are explained in HACKING.md.
lintian --fail-on error --info "$deb"
echo "$deb"
