#pragma once
// Small well-formed images of every supported kind, each with the dots a
// correct decoder must produce (top row first, transparency on white).
#include "tests/imgdecmp/image_writers.h"

#include <ostream>
#include <string>
#include <vector>

namespace quillory::test {

struct SampleImage {
  std::string name;
  Bytes file;
  int width = 0, height = 0;
  std::vector<Rgb> expected;
  int tolerance = 0; // largest difference allowed per channel (lossy formats)
};

std::vector<SampleImage> SampleImages();
// Names the sample in test output instead of dumping its bytes.
inline void PrintTo(const SampleImage& sample, std::ostream* out) { *out << sample.name; }

// One sample of each format, width x height, for size-limit checks.
std::vector<SampleImage> SizedSamples(int width, int height);

} // namespace quillory::test
