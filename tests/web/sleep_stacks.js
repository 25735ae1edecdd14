// Linked into the asyncify check's page only, after the runtime and before
// main runs: at each sleep, the names of the .wasm's functions on the stack,
// for page_test.py asyncify-only.
Module['sleeps'] = 0;
Module['sleepingFunctions'] = {};
Error.stackTraceLimit = Infinity;
(function () {
  var handleSleep = Asyncify.handleSleep;
  Asyncify.handleSleep = function () {
    // Once as the sleep starts (the stack unwinds), not again as it ends.
    if (Asyncify.state === Asyncify.State.Normal) {
      new Error().stack.split('\n').forEach(function (line) {
        var frame = /^\s*at (.*) \(.*:wasm-function\[\d+\]:0x[0-9a-f]+\)$/.exec(line);
        if (frame) Module['sleepingFunctions'][frame[1]] = true;
      });
      Module['sleeps']++;
    }
    return handleSleep.apply(this, arguments);
  };
})();
