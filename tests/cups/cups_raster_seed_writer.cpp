// Writes CUPS raster streams of the kinds the filter reads into a folder:
// the raster fuzzer's seed corpus. Usage: cups_raster_seed_writer <folder>
#include "tests/cups/raster_stream.h"
#include "tests/support/seed_files.h"

int main(int argc, char** argv) {
  using quillory::test::TestPage;
  auto diagonal = [](int x, int y) { return x == y || x % 5 == 0; };
  struct Seed {
    const char* name;
    std::string bytes;
  };
  const Seed seeds[] = {
      {"one-bit-black", quillory::test::RasterStream({{21, 9, 203, 1, CUPS_CSPACE_K, diagonal}})},
      {"one-bit-white", quillory::test::RasterStream({{16, 4, 300, 1, CUPS_CSPACE_W, diagonal}})},
      {"grey-two-pages", quillory::test::RasterStream(
                             {{12, 5, 203, 8, CUPS_CSPACE_SW, diagonal}, {7, 3, 203, 8, CUPS_CSPACE_K, diagonal}})},
  };
  return quillory::test::WriteSeedFiles(argc, argv, seeds);
}
