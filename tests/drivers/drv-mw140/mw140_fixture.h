#pragma once
// Shared set-up of the drv-mw140 tests: a private device root, the Brother
// simulator on loopback with a configuration pointing the driver at it,
// recorded message boxes, and a sheet-feed wait that, instead of sleeping,
// waits until the simulated printer has fed the sheet out (as the real wait
// lets the printer print).
#include "drivers/common/driver_contract.h"
#include "interfaces/outlib.h"
#include "platform/text.h"
#include "platform/graphics/graphics.h"
#include "platform/system.h"
#include "pressmark/pressmark.h"
#include "tests/support/canvas_snapshot.h"
#include "tests/support/driver_library.h"
#include "tests/support/test_support.h"
#include "tools/simulators/brother_simulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillory::test {

inline constexpr int kWaitsPerSheet = 16;

// Replaces the platform's sleeping while alive: records every wait and, on
// the first of a sheet's waits, gives the printer time to feed the sheet.
class SheetFeedWait {
public:
  explicit SheetFeedWait(const sim::BrotherSimulator* printer) : printer_(printer) {
    qySetSleepHook(&SheetFeedWait::Hook, this);
  }
  ~SheetFeedWait() { qySetSleepHook(nullptr, nullptr); }
  std::vector<uint32_t> waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
  }

private:
  static void Hook(void* user, uint32_t milliseconds) {
    auto* self = static_cast<SheetFeedWait*>(user);
    size_t sheet = 0;
    {
      std::lock_guard lock(self->mutex_);
      if (self->waits_.size() % kWaitsPerSheet == 0) sheet = self->waits_.size() / kWaitsPerSheet + 1;
      self->waits_.push_back(milliseconds);
    }
    if (sheet > 0 && self->printer_) self->printer_->WaitForSheets(sheet, 5000);
  }
  const sim::BrotherSimulator* printer_;
  mutable std::mutex mutex_;
  std::vector<uint32_t> waits_;
};

class Mw140Test : public ::testing::Test {
protected:
  explicit Mw140Test(sim::BrotherOptions options = {}) : printer_(std::move(options)) {}

  void SetUp() override { ASSERT_TRUE(printer_.StartTcp()); }

  void Configure(const std::u16string& paper = u"A7 (74mm x 105mm)", const std::u16string& margin = u"0") {
    WriteLoopbackConfig(u"drv-mw140", printer_.port(), paper, margin);
  }
  PrnJob Open(const std::u16string& paper = u"A7 (74mm x 105mm)", const std::u16string& margin = u"0") {
    Configure(paper, margin);
    PrnJob job = nullptr;
    EXPECT_EQ(PrnOpenByConfig(&job), PRN_OK);
    return job;
  }

  // An entry of the driver library itself (the print manager turns colour
  // bitmaps into one-bit copies before they reach the driver).
  template <typename Fn> Fn DriverEntry(const char* name) {
    if (!driver_) driver_ = std::make_unique<DriverLibrary>("drv-mw140.dll");
    return driver_->Entry<Fn>(name);
  }

  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  sim::BrotherSimulator printer_;
  SheetFeedWait feed_{&printer_};
  std::unique_ptr<DriverLibrary> driver_;
};

// The canvas's dot memory, written directly (rows of the drawn picture).
inline uint8_t* CanvasRow(PrnJob job, int y) {
  QyDC dc = static_cast<QyDC>(PrnGetDeviceContext(job));
  return dc ? qyBitmapRow(qyGetSelectedBitmap(dc), y) : nullptr;
}

} // namespace quillory::test
