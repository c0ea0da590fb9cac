#pragma once
// Shared set-up of the drv-oneil-8i tests: a private device root whose
// configuration points the driver at the simulated printer, with message
// boxes and waits recorded instead of shown and slept.
#include "drivers/common/driver_contract.h"
#include "pressmark/pressmark.h"
#include "tests/support/driver_library.h"
#include "tests/support/test_support.h"
#include "tools/simulators/oneil_8i_simulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillory::test {

// What the printer receives when a job opens: the wake-up (twenty NUL bytes,
// then one NUL twice), reset and ESC "O".
inline const std::string kOpenBytes = std::string(22, '\0') + "\x1B@\x1BO";
inline const std::string kCloseBytes = "\x1B@";

class Oneil8iTest : public ::testing::Test {
protected:
  ~Oneil8iTest() override {
    if (job_) PrnClose(job_);
    if (printer_) printer_->Stop();
  }

  sim::Oneil8iSimulator& StartPrinter(sim::Oneil8iStatus status = sim::Oneil8iStatus::Ready,
                                      const std::u16string& paper = u"Letter (8.5 x 11)") {
    printer_ = std::make_unique<sim::Oneil8iSimulator>(status);
    EXPECT_TRUE(printer_->StartTcp());
    WriteLoopbackConfig(u"drv-oneil-8i.dll", printer_->port(), paper);
    return *printer_;
  }

  PrnJob Open() {
    EXPECT_EQ(PrnOpenByConfig(&job_), PRN_OK);
    return job_;
  }

  int Close() {
    const int result = PrnClose(job_);
    job_ = nullptr;
    return result;
  }

  // Everything the printer received after the open sequence, once `count`
  // bytes have arrived in all.
  std::string After(size_t opened, size_t count) {
    printer_->WaitForBytes(count);
    const std::string all = printer_->received();
    return all.size() > opened ? all.substr(opened) : std::string();
  }

  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  SleepRecorder sleeps_;
  std::unique_ptr<sim::Oneil8iSimulator> printer_;
  PrnJob job_ = nullptr;
};

} // namespace quillory::test
