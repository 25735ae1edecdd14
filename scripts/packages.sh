# Installs the Debian or Ubuntu packages named as arguments that are not
# installed yet, through sudo when not root; a name with another
# architecture's suffix (libsdl2-dev:arm64) adds that architecture through
# multiarch first. Sourced by the other scripts.
install_missing_packages() {
  local missing=()
  local package arch native
  native=$(dpkg --print-architecture)
  for package in "$@"; do
    # A bare name is the machine's own architecture's package (or one for
    # all): an arm64 twin from multiarch does not count for it.
    arch="($native|all)"
    [[ $package == *:* ]] && arch=${package##*:}
    if ! dpkg-query -W -f='${Status} ${Architecture}\n' "$package" \
        2>/dev/null | grep -qE "^install ok installed $arch\$"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  for package in "${missing[@]}"; do
    arch=${package##*:}
    if [[ $package == *:* ]] && [ "$arch" != "$native" ] &&
      ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      "${sudo[@]}" dpkg --add-architecture "$arch"
    fi
  done
  # Others may be installing at the same time: wait for dpkg's lock.
  local apt=(apt-get -o DPkg::Lock::Timeout=900)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" "${apt[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${apt[@]}" install -y -qq \
    --no-install-recommends "${missing[@]}"
}

# What building and running the viewer needs; Mesa gives SDL its accelerated
# renderer, on a display or headless.
VIEWER_PACKAGES=(g++ make cmake pkg-config libsdl2-dev libegl-mesa0
  libgl1-mesa-dri)

# What making the Debian packages needs: the source package from git's tree
# (dpkg-dev, debhelper for its clean), and sbuild in a root made by
# mmdebstrap, through user namespaces (uidmap).
DEBIAN_BUILD_TOOLS=(git dpkg-dev debhelper sbuild mmdebstrap uidmap)

# What checking them needs (packaging/debian/): Debian's tools, the build
# dependencies of a build on this machine for amd64 and for arm64
# (build-essential, which dpkg-buildpackage asks of every build, and the
# arm64 SDL spy, built for the package's run under qemu), and what the zip's
# checks share with them.
PACKAGE_TOOLS=("${DEBIAN_BUILD_TOOLS[@]}" lintian desktop-file-utils appstream
  devscripts man-db autopkgtest piuparts reprotest faketime disorderfs fuse3
  diffoscope-minimal build-essential cmake libsdl2-dev
  crossbuild-essential-arm64 qemu-user-static libsdl2-dev:arm64)
