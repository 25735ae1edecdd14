#!/usr/bin/env bash
# The Debian 12 roots the package is built and tested in, as tarballs made
# by mmdebstrap once per machine and kept, like the SDL builds, in
# ~/.cache/julia-viewer; sbuild, autopkgtest and piuparts unpack a fresh copy
# for every run and bring it up to date themselves. Prints the tarball's
# path:
#
#   packaging/debian/chroot.sh VARIANT
#
# VARIANT is mmdebstrap's: buildd (build-essential, for sbuild) or apt (a
# bare system that installs packages, for the tests). Also lets root use
# sbuild's and autopkgtest's user namespaces (below).
set -euo pipefail
variant=$1
cache=${XDG_CACHE_HOME:-$HOME/.cache}/julia-viewer
# gzip, which piuparts takes as the only compression.
tarball=$cache/mmdebstrap-bookworm-amd64-$variant.tar.gz

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# The unshare modes map the root's users to a range of subordinate IDs of
# the caller's, which a system's first user gets from adduser, but root
# never does. A range after every one already given out.
allow_user_namespaces() {
  local user file start
  user=$(id -un)
  for file in /etc/subuid /etc/subgid; do
    grep -q "^$user:" "$file" 2>/dev/null && continue
    start=$(awk -F: 'BEGIN { end = 100000 }
      $2 + $3 > end { end = $2 + $3 } END { print end }' "$file" 2>/dev/null ||
      echo 100000)
    echo "$user:$start:65536" | "${sudo[@]}" tee -a "$file" >/dev/null
  done
}

mkdir -p "$cache"
# Another build or test may be making the same tarball, or adding the same
# IDs: the first does it, the others wait for it.
exec 9>"$cache/mmdebstrap.lock"
flock 9
allow_user_namespaces
if [ ! -s "$tarball" ]; then
  log=$cache/mmdebstrap-$variant.log
  # With no mirror named, mmdebstrap takes Debian's, with its updates and
  # security suites, as a new bookworm system has them.
  if ! mmdebstrap --variant="$variant" bookworm "$cache/new-$variant.tar.gz" \
    </dev/null >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    exit 1
  fi
  mv "$cache/new-$variant.tar.gz" "$tarball"
fi
echo "$tarball"
