#!/usr/bin/env bash
# Sets up, builds and starts the bot. Extra arguments go to the bot (e.g. --folder DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${QUARVEL_BUILD_DIR:-build}
cmake --build "$build" --target quarvel quarvel-window
folder_given=0
for a in "$@"; do [ "$a" = "--folder" ] && folder_given=1; done
if [ $folder_given -eq 0 ]; then
  mkdir -p bot
  set -- --folder "$PWD/bot" "$@"
fi
exec "$build/src/app/quarvel" "$@"
