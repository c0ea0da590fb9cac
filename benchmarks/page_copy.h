#pragma once
// The yardstick every page benchmark runs beside: a plain copy of as many
// bytes as a canvas of the same size holds.
#include "drivers/common/raster_canvas.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace quillory::bench {

inline void CopyOfCanvas(benchmark::State& state, const RasterCanvas& canvas) {
  std::vector<uint8_t> target(static_cast<size_t>(canvas.totalBytes));
  for (auto _ : state) {
    std::memcpy(target.data(), canvas.bits, target.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * canvas.totalBytes);
}

inline void CopyOfPage(benchmark::State& state, double width, double height, int dpi, int orientation) {
  RasterCanvas canvas;
  canvas.CreateFromInches(width, height, dpi, orientation);
  CopyOfCanvas(state, canvas);
}

} // namespace quillory::bench
