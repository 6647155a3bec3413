#!/bin/sh
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds everything and runs every test: once in a normal build, once with
# AddressSanitizer and UndefinedBehaviorSanitizer; then the tests of the
# document threads with ThreadSanitizer.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
jobs=$(nproc)

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j"$jobs"
ctest --test-dir "$top/build" --output-on-failure -j"$jobs"

cmake -S "$top" -B "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DSORELUME_SANITIZE=ON -DSORELUME_BENCH=OFF
cmake --build "$top/build-sanitize" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$top/build-sanitize" --output-on-failure -j"$jobs"
# The document mode's threads under ThreadSanitizer.
cmake -S "$top" -B "$top/build-thread" -DCMAKE_BUILD_TYPE=Debug -DSORELUME_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$top/build-thread" -j"$jobs" --target document_tests
TSAN_OPTIONS=halt_on_error=1 "$top/build-thread/bin/document_tests" --gtest_filter='*DocumentRun*'
echo "All tests passed."
