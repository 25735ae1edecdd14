#!/usr/bin/python3
"""The site in headless Chromium, as a visitor meets it:

  page_test.py frames SITE GOLDENS [--flip-bit]
      every frame the page presents, checked against the SHA-256 goldens of
      the Linux tests (GOLDENS, in sha256sum's format): the 64 frames one
      after another, and the last one.
      --flip-bit changes one bit of the last frame before it is checked, so
      the comparison itself is seen to fail on a one-bit difference.
  page_test.py page SITE
      the page's title and the window's, the canvas's size (its own and on
      the page), the favicon, nothing requested from another site.
  page_test.py no-webgl SITE
      without WebGL: the program's report line on the page, no frame, no
      uncaught exception.
  page_test.py screenshot SITE PNG
      the page with the finished image, for the README.

Each run is a fresh browser with a fresh profile in a network namespace of
its own (see chromium.py). Exits 0 if every check holds; prints each
failed check.
"""

import hashlib
import os
import sys

from chromium import Browser, Page, ProtocolError, Site, in_private_network

FRAMES = 64
WIDTH, HEIGHT = 640, 480
# Software WebGL, a cold start and a busy machine: well above the 3.2 s the
# passes take, and only ever waited for a condition.
TIMEOUT = 120
REPORT = "Error in CSDL::CreateRenderer : Couldn't find matching render driver"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print(f"FAILED: {message}")
    return condition


def open_site(site, flags=()):
    server = Site(site)
    browser = Browser(flags)
    page = Page(browser)
    page.navigate(f"{server.origin}/index.html")
    return server, browser, page


def read_goldens(path):
    """{file name: SHA-256} from a file in sha256sum's format."""
    with open(path) as goldens:
        return {name: digest for digest, name in
                (line.split() for line in goldens if line.strip())}


def frames(page, goldens_path, flip_bit):
    goldens = read_goldens(goldens_path)
    page.wait_for(f"__watch.frames.length >= {FRAMES}", TIMEOUT,
                  f"{FRAMES} frames")
    all_frames = hashlib.sha256()
    for index in range(FRAMES):
        width, height, frame = page.frame(index)
        if not check((width, height) == (WIDTH, HEIGHT),
                     f"frame {index + 1} is {width} x {height}"):
            return
        if flip_bit and index == FRAMES - 1:
            # One bit of the centre pixel's green.
            frame = bytearray(frame)
            frame[(HEIGHT // 2 * WIDTH + WIDTH // 2) * 4 + 1] ^= 1
        all_frames.update(frame)
    for name, digest, differs in (
            ("all-frames.raw", all_frames.hexdigest(),
             f"the {FRAMES} frames differ"),
            ("finished.raw", hashlib.sha256(frame).hexdigest(),
             "the finished frame differs")):
        print(f"{name}: {digest}")
        check(digest == goldens[name], f"{differs} from the golden")
    # The idle wait presents nothing: still 64 after the frames were read.
    count = page.frame_count()
    check(count == FRAMES, f"{count} frames presented, not {FRAMES}")


def page_itself(page, origin):
    page.wait_for("__watch.frames.length >= 1", TIMEOUT, "the first frame")
    # The page's own title, shown while it loads, and the window's, which
    # SDL gives the page once the program has opened its window.
    own = page.evaluate(
        "fetch(location.href).then(r => r.text()).then(text =>"
        " new DOMParser().parseFromString(text, 'text/html').title)")
    check(own == "Julia", f"the page's title is {own!r}")
    title = page.evaluate("document.title")
    check(title == "Julia", f"the window's title is {title!r}")
    size = page.evaluate(
        "(() => { const c = document.getElementById('canvas');"
        " const box = c.getBoundingClientRect();"
        " return [c.width, c.height, box.width, box.height]; })()")
    check(size == [WIDTH, HEIGHT, WIDTH, HEIGHT],
          f"the canvas is {size[0]} x {size[1]}, shown at {size[2]} x {size[3]}")
    icon = page.evaluate(
        "fetch(document.querySelector('link[rel=icon]').href)"
        ".then(r => r.ok && r.headers.get('Content-Type'))")
    check(icon == "image/png", f"the favicon: {icon!r}")
    outside = [url for url in page.requested_urls()
               if not url.startswith(origin + "/")]
    check(not outside, f"requests to another site: {outside}")
    check(not page.uncaught_exceptions(),
          f"uncaught exceptions: {page.uncaught_exceptions()}")


def no_webgl(page):
    # The line reaches the console and the page together: whichever is
    # first, the program has printed it.
    page.browser.wait_for(
        lambda: page.console_lines() or page.evaluate(
            "document.getElementById('output')?.textContent.length > 0"),
        TIMEOUT, "the program's output")
    shown = page.evaluate("document.getElementById('output').innerText")
    visible = page.evaluate(
        "(() => { const box = document.getElementById('output')"
        ".getBoundingClientRect(); return box.width > 0 && box.height > 0"
        " && box.bottom <= innerHeight; })()")
    print(f"on the page: {shown!r}")
    check(shown == REPORT + "\n", f"the page shows {shown!r}")
    check(visible, "the report line is not in view")
    check(REPORT in page.console_lines(), "the report line is not in the console")
    check(page.frame_count() == 0, f"{page.frame_count()} frames drawn")
    check(not page.uncaught_exceptions(),
          f"uncaught exceptions: {page.uncaught_exceptions()}")


def screenshot(page, path):
    page.wait_for(f"__watch.frames.length >= {FRAMES}", TIMEOUT,
                  f"{FRAMES} frames")
    with open(path, "wb") as file:
        file.write(page.screenshot())
    print(f"wrote {path}")


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    mode, site = argv[1], argv[2]
    in_private_network()
    flags = ["--disable-webgl"] if mode == "no-webgl" else []
    server, browser, page = open_site(site, flags)
    try:
        if mode == "frames":
            frames(page, argv[3], "--flip-bit" in argv[4:])
        elif mode == "page":
            page_itself(page, server.origin)
        elif mode == "no-webgl":
            no_webgl(page)
        elif mode == "screenshot":
            screenshot(page, argv[3])
        else:
            raise SystemExit(__doc__)
    except ProtocolError as error:
        check(False, str(error))
        print(browser.output()[-4000:])
    finally:
        browser.close()
        server.close()
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
