// The Canon line coding: runs of equal bytes, at most 128 long, each as a
// PackBits repeat (a header 0 for a single byte).
#include "drivers/drv-canon/canon_runs.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quillory::canon;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(const Bytes& line) {
  Bytes out(2 * line.size());
  out.resize(EncodeRuns(line, out.data()));
  return out;
}

Bytes Join(const Bytes& a, const Bytes& b) {
  Bytes all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

TEST(CanonRuns, LinesAsRunsOfAtMost128) {
  struct Case {
    const char* name;
    Bytes line;
    Bytes encoded;
  } cases[] = {
      {"a blank Letter line", Bytes(296, 0x00), {0x81, 0x00, 0x81, 0x00, 0xD9, 0x00}},
      {"FF FF 0F and 293 zeros", Join({0xFF, 0xFF, 0x0F}, Bytes(293, 0x00)),
       {0xFF, 0xFF, 0x00, 0x0F, 0x81, 0x00, 0x81, 0x00, 0xDC, 0x00}},
      {"a run of exactly 128", Bytes(128, 0x5A), {0x81, 0x5A}},
      {"a run of 129", Bytes(129, 0x5A), {0x81, 0x5A, 0x00, 0x5A}},
      {"one byte", {0x42}, {0x00, 0x42}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Encode(c.line), c.encoded);
  }
  // Bytes that all differ from their neighbours: two bytes each.
  Bytes alternating;
  for (int i = 0; i < 296; ++i) alternating.push_back(i % 2 ? 0xAA : 0x55);
  const Bytes encoded = Encode(alternating);
  ASSERT_EQ(encoded.size(), 2 * alternating.size());
  for (size_t i = 0; i < alternating.size(); ++i) {
    EXPECT_EQ(encoded[2 * i], 0x00);
    EXPECT_EQ(encoded[2 * i + 1], alternating[i]);
  }
}

} // namespace
