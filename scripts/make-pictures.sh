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
# preloaded: the spy skips the 50 ms sleeps, writes the pixels of the n-th
# uploaded frame to a file and asks the viewer to quit right after it. The raw
# frames are turned into PNG files with python3's standard library. Rerun it
# whenever the image changes; the build folder is ./build unless
# JULIA_BUILD_DIR names another.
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
install_missing_packages "${VIEWER_PACKAGES[@]}" libgtest-dev python3
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
cmake --build "$build" --target julia-viewer sdl_spy -j "$(nproc)"
build="$(cd "$build" && pwd)"

raw="$(mktemp -d)"
trap 'rm -rf "$raw"' EXIT

for n in "${frames[@]}"; do
  # The viewer takes one event after each frame it shows, so a quit queued at
  # the n-th poll ends it right after the n-th frame.
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen \
    LD_PRELOAD="$build/tests/libsdl_spy.so" JULIA_SPY_NO_DELAY=1 \
    JULIA_SPY_QUIT_AT_POLL="$n" JULIA_SPY_DUMP_AT_UPDATE="$n" \
    JULIA_SPY_DUMP="$raw/frame-$n.bgra" \
    timeout 60 "$build/julia-viewer"
  if [ ! -s "$raw/frame-$n.bgra" ]; then
    echo "The viewer showed no frame $n." >&2
    exit 1
  fi
done

mkdir -p "$out"
/usr/bin/python3 - "$raw" "$out" "$icons" "$app_id" "${frames[@]}" <<'PYTHON'
"""Turns the raw frames (b, g, r, a per pixel) into small PNG files."""
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 640, 480
GAP = 8  # transparent columns between the frames of the strip

raw_dir, out_dir, icon_dir, app_id = sys.argv[1:5]
numbers = sys.argv[5:]
ICON_SIZES = (16, 32, 48, 64, 128, 256)


def load(path):
    """One frame as rows of (r, g, b) tuples."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) != WIDTH * HEIGHT * 4:
        sys.exit(f"{path}: {len(data)} bytes, not a {WIDTH} x {HEIGHT} frame")
    return [[(data[i + 2], data[i + 1], data[i])
             for i in range(row, row + WIDTH * 4, 4)]
            for row in range(0, len(data), WIDTH * 4)]


def chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body +
            struct.pack(">I", zlib.crc32(kind + body)))


def write_png(path, rows):
    """Writes rows of (r, g, b) tuples, None for a transparent pixel.

    The viewer's images have few colours, so they go out as a palette PNG when
    they fit in 256 entries, and as 8-bit RGBA otherwise. Every row is left
    unfiltered: on these images that compresses best.
    """
    height, width = len(rows), len(rows[0])
    colours = sorted({p for row in rows for p in row},
                     key=lambda p: (p is not None, p))
    if len(colours) <= 256:
        index = {p: i for i, p in enumerate(colours)}
        header = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
        extra = chunk(b"PLTE", b"".join(
            bytes(p if p is not None else (0, 0, 0)) for p in colours))
        if colours[0] is None:
            extra += chunk(b"tRNS", b"\x00")
        pixels = b"".join(b"\x00" + bytes(index[p] for p in row)
                          for row in rows)
    else:
        header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
        extra = b""
        pixels = b"".join(
            b"\x00" + b"".join(bytes(p + (255,)) if p is not None
                               else b"\x00\x00\x00\x00" for p in row)
            for row in rows)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
           chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)
    print(f"{path}: {width} x {height}, {len(png)} bytes")


frames = [load(f"{raw_dir}/frame-{n}.bgra") for n in numbers]
write_png(f"{out_dir}/julia.png", frames[-1])

# Frames keep their full size, pixel for pixel: scaling the early ones down
# would either lose their dots or make them look denser than they are.
strip = []
for y in range(HEIGHT):
    row = []
    for k, frame in enumerate(frames):
        if k:
            row += [None] * GAP
        row += frame[y]
    strip.append(row)
write_png(f"{out_dir}/refinement.png", strip)


def shrink_axis(lines, size):
    """Scales each line (a list of (r, g, b)) down to `size` pixels.

    Each new pixel is the mean of the old pixels it covers, weighted by how
    much of each it covers: an area average, which keeps the set's thin
    filaments as a blend instead of dropping or aliasing them.
    """
    out = []
    for line in lines:
        scale = len(line) / size
        new = []
        for i in range(size):
            start, end = i * scale, (i + 1) * scale
            total = [0.0, 0.0, 0.0]
            j = int(start)
            while j < end:
                weight = min(end, j + 1) - max(start, j)
                for c in range(3):
                    total[c] += line[j][c] * weight
                j += 1
            new.append(tuple(int(t / scale + 0.5) for t in total))
        out.append(new)
    return out


def shrink(rows, size):
    """Scales a square image down to size x size, rows then columns."""
    narrow = shrink_axis(rows, size)
    columns = shrink_axis([list(c) for c in zip(*narrow)], size)
    return [list(r) for r in zip(*columns)]


# The set lies in the middle of the frame, so its middle square is the icon.
finished = frames[-1]
left = (WIDTH - HEIGHT) // 2
square = [row[left:left + HEIGHT] for row in finished]
for size in ICON_SIZES:
    folder = f"{icon_dir}/{size}x{size}"
    os.makedirs(folder, exist_ok=True)
    write_png(f"{folder}/{app_id}.png", shrink(square, size))
PYTHON
