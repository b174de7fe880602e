#!/usr/bin/env bash
# Sets up, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${QUARVEL_BUILD_DIR:-build}
cmake --build "$build"
# The chat server the real-server tests start (built once; without its source they skip). If it cannot be
# built, the rest of the suite still runs and those tests fail.
QUARVEL_PEER_RETRY=1 bash scripts/peer_server.sh >/dev/null || true
ctest --test-dir "$build" --output-on-failure -j2
