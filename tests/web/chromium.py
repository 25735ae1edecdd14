"""Runs the site in headless Chromium and watches it over the DevTools
protocol (on a pipe: --remote-debugging-pipe), with Python's standard
library only. Used by the browser tests (page_test.py) and the timings
(bench/web_timings.py).

Each run lives in a network namespace of its own that holds only loopback:
a browser on a fresh profile sends requests to outside hosts in the
background, and a test must neither depend on the network nor touch it.
The site is served from that namespace's loopback.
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
import time

# Every frame the page presents is read from inside the frame: SDL's WebGL
# context does not keep its drawing buffer, so once the browser has
# composited it the canvas reads back black. The page's draws are seen by
# wrapping WebGL's draw calls (SDL's own names are minified in the .wasm's
# imports), and the frame is read in a microtask after the first draw, when
# the program has handed control back to the browser (SDL_RenderPresent
# yields) and before the browser composites. This runs before any script of
# the page.
HOOK = r"""
(() => {
  // read: false keeps only each frame's time (the timings).
  const watch = { frames: [], contexts: [], read: true };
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
  // One frame as base64: RGBA, bottom row first, as WebGL reads it.
  watch.frame = (i) => {
    const pixels = watch.frames[i].pixels;
    let text = '';
    for (let at = 0; at < pixels.length; at += 0x8000) {
      text += String.fromCharCode.apply(null, pixels.subarray(at, at + 0x8000));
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
        self.server.shutdown()
        self.server.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):  # noqa: A002 (the base's name)
        pass


class ProtocolError(Exception):
    pass


class Browser:
    """Headless Chromium on a fresh profile, driven over a pipe."""

    def __init__(self, extra_flags=(), width=900, height=800):
        self.profile = tempfile.mkdtemp(prefix="julia-chromium-")
        flags = [
            "--headless=new",
            "--remote-debugging-pipe",
            f"--user-data-dir={self.profile}",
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
        ]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        flags += list(extra_flags)
        # The browser reads commands on its fd 3 and writes on its fd 4.
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def give_pipes():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        self.log = tempfile.TemporaryFile()
        # Started before any thread of this program: the fds are arranged in
        # the child before it runs Chromium. Python's own fds do not survive
        # the exec (they are not inheritable); 3 and 4 do.
        self.process = subprocess.Popen(
            [os.environ.get("JULIA_CHROMIUM") or shutil.which("chromium")
             or "chromium"] + flags + ["about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
            close_fds=False, preexec_fn=give_pipes)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.next_id = 0
        self.replies = {}
        self.events = []
        self.changed = threading.Condition()
        self.closed = False
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        buffer = b""
        while True:
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                break
            buffer += chunk
            *messages, buffer = buffer.split(b"\0")
            with self.changed:
                for message in messages:
                    message = json.loads(message)
                    if "id" in message:
                        self.replies[message["id"]] = message
                    else:
                        self.events.append(message)
                self.changed.notify_all()
        with self.changed:
            self.closed = True
            self.changed.notify_all()

    def call(self, method, params=None, session=None, timeout=60):
        with self.changed:
            self.next_id += 1
            number = self.next_id
        message = {"id": number, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        with self.changed:
            if not self.changed.wait_for(
                    lambda: number in self.replies or self.closed, timeout):
                raise ProtocolError(f"{method}: no answer in {timeout} s")
            if number not in self.replies:
                raise ProtocolError(f"{method}: the browser has gone")
            reply = self.replies.pop(number)
        if "error" in reply:
            raise ProtocolError(f"{method}: {reply['error']}")
        return reply["result"]

    def wait_for(self, condition, timeout, what):
        """Waits, at most timeout seconds, until condition() holds; it is
        tried again whenever the browser sends anything, and at least every
        0.1 s."""
        deadline = time.monotonic() + timeout
        while not condition():
            left = deadline - time.monotonic()
            if left <= 0:
                raise ProtocolError(f"timed out after {timeout} s waiting for {what}")
            with self.changed:
                self.changed.wait(min(left, 0.1))

    def events_named(self, method, session=None):
        with self.changed:
            return [e["params"] for e in self.events
                    if e["method"] == method
                    and (session is None or e.get("sessionId") == session)]

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except ProtocolError:
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        shutil.rmtree(self.profile, ignore_errors=True)

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")


class Page:
    """A new tab of the browser, watched from before its first script."""

    def __init__(self, browser):
        self.browser = browser
        target = browser.call("Target.createTarget", {"url": "about:blank"})
        self.session = browser.call("Target.attachToTarget", {
            "targetId": target["targetId"], "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Network"):
            self.call(f"{domain}.enable")
        self.call("Page.addScriptToEvaluateOnNewDocument", {"source": HOOK})

    def call(self, method, params=None, timeout=60):
        return self.browser.call(method, params, self.session, timeout)

    def navigate(self, url):
        reply = self.call("Page.navigate", {"url": url})
        if reply.get("errorText"):
            raise ProtocolError(f"navigating to {url}: {reply['errorText']}")
        # Once the tab shows the new document, what is evaluated runs there,
        # not in about:blank.
        self.browser.wait_for(
            lambda: any(e["frame"]["url"] == url and "parentId" not in e["frame"]
                        for e in self.events("Page.frameNavigated")),
            60, f"the tab to show {url}")

    def evaluate(self, expression):
        reply = self.call("Runtime.evaluate", {
            "expression": expression, "returnByValue": True,
            "awaitPromise": True})
        if "exceptionDetails" in reply:
            raise ProtocolError(f"{expression}: {reply['exceptionDetails']}")
        return reply["result"].get("value")

    def wait_for(self, expression, timeout, what=None):
        """Waits, at most timeout seconds, until the expression is true in
        the page."""
        self.browser.wait_for(lambda: self.evaluate(expression), timeout,
                              what or expression)

    def events(self, method):
        return self.browser.events_named(method, self.session)

    def uncaught_exceptions(self):
        return [e["exceptionDetails"] for e in self.events("Runtime.exceptionThrown")]

    def console_lines(self):
        return [" ".join(str(a.get("value", a.get("description", "")))
                         for a in e["args"])
                for e in self.events("Runtime.consoleAPICalled")]

    def requested_urls(self):
        return [e["request"]["url"] for e in self.events("Network.requestWillBeSent")]

    def frame_count(self):
        return self.evaluate("__watch.frames.length")

    def frame(self, index):
        """Frame index as the program draws it: top row first, each pixel
        b, g, r, a (SDL_PIXELFORMAT_ARGB8888 in memory)."""
        width, height = self.evaluate(
            f"[__watch.frames[{index}].width, __watch.frames[{index}].height]")
        if width is None:
            raise ProtocolError(f"frame {index + 1} was not drawn with WebGL")
        rgba = base64.b64decode(self.evaluate(f"__watch.frame({index})"))
        bgra = bytearray(len(rgba))
        bgra[0::4] = rgba[2::4]
        bgra[1::4] = rgba[1::4]
        bgra[2::4] = rgba[0::4]
        bgra[3::4] = rgba[3::4]
        row = width * 4
        return width, height, b"".join(
            bytes(bgra[y * row:(y + 1) * row]) for y in range(height - 1, -1, -1))

    def screenshot(self):
        reply = self.call("Page.captureScreenshot", {"format": "png"})
        return base64.b64decode(reply["data"])

