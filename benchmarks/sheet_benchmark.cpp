// Loading and printing a large sheet through the renderer's CVellumDoc: a
// book of one sheet of `rows` rows by 10 columns (texts and formatted
// numbers), saved as Office Open XML, opened (Init) and printed with gridlines
// and a header on drv-pcl through the file port. Reports the time of each
// step, the pages and the process's peak memory; run one size per process
// to compare peak memory:
//   sheet_benchmark --benchmark_filter='LoadAndPrintSheet/10000/'
#include "benchmarks/pcl_file_root.h"
#include "interfaces/vellum.h"
#include "platform/text.h"
#include "tests/support/spreadsheet_writers.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>

namespace {

using quillory::bench::BenchmarkRoot;
using quillory::bench::CountPages;
namespace fs = std::filesystem;

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void LoadAndPrintSheet(benchmark::State& state) {
  BenchmarkRoot root;
  const int rows = static_cast<int>(state.range(0));
  const fs::path book = root.path / "grid.xlsx";
  {
    using namespace quillory::test;
    const std::string bytes = WriteXlsx(Book{{GridSheet("Grid", rows, 10)}});
    std::ofstream(book, std::ios::binary) << bytes;
  }
  const std::u16string path = quillory::FromUtf8(book.string());
  const fs::path output = root.path / "Testout.txt";
  PrintPrefsType prefs{};
  prefs.flags[0] = 1;
  prefs.flags[2] = 1;
  size_t pages = 0;
  double loading = 0, printing = 0;
  for (auto _ : state) {
    std::error_code ec;
    fs::remove(output, ec);
    CVellumDoc doc;
    auto start = std::chrono::steady_clock::now();
    if (doc.Init(path.c_str()) != 0) {
      state.SkipWithError("the book did not open");
      break;
    }
    loading += Since(start);
    start = std::chrono::steady_clock::now();
    if (doc.Print(0, prefs, ProgressRectType{10, 130, 210, 20}) != 0) {
      state.SkipWithError("the sheet did not print");
      break;
    }
    printing += Since(start);
    state.PauseTiming();
    pages = CountPages(output);
    state.ResumeTiming();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double runs = static_cast<double>(state.iterations());
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["load_ms"] = 1000.0 * loading / runs;
  state.counters["print_ms"] = 1000.0 * printing / runs;
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(LoadAndPrintSheet)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
