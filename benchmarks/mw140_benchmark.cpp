// Sending a full A7 page on the Brother MW140 (816 x 1160 dots at 300 dpi):
// the whole SendPage, with each line mirrored, PackBits-compressed and
// gathered into writes of up to 2000 bytes, written through the port
// library's file port into /dev/null; a page of text and a page with ink on
// every line (the worst case for the encoder), beside a plain copy of the
// same page.
#include "benchmarks/page_copy.h"
#include "benchmarks/page_fixture.h"
#include "drivers/drv-mw140/mw140_job.h"
#include "drivers/drv-mw140/mw140_page.h"

#include <benchmark/benchmark.h>

namespace {

using quillory::RasterCanvas;
namespace mw140 = quillory::mw140;

constexpr int kDpi = 300;

bool MakeA7Canvas(RasterCanvas& canvas) {
  return canvas.CreateFromDots(mw140::kCanvasDots, mw140::kCanvasLines, kDpi, 0) == 0;
}

void SendPage(benchmark::State& state, void (*draw)(RasterCanvas&)) {
  quillory::bench::SinkJob sink;
  if (!sink.portReady || !MakeA7Canvas(sink.job.canvas)) {
    state.SkipWithError("the page or the /dev/null port could not be set up");
    return;
  }
  draw(sink.job.canvas);
  for (auto _ : state) {
    const int result = mw140::SendPage(&sink.job);
    if (result != 0) {
      state.SkipWithError("SendPage failed");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sink.job.canvas.totalBytes);
}

// 8-point text as the driver asks for it at 300 dpi (8 x 27 tenths).
void TextPage(RasterCanvas& canvas) { quillory::bench::DrawTextPage(canvas, 8 * 27); }

// A grey of short runs and single dots on every line.
void InkedPage(RasterCanvas& canvas) {
  for (int y = 0; y < canvas.bitmapHeight; ++y)
    for (int x = 0; x < canvas.rowStride; ++x)
      canvas.bits[static_cast<size_t>(y) * canvas.rowStride + x] = static_cast<uint8_t>((x * 7 + y * 3) % 5 ? 0xA5 : 0x0F);
}

void BM_Mw140SendPageOfText(benchmark::State& state) { SendPage(state, TextPage); }
void BM_Mw140SendPageInkedEverywhere(benchmark::State& state) { SendPage(state, InkedPage); }
void BM_Mw140MemcpyPage(benchmark::State& state) {
  RasterCanvas canvas;
  if (!MakeA7Canvas(canvas)) {
    state.SkipWithError("the page could not be set up");
    return;
  }
  quillory::bench::CopyOfCanvas(state, canvas);
}

BENCHMARK(BM_Mw140SendPageOfText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mw140SendPageInkedEverywhere)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mw140MemcpyPage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
