#!/usr/bin/env bash
# The Debian package: built by cpack, checked by lintian (no error), its systemd unit accepted by
# systemd-analyze, and the program unpacked into a scratch root starting without a window in the XDG
# default bot folder.
# package_test.sh <build-folder>
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
bot_pid=
cleanup() {
  [ -n "$bot_pid" ] && kill -KILL "$bot_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

for tool in cpack lintian systemd-analyze dpkg; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/quarvel_*.deb)
echo "built $(basename "$deb")"

lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || { echo "FAIL: lintian reports errors"; exit 1; }

root=$work/root
dpkg -x "$deb" "$root"
for f in usr/bin/quarvel usr/lib/quarvel/quarvel-window usr/share/man/man1/quarvel.1.gz \
         usr/lib/systemd/user/quarvel@.service usr/share/metainfo/net.quarvel.Quarvel.metainfo.xml \
         usr/share/applications/net.quarvel.Quarvel.desktop usr/share/icons/hicolor/48x48/apps/quarvel.png \
         usr/share/icons/hicolor/256x256/apps/quarvel.png usr/share/icons/hicolor/scalable/apps/quarvel.svg; do
  [ -e "$root/$f" ] || { echo "FAIL: the package lacks /$f"; exit 1; }
done

# The unit as a user manager reads it, with the program where the scratch root has it.
mkdir -p "$work/units" "$work/runtime"
chmod 700 "$work/runtime"
sed "s|^ExecStart=/usr/bin/quarvel|ExecStart=$root/usr/bin/quarvel|" "$root/usr/lib/systemd/user/quarvel@.service" \
  >"$work/units/quarvel@mybot.service"
verify=$(XDG_RUNTIME_DIR=$work/runtime systemd-analyze --user --man=no verify "$work/units/quarvel@mybot.service" 2>&1) \
  || { echo "FAIL: systemd-analyze verify: $verify"; exit 1; }
[ -z "$verify" ] || { echo "FAIL: systemd-analyze verify: $verify"; exit 1; }
echo "systemd-analyze verify accepts quarvel@.service"

# Started as an installed program is: its folder not writable by the user, no display, no switches.
home=$work/home
mkdir -p "$home"
run=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$home"
  run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  chmod -R a-w "$root/usr/bin"
fi
env -i HOME="$home" PATH=/usr/bin:/bin "${run[@]}" "$root/usr/bin/quarvel" </dev/null >"$work/out.txt" 2>"$work/err.txt" &
bot_pid=$!
folder=$home/.local/share/quarvel/default
for _ in $(seq 1 100); do
  [ -S "$folder/control.sock" ] && grep -q 'NO SETTINGS FILE FOUND' "$work/out.txt" && break
  sleep 0.1
done
if ! [ -S "$folder/control.sock" ] || ! grep -q 'running without a window' "$work/err.txt"; then
  echo "FAIL: the unpacked program did not start without a window in $folder"
  cat "$work/out.txt" "$work/err.txt"
  exit 1
fi
kill -TERM "$bot_pid"
status=0
wait "$bot_pid" || status=$?
bot_pid=
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status after SIGTERM"; cat "$work/err.txt"; exit 1; }
[ "$(stat -c %a "$folder")" = 700 ] || { echo "FAIL: the bot folder is not the owner's alone"; exit 1; }
echo "the unpacked program ran without a window in ~/.local/share/quarvel/default and ended with status 0"
