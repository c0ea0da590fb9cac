// Fuzzes a server session with whatever a client may send: logins, commands,
// new users, translate requests and their documents.
#include "server/session.h"
#include "tests/tovaro/core/memory_transport.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace {

using namespace quillory;

const std::string kPassword = "fuzz-secret";

// Users are only ever appended, so an id is the position plus one and Find needs no search, just a
// range check. A repeated name is refused with the same message the SQLite store gives.
class MemoryUsers final : public server::UserStore {
public:
  std::optional<std::vector<server::StoredUser>> List(std::string*) override { return users_; }
  std::optional<uint32_t> Create(std::string_view name, std::string_view, std::string* why) override {
    for (const auto& user : users_)
      if (user.name == name) {
        *why = "a user of that name exists";
        return std::nullopt;
      }
    users_.push_back({static_cast<uint32_t>(users_.size() + 1), std::string(name)});
    return users_.back().id;
  }
  server::UserLookup Find(uint32_t id, std::string*) override {
    return id >= 1 && id <= users_.size() ? server::UserLookup::kFound : server::UserLookup::kMissing;
  }

private:
  std::vector<server::StoredUser> users_;
};

// Converts anything into one small text file, without running a program.
class EchoConverter final : public server::Converter {
public:
  server::Conversion Convert(uint16_t type, const std::filesystem::path&, uint64_t size,
                             const std::string& name) const override {
    if (type != 1 && type != 2) return {104, {}, "unknown type"};
    // The remainder keeps the output under 7000 bytes: a document of 65536 bytes gives 2536.
    return {0, {{server::OutputBaseName(name) + ".txt", std::string(size % 7000, 't')}}, "converted"};
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte steers the run, so an empty input has none to read, and size - 1 would wrap
  // around.
  if (size < 1) return 0;
  // Made once and shared by every input of the process; mkdtemp fills in the X's of the pattern in
  // place.
  static const std::filesystem::path work = [] {
    char pattern[] = "/tmp/quillory-server-fuzz-XXXXXX";
    return std::filesystem::path(::mkdtemp(pattern) ? pattern : "/tmp");
  }();
  static FILE* nowhere = std::fopen("/dev/null", "w");
  static server::LogSink log(nowhere);
  server::ServerConfig config;
  config.login = "admin";
  config.password = kPassword;
  config.limits.idleSeconds = 1;
  config.limits.maxDocumentBytes = 1 << 16;
  config.limits.maxRecordBytes = 1 << 16;
  // A new, empty user list for each input keeps a result from depending on the inputs before it.
  MemoryUsers users;
  EchoConverter converter;
  const server::ServerContext context{config, users, converter, log, work};
  // The first byte becomes a number from 1 to 64, for example 200 gives 9, and the rest is the
  // content to seal. The password is the one in the config.
  const auto stream = test::SealStream(std::span(data + 1, size - 1), test::AsBytes(kPassword), 1 + data[0] % 64);
  server::ServeSession(std::make_unique<test::MemoryTransport>(stream), "fuzzer", context);
  return 0;
}
