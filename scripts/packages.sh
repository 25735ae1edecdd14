# Installs the Debian or Ubuntu packages named as arguments that are not
# installed yet, through sudo when not root. Sourced by the other scripts.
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

# What making and checking the Debian package needs (packaging/).
PACKAGE_TOOLS=(dpkg-dev fakeroot file lintian desktop-file-utils appstream
  devscripts man-db debootstrap git diffoscope-minimal python3 disorderfs
  fuse3)
