// libFuzzer target: the simulated Panasonic printer splits any bytes into
// handshakes, packets and stray bytes, taking at least one byte each time
// and never more than it has, and reads every packet's meaning.
#include "tools/simulators/panasonic_simulator.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  while (!input.empty()) {
    quillory::sim::IncomingFrame frame;
    const size_t taken = quillory::sim::TakeFrame(input, &frame);
    if (taken > input.size()) std::abort();
    if (taken == 0) break; // waits for more
    if (frame.kind == quillory::sim::IncomingFrame::Kind::Packet) {
      bool understood = false;
      quillory::sim::DescribePanasonicPacket(frame.packet.command, frame.packet.payload, &understood);
    }
    input = input.subspan(taken);
  }
  return 0;
}
