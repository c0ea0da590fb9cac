// Writes a conversion fuzzer's seed corpus into the folder given. Built three
// times: QY_SEEDS_RECORDS (enciphered records as they arrive), QY_SEEDS_CLIENT
// (what a server sends a client), QY_SEEDS_SERVER (what a client sends).
#include "tests/tovaro/core/conversion_seeds.h"
#include "tests/tovaro/core/memory_transport.h"

#include <fstream>
#include <string>

namespace {

void Write(const std::string& folder, const std::string& name, uint8_t first, const std::vector<uint8_t>& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.put(static_cast<char>(first));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
  using namespace quillory::test;
  namespace wire = quillory::tovaro::wire;
  if (argc != 2) return 1;
  const std::string folder = argv[1];
#if defined(QY_SEEDS_RECORDS)
  // The first byte sets the read size; then records as a server writes them.
  Write(folder, "replies", 5, SealStream(ServerSide(wire::kUserListRequest), AsBytes("fuzzing-key"), 16));
  Write(folder, "files", 60, SealStream(ServerSide(wire::kTranslateRequest), AsBytes("fuzzing-key"), 5000));
#elif defined(QY_SEEDS_CLIENT)
  // The first byte picks the request (its value modulo 3) and the record size.
  Write(folder, "user-list", 0 + 3 * 10, ServerSide(wire::kUserListRequest));
  Write(folder, "create-user", 1 + 3 * 5, ServerSide(wire::kCreateUserRequest));
  Write(folder, "translate", 2 + 3 * 20, ServerSide(wire::kTranslateRequest));
#else
  // The first byte sets the record size.
  Write(folder, "session", 40, ClientSide("admin", "fuzz-secret"));
  Write(folder, "wrong-login", 12, ClientSide("nobody", "fuzz-secret"));
#endif
  return 0;
}
