#!/usr/bin/python3
"""How long the site takes in headless Chromium (software WebGL), from the
navigation to the first and to the 64th frame, and where the first frame's
time goes: the WebGL context, then the time from the context to the first
draw; and the mean gap between frames. Run by hand after a web build, not
by CTest:

  bench/web_timings.py [SITE [RUNS]]     (default build-web/site, 5 runs)

Each run is a fresh browser on a fresh profile in a private network, as in
the tests. Times are milliseconds since the navigation started; the runs
are made once with each frame only timed, and once with each frame also
read back as the tests read it.
"""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "web"))
from chromium import Browser, Site, in_private_network  # noqa: E402

FRAMES = 64

# When the .wasm is compiled and instantiated, seen from the page.
WASM_HOOK = r"""
(() => {
  __watch.read = READ;
  const times = {};
  window.__wasm = times;
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const original = WebAssembly[name];
    WebAssembly[name] = function (...args) {
      times.start = times.start ?? performance.now();
      return original.apply(this, args).then((result) => {
        times.ready = performance.now();
        return result;
      });
    };
  }
})();
"""


def one_run(site, read):
    server = Site(site)
    browser = Browser()
    try:
        browser.cdp("Page.addScriptToEvaluateOnNewDocument", {
            "source": WASM_HOOK.replace("READ", "true" if read else "false")})
        browser.navigate(f"{server.origin}/index.html")
        browser.wait_for_expression(f"__watch.frames.length >= {FRAMES}", 120)
        return browser.evaluate(f"""(() => {{
          const nav = performance.getEntriesByType('navigation')[0];
          const wasm = performance.getEntriesByType('resource')
            .find((r) => r.name.endsWith('.wasm'));
          const context = __watch.contexts.find((c) => c.made);
          return {{
            page: nav.responseEnd,
            wasm_fetched: wasm.responseEnd,
            wasm_start: __wasm.start,
            wasm_ready: __wasm.ready,
            context_start: context.start,
            context_made: context.end,
            first_frame: __watch.frames[0].at,
            last_frame: __watch.frames[{FRAMES - 1}].at,
          }};
        }})()""")
    finally:
        browser.close()
        server.close()


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else "build-web/site"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    in_private_network()
    for read in (False, True):
        print("Frames read back as the tests read them (readPixels):" if read
              else "Frames only timed:")
        table([one_run(site, read) for _ in range(runs)], runs)


def table(results, runs):
    names = list(results[0])
    print("ms since navigation  " + "  ".join(f"run {i + 1:>2}" for i in range(runs))
          + "   median")
    for name in names:
        values = [r[name] for r in results]
        print(f"{name:<20}" + "".join(f"{v:8.0f}" for v in values)
              + f"{statistics.median(values):9.0f}")
    contexts = [r["context_made"] - r["context_start"] for r in results]
    to_draw = [r["first_frame"] - r["context_made"] for r in results]
    passes = [r["last_frame"] - r["first_frame"] for r in results]
    print(f"WebGL context creation: median {statistics.median(contexts):.0f} ms"
          f" (min {min(contexts):.0f}, max {max(contexts):.0f})")
    print(f"context made to first draw: median {statistics.median(to_draw):.1f} ms"
          f" (min {min(to_draw):.1f}, max {max(to_draw):.1f})")
    print(f"first to 64th frame: median {statistics.median(passes):.0f} ms"
          f" (63 waits of 50 ms: 3150 ms); mean gap between frames:"
          f" {statistics.mean(passes) / (FRAMES - 1):.1f} ms")


if __name__ == "__main__":
    main()
