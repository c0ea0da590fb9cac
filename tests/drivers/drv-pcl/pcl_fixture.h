#pragma once
// Shared set-up of the drv-pcl tests: a private device root with a
// configuration for the driver, recorded message boxes, and the driver's own
// entries; the picture on a job's canvas comes from canvas_snapshot.h.
#include "drivers/common/driver_contract.h"
#include "platform/graphics/graphics.h"
#include "pressmark/pressmark.h"
#include "tests/support/canvas_snapshot.h"
#include "tests/support/driver_library.h"
#include "tests/support/test_support.h"
#include "tools/decoders/page_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace quillory::test {

inline const std::string kSetUpCommands = "\x1B*r0F\x1B*t300R";

class PclTest : public ::testing::Test {
protected:
  void ConfigureFile(const std::u16string& paper = u"Letter (8.5 x 11)", const std::u16string& margin = u"0") {
    WriteTestConfig({.driver = u"drv-pcl.dll", .portType = 4, .paper = paper, .margin = margin});
  }
  void ConfigureTcp(const TcpCapture& capture, const std::u16string& paper = u"Letter (8.5 x 11)") {
    WriteLoopbackConfig(u"drv-pcl", capture.port(), paper);
  }
  std::string FileOutput() const { return root_.ReadFile("Testout.txt"); }

  // An entry of the driver library itself, for the calls the print manager
  // does not hand on unchanged (it turns every bitmap into a one-bit copy
  // first and scales instead of calling the driver's stretch entry). The
  // manager's job handle is the driver's own.
  template <typename Fn> Fn DriverEntry(const char* name) {
    if (!driver_) driver_ = std::make_unique<DriverLibrary>("drv-pcl.dll");
    return driver_->Entry<Fn>(name);
  }

  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  std::unique_ptr<DriverLibrary> driver_;
};

// Where two streams first differ, for readable failures on long streams.
inline std::string FirstDifference(const std::string& actual, const std::string& expected) {
  if (actual == expected) return "";
  size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  auto around = [&](const std::string& s) {
    std::string out;
    for (size_t k = i; k < s.size() && k < i + 16; ++k) out += decode::HexByte(static_cast<uint8_t>(s[k])) + " ";
    return out;
  };
  return "streams differ at byte " + std::to_string(i) + " of " + std::to_string(actual.size()) + "/" +
         std::to_string(expected.size()) + ": got " + around(actual) + "expected " + around(expected);
}

// Fills the canvas of a job with noise through its drawing context.
inline bool FillCanvasWithNoise(PrnJob job, unsigned seed) {
  QyBitmapInfo info{};
  QyDC dc = static_cast<QyDC>(PrnGetDeviceContext(job));
  if (!dc || qyGetBitmapInfo(qyGetSelectedBitmap(dc), &info) != 0) return false;
  uint32_t state = seed;
  for (size_t i = 0; i < static_cast<size_t>(info.rowBytes) * static_cast<size_t>(info.height); ++i) {
    state = state * 1664525u + 1013904223u;
    info.bits[i] = static_cast<uint8_t>(state >> 24);
  }
  return true;
}

} // namespace quillory::test
