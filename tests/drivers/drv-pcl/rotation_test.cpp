// A landscape page that could not be sent is turned back to the picture as
// drawn, dot for dot.
#include "drivers/drv-pcl/pcl_rotation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace quillory;

namespace {

TEST(PclRotation, RestoringUndoesTheTurnOfTheLineWalk) {
  struct Case {
    const char* name;
    bool inDots;
    double width, height;
  } cases[] = {{"Letter landscape", false, 8.0, 10.4}, {"small canvas in dots", true, 104, 50},
               {"Envelope Monarch landscape", false, 3.375, 6.7}};
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (const auto& c : cases) {
    RasterCanvas canvas;
    int made = c.inDots ? canvas.CreateFromDots(static_cast<int>(c.width), static_cast<int>(c.height), 300, 1)
                        : canvas.CreateFromInches(c.width, c.height, 300, 1);
    ASSERT_EQ(made, 0) << c.name;
    const size_t total = static_cast<size_t>(canvas.totalBytes);
    for (size_t i = 0; i < total; ++i) canvas.bits[i] = static_cast<uint8_t>(random());
    // The turn works on canvas.bits in place, so the picture has to be copied before
    // RotateForOutput.
    std::vector<uint8_t> picture(canvas.bits, canvas.bits + total);

    ASSERT_EQ(canvas.RotateForOutput(), 0) << c.name;
    // Without this check a turn and a restore that both did nothing would pass the comparison
    // below.
    ASSERT_NE(std::memcmp(canvas.bits, picture.data(), total), 0) << c.name << ": the turn changed nothing";
    ASSERT_EQ(pcl::RestorePicture(canvas), 0) << c.name;
    EXPECT_EQ(std::memcmp(canvas.bits, picture.data(), total), 0) << c.name;
  }
}

// Pins the direction of the turn, which the round trip cannot: two turns that both went the wrong
// way would still cancel out. The dot is written straight into the output layout, so
// RotateForOutput is not called first.
TEST(PclRotation, OneDotGoesBackToItsPlace) {
  RasterCanvas canvas;
  ASSERT_EQ(canvas.CreateFromInches(8.0, 10.2, 300, 1), 0);
  // Output line 0 ending in 0x01 is the picture's top-left dot.
  canvas.bits[canvas.LineBytes() - 1] = 0x01;
  ASSERT_EQ(pcl::RestorePicture(canvas), 0);
  // 0x80 is the leftmost dot of a byte, here x 0 on row 0.
  EXPECT_EQ(canvas.bits[0], 0x80);
  for (int i = 1; i < canvas.totalBytes; ++i) ASSERT_EQ(canvas.bits[i], 0) << i;
}

} // namespace
