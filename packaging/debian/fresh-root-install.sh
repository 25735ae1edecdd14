#!/usr/bin/env bash
# Installs the package into a fresh, minimal Debian 12 root and runs it there,
# as a user of a new system would get it:
#
#   packaging/debian/fresh-root-install.sh PACKAGE.deb SDL_SPY.so SPY_RUN GOLDENS FOLDER
#
# debootstrap makes the root in FOLDER (emptied first; nothing is kept
# between runs); apt installs the package in it with its dependencies and no
# recommended packages, so the package's own Depends must be enough.
# The root is removed again when all went well. There,
# julia-viewer runs on SDL's offscreen driver with the project's SDL spy
# preloaded by SPY_RUN, which writes the 64th uploaded frame to a file, and
# SIGTERM must then end the viewer with status 0 and nothing on standard
# output. Outside the root sha256sum checks the frame against GOLDENS. Last, `apt purge` must leave none of
# the package's files behind.
set -euo pipefail
deb=$(realpath "$1")
spy=$(realpath "$2")
spy_run=$(realpath "$3")
goldens=$(realpath "$4")
root=$5

# The Debian mirror this machine's apt uses.
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources \
  2>/dev/null | grep -m1 '/debian/*$' || true)
mirror=${mirror:-http://deb.debian.org/debian}

rm -rf "$root"
mkdir -p "$root"
start=$SECONDS
debootstrap --variant=minbase bookworm "$root" "$mirror" \
  >"$root.debootstrap.log" 2>&1 || {
  tail -20 "$root.debootstrap.log"
  exit 1
}
echo "debootstrap: $((SECONDS - start)) s ($mirror)"
cp "$deb" "$root/tmp/"
cp "$spy" "$root/tmp/libsdl_spy.so"
cp "$spy_run" "$root/tmp/spy_run"

# Inside the root, in a mount namespace of its own, so /proc goes away with
# it whatever happens.
inside() {
  unshare --mount --fork -- sh -c \
    'mount -t proc proc "$1/proc" && exec chroot "$1" "$2" -c "$3"' \
    sh "$root" /bin/bash "$1"
}

inside '
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
apt-get update -qq
apt-get install -y -qq --no-install-recommends /tmp/'"$(basename "$deb")"' \
  >/tmp/apt-install.log 2>&1 || { cat /tmp/apt-install.log; exit 1; }
echo "installed: $(dpkg-query -W -f="\${Package} \${Version}" julia-viewer)"
dpkg -L julia-viewer >/tmp/files

frame=/tmp/finished.raw
/tmp/spy_run --library /tmp/libsdl_spy.so --dump-at-update 64 --dump $frame \
  -- timeout -k 5 120 julia-viewer >/tmp/out &
viewer=$!
# The whole frame is on disk once the file has all its bytes; the viewer
# then waits for its quit request.
for _ in $(seq 1200); do
  [ "$(stat -c %s $frame 2>/dev/null || echo 0)" = 1228800 ] && break
  kill -0 $viewer 2>/dev/null || break
  sleep 0.1
done
kill -TERM $viewer 2>/dev/null || true
status=0
wait $viewer || status=$?
echo "julia-viewer ended with status $status, printing: $(cat /tmp/out)"
[ "$status" = 0 ] && [ ! -s /tmp/out ] || exit 1
'

echo "frame: $(stat -c %s "$root/tmp/finished.raw") bytes"
(cd "$root/tmp" && sha256sum --check --strict --ignore-missing "$goldens")

inside '
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
apt-get purge -y -qq julia-viewer >/dev/null
left=$(while read -r path; do
  [ -e "$path" ] && [ ! -d "$path" ] && echo "$path"
done </tmp/files; true)
if [ -n "$left" ]; then
  echo "left after apt purge:"
  echo "$left"
  exit 1
fi
echo "apt purge: none of its $(wc -l </tmp/files) paths left but shared folders"
'
echo "fresh root: $((SECONDS - start)) s in all"
rm -rf "$root"
