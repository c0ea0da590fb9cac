#pragma once
// Shared set-up of the tests of the two Panasonic drivers: a private device
// root whose configuration points the driver at the simulated printer on
// loopback, recorded message boxes and waits, and a check of one packet as
// the printer received it.
#include "drivers/common/driver_contract.h"
#include "pressmark/pressmark.h"
#include "tests/support/driver_library.h"
#include "tests/support/test_support.h"
#include "tools/simulators/panasonic_simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillory::test {

inline constexpr uint8_t kPrinterId[2] = {0x4B, 0x31};

class PanasonicPrinterTest : public ::testing::Test {
protected:
  explicit PanasonicPrinterTest(std::u16string driver) : driver_(std::move(driver)) {}
  ~PanasonicPrinterTest() override {
    if (job_) PrnClose(job_);
    if (printer_) printer_->Stop();
  }

  // Starts the simulated printer on loopback and points "prnt.cfg" at it.
  sim::PanasonicSimulator& StartPrinter(sim::SimulatorOptions options = {}, const std::u16string& margin = u"0") {
    if (printer_) printer_->Stop();
    printer_ = std::make_unique<sim::PanasonicSimulator>(std::move(options));
    EXPECT_TRUE(printer_->StartTcp());
    WriteLoopbackConfig(driver_, printer_->port(), u"Roll", margin);
    return *printer_;
  }

  // Opens a job on the configured printer; the fixture closes it.
  PrnJob Open() {
    EXPECT_EQ(PrnOpenByConfig(&job_), PRN_OK);
    return job_;
  }

  int Close() {
    const int result = PrnClose(job_);
    job_ = nullptr;
    return result;
  }

  // Packets that arrived after the first `from`.
  std::vector<sim::ReceivedPacket> PacketsFrom(size_t from) const {
    auto all = printer_->packets();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }

  size_t WaitsOf(uint32_t ms) const {
    const auto all = sleeps_.sleeps();
    return static_cast<size_t>(std::count(all.begin(), all.end(), ms));
  }

  std::u16string driver_;
  DeviceRoot root_;
  MessageBoxRecorder boxes_;
  SleepRecorder sleeps_;
  std::unique_ptr<sim::PanasonicSimulator> printer_;
  PrnJob job_ = nullptr;
};

// Checks one packet as the printer received it: command, payload byte for
// byte, sequence number, identifier and CRC.
inline void ExpectPacket(const sim::ReceivedPacket& packet, const std::string& command, int sequence,
                         const std::vector<uint8_t>& payload) {
  EXPECT_EQ(packet.command, command);
  EXPECT_EQ(packet.sequence, sequence);
  EXPECT_EQ(packet.printerId[0], kPrinterId[0]);
  EXPECT_EQ(packet.printerId[1], kPrinterId[1]);
  EXPECT_TRUE(packet.crcOk);
  EXPECT_TRUE(packet.sequenceOk);
  ASSERT_EQ(packet.payload.size(), payload.size());
  if (packet.payload != payload) {
    const auto diff = std::mismatch(payload.begin(), payload.end(), packet.payload.begin());
    ADD_FAILURE() << command << " payload differs first at byte " << (diff.first - payload.begin()) << ": expected "
                  << int(*diff.first) << ", got " << int(*diff.second);
  }
}

} // namespace quillory::test
