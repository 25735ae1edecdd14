#!/usr/bin/env bash
# Makes the Debian packages into build-deb/ (emptied first): the source
# package, julia-viewer_<version>.dsc with its tarball, and from it the
# amd64 and arm64 binary packages, julia-viewer_<version>_<arch>.deb with
# their .changes and .buildinfo, each built by sbuild in a clean Debian 12
# root (packaging/debian/build.sh). Installs the few tools that needs first;
# the first run on a machine also makes that root, which later runs reuse.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

install_missing_packages "${DEBIAN_BUILD_TOOLS[@]}"
bash packaging/debian/build.sh build-deb
