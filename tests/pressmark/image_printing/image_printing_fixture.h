/*
 * Builds small pictures in memory, encodes them as BMP bytes and gives each test an open job on
 * the recording driver. A test writes the bytes into the device root, fills a PrnImageSpec and
 * prints it, then reads the result through state_, testing single dots with Dot. SetUp resets the
 * shared record before opening the job, so each test's call string begins with "open;".
 */
#pragma once
// The image-printing fixture: pictures written as BMP files into a private
// device root and printed through the print manager on the recording test
// driver, which keeps the one-bit bitmap it was handed.
#include "platform/graphics/bitmap.h"
#include "pressmark/pressmark.h"
#include "tests/pressmark/core/test_driver_state.h"
#include "tests/support/driver_library.h"
#include "tests/support/test_support.h"

#include <string>
#include <vector>

namespace quillory::test {

struct Rgb {
  uint8_t r, g, b;
};
inline constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{200, 0, 0}, kGray{250, 250, 250};

// A 24-bit bottom-up BMP file of the picture (rows given top first).
inline std::string Bmp24(const std::vector<std::vector<Rgb>>& rows) {
  // The picture needs at least one row, and all rows must be as long as the first.
  const int height = static_cast<int>(rows.size());
  const int width = static_cast<int>(rows[0].size());
  // BMP rows are padded to a multiple of 4 bytes: 10 dots need 30 bytes and take 32.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  auto put = [](std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string out = "BM";
  put(out, 54 + rowBytes * height, 4);
  put(out, 0, 4);
  put(out, 54, 4);
  put(out, 40, 4);
  put(out, width, 4);
  put(out, height, 4);
  put(out, 1, 2);
  put(out, 24, 2);
  put(out, 0, 4);
  put(out, rowBytes * height, 4);
  // Completes the 40-byte info header with its last four fields, all zero.
  out.append(16, '\0');
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (const Rgb& p : rows[y]) {
      row += static_cast<char>(p.b);
      row += static_cast<char>(p.g);
      row += static_cast<char>(p.r);
    }
    row.resize(rowBytes, '\0');
    out += row;
  }
  return out;
}

inline bool Dot(const std::vector<std::vector<unsigned char>>& rows, int x, int y) {
  // The leftmost dot is the highest bit: x = 9 is bit 6 of byte 1.
  return (rows[y][x / 8] >> (7 - x % 8)) & 1;
}

class ImagePrinting : public ::testing::Test {
protected:
  void SetUp() override {
    WriteTestConfig({.driver = u"test-driver-full"});
    ASSERT_TRUE(library_.loaded());
    auto get = library_.Entry<PFN_GetTestDriverState>("GetTestDriverState");
    ASSERT_NE(get, nullptr);
    state_ = get();
    state_->Reset();
    ASSERT_EQ(PrnOpenByConfig(&job_), PRN_OK);
  }
  void TearDown() override { PrnClose(job_); }
  PrnImageSpec Spec(const std::u16string& file, int width, int height, int flags = 0) {
    PrnImageSpec spec{};
    spec.size = sizeof spec;
    // No terminator is copied; the zeroed spec supplies it, so the name must be shorter than the
    // field.
    std::copy(file.begin(), file.end(), spec.fileName);
    spec.x = 12;
    spec.y = 34;
    spec.width = width;
    spec.height = height;
    spec.flags = flags;
    return spec;
  }
  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  DriverLibrary library_{"test-driver-full"};
  TestDriverState* state_ = nullptr;
  PrnJob job_ = nullptr;
};

} // namespace quillory::test
