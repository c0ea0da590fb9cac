// The server under load: twenty clients converting at once all get their
// files, while a client that stalls and one that sends garbage cost only
// their own connections.
#include "tests/support/conversion_server_fixture.h"
#include "tests/support/document_writers.h"
#include "tests/support/test_support.h"
#include "platform/text.h"
#include "tovaro/core/translate_document.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

using namespace quillory;
using namespace quillory::test;
namespace fs = std::filesystem;

namespace {

// Puts a silent connection and one that sent 64 bytes of noise on the server, then has twenty
// threads each convert a PDF of their own through it. The threads report through one atomic
// counter, which is read after the joins. ClosedByServer then tells the two bare connections
// apart, and the log is checked last, once the staller has been closed.
conduit::UniqueFd ConnectTo(uint16_t port) {
  conduit::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
  // the descriptor.
  EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

// True when the server closed the connection within the time.
bool ClosedByServer(int fd, int withinMs) {
  char sink[256];
  // Each turn counts as 50 ms even when data ends the poll sooner: 5000 gives at most 100 turns,
  // 100 gives two.
  for (int waited = 0; waited < withinMs; waited += 50) {
    pollfd p{fd, POLLIN, 0};
    // Data that arrives is thrown away. recv gives 0 for an orderly close and -1 for a reset, and
    // both count as closed.
    if (::poll(&p, 1, 50) > 0 && ::recv(fd, sink, sizeof sink, 0) <= 0) return true;
  }
  return false;
}

TEST(ServerUnderLoad, TwentyClientsConvertAtOnceWhileOthersMisbehave) {
  DeviceRoot root;
  SleepRecorder sleeps;
  ConversionServerOptions options;
  options.limits.idleSeconds = 60; // the staller keeps its connection for the whole test
  ConversionServerFixture server(options);

  conduit::UniqueFd staller = ConnectTo(server.port());
  conduit::UniqueFd garbage = ConnectTo(server.port());
  const std::string noise(64, '\x5A');
  ASSERT_EQ(::send(garbage.get(), noise.data(), noise.size(), MSG_NOSIGNAL), static_cast<ssize_t>(noise.size()));

  constexpr int kClients = 20;
  std::atomic<int> succeeded{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    const std::string name = "doc" + std::to_string(i) + ".pdf";
    root.WriteFile(name, MakePdf({{"client " + std::to_string(i) + " says hello"}}));
    // i and name are copied because they change or end with the loop turn; the rest is captured by
    // reference and outlives the threads, which are joined below.
    clients.emplace_back([&, i, name] {
      tovaro::ServerSettings settings = server.ClientSettings();
      std::vector<std::u16string> converted;
      const fs::path out = root.path() / ("out" + std::to_string(i));
      if (tovaro::TranslateDocument(settings, FromUtf8(root.path().string() + "/"), FromUtf8(name), 2,
                                    FromUtf8(out.string()), &converted) != 0 ||
          converted.size() != 1)
        return;
      std::ifstream in(out / ToUtf8(converted[0]));
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The number in the text shows that a client got its own file and not another's.
      if (text == "client " + std::to_string(i) + " says hello\n") ++succeeded;
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_EQ(succeeded.load(), kClients);

  EXPECT_TRUE(ClosedByServer(garbage.get(), 5000)) << "garbage ends its own session";
  EXPECT_FALSE(ClosedByServer(staller.get(), 100)) << "the staller still holds its connection: nobody waited for it";
  staller.Reset();
  // Twenty clients and the two bare connections make 22.
  const std::string log = server.WaitForLog(kClients + 2);
  EXPECT_NE(log.find("no login: a record's cipher length"), std::string::npos) << log;
}

} // namespace
