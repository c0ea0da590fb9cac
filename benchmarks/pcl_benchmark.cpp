// Sending a Letter page at 300 dpi as PCL raster (8.0 x 10.4 inches printable
// in portrait, 10.2 x 8.0 turned in landscape): the whole SendPage, with the
// encoding, the gathering into writes and, in landscape, the turn of the page
// for output, written through the port library's file port into /dev/null;
// each beside a plain copy of the same page.
#include "benchmarks/page_copy.h"
#include "benchmarks/page_fixture.h"
#include "drivers/drv-pcl/pcl_page.h"
#include "drivers/drv-pcl/pcl_paper.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using quillory::RasterCanvas;
using quillory::RasterJob;

struct PageSetup {
  double width, height;
  int orientation;
};
constexpr PageSetup kPortrait{8.0, 10.4, 0};
constexpr PageSetup kLandscape{8.0, 10.2, 1};

// A job on /dev/null with a canvas for the page, as the PCL driver makes it.
struct PclSinkJob : quillory::bench::SinkJob {
  bool ready = false;
  explicit PclSinkJob(const PageSetup& page) {
    job.hooks = &quillory::pcl::Hooks();
    job.orientation = page.orientation;
    ready = portReady &&
            job.canvas.CreateFromInches(page.width, page.height, quillory::pcl::kResolution, page.orientation) == 0;
  }
};

void SendPage(benchmark::State& state, const PageSetup& page) {
  PclSinkJob sink(page);
  if (!sink.ready) {
    state.SkipWithError("the page or the /dev/null port could not be set up");
    return;
  }
  quillory::bench::DrawTextPage(sink.job.canvas, 10 * 30); // 10 points as the driver asks for them
  RasterCanvas& canvas = sink.job.canvas;
  const std::vector<uint8_t> picture(canvas.bits, canvas.bits + canvas.totalBytes);
  for (auto _ : state) {
    if (page.orientation == 1) {
      // The send turned the last page over; put the drawn picture back.
      state.PauseTiming();
      std::memcpy(canvas.bits, picture.data(), picture.size());
      state.ResumeTiming();
    }
    int result = quillory::pcl::SendPage(&sink.job);
    if (result != 0) {
      state.SkipWithError("SendPage failed");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * canvas.totalBytes);
}

void CopyOfPage(benchmark::State& state, const PageSetup& page) {
  quillory::bench::CopyOfPage(state, page.width, page.height, quillory::pcl::kResolution, page.orientation);
}

void BM_PclSendPagePortrait(benchmark::State& state) { SendPage(state, kPortrait); }
void BM_PclMemcpyPortraitPage(benchmark::State& state) { CopyOfPage(state, kPortrait); }
void BM_PclSendPageLandscape(benchmark::State& state) { SendPage(state, kLandscape); }
void BM_PclMemcpyLandscapePage(benchmark::State& state) { CopyOfPage(state, kLandscape); }

BENCHMARK(BM_PclSendPagePortrait)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PclMemcpyPortraitPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PclSendPageLandscape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PclMemcpyLandscapePage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
