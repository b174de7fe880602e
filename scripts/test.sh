#!/usr/bin/env bash
# Sets up, builds everything and runs every test.
# With --sanitize: the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan
# (QUARVEL_ASAN_BUILD_DIR), leaks inside system libraries suppressed by tests/sanitizer/lsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

if [ "${1:-}" = "--sanitize" ]; then
  build=${QUARVEL_ASAN_BUILD_DIR:-build-asan}
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_SANITIZE=ON \
      -DQUARVEL_BUILD_BENCH=OFF
  fi
  start=$SECONDS
  cmake --build "$build"
  echo "sanitizer build: $((SECONDS - start)) s"
  start=$SECONDS
  # The real-server scenarios are left out: they wait on a real server in real time, with the deadlines of
  # the plain build, and under the sanitizers the whole bot runs several times slower; their run would also
  # take most of CI's time limit on its own. Everything else runs, the day-long soak included.
  ctest --test-dir "$build" --output-on-failure -j2 -LE realserver
  echo "sanitizer tests: $((SECONDS - start)) s"
  exit 0
fi

build=${QUARVEL_BUILD_DIR:-build}
cmake --build "$build"
# The chat server the real-server tests start (built once; without its source they skip). If it cannot be
# built, the rest of the suite still runs and those tests fail.
QUARVEL_PEER_RETRY=1 bash scripts/peer_server.sh >/dev/null || true
ctest --test-dir "$build" --output-on-failure -j2
