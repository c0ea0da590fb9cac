// The retrying write shared by the receipt raster drivers, with a stand-in
// for the port so the attempts can be counted.
#include "drivers/common/margin_offset.h"
#include "drivers/common/retrying_write.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(RetryWrite, TriesUntilSuccessOrTheAttemptsRunOut) {
  struct Case {
    int attempts;
    int failuresFirst; // the port refuses this many times, then takes the bytes
    int calls;
    int result;
  } cases[] = {
      {100, 0, 1, 0},   {100, 99, 100, 0}, {100, 100, 100, 5}, {100, 1000, 100, 5},
      {3, 2, 3, 0},     {3, 3, 3, 5},      {1, 5, 1, 5},       {0, 5, 1, 5}, // a write is always tried once
  };
  for (const Case& c : cases) {
    int calls = 0;
    const int result = quillory::RetryWrite(c.attempts, [&] { return ++calls > c.failuresFirst ? 0 : 5; });
    EXPECT_EQ(calls, c.calls) << c.attempts << "/" << c.failuresFirst;
    EXPECT_EQ(result, c.result) << c.attempts << "/" << c.failuresFirst;
  }
}

TEST(RetryWrite, TheLastFailureIsTheResult) {
  int calls = 0;
  EXPECT_EQ(quillory::RetryWrite(3, [&] { return ++calls == 3 ? 9 : 5; }), 9);
}

TEST(RasterOutput, BlankLinesAndMargins) {
  const std::vector<uint8_t> blank(104, 0);
  std::vector<uint8_t> inked(104, 0);
  inked[103] = 0x01;
  EXPECT_TRUE(quillory::IsBlankLine(blank));
  EXPECT_FALSE(quillory::IsBlankLine(inked));
  EXPECT_TRUE(quillory::IsBlankLine(std::span<const uint8_t>(inked).first(103)));
  EXPECT_TRUE(quillory::IsBlankLine({}));
  // 300 dpi shows the truncation differs from 203 dpi.
  EXPECT_EQ(quillory::MarginOffsetDots(u"0.75", 300), 225);
  EXPECT_EQ(quillory::MarginOffsetDots(u"0.75", 203), 152);
  EXPECT_EQ(quillory::MarginOffsetDots(u" 1", 203), 0);
}

} // namespace
