#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks (as root) and configures the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-declarative-dev qt6-svg-dev libssl-dev
          libgtest-dev libgmock-dev libbenchmark-dev libx11-dev libgl-dev qt6-qpa-plugins
          fonts-dejavu-core xvfb xauth ccache
          dbus-daemon  # a private session bus for the media player tests
          zlib1g-dev libcurl4-openssl-dev)  # the last two build the chat server of the real-server tests
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=${QUARVEL_BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
