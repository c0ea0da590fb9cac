#pragma once
// A Panasonic link talking to the simulated printer through the real port
// library, in a private device root, with the link's waits counted instead
// of slept.
#include "drivers/common/panasonic_link.h"
#include "drivers/common/panasonic_packet.h"
#include "tests/support/test_support.h"
#include "tools/simulators/panasonic_simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace quillory::test {

class LinkTest : public ::testing::Test {
protected:
  ~LinkTest() override {
    if (link_.port != 0) LinkClose(&link_);
    if (printer_) printer_->Stop();
  }

  // Starts the simulated printer on loopback and points the configuration at it.
  sim::PanasonicSimulator& StartPrinter(sim::SimulatorOptions options = {}) {
    printer_ = std::make_unique<sim::PanasonicSimulator>(std::move(options));
    EXPECT_TRUE(printer_->StartTcp());
    ConfigSpec spec;
    spec.driver = u"drv-panasonic-raster.dll";
    spec.portType = 2;
    spec.address = u"127.0.0.1";
    spec.port = U16(std::to_string(printer_->port()));
    WriteTestConfig(spec);
    return *printer_;
  }

  std::vector<uint8_t> Packet(char c2 = 'D', size_t payloadSize = 4, uint8_t fill = 0x5A) {
    return BuildPacket(link_, 'P', c2, std::vector<uint8_t>(payloadSize, fill));
  }

  size_t WaitsOf(uint32_t ms) const {
    const auto all = sleeps_.sleeps();
    return static_cast<size_t>(std::count(all.begin(), all.end(), ms));
  }

  DeviceRoot root_;
  SleepRecorder sleeps_;
  std::unique_ptr<sim::PanasonicSimulator> printer_;
  PanasonicLink link_;
};

} // namespace quillory::test
