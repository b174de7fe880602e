#!/usr/bin/env bash
# Builds the open chat server used by the real-server tests, once per source tarball,
# into a cache folder outside the clone, and prints the folder holding sbin/bnetd.
# Without the tarball it says so in one line and exits 0; those tests then skip.
set -euo pipefail
cd "$(dirname "$0")/.."

tarball=${QUARVEL_PEER_TARBALL:-}
if [ -z "$tarball" ]; then
  # Beside the clone; a git worktree looks beside its main clone as well.
  roots=(..)
  common=$(git rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
  [ -n "$common" ] && roots+=("$(dirname "$common")/..")
  for root in "${roots[@]}"; do
    for candidate in "$root"/shared/peers/pvpgn-server-*.tar.gz; do
      [ -z "$tarball" ] && [ -f "$candidate" ] && tarball=$candidate
    done
  done
fi
if [ -z "$tarball" ] || [ ! -f "$tarball" ]; then
  echo "peer_server: no chat server source tarball (../shared/peers or QUARVEL_PEER_TARBALL); real-server tests will be skipped" >&2
  exit 0
fi
tarball=$(realpath "$tarball")

hash=$(sha256sum "$tarball" | cut -c1-16)
cache=${QUARVEL_PEER_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quarvel}
prefix="$cache/pvpgn-$hash"
mkdir -p "$cache"

# One builder at a time; the others wait and then find the finished build.
exec 9>"$prefix.lock"
flock 9

if [ ! -x "$prefix/sbin/bnetd" ] || [ ! -f "$prefix/.complete" ]; then
  # A build that failed is not tried again by every test program; scripts/test.sh asks for one new try.
  if [ -f "$prefix.failed" ] && [ -z "${QUARVEL_PEER_RETRY:-}" ]; then
    echo "peer_server: building the chat server failed before; see $prefix.build.log (QUARVEL_PEER_RETRY=1 tries again)" >&2
    exit 1
  fi
  rm -f "$prefix.failed"
  echo "peer_server: building the chat server into $prefix (a few minutes, once)" >&2
  rm -rf "$prefix" "$prefix.src"
  mkdir -p "$prefix.src"
  tar xzf "$tarball" -C "$prefix.src" --strip-components=1
  log="$prefix.build.log"
  if ! { cmake -S "$prefix.src" -B "$prefix.src/build" -DCMAKE_INSTALL_PREFIX="$prefix" \
           -DCMAKE_BUILD_TYPE=Release -DWITH_MYSQL=OFF -DWITH_SQLITE3=OFF -DWITH_PGSQL=OFF \
           -DWITH_ODBC=OFF -DWITH_LUA=OFF \
         && cmake --build "$prefix.src/build" -j"${QUARVEL_PEER_JOBS:-2}" \
         && cmake --install "$prefix.src/build"; } >"$log" 2>&1; then
    echo "peer_server: building the chat server failed; see $log" >&2
    tail -n 30 "$log" >&2
    touch "$prefix.failed"
    exit 1
  fi
  rm -rf "$prefix.src"
  touch "$prefix/.complete"
fi
echo "$prefix"
