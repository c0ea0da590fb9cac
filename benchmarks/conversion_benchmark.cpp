// The conversion link and server: enciphered record throughput over
// loopback beside plain TCP, and conversions per second of a small PDF with
// several clients at once.
#include "platform/system.h"
#include "platform/text.h"
#include "server/conversion_server.h"
#include "server/sqlite_user_store.h"
#include "tests/support/document_writers.h"
#include "tovaro/core/link/link.h"
#include "tovaro/core/translate_document.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace quillory;
namespace fs = std::filesystem;

constexpr size_t kChunk = 5000; // files travel in records of this size
// Not a multiple of kChunk: 8388608 / 5000 is 1677.7, so a loop stepping by kChunk until it
// reaches this runs 1678 times. Sender and receiver must both loop this way, or one would wait for
// a record that never comes.
constexpr size_t kTransfer = 8u << 20;

// A connected pair of TCP sockets on loopback.
std::pair<conduit::UniqueFd, conduit::UniqueFd> LoopbackPair() {
  conduit::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener.get(), 1);
  // The port was left at zero, so bind let the kernel choose a free one; getsockname writes it
  // back into address for the client to connect to.
  socklen_t length = sizeof address;
  ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
  // One thread can do both ends: connect returns once the kernel has queued the connection in the
  // listener's backlog, and accept4 then picks it up.
  conduit::UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ::connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  conduit::UniqueFd server(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
  return {std::move(client), std::move(server)};
}

void Transfer(benchmark::State& state, bool enciphered) {
  auto [a, b] = LoopbackPair();
  tovaro::Link sender(std::make_unique<tovaro::SocketTransport>(std::move(a)));
  tovaro::Link receiver(std::make_unique<tovaro::SocketTransport>(std::move(b)));
  const std::string key = "benchmark-key";
  // Both ends get the same key before the first record. The plain run takes the same path through
  // Link without this step, so the key is all that differs.
  if (enciphered) {
    sender.InstallKey(std::span(reinterpret_cast<const uint8_t*>(key.data()), key.size()));
    receiver.InstallKey(std::span(reinterpret_cast<const uint8_t*>(key.data()), key.size()));
  }
  std::vector<uint8_t> chunk(kChunk, 0x42), into(kChunk);
  for (auto _ : state) {
    // Sending needs its own thread: 8 MiB can exceed what the socket buffers hold, and a lone
    // thread would block in Send with nobody reading.
    std::thread send([&] {
      for (size_t sent = 0; sent < kTransfer; sent += kChunk) sender.Send(chunk);
    });
    for (size_t got = 0; got < kTransfer; got += kChunk)
      if (receiver.Receive(into) != 0) state.SkipWithError("receive failed");
    // The lambda borrows sender and chunk by reference, so the thread must end before the next
    // pass starts another.
    send.join();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (kTransfer / kChunk) * kChunk));
}

void BM_EncipheredRecordsOverLoopback(benchmark::State& state) { Transfer(state, true); }
void BM_PlainTcpOverLoopback(benchmark::State& state) { Transfer(state, false); }
BENCHMARK(BM_EncipheredRecordsOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainTcpOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

void NoSleep(void*, uint32_t) {}

// One server for every thread of the conversion benchmark.
struct Conversions {
  fs::path folder;
  FILE* log = nullptr;
  std::unique_ptr<server::ConversionServer> server;
  std::thread serving;

  Conversions() {
    // mkdtemp replaces the X's in this array in place, which is why it must be writable and why
    // pattern is the folder's name afterwards.
    char pattern[] = "/tmp/quillory-bench-XXXXXX";
    folder = ::mkdtemp(pattern) ? pattern : "/tmp/quillory-bench";
    log = std::fopen("/dev/null", "w");
    server::ServerConfig config;
    config.dataFolder = folder;
    config.bindAddress = "127.0.0.1";
    // Zero asks for any free port; the clients learn the real one from server->port().
    config.port = 0;
    config.login = "admin";
    config.password = "benchmark";
    std::string why;
    std::error_code error;
    server = std::make_unique<server::ConversionServer>(config, server::SqliteUserStore::Open(folder / "users.db", &why),
                                                        fs::read_symlink("/proc/self/exe", error), log);
    server->Start();
    // Run occupies this thread until the destructor calls Stop.
    serving = std::thread([this] { server->Run(); });
    // The temporary stream closes at the end of the statement, so the PDF is complete on disk
    // before a client asks for it.
    std::ofstream(folder / "small.pdf", std::ios::binary)
        << test::MakePdf({{"A small document", "converted again and again"}});
  }
  ~Conversions() {
    // Stop comes first so that Run returns and join can finish; the log and folder go only after
    // that thread has ended.
    server->Stop();
    serving.join();
    std::fclose(log);
    std::error_code error;
    fs::remove_all(folder, error);
  }
};

void BM_ConvertSmallPdf(benchmark::State& state) {
  // Built once, by whichever thread arrives first while the others wait, and kept across repeated
  // calls until the process exits.
  static Conversions conversions;
  // The client's half-second pause after each session is its own courtesy,
  // not the server's work: it is skipped here.
  qySetSleepHook(&NoSleep, nullptr);
  static tovaro::VersionCheck version;
  tovaro::ServerSettings settings;
  settings.host = u"127.0.0.1";
  settings.port = conversions.server->port();
  settings.login = u"admin";
  settings.password = u"benchmark";
  settings.versionCheck = &version;
  // Each thread writes to its own folder, out0 to out7, so the same file name never collides.
  const fs::path out = conversions.folder / ("out" + std::to_string(state.thread_index()));
  for (auto _ : state) {
    std::vector<std::u16string> converted;
    if (tovaro::TranslateDocument(settings, FromUtf8(conversions.folder.string() + "/"), u"small.pdf", 2,
                                  FromUtf8(out.string()), &converted) != 0)
      state.SkipWithError("conversion failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertSmallPdf)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
