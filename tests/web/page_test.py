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
  page_test.py installable SITE
      what Chromium says of the page as an app: no installability error,
      and the manifest without errors, standalone, with its icons.
  page_test.py offline SITE GOLDENS
      the service worker becomes active and caches every file of the site
      (and only it) under a cache of its own, having removed an older one;
      then, with the server stopped, a reload draws the 64 frames exactly,
      every file from the worker.
  page_test.py asyncify-only CHECK LIST
      CHECK is the program linked as the page is, keeping its functions'
      names and noting those on the stack at each sleep (sleep_stacks.js):
      through the 64 passes and into the idle wait, they are the functions
      of LIST (the asyncify only-list, one a line), no more, no fewer.
  page_test.py screenshot SITE PNG
      the page with the finished image, for the README.

Each run is a fresh browser with a fresh profile in a network namespace of
its own (see chromium.py). Exits 0 if every check holds; prints each
failed check.
"""

import hashlib
import json
import os
import sys

from chromium import Browser, ProtocolError, Site, in_private_network

FRAMES = 64
WIDTH, HEIGHT = 640, 480
# Software WebGL, a cold start and a busy machine: well above the 3.5 s the
# passes take, and only ever waited for a condition; an error on the page
# ends the wait at once.
TIMEOUT = 120
REPORT = "Error in CSDL::CreateRenderer : Couldn't find matching render driver"
# The service worker's caches are named with this prefix; the site's origin
# may hold caches of others, which it leaves alone.
CACHE_PREFIX = "julia-viewer-"
WORKER = "sw.js"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print(f"FAILED: {message}")
    return condition


def read_goldens(path):
    """{file name: SHA-256} from a file in sha256sum's format."""
    with open(path) as goldens:
        return {name: digest for digest, name in
                (line.split() for line in goldens if line.strip())}


def wait_for_frames(browser, count):
    """Waits until the page has presented count frames; an uncaught error
    on the page, or a file that could not be loaded, fails at once."""
    browser.wait_for(
        lambda: browser.frame_count() >= count or browser.uncaught_exceptions()
        or browser.devtools_events("Network.loadingFailed"),
        TIMEOUT, f"{count} frame(s)")
    failed = [e.get("errorText")
              for e in browser.devtools_events("Network.loadingFailed")]
    errors = browser.uncaught_exceptions()
    if errors or failed:
        raise ProtocolError(f"the page failed after {browser.frame_count()} "
                            f"frame(s): {errors} {failed}")


def frames(browser, goldens_path, flip_bit=False):
    goldens = read_goldens(goldens_path)
    wait_for_frames(browser, FRAMES)
    all_frames = hashlib.sha256()
    for index in range(FRAMES):
        width, height, frame = browser.frame(index)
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
    count = browser.frame_count()
    check(count == FRAMES, f"{count} frames presented, not {FRAMES}")


def page_itself(browser, origin):
    wait_for_frames(browser, 1)
    # The page's own title, shown while it loads, and the window's, which
    # SDL gives the page once the program has opened its window.
    own = browser.evaluate(
        "fetch(location.href).then(r => r.text()).then(text =>"
        " new DOMParser().parseFromString(text, 'text/html').title)")
    check(own == "Julia", f"the page's title is {own!r}")
    title = browser.evaluate("document.title")
    check(title == "Julia", f"the window's title is {title!r}")
    size = browser.evaluate(
        "(() => { const c = document.getElementById('canvas');"
        " const box = c.getBoundingClientRect();"
        " return [c.width, c.height, box.width, box.height]; })()")
    check(size == [WIDTH, HEIGHT, WIDTH, HEIGHT],
          f"the canvas is {size[0]} x {size[1]}, shown at {size[2]} x {size[3]}")
    icon = browser.evaluate(
        "fetch(document.querySelector('link[rel=icon]').href)"
        ".then(r => r.ok && r.headers.get('Content-Type'))")
    check(icon == "image/png", f"the favicon: {icon!r}")
    outside = [url for url in browser.requested_urls()
               if not url.startswith(origin + "/")]
    check(not outside, f"requests to another site: {outside}")
    check(not browser.uncaught_exceptions(),
          f"uncaught exceptions: {browser.uncaught_exceptions()}")


def no_webgl(browser):
    # The line reaches the console and the page together: whichever is
    # first, the program has printed it.
    browser.wait_for(
        lambda: browser.console_lines() or browser.evaluate(
            "document.getElementById('output')?.textContent.length > 0"),
        TIMEOUT, "the program's output")
    shown = browser.evaluate("document.getElementById('output').innerText")
    visible = browser.evaluate(
        "(() => { const box = document.getElementById('output')"
        ".getBoundingClientRect(); return box.width > 0 && box.height > 0"
        " && box.bottom <= innerHeight; })()")
    print(f"on the page: {shown!r}")
    check(shown == REPORT + "\n", f"the page shows {shown!r}")
    check(visible, "the report line is not in view")
    check(REPORT in browser.console_lines(),
          "the report line is not in the console")
    check(browser.frame_count() == 0, f"{browser.frame_count()} frames drawn")
    check(not browser.uncaught_exceptions(),
          f"uncaught exceptions: {browser.uncaught_exceptions()}")


def installable(browser, origin):
    errors = browser.cdp("Page.getInstallabilityErrors")["installabilityErrors"]
    print(f"installability errors: {errors}")
    check(errors == [], f"Chromium would not install the page: {errors}")
    manifest = browser.cdp("Page.getAppManifest")
    print(f"manifest {manifest['url']}: errors {manifest['errors']}")
    check(manifest["url"] == f"{origin}/manifest.json",
          f"the page's manifest is {manifest['url']!r}")
    check(manifest["errors"] == [], f"the manifest's errors: {manifest['errors']}")
    data = json.loads(manifest["data"] or "{}")
    check(data.get("display") == "standalone",
          f"the manifest's display is {data.get('display')!r}")
    check(data.get("start_url") == "index.html",
          f"the manifest starts at {data.get('start_url')!r}")
    # Each icon is served as what the manifest says it is.
    for icon in data.get("icons", []):
        size = browser.evaluate(
            f"new Promise((done) => {{ const image = new Image();"
            f" image.onload = () => done(image.naturalWidth + 'x'"
            f" + image.naturalHeight); image.onerror = () => done(null);"
            f" image.src = {json.dumps(icon['src'])}; }})")
        check(size == icon["sizes"],
              f"the icon {icon['src']} is {size}, not {icon['sizes']}")


def worker_caches(browser):
    """{cache name: [path of each cached file]} of the site's origin."""
    return browser.evaluate(
        "caches.keys().then((names) => Promise.all(names.map((name) =>"
        " caches.open(name).then((cache) => cache.keys()).then((requests) =>"
        " [name, requests.map((r) => new URL(r.url).pathname).sort()]))))"
        ".then(Object.fromEntries)")


def offline(browser, server, site, goldens_path):
    # What an older version of the site, and another site of the origin,
    # left behind.
    stale, foreign = CACHE_PREFIX + "0000000000000000", "another-app"
    browser.navigate(f"{server.origin}/manifest.json")
    browser.evaluate(
        f"Promise.all([{json.dumps(stale)}, {json.dumps(foreign)}].map((name) =>"
        " caches.open(name).then((cache) => cache.put('index.html',"
        " new Response('old'))))).then(() => true)")
    browser.navigate(f"{server.origin}/index.html")
    browser.wait_for(
        lambda: browser.evaluate(
            "navigator.serviceWorker.getRegistration()"
            ".then((r) => r?.active?.state === 'activated')"),
        TIMEOUT, "the service worker to become active")
    wait_for_frames(browser, FRAMES)
    caches = worker_caches(browser)
    ours = [name for name in caches if name.startswith(CACHE_PREFIX)]
    print(f"caches: {sorted(caches)}")
    check(len(ours) == 1 and stale not in ours,
          f"the worker's caches: {ours}, the older one not removed")
    check(foreign in caches, "another site's cache was removed")
    files = sorted("/" + name for name in os.listdir(site) if name != WORKER)
    if ours:
        check(caches[ours[0]] == files,
              f"the worker caches {caches[ours[0]]}, not the site's {files}")

    server.close()
    browser.reload()
    controlled = browser.evaluate("navigator.serviceWorker.controller !== null")
    check(controlled, "the reloaded page has no service worker")
    frames(browser, goldens_path)
    served = {url: response.get("fromServiceWorker")
              for url, response in browser.responses().items()}
    for name in files:
        if name.endswith((".html", ".js", ".wasm")):
            check(served.get(server.origin + name),
                  f"{name} did not come from the worker offline")


def asyncify_only(browser, list_path):
    with open(list_path) as names:
        listed = {line.strip() for line in names if line.strip()}
    try:
        wait_for_frames(browser, FRAMES)
        sleeps = browser.evaluate("Module.sleeps")
        browser.wait_for(lambda: browser.evaluate("Module.sleeps") >= sleeps + 2,
                         TIMEOUT, "two sleeps of the idle wait")
    finally:
        # What the list should be, even when a wrong one broke the page.
        seen = set(browser.evaluate("Object.keys(Module.sleepingFunctions)"))
        print("on the stack at a sleep:\n" + "\n".join(sorted(seen)))
    check(not seen - listed, f"not in {list_path}, though on the stack at a "
          f"sleep: {sorted(seen - listed)}")
    check(not listed - seen, f"in {list_path}, though on no stack at a sleep: "
          f"{sorted(listed - seen)}")


def screenshot(browser, path):
    wait_for_frames(browser, FRAMES)
    with open(path, "wb") as file:
        file.write(browser.screenshot())
    print(f"wrote {path}")


def run(mode, args, browser, server):
    site = args[0]
    # The offline test opens the site itself, after a visit of its own.
    if mode != "offline":
        browser.navigate(f"{server.origin}/index.html")
    if mode == "frames":
        frames(browser, args[1], "--flip-bit" in args[2:])
    elif mode == "page":
        page_itself(browser, server.origin)
    elif mode == "no-webgl":
        no_webgl(browser)
    elif mode == "installable":
        installable(browser, server.origin)
    elif mode == "offline":
        offline(browser, server, site, args[1])
    elif mode == "asyncify-only":
        asyncify_only(browser, args[1])
    elif mode == "screenshot":
        screenshot(browser, args[1])


def main(argv):
    modes = {"frames": 2, "page": 1, "no-webgl": 1, "installable": 1,
             "offline": 2, "asyncify-only": 2, "screenshot": 2}
    if len(argv) < 2 or len(argv) - 2 < modes.get(argv[1], 99):
        raise SystemExit(__doc__)
    mode, args = argv[1], argv[2:]
    in_private_network()
    server = Site(args[0])
    browser = None
    try:
        browser = Browser(["--disable-webgl"] if mode == "no-webgl" else [])
        run(mode, args, browser, server)
    except ProtocolError as error:
        check(False, str(error))
        if browser:
            print(browser.output()[-4000:])
    finally:
        if browser:
            browser.close()
        server.close()
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
