#!/usr/bin/env bash
# Fetches Debian's own source package of the SDL2 the Linux build uses (the
# version of the installed libsdl2-dev) and unpacks it into FOLDER:
#
#   scripts/fetch-sdl-source.sh FOLDER
#
# The cross builds (Windows, the browser) build SDL from it. The deb-src
# entries come from this machine's own apt sources, this release's suites
# only, through a private apt folder: the machine's apt setup is not touched.
set -euo pipefail
dest=$1
version=$(dpkg-query -W -f='${Version}' "libsdl2-dev:$(dpkg --print-architecture)")
if [ "$(cat "$dest/.debian-version" 2>/dev/null)" = "$version" ]; then
  exit 0
fi

codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
apt=$(mktemp -d)
trap 'rm -rf "$apt"' EXIT
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache" "$apt/source"
: >"$apt/sources.list"
# deb822 stanzas of this release that are enabled, as deb-src.
shopt -s nullglob
sources=(/etc/apt/sources.list.d/*.sources)
lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
[ ${#sources[@]} -eq 0 ] || awk -v RS= -v ORS='\n\n' -v release="$codename" '
  /(^|\n)Types:[^\n]*deb/ && $0 ~ "\nSuites:[^\n]*" release && !/\nEnabled: *[Nn]o/ {
    sub(/Types:[^\n]*/, "Types: deb-src"); print }' "${sources[@]}" \
  >"$apt/sources.list.d/deb-src.sources"
# One-line entries of this release, as deb-src.
for list in "${lists[@]}"; do
  [ -f "$list" ] && sed -nE "s/^deb(\s+\[[^]]*\])?(\s+\S+\s+$codename(-\S+)?\s)/deb-src\1\2/p" "$list"
done >"$apt/sources.list.d/deb-src.list"

options=(-o Dir::Etc::sourcelist="$apt/sources.list"
  -o Dir::Etc::sourceparts="$apt/sources.list.d"
  -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache")
[ "$(id -u)" -ne 0 ] || options+=(-o APT::Sandbox::User=root)
apt-get "${options[@]}" update -qq
(cd "$apt/source" &&
  apt-get "${options[@]}" source --download-only -qq "libsdl2=$version")
rm -rf "$dest"
dpkg-source --no-check -x "$apt"/source/libsdl2_*.dsc "$dest" >/dev/null
echo "$version" >"$dest/.debian-version"
echo "libsdl2 $version unpacked into $dest"
