// Writes CUPS raster streams of the kinds the filter reads into a folder:
// the raster fuzzer's seed corpus. Usage: raster_seed_writer <folder>
#include "tests/cups/raster_stream.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  // Exit status 2 means wrong usage and 1 means a file could not be written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  using quillory::test::TestPage;
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  // Column 0 always satisfies x % 5 == 0, so every row has some ink whatever the page's size.
  auto diagonal = [](int x, int y) { return x == y || x % 5 == 0; };
  // Widths are mixed on purpose of coverage: 21 one-bit dots leave the last byte partly used,
  // while 16 fill two bytes exactly.
  const struct {
    const char* name;
    std::vector<TestPage> pages;
  } seeds[] = {
      {"one-bit-black", {{21, 9, 203, 1, CUPS_CSPACE_K, diagonal}}},
      {"one-bit-white", {{16, 4, 300, 1, CUPS_CSPACE_W, diagonal}}},
      {"grey-two-pages", {{12, 5, 203, 8, CUPS_CSPACE_SW, diagonal}, {7, 3, 203, 8, CUPS_CSPACE_K, diagonal}}},
  };
  for (const auto& seed : seeds) {
    // Truncating lets a second run into the same folder replace the earlier seeds.
    std::ofstream out(folder / seed.name, std::ios::binary | std::ios::trunc);
    const std::string stream = quillory::test::RasterStream(seed.pages);
    out.write(stream.data(), static_cast<std::streamsize>(stream.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (folder / seed.name).c_str());
      return 1;
    }
  }
  return 0;
}
