// Speed of the viewer's drawing code.
//
// BM_AllPasses draws the whole image, all 64 passes in Bayer order, with the
// program's own RenderJuliaPass into the global screen's buffer.
// BM_PlainLoopFloor computes the same image with the same arithmetic as one
// plain loop over doubles into a plain array: what the program costs when
// nothing but the escape iteration and one store per pixel is left. Both
// report nanoseconds per escape step (ns_per_step), so the two figures compare
// directly. BM_BuildPalette times the palette and BM_ScreenUpdate one
// screen.Update() on SDL's offscreen video driver.
//
// The drawing benchmarks need nothing from SDL: when no window is open they
// hand the global screen a buffer of their own. BM_ScreenUpdate opens the real
// screen (releasing that buffer first), and whatever buffer exists afterwards
// serves the drawing benchmarks too, so any order and any filter works.

// This file has its own main; SDL is not to rename it (as it does on
// platforms with an entry shim).
#define SDL_MAIN_HANDLED

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "display/color.h"
#include "display/screen.h"
#include "viewer/julia_pass.h"
#include "viewer/palette.h"
#include "viewer/refinement.h"

namespace {

constexpr int kPixelCount = kJuliaWidth * kJuliaHeight;

// Escape steps of the finished image, all pixels together. Checked once
// against the program's JuliaEscapeSteps before any drawing is timed.
constexpr std::int64_t kImageSteps = 1943782;

// Who owns screen.pixels: nobody yet, this file (a bare buffer, no SDL), or
// the screen itself (Init and CreateBuffer, released by Close).
enum class BufferOwner { kNone, kBench, kScreen };
BufferOwner buffer_owner = BufferOwner::kNone;

// Gives the global screen a 640 x 480 buffer unless it already has one.
void EnsureBuffer() {
  if (screen.pixels != nullptr) return;
  screen.width = kJuliaWidth;
  screen.height = kJuliaHeight;
  screen.pixels = new CColor[kPixelCount];
  buffer_owner = BufferOwner::kBench;
}

// Opens the real screen on SDL's offscreen driver, once. The bare buffer, if
// there is one, goes first, since CreateBuffer makes its own.
void EnsureSdlScreen() {
  if (buffer_owner == BufferOwner::kScreen) return;
  if (buffer_owner == BufferOwner::kBench) {
    delete[] screen.pixels;
    screen.pixels = nullptr;
  }
  screen.Init("Julia", kJuliaWidth, kJuliaHeight);
  screen.CreateBuffer();
  screen.Clear(CColor(0, 0, 0, 255));
  buffer_owner = BufferOwner::kScreen;
}

void ReleaseScreen() {
  if (buffer_owner == BufferOwner::kScreen) {
    screen.Close();
  } else if (buffer_owner == BufferOwner::kBench) {
    delete[] screen.pixels;
  }
  screen = CScreen();
  buffer_owner = BufferOwner::kNone;
}

// The program's palette, built once.
const CColor* Palette() {
  static CColor palette[kPaletteSize];
  static const bool built = (BuildPalette(palette), true);
  (void)built;
  return palette;
}

std::uint32_t Word(CColor c) {
  return static_cast<std::uint32_t>(c.a) << 24 |
         static_cast<std::uint32_t>(c.r) << 16 |
         static_cast<std::uint32_t>(c.g) << 8 | static_cast<std::uint32_t>(c.b);
}

// The program's drawing: all passes in order, into the global screen.
void DrawAllPasses(const CColor* palette) {
  for (int pass = 0; pass < kPassCount; ++pass) {
    RenderRefinementPass(pass, palette);
  }
}

// The same image as one plain loop: pass x0, y0 from cells[pass], the same
// lattice, the same operations in the same order as CComplex, one 0xAARRGGBB
// word per pixel. Returns the escape steps of all pixels together.
std::int64_t PlainLoopImage(const int* cells, const std::uint32_t* words,
                            std::uint32_t* image) {
  std::int64_t total = 0;
  for (int pass = 0; pass < kPassCount; ++pass) {
    const int x0 = cells[pass] % kPassStride;
    const int y0 = cells[pass] / kPassStride;
    for (int y = y0; y < kJuliaHeight; y += kPassStride) {
      for (int x = x0; x < kJuliaWidth; x += kPassStride) {
        double zr = (x - 320) * 4.0 / 640;
        double zi = (y - 240) * 4.0 / 640;
        const double cr = -0.70176;
        const double ci = -0.3842;
        int i = 0;
        while (zr * zr + zi * zi <= 16 && i < kJuliaStepLimit) {
          ++i;
          const double t = zr * zr - zi * zi + cr;
          zi = zr * zi + zi * zr + ci;
          zr = t;
        }
        total += i;
        image[x + y * kJuliaWidth] =
            i == kJuliaStepLimit ? 0xFF000000u : words[i];
      }
    }
  }
  return total;
}

// The Bayer cells of passes 0..63 and the palette as words, for the plain loop.
struct PlainInputs {
  int cells[kPassCount];
  std::uint32_t words[kPaletteSize];
};

const PlainInputs& Plain() {
  static PlainInputs inputs;
  static const bool filled = [] {
    for (int pass = 0; pass < kPassCount; ++pass) {
      inputs.cells[pass] = BayerCellOfPass(pass);
    }
    const CColor* palette = Palette();
    for (int i = 0; i < kPaletteSize; ++i) inputs.words[i] = Word(palette[i]);
    return true;
  }();
  (void)filled;
  return inputs;
}

[[noreturn]] void Fail(const char* what, long long got, long long want) {
  std::fprintf(stderr, "julia_bench: %s: %lld, expected %lld\n", what, got,
               want);
  std::exit(1);
}

// Once per process, before anything is timed: the program's step total is
// kImageSteps, the plain loop takes exactly as many steps, and both draw the
// same image word for word.
void CheckOnce() {
  static bool checked = false;
  if (checked) return;
  checked = true;

  std::int64_t program_steps = 0;
  for (int y = 0; y < kJuliaHeight; ++y) {
    for (int x = 0; x < kJuliaWidth; ++x)
      program_steps += JuliaEscapeSteps(x, y);
  }
  if (program_steps != kImageSteps) {
    Fail("escape steps of the program's image", program_steps, kImageSteps);
  }

  std::vector<std::uint32_t> image(kPixelCount, 0);
  const std::int64_t plain_steps =
      PlainLoopImage(Plain().cells, Plain().words, image.data());
  if (plain_steps != program_steps) {
    Fail("escape steps of the plain loop", plain_steps, program_steps);
  }

  EnsureBuffer();
  DrawAllPasses(Palette());
  long long differing = 0;
  for (int i = 0; i < kPixelCount; ++i) {
    if (Word(screen.pixels[i]) != image[i]) ++differing;
  }
  if (differing != 0) Fail("pixels where the plain loop differs", differing, 0);
}

// Iterations times kImageSteps over the elapsed time, inverted: seconds per
// step, which the console prints with an SI prefix, as in "4.1ns".
benchmark::Counter NsPerStep() {
  return benchmark::Counter(static_cast<double>(kImageSteps),
                            benchmark::Counter::kIsIterationInvariantRate |
                                benchmark::Counter::kInvert);
}

void BM_AllPasses(benchmark::State& state) {
  CheckOnce();
  EnsureBuffer();
  const CColor* palette = Palette();
  for (auto _ : state) {
    DrawAllPasses(palette);
    benchmark::DoNotOptimize(screen.pixels);
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_step"] = NsPerStep();
}
BENCHMARK(BM_AllPasses)->Unit(benchmark::kMillisecond);

void BM_PlainLoopFloor(benchmark::State& state) {
  CheckOnce();
  const PlainInputs& inputs = Plain();
  std::vector<std::uint32_t> image(kPixelCount, 0);
  std::uint32_t* data = image.data();
  for (auto _ : state) {
    std::int64_t steps = PlainLoopImage(inputs.cells, inputs.words, data);
    benchmark::DoNotOptimize(steps);
    benchmark::DoNotOptimize(data);
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_step"] = NsPerStep();
}
BENCHMARK(BM_PlainLoopFloor)->Unit(benchmark::kMillisecond);

void BM_BuildPalette(benchmark::State& state) {
  static CColor palette[kPaletteSize];
  CColor* data = palette;
  for (auto _ : state) {
    BuildPalette(data);
    benchmark::DoNotOptimize(data);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BuildPalette)->Unit(benchmark::kMicrosecond);

void BM_ScreenUpdate(benchmark::State& state) {
  EnsureSdlScreen();
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(screen.renderer, &info) == 0)
    state.SetLabel(info.name);
  for (auto _ : state) screen.Update();
}
BENCHMARK(BM_ScreenUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // SDL reads the driver when video starts; set it before anything opens.
#ifdef _WIN32
  _putenv_s("SDL_VIDEODRIVER", "offscreen");
#else
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReleaseScreen();
  return 0;
}
