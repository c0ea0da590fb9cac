#pragma once
// CUPS raster pages made in a test, written by libcups as a rasteriser
// writes them.
#include <cups/raster.h>

#include <functional>
#include <string>
#include <vector>

namespace quillory::test {

// A raster page made in a test: `ink(x, y)` says which dots are black.
struct TestPage {
  int width = 0;
  int height = 0;
  int dpi = 203;
  int bitsPerDot = 1;
  cups_cspace_t colorSpace = CUPS_CSPACE_K;
  std::function<bool(int x, int y)> ink;
};

// The pages as a CUPS raster stream (written by libcups).
std::string RasterStream(const std::vector<TestPage>& pages);

} // namespace quillory::test
