// libFuzzer target: the two readers of the O'Neil 8i's traffic. The
// simulated printer scans any bytes, split anywhere, into the same events as
// when they arrive at once; the driver reads any reply as a status or not.
#include "drivers/drv-oneil-8i/oneil_8i_status.h"
#include "tools/simulators/oneil_8i_simulator.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string Scan(std::span<const uint8_t> bytes, size_t split) {
  quillory::sim::Oneil8iScanner scanner;
  std::string events;
  auto emit = [&](const quillory::sim::Oneil8iEvent& e) {
    events += std::to_string(static_cast<int>(e.kind)) + ":" + e.text + ":" + std::to_string(e.mode) + "|";
  };
  scanner.Feed(bytes.subspan(0, split), emit);
  scanner.Feed(bytes.subspan(split), emit);
  scanner.Flush(emit);
  return events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  if (Scan(bytes, size) != Scan(bytes, size / 2)) std::abort();
  int status = -1;
  const bool parsed = quillory::oneil8i::ParseStatusReply(std::string_view(reinterpret_cast<const char*>(data), size), &status);
  if (parsed && status != 0 && status != 2 && status != 3 && status != 5 && status != 6) std::abort();
  if (!parsed && status != -1) std::abort();
  return 0;
}
