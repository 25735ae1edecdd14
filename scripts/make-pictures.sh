#!/usr/bin/env bash
# Makes the pictures in docs/images from the viewer itself:
#
#   docs/images/julia.png       the finished image, 640 x 480
#   docs/images/refinement.png  the image after 1, 4, 16 and 64 passes, four
#                               full-size frames side by side
#   data/icons/NxN/$ID.png      the application icon at 16, 32, 48, 64, 128
#                               and 256 pixels: the middle square of the
#                               finished image, scaled down
#
# Builds the viewer and the SDL spy from tests/support, then runs the real
# ./build/julia-viewer once per frame on SDL's offscreen driver with the spy
# preloaded (through spy_run): the spy skips the 50 ms sleeps, writes the
# pixels of the n-th uploaded frame to a file and asks the viewer to quit
# right after it.
# ImageMagick turns the raw frames into PNG files, the same bytes on every
# run: no metadata, no dates, fixed compression. Rerun it whenever the image
# changes; the build folder is ./build unless JULIA_BUILD_DIR names another.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

build="${JULIA_BUILD_DIR:-build}"
out=docs/images
icons=data/icons
# The application's ID, which names its desktop entry and its icon.
app_id=io.github.juliaviewer.JuliaViewer
frames=(1 4 16 64)

# The spy is built with the tests, which need GoogleTest.
install_missing_packages "${VIEWER_PACKAGES[@]}" libgtest-dev imagemagick
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
cmake --build "$build" --target julia-viewer spy_run -j "$(nproc)"
build="$(cd "$build" && pwd)"

raw="$(mktemp -d)"
trap 'rm -rf "$raw"' EXIT

for n in "${frames[@]}"; do
  # The viewer takes one event after each frame it shows, so a quit queued at
  # the n-th poll ends it right after the n-th frame.
  "$build/tests/spy_run" --quit-at-poll "$n" --dump-at-update "$n" \
    --dump "$raw/frame-$n.bgra" -- timeout 60 "$build/julia-viewer"
  if [ ! -s "$raw/frame-$n.bgra" ]; then
    echo "The viewer showed no frame $n." >&2
    exit 1
  fi
done

mkdir -p "$out"
# Raw frames in, b, g, r, a per pixel; PNG out, as ImageMagick chooses: a
# palette where the colours fit in one.
frame() { echo "bgra:$raw/frame-$1.bgra"; }
png=(-strip -define png:exclude-chunks=date,time
  -define png:compression-level=9)
convert -size 640x480 -depth 8 "$(frame 64)" "${png[@]}" "$out/julia.png"
# Frames keep their full size, pixel for pixel: scaling the early ones down
# would either lose their dots or make them look denser than they are. Eight
# transparent columns go between them.
convert -size 640x480 -depth 8 -background none "$(frame 1)" \
  \( "$(frame 4)" -splice 8x0 \) \( "$(frame 16)" -splice 8x0 \) \
  \( "$(frame 64)" -splice 8x0 \) +append "${png[@]}" "$out/refinement.png"
# The set lies in the middle of the frame, so its middle square is the icon.
# -scale averages the pixels each new one covers, which keeps the set's thin
# filaments as a blend instead of dropping them.
for size in 16 32 48 64 128 256; do
  mkdir -p "$icons/${size}x$size"
  convert -size 640x480 -depth 8 "$(frame 64)" -crop 480x480+80+0 +repage \
    -scale "${size}x$size" "${png[@]}" "$icons/${size}x$size/$app_id.png"
done
identify "$out"/*.png "$icons"/*/"$app_id.png"
