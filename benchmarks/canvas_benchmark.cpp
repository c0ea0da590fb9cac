// Raster canvas speed on a Letter page at 300 dpi (8.0 x 10.4 inches
// printable): a page full of 10-point text, and the rotation of a landscape
// page, each beside a plain copy of the same number of bytes.
#include "benchmarks/page_copy.h"
#include "benchmarks/page_fixture.h"
#include "drivers/common/raster_canvas.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using quillory::RasterCanvas;

constexpr double kWidth = 8.0, kHeight = 10.4;
constexpr int kDpi = 300;

void BM_MemcpyPortraitPage(benchmark::State& state) { quillory::bench::CopyOfPage(state, kWidth, kHeight, kDpi, 0); }
void BM_MemcpyLandscapePage(benchmark::State& state) { quillory::bench::CopyOfPage(state, kWidth, kHeight, kDpi, 1); }

// Courier New at 10 points as the PCL driver asks for it (10 x 30 tenths):
// 40-dot lines of 80 characters, top to bottom of the page.
void BM_DrawPageOfText(benchmark::State& state) {
  RasterCanvas canvas;
  canvas.CreateFromInches(kWidth, kHeight, kDpi, 0);
  canvas.SetFont(10 * 30, u"Courier New");
  const int lineHeight = canvas.CharHeight(u"HI");
  int drawnLines = 0;
  for (auto _ : state) {
    canvas.ClearPage();
    int n = 0;
    for (int y = 0; y + lineHeight <= canvas.bitmapHeight; y += lineHeight, ++n)
      canvas.DrawChars(0, y, quillory::bench::kTextLines[n % 3]);
    drawnLines = n;
    benchmark::DoNotOptimize(canvas.bits);
    benchmark::ClobberMemory();
  }
  state.counters["lines"] = drawnLines;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * canvas.totalBytes);
}

// A landscape page with a realistic mix of blank and inked areas, rotated
// for output each time (the rotation undoes nothing, so each pass turns a
// different but equally full picture).
void BM_RotateLandscapePage(benchmark::State& state) {
  RasterCanvas canvas;
  canvas.CreateFromInches(kWidth, kHeight, kDpi, 1);
  std::mt19937 random(1);
  for (int i = 0; i < canvas.totalBytes; ++i) canvas.bits[i] = (random() % 4 == 0) ? static_cast<uint8_t>(random()) : 0;
  for (auto _ : state) {
    canvas.RotateForOutput();
    benchmark::DoNotOptimize(canvas.bits);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * canvas.totalBytes);
}

} // namespace

BENCHMARK(BM_MemcpyPortraitPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawPageOfText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyLandscapePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotateLandscapePage)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
