#!/usr/bin/env bash
# The arm64 package as a user of a new Debian 12 system gets it, on this
# amd64 machine, which has no arm64 CPU and may have no binfmt handler:
#
#   packaging/debian/arm64-root.sh PACKAGE.deb SPY_RUN ARM64_SPY.so GOLDENS WORK
#
# A fresh amd64 root (the tarball of chroot.sh, unpacked in WORK) gets arm64
# added, and apt installs the package there with its arm64 dependencies and
# no recommended packages, so its own Depends must be enough. The viewer then
# runs in the root through qemu-aarch64-static, called by name, on SDL's
# offscreen driver: with no such video driver it prints the one report line
# and ends with status 1; with the arm64 build of the SDL spy preloaded
# (through spy_run, which spells its options) it uploads its 64 frames, and
# SIGTERM in its idle wait ends it with status 0 and nothing printed. The 64
# frames must be those of GOLDENS (tests/support/goldens.sha256), byte for
# byte. The root is removed again when all went well.
set -euo pipefail
deb=$(realpath "$1")
spy_run=$(realpath "$2")
spy=$(realpath "$3")
goldens=$(realpath "$4")
work=$5
tarball=$(bash "$(dirname "$0")/chroot.sh" apt)
root=$work/root

rm -rf "$work"
mkdir -p "$root"
start=$SECONDS
tar -xzf "$tarball" -C "$root"
cp "$deb" "$root/tmp/"
cp "$spy_run" "$root/tmp/spy_run"
cp "$spy" "$root/tmp/libsdl_spy.so"
cp /usr/bin/qemu-aarch64-static "$root/usr/local/bin/"
cp /etc/resolv.conf "$root/etc/resolv.conf"

# Inside the root, in a mount namespace of its own, so /proc and /dev go
# away with it whatever happens.
inside() {
  unshare --mount --fork -- sh -c '
    mount -t proc proc "$1/proc" && mount --rbind /dev "$1/dev" &&
      exec chroot "$1" /bin/bash -c "$2"' sh "$root" "$1"
}

inside '
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
dpkg --add-architecture arm64
{
  apt-get update -qq &&
    apt-get dist-upgrade -y -qq &&
    apt-get install -y -qq --no-install-recommends /tmp/'"${deb##*/}"'
} >/tmp/apt.log 2>&1 || { tail -n 40 /tmp/apt.log; exit 1; }
echo "installed: $(dpkg-query -W -f="\${Package}:\${Architecture} \${Version}" julia-viewer)," \
  "$(dpkg-query -W -f="\${Architecture}\n" | grep -c arm64) arm64 packages in all"

status=0
out=$(SDL_VIDEODRIVER=nosuch qemu-aarch64-static /usr/bin/julia-viewer) ||
  status=$?
echo "no such video driver: status $status, \"$out\""
[ "$status" = 1 ] &&
  [ "$out" = "Error in CSDL::Init : nosuch not available" ] || exit 1

# The spy holds the first poll of the idle wait, after the 64th frame, until
# /tmp/release exists: SIGTERM comes while the viewer waits for its quit.
cd /tmp
/tmp/spy_run --library /tmp/libsdl_spy.so --log /tmp/spy.log \
  --dump-all /tmp/all-frames.raw --hold-at-poll 65 --release /tmp/release \
  -- qemu-aarch64-static /usr/bin/julia-viewer >/tmp/out &
viewer=$!
# Patience for a hang only.
for _ in $(seq 3000); do
  grep -qx hold /tmp/spy.log 2>/dev/null && break
  kill -0 $viewer 2>/dev/null || break
  sleep 0.1
done
status=0
if ! grep -qx hold /tmp/spy.log 2>/dev/null; then
  kill -KILL $viewer 2>/dev/null || true
  wait $viewer || status=$?
  echo "no idle wait: the viewer ended with status $status," \
    "printing \"$(cat /tmp/out)\""
  exit 1
fi
kill -TERM $viewer
touch /tmp/release
wait $viewer || status=$?
echo "SIGTERM: status $status, printing \"$(cat /tmp/out)\""
[ "$status" = 0 ] && [ ! -s /tmp/out ] || exit 1
'
echo "frames: $(stat -c %s "$root/tmp/all-frames.raw") bytes"
(cd "$root/tmp" && sha256sum --check --strict --ignore-missing "$goldens")
echo "arm64 root: $((SECONDS - start)) s in all"
rm -rf "$work"
