// Printing a long report through the renderer: a page header and footer and
// a three-column bordered table of `rows` rows, laid out on Letter pages and
// printed on drv-pcl through the file port. Reports the time a page takes
// and the process's peak memory; run each size in a process of its own to
// compare peak memory:
//   report_benchmark --benchmark_filter='PrintReport/500/'
//   report_benchmark --benchmark_filter='PrintReport/5000/'
#include "interfaces/vellum.h"
#include "platform/text.h"
#include "benchmarks/pcl_file_root.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using quillory::bench::BenchmarkRoot;
using quillory::bench::CountPages;
namespace fs = std::filesystem;

std::string ReportMarkup(int rows) {
  std::string markup = "<html><head><title>Stock list</title></head><body>"
                       "<PAGEHEADER><p align=\"center\"><font face=\"Arial\" pts=\"14\"><b>Stock list</b></font></p>"
                       "</PAGEHEADER><PAGEFOOTER><p align=\"right\"><font pts=\"8\">Page <pagenumber></font></p>"
                       "</PAGEFOOTER><table width=\"100%\" border=\"1\">";
  for (int i = 0; i < rows; ++i) {
    markup += "<tr><td width=\"20%\"><font face=\"Arial\" pts=\"12\">" + std::to_string(100000 + i) +
              "</font></td><td width=\"60%\"><font face=\"Arial\" pts=\"12\">Article number " + std::to_string(i) +
              ", a description of the goods</font></td><td width=\"20%\" align=\"right\"><font face=\"Arial\" pts=\"12\">" +
              std::to_string(i % 997) + ".50</font></td></tr>";
  }
  return markup + "</table></body></html>";
}

void PrintReport(benchmark::State& state) {
  BenchmarkRoot root;
  const int rows = static_cast<int>(state.range(0));
  const fs::path report = root.path / "report.htm";
  std::ofstream(report, std::ios::binary) << ReportMarkup(rows);
  const std::u16string path = quillory::FromUtf8(report.string());
  const fs::path output = root.path / "Testout.txt";
  size_t pages = 0;
  double seconds = 0;
  for (auto _ : state) {
    std::error_code ec;
    fs::remove(output, ec);
    const auto start = std::chrono::steady_clock::now();
    if (VellumPrintHTMLEx(path.c_str(), u"") != 0) {
      state.SkipWithError("the report did not print");
      break;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    pages = CountPages(output);
    state.ResumeTiming();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["pages"] = static_cast<double>(pages);
  if (pages > 0) state.counters["ms_per_page"] = 1000.0 * seconds / static_cast<double>(pages * state.iterations());
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(PrintReport)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
