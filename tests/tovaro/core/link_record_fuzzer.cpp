// Fuzzes the enciphered record stream as a client or a server reads it:
// headers, lengths and cipher text straight from the input.
#include "tests/tovaro/core/memory_transport.h"
#include "tovaro/core/link/link.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte sets how many bytes each read asks for.
  const size_t readSize = 1 + data[0] % 64;
  quillory::tovaro::Link link(std::make_unique<quillory::test::MemoryTransport>(std::vector<uint8_t>(data + 1, data + size)));
  link.SetLargestRecord(1 << 16);
  link.InstallKey(quillory::test::AsBytes("fuzzing-key"));
  std::vector<uint8_t> into(readSize);
  while (link.Receive(into, 10) == 0) {
  }
  return 0;
}
