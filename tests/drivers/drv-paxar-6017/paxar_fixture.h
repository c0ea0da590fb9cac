#pragma once
// Shared set-up of the drv-paxar-6017 tests: a private device root whose
// configuration points the driver at a printer on loopback (the real port
// library over TCP), with message boxes recorded.
#include "drivers/common/driver_contract.h"
#include "pressmark/pressmark.h"
#include "tests/support/driver_library.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillory::test {

// CAN, ESC "P#" and the font command for font 3.
inline const std::string kPaxarOpenBytes = "\x18\x1BP#\x1Bk3";

class PaxarTest : public ::testing::Test {
protected:
  ~PaxarTest() override {
    if (job_) PrnClose(job_);
  }

  // A printer that takes everything and answers `reply` to whatever arrives.
  TcpCapture& StartPrinter(std::string reply = {}) {
    printer_ = std::make_unique<TcpCapture>(
        reply.empty() ? TcpCapture::Responder() : [reply](const std::string&) { return reply; });
    WriteLoopbackConfig(u"drv-paxar-6017.dll", printer_->port(), u"Cont. feed");
    return *printer_;
  }

  PrnJob Open() {
    EXPECT_EQ(PrnOpenByConfig(&job_), PRN_OK);
    return job_;
  }

  // Closes the job and returns what the printer received after the open sequence.
  std::string CloseAndReceive() {
    EXPECT_EQ(PrnClose(job_), PRN_OK);
    job_ = nullptr;
    const std::string all = printer_->WaitForBytes();
    EXPECT_EQ(all.substr(0, kPaxarOpenBytes.size()), kPaxarOpenBytes);
    return all.size() > kPaxarOpenBytes.size() ? all.substr(kPaxarOpenBytes.size()) : std::string();
  }

  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  std::unique_ptr<TcpCapture> printer_;
  PrnJob job_ = nullptr;
};

} // namespace quillory::test
