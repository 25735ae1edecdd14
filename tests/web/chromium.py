"""Runs the site in headless Chromium, driven by Selenium's WebDriver client
through Chromium's own chromedriver, and watched over the DevTools protocol
where WebDriver has no word for it (execute_cdp_cmd). Used by the browser
tests (page_test.py) and the timings (bench/web_timings.py).

Each run lives in a network namespace of its own that holds only loopback:
a browser on a fresh profile sends requests to outside hosts in the
background, and a test must neither depend on the network nor touch it.
The site is served from that namespace's loopback, and chromedriver is
reached there too.
"""

import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import zlib

from selenium import webdriver
from selenium.common.exceptions import TimeoutException, WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.wait import WebDriverWait

# Every frame the page presents is read from inside the frame: SDL's WebGL
# context does not keep its drawing buffer, so once the browser has
# composited it the canvas reads back black. The page's draws are seen by
# wrapping WebGL's draw calls (SDL's own names are minified in the .wasm's
# imports), and the frame is read in a microtask after the first draw, when
# the program has handed control back to the browser (SDL_RenderPresent
# yields) and before the browser composites. The page's console lines and
# uncaught errors are kept too. This runs before any script of the page.
HOOK = r"""
(() => {
  // read: false keeps only each frame's time (the timings).
  const watch = { frames: [], contexts: [], console: [], errors: [],
                  read: true };
  window.__watch = watch;
  let pending = false;
  const read = (gl) => {
    pending = false;
    if (!watch.read) {
      watch.frames.push({ at: performance.now() });
      return;
    }
    const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
    const pixels = new Uint8Array(w * h * 4);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    watch.frames.push({ width: w, height: h, pixels, at: performance.now() });
  };
  for (const type of [self.WebGLRenderingContext, self.WebGL2RenderingContext]) {
    if (!type) continue;
    for (const name of ['drawArrays', 'drawElements']) {
      const draw = type.prototype[name];
      type.prototype[name] = function (...args) {
        const result = draw.apply(this, args);
        if (!pending) {
          pending = true;
          queueMicrotask(() => read(this));
        }
        return result;
      };
    }
  }
  // A frame drawn some other way than WebGL (SDL's software path puts its
  // pixels on a 2D canvas) is counted too, without its pixels.
  const proto = CanvasRenderingContext2D.prototype;
  for (const name of ['putImageData', 'drawImage', 'fillRect']) {
    const draw = proto[name];
    proto[name] = function (...args) {
      watch.frames.push({ at: performance.now(), kind: '2d' });
      return draw.apply(this, args);
    };
  }
  // How long the page waits for its WebGL context.
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const start = performance.now();
    const context = getContext.apply(this, args);
    watch.contexts.push({ kind: args[0], start, end: performance.now(),
                          made: context !== null });
    return context;
  };
  for (const level of ['log', 'warn', 'error', 'info']) {
    const write = console[level];
    console[level] = function (...args) {
      watch.console.push(args.map(String).join(' '));
      return write.apply(this, args);
    };
  }
  addEventListener('error', (event) => watch.errors.push(
    `${event.message} (${event.filename}:${event.lineno})`));
  addEventListener('unhandledrejection', (event) => watch.errors.push(
    `unhandled rejection: ${event.reason}`));
  // One frame, RGBA, bottom row first, as WebGL reads it: compressed
  // (raw deflate), which carries it out of the page four times faster, and
  // as base64.
  watch.frame = async (i) => {
    const stream = new Blob([watch.frames[i].pixels]).stream()
      .pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
    }
    return btoa(text);
  };
})();
"""


def in_private_network():
    """Re-runs this program in a network namespace of its own that holds
    only loopback, unless it runs in one already; returns only there."""
    if os.environ.get("JULIA_WEB_PRIVATE_NETWORK") != "1":
        command = ["unshare", "--net"]
        if os.geteuid() != 0:
            command.append("--map-root-user")
        env = dict(os.environ, JULIA_WEB_PRIVATE_NETWORK="1")
        os.execvpe(command[0], command + [sys.executable] + sys.argv, env)
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    # /proc/net is this process's namespace's (/sys is the mounter's).
    with open("/proc/net/dev") as devices:
        links = sorted(line.split(":")[0].strip()
                       for line in devices.readlines()[2:])
    if links != ["lo"]:
        raise SystemExit(f"the private network holds more than loopback: {links}")


class Site:
    """The site's folder served on loopback, as python3 -m http.server
    serves it."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.origin = f"http://127.0.0.1:{self.server.server_port}"
        self.thread = threading.Thread(target=self.server.serve_forever,
                                       daemon=True)
        self.thread.start()

    def close(self):
        """Stops serving: from then on the port refuses every connection."""
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):  # noqa: A002 (the base's name)
        pass


class ProtocolError(Exception):
    pass


class Browser:
    """Headless Chromium on a fresh profile, in one tab that is watched from
    before its first script."""

    def __init__(self, extra_flags=(), width=900, height=800):
        self.profile = tempfile.mkdtemp(prefix="julia-chromium-")
        self.log_path = os.path.join(self.profile, "chromedriver.log")
        options = webdriver.ChromeOptions()
        options.binary_location = (os.environ.get("JULIA_CHROMIUM")
                                   or shutil.which("chromium") or "chromium")
        for flag in [
            "--headless=new",
            f"--user-data-dir={self.profile}/profile",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-extensions",
            # Software WebGL: the same on every machine, no GPU needed.
            "--use-angle=swiftshader",
            "--enable-unsafe-swiftshader",
            f"--window-size={width},{height}",
            "--force-device-scale-factor=1",
        ] + (["--no-sandbox"] if os.geteuid() == 0 else []) + list(extra_flags):
            options.add_argument(flag)
        # The DevTools events of the tab (Network.*), as chromedriver logs them.
        options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
        service = Service(shutil.which("chromedriver") or "/usr/bin/chromedriver",
                          log_path=self.log_path)
        self.events = []
        try:
            self.driver = webdriver.Chrome(service=service, options=options)
        except WebDriverException as error:
            raise ProtocolError(f"starting Chromium: {error.msg}\n"
                                + self.output()[-4000:]) from error
        # The tab opens on Chromium's new-tab page, whose own requests are
        # none of the site's.
        self.navigate("about:blank")
        self.driver.get_log("performance")
        self.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": HOOK})

    def cdp(self, method, params=None):
        """One DevTools call on the tab."""
        try:
            return self.driver.execute_cdp_cmd(method, params or {})
        except WebDriverException as error:
            raise ProtocolError(f"{method}: {error.msg}") from error

    def navigate(self, url):
        """Opens url in the tab; returns once its document has loaded."""
        try:
            self.driver.get(url)
        except WebDriverException as error:
            raise ProtocolError(f"navigating to {url}: {error.msg}") from error

    def reload(self):
        try:
            self.driver.refresh()
        except WebDriverException as error:
            raise ProtocolError(f"reloading: {error.msg}") from error

    def evaluate(self, expression):
        """The value of a JavaScript expression in the tab, its promise
        awaited."""
        reply = self.cdp("Runtime.evaluate", {
            "expression": expression, "returnByValue": True,
            "awaitPromise": True})
        if "exceptionDetails" in reply:
            raise ProtocolError(f"{expression}: {reply['exceptionDetails']}")
        return reply["result"].get("value")

    def wait_for(self, condition, timeout, what):
        """Waits, at most timeout seconds, until condition() holds; it is
        tried every 0.1 s."""
        try:
            WebDriverWait(self.driver, timeout, poll_frequency=0.1).until(
                lambda _: condition())
        except TimeoutException:
            raise ProtocolError(
                f"timed out after {timeout} s waiting for {what}") from None

    def wait_for_expression(self, expression, timeout, what=None):
        """Waits, at most timeout seconds, until the expression is true in
        the tab."""
        self.wait_for(lambda: self.evaluate(expression), timeout,
                      what or expression)

    def devtools_events(self, method):
        """The parameters of every DevTools event of that name the tab has
        sent so far."""
        for entry in self.driver.get_log("performance"):
            self.events.append(json.loads(entry["message"])["message"])
        return [e["params"] for e in self.events if e["method"] == method]

    def requested_urls(self):
        return [e["request"]["url"]
                for e in self.devtools_events("Network.requestWillBeSent")]

    def responses(self):
        """{url: response} of every answered request so far, the last
        answer of each."""
        return {e["response"]["url"]: e["response"]
                for e in self.devtools_events("Network.responseReceived")}

    def uncaught_exceptions(self):
        return self.evaluate("__watch.errors")

    def console_lines(self):
        return self.evaluate("__watch.console")

    def frame_count(self):
        return self.evaluate("__watch.frames.length")

    def frame(self, index):
        """Frame index as the program draws it: top row first, each pixel
        b, g, r, a (SDL_PIXELFORMAT_ARGB8888 in memory)."""
        width, height = self.evaluate(
            f"[__watch.frames[{index}].width, __watch.frames[{index}].height]")
        if width is None:
            raise ProtocolError(f"frame {index + 1} was not drawn with WebGL")
        rgba = zlib.decompress(
            base64.b64decode(self.evaluate(f"__watch.frame({index})")), -15)
        bgra = bytearray(len(rgba))
        bgra[0::4] = rgba[2::4]
        bgra[1::4] = rgba[1::4]
        bgra[2::4] = rgba[0::4]
        bgra[3::4] = rgba[3::4]
        row = width * 4
        return width, height, b"".join(
            bytes(bgra[y * row:(y + 1) * row]) for y in range(height - 1, -1, -1))

    def screenshot(self):
        return base64.b64decode(self.cdp("Page.captureScreenshot",
                                         {"format": "png"})["data"])

    def output(self):
        """What chromedriver and Chromium logged."""
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    def close(self):
        if hasattr(self, "driver"):
            try:
                self.driver.quit()
            except WebDriverException:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)
