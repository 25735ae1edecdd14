#!/usr/bin/env bash
# The Windows build: cross-compiles julia-viewer for 64-bit Windows with
# mingw-w64, packs build-windows/julia-viewer-<version>-win64.zip and tests
# the executable under Wine on a private Xvfb.
#
#   1. SDL2 for Windows, built from Debian's own source package of the SDL
#      version the Linux build uses, fetched through deb-src entries derived
#      from the machine's apt sources (a private apt folder: the machine's
#      configuration is left as it is). Built twice, in two folders, and the
#      two SDL2.dll compared; kept in build-windows/ for the next run.
#   2. The viewer, cross-built with the same CMakeLists.txt and packed by
#      CPack; then again in a second folder, and the two zips compared byte
#      for byte (diffoscope says what differs).
#   3. The Windows tests: a native GoogleTest program (tests/wine_window_test)
#      that runs julia-viewer.exe under Wine, through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
root=$PWD
out=$root/build-windows
jobs=$(($(nproc) < 8 ? $(nproc) : 8))
toolchain=$root/cmake/mingw-w64-x86_64.cmake
triple=x86_64-w64-mingw32
started=$SECONDS

note() { printf -- '---- %s (%ss)\n' "$*" "$((SECONDS - started))"; }

# wine64 runs the 64-bit executable; wine brings the `wine` command. Wine's
# X11 driver and its Direct3D load the X and OpenGL libraries at run time
# (libwine only recommends them), so they are named here too.
install_missing_packages "${VIEWER_PACKAGES[@]}" g++-mingw-w64-x86-64-posix \
  wine wine64 libgl1 libxcomposite1 libxcursor1 libxi6 libxinerama1 \
  libxrandr2 libxrender1 xvfb xauth libx11-dev libgtest-dev dpkg-dev git \
  diffoscope-minimal python3
mkdir -p "$out"

# --- 1. SDL2 for Windows ----------------------------------------------------

# The native one: an arm64 build may have installed its own beside it.
sdl_version=$(dpkg-query -W -f='${Version}' "libsdl2-dev:$(dpkg --print-architecture)")
# What the cached SDL was built from: a change to any of it builds it anew.
sdl_flags="-DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=ON -DSDL_STATIC=OFF
  -DSDL_TEST=OFF -DSDL_CCACHE=OFF"
sdl_stamp="libsdl2 $sdl_version $(sha256sum "$toolchain" | cut -c1-16) $sdl_flags"

# Fetches Debian's source package of libsdl2 $sdl_version into $out/apt.
fetch_sdl_source() {
  local apt=$out/apt
  rm -rf "$apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache" "$apt/source"
  : >"$apt/sources.list"
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  /usr/bin/python3 - "$codename" "$apt/sources.list.d/debian-src.sources" <<'PYTHON'
"""Writes deb-src entries for the distribution's own apt sources.

Keeps the "deb" entries of this release's suites (bookworm, bookworm-updates,
bookworm-security, ...) from the one-line .list files and the deb822 .sources
files, as "deb-src" entries with the same archive, components and key.
Third-party repositories have suites of their own and no source packages.
"""
import glob
import re
import sys

codename, out_path = sys.argv[1], sys.argv[2]


def ours(suite):
    return suite == codename or suite.startswith(codename + "-")


def stanza(fields):
    return "\n".join(f"{k}: {v}" for k, v in fields.items())


stanzas = []
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    with open(path) as f:
        blocks = re.split(r"\n\s*\n", f.read())
    for block in blocks:
        fields, key = {}, None
        for line in block.splitlines():
            if line.startswith("#") or not line.strip():
                continue
            if line[0].isspace() and key:  # a continued field, such as a key
                fields[key] += "\n" + line
                continue
            key, _, value = line.partition(":")
            key = key.strip()
            fields[key] = value.strip()
        suites = [s for s in fields.get("Suites", "").split() if ours(s)]
        if ("deb" not in fields.get("Types", "").split() or not suites or
                fields.get("Enabled", "yes").lower() == "no"):
            continue
        fields.update({"Types": "deb-src", "Suites": " ".join(suites)})
        stanzas.append(stanza(fields))

for path in ["/etc/apt/sources.list"] + sorted(
        glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        with open(path) as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        continue
    for line in lines:
        words = line.split("#", 1)[0].split()
        if not words or words[0] != "deb":
            continue
        words.pop(0)
        options = {}
        if words and words[0].startswith("["):
            option_words = []
            while words and not option_words[-1:] == ["]"] and not (
                    option_words and option_words[-1].endswith("]")):
                option_words.append(words.pop(0))
            for option in " ".join(option_words).strip("[] ").split():
                name, _, value = option.partition("=")
                options[name] = value
        if len(words) < 2 or not ours(words[1]):
            continue
        fields = {"Types": "deb-src", "URIs": words[0], "Suites": words[1]}
        if words[2:]:
            fields["Components"] = " ".join(words[2:])
        if "signed-by" in options:
            fields["Signed-By"] = options["signed-by"]
        stanzas.append(stanza(fields))

if not stanzas:
    sys.exit(f"no apt source of {codename} to derive deb-src entries from")
with open(out_path, "w") as f:
    f.write("\n\n".join(stanzas) + "\n")
PYTHON
  local apt_options=(-o Dir::Etc::sourcelist="$apt/sources.list"
    -o Dir::Etc::sourceparts="$apt/sources.list.d"
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
    -o APT::Sandbox::User=root)
  apt-get "${apt_options[@]}" update -qq
  (cd "$apt/source" &&
    apt-get "${apt_options[@]}" source --download-only -qq \
      "libsdl2=$sdl_version")
}

# Builds SDL2 from the fetched source into $1/sdl2 (installed) through
# $1/sdl2-source and $1/sdl2-build, with $2 jobs.
build_sdl() {
  local dir=$1 jobs=$2
  rm -rf "$dir/sdl2-source" "$dir/sdl2-build" "$dir/sdl2"
  mkdir -p "$dir"
  dpkg-source --no-check -x "$out"/apt/source/libsdl2_*.dsc \
    "$dir/sdl2-source" >"$dir/sdl2-source.log"
  # shellcheck disable=SC2086  # sdl_flags is a list of arguments
  cmake -S "$dir/sdl2-source" -B "$dir/sdl2-build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$dir/sdl2" \
    $sdl_flags >"$dir/sdl2-build.log" 2>&1 &&
    cmake --build "$dir/sdl2-build" -j "$jobs" >>"$dir/sdl2-build.log" 2>&1 &&
    cmake --install "$dir/sdl2-build" >>"$dir/sdl2-build.log" 2>&1 ||
    {
      tail -n 40 "$dir/sdl2-build.log"
      return 1
    }
}

if [ "$(cat "$out/sdl2/stamp" 2>/dev/null)" = "$sdl_stamp" ] &&
  [ "$(cat "$out/check/sdl2/stamp" 2>/dev/null)" = "$sdl_stamp" ]; then
  note "SDL2 $sdl_version for Windows: kept from an earlier run"
else
  note "SDL2 $sdl_version for Windows: fetching Debian's source package"
  fetch_sdl_source
  note "SDL2: building in two folders at once, half the jobs each"
  half=$(((jobs + 1) / 2))
  build_sdl "$out" "$half" &
  first=$!
  build_sdl "$out/check" "$half" &
  second=$!
  status=0
  wait "$first" || status=1
  wait "$second" || status=1
  [ "$status" -eq 0 ] || exit 1
  if ! cmp "$out/sdl2/bin/SDL2.dll" "$out/check/sdl2/bin/SDL2.dll"; then
    diffoscope "$out/sdl2/bin/SDL2.dll" "$out/check/sdl2/bin/SDL2.dll" | head -n 100 || true
    echo "SDL2.dll differs between two builds in two folders"
    exit 1
  fi
  echo "$sdl_stamp" >"$out/sdl2/stamp"
  echo "$sdl_stamp" >"$out/check/sdl2/stamp"
  note "SDL2: built, the two SDL2.dll identical"
fi

# --- 2. The viewer and its zip ------------------------------------------------

# Windows' own DLLs: all that SDL2.dll and the executable may import, besides
# SDL2.dll itself for the executable.
windows_dlls="advapi32 gdi32 imm32 kernel32 msvcrt ole32 oleaut32 setupapi shell32 user32 version winmm"

# Configures build folder $1 with the arguments after $2 and builds target
# $2 ("all" for everything), logging to $1.log; fails on any compiler
# warning.
configure_and_build() {
  local dir=$1 target=$2
  shift 2
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
    -DJULIA_BENCHMARKS=OFF "$@" >"$dir.log" 2>&1 &&
    cmake --build "$dir" --target "$target" -j "$jobs" >>"$dir.log" 2>&1 || {
    tail -n 40 "$dir.log"
    return 1
  }
  if grep -E 'warning:' "$dir.log"; then
    echo "compiler warnings in $dir (full log: $dir.log)"
    return 1
  fi
}

# Cross-builds the viewer in $1/viewer against the SDL2 in $1/sdl2 and packs
# it into $1.
build_viewer() {
  local dir=$1
  rm -rf "$dir/viewer" "$dir/_CPack_Packages"
  configure_and_build "$dir/viewer" all -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DBUILD_TESTING=OFF -DSDL2_DIR="$dir/sdl2/lib/cmake/SDL2"
  cpack --config "$dir/viewer/CPackConfig.cmake" -B "$dir" \
    >"$dir/cpack.log" 2>&1 || {
    cat "$dir/cpack.log"
    return 1
  }
}

note "julia-viewer for Windows: building and packing"
rm -f "$out"/julia-viewer-*-win64.zip
build_viewer "$out"
name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' \
  "$out/viewer/CPackConfig.cmake")
zip=$out/$name.zip
exe=$out/viewer/julia-viewer.exe
[ -f "$zip" ] || {
  echo "CPack made no $zip"
  exit 1
}

if ! "$triple-objdump" -p "$exe" | grep 'Subsystem.*(Windows CUI)' >/dev/null; then
  echo "$exe is not a console program: its report line would be lost"
  exit 1
fi
# Fails unless PE file $1 imports only Windows' own DLLs and those after it.
check_imports() {
  local file=$1 dll lower imports=()
  shift
  mapfile -t imports < <("$triple-objdump" -p "$file" |
    sed -n 's/^\tDLL Name: //p' | sort -f)
  echo "${file##*/} imports: ${imports[*]}"
  for dll in "${imports[@]}"; do
    lower=$(echo "${dll%.[dD][lL][lL]}" | tr '[:upper:]' '[:lower:]')
    if [[ " $windows_dlls $* " != *" $lower "* ]]; then
      echo "${file##*/} needs $dll, which is not Windows' own"
      return 1
    fi
  done
}
check_imports "$exe" sdl2
check_imports "$out/sdl2/bin/SDL2.dll"

# The zip holds one folder, and in it exactly these.
expected=(julia-viewer.exe SDL2.dll README.txt)
[ -f LICENSE ] && expected+=(LICENSE.txt)
/usr/bin/python3 - "$zip" "$name" "${expected[@]}" <<'PYTHON'
import sys
import zipfile

path, folder, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
with zipfile.ZipFile(path) as z:
    entries = z.infolist()
files = sorted(e.filename for e in entries if not e.is_dir())
expected = sorted(f"{folder}/{name}" for name in wanted)
for e in entries:
    print(f"  {e.filename:45} {e.file_size:9} {e.date_time}")
if files != expected:
    sys.exit(f"{path} holds {files}, not {expected}")
if [e.filename for e in entries] != sorted(e.filename for e in entries):
    sys.exit(f"{path}: the entries are not in order")
PYTHON

note "the same again in a second folder, for the zip's bytes"
rm -f "$out/check/$name.zip"
build_viewer "$out/check"
if ! cmp "$zip" "$out/check/$name.zip"; then
  diffoscope "$zip" "$out/check/$name.zip" | head -n 200 || true
  echo "the two zips differ: the Windows build is not reproducible"
  exit 1
fi
sha256sum "$zip" "$out/check/$name.zip"
note "the two zips are identical"

# --- 3. The Windows tests under Wine ------------------------------------------

# The tests run what a user runs: the executable of the unpacked zip.
note "the Windows tests under Wine, on the unpacked zip"
rm -rf "$out/unpacked"
/usr/bin/python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
  "$zip" "$out/unpacked"
configure_and_build "$out/host" wine_window_test \
  -DJULIA_WINDOWS_EXE="$out/unpacked/$name/julia-viewer.exe"
ctest --test-dir "$out/host" -L "^wine$" --output-on-failure --no-tests=error \
  -j "$jobs"
note "done: $zip"
