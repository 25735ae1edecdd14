#!/usr/bin/env bash
# A package as a user of a new Debian 12 system gets it, on this amd64
# machine; for arm64, which it has no CPU for and may have no binfmt handler
# for, through qemu:
#
#   packaging/debian/fresh-root.sh PACKAGE.deb SPY_RUN SPY.so GOLDENS WORK
#
# A fresh amd64 root (the tarball of chroot.sh, unpacked in WORK), with the
# package's architecture added if it is another, gets the package installed
# by apt with its dependencies and no recommended packages, so its own
# Depends must be enough. The viewer then runs in the root on SDL's offscreen
# driver, an arm64 one through qemu-aarch64-static called by name: with no
# such video driver it prints the one report line and ends with status 1;
# with the SDL spy SPY.so built for the package's architecture preloaded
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
arch=$(dpkg-deb -f "$deb" Architecture)
native=$(dpkg --print-architecture)
run=
[ "$arch" = "$native" ] || run=qemu-aarch64-static

rm -rf "$work"
mkdir -p "$root"
start=$SECONDS
tar -xzf "$tarball" -C "$root"
cp "$deb" "$root/tmp/"
cp "$spy_run" "$root/tmp/spy_run"
cp "$spy" "$root/tmp/libsdl_spy.so"
[ -z "$run" ] || cp "/usr/bin/$run" "$root/usr/local/bin/"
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
[ '"$arch"' = '"$native"' ] || dpkg --add-architecture '"$arch"'
{
  apt-get update -qq &&
    apt-get dist-upgrade -y -qq &&
    apt-get install -y -qq --no-install-recommends /tmp/'"${deb##*/}"'
} >/tmp/apt.log 2>&1 || { tail -n 40 /tmp/apt.log; exit 1; }
echo "installed: $(dpkg-query -W -f="\${Package}:\${Architecture} \${Version}" julia-viewer)," \
  "$(dpkg-query -W -f="\${Architecture}\n" | grep -c '"$arch"') '"$arch"' packages in all"

status=0
out=$(SDL_VIDEODRIVER=nosuch '"$run"' /usr/bin/julia-viewer) ||
  status=$?
echo "no such video driver: status $status, \"$out\""
[ "$status" = 1 ] &&
  [ "$out" = "Error in CSDL::Init : nosuch not available" ] || exit 1

# The spy holds the first poll of the idle wait, after the 64th frame, until
# /tmp/release exists: SIGTERM comes while the viewer waits for its quit.
cd /tmp
/tmp/spy_run --library /tmp/libsdl_spy.so --log /tmp/spy.log \
  --dump-all /tmp/all-frames.raw --hold-at-poll 65 --release /tmp/release \
  -- '"$run"' /usr/bin/julia-viewer >/tmp/out &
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
echo "$arch root: $((SECONDS - start)) s in all"
rm -rf "$work"
