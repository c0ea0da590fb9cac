// Strangers cannot hold the conversion server or wear it down: connections
// that never log in, a full server, a flood of wrong logins, the modes of
// its files and a bound on the memory conversions take.
#include "platform/text.h"
#include "tests/support/conversion_server_fixture.h"
#include "tests/support/document_writers.h"
#include "tests/support/server_process.h"
#include "tests/support/test_support.h"
#include "tovaro/core/link/byte_order.h"
#include "tovaro/core/link/link.h"
#include "tovaro/core/link/socket_transport.h"
#include "tovaro/core/link/status_codes.h"
#include "tovaro/core/link/wire_messages.h"
#include "tovaro/core/server_session.h"
#include "tovaro/core/translate_document.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

using namespace quillory;
using namespace quillory::test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLogin = "admin";
constexpr const char* kPassword = "s3cret-pass";

// A connection to the server on 127.0.0.1 from the loopback address `from`
// (127.0.0.2 stands for another machine).
conduit::UniqueFd ConnectFrom(const char* from, int port) {
  conduit::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in source{};
  source.sin_family = AF_INET;
  ::inet_pton(AF_INET, from, &source.sin_addr);
  EXPECT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&source), sizeof source), 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

// True when the server ended the connection within the time (after
// whatever it said).
bool ClosedByServer(int fd, int withinMs) {
  char sink[256];
  for (int waited = 0; waited < withinMs; waited += 20) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(fd, sink, sizeof sink, 0);
    if (n <= 0) return true;
  }
  return false;
}

// Logs in over a link of our own from `from`, enciphered under the server's
// password (so its answer can be read) and naming `password`: the login
// reply's status, or -1 when none came. The link stays open in *kept when
// given.
int TryLogin(const char* from, int port, const std::string& password, std::unique_ptr<tovaro::Link>* kept = nullptr) {
  auto link = std::make_unique<tovaro::Link>(std::make_unique<tovaro::SocketTransport>(ConnectFrom(from, port)));
  link->SetReadTimeout(150);
  const std::string cipher = kPassword;
  const std::span<const uint8_t> key(reinterpret_cast<const uint8_t*>(cipher.data()), cipher.size());
  if (link->InstallKey(key) != tovaro::kLinkOk) return -1;
  if (link->Send(tovaro::wire::EncodeLoginRequest(kLogin, password)) != tovaro::kLinkOk) return -1;
  if (tovaro::ReadMessage(*link, tovaro::wire::kLoginReply) != tovaro::kLinkOk) return -1;
  std::array<uint8_t, 2> status{};
  if (link->Receive(status) != tovaro::kLinkOk) return -1;
  if (kept) *kept = std::move(link);
  return tovaro::GetU16(status);
}

// quillory-server as a program, in a data folder of the test's device root,
// with `limits` lines under [limits].
class ServerProgram {
public:
  ServerProgram(DeviceRoot& root, const std::string& limits) {
    const fs::path data = root.path() / "data";
    fs::create_directories(root.path() / "etc");
    const fs::path ini = root.path() / "etc" / "server.ini";
    std::ofstream(ini) << "[server]\nbind=127.0.0.1\nport=0\nlogin=" << kLogin << "\npassword=" << kPassword
                       << "\n[limits]\n"
                       << limits;
    ::chmod(ini.c_str(), 0600);
    process_ = std::make_unique<ServerProcess>(std::vector<std::string>{
        "--config", ini.string(), "--data", data.string(), "--log", (root.path() / "server.log").string()});
    EXPECT_NE(process_->port(), 0) << process_->text();
  }
  int port() const { return process_->port(); }
  tovaro::ServerSettings Client() {
    tovaro::ServerSettings settings;
    settings.host = u"127.0.0.1";
    settings.port = static_cast<uint16_t>(port());
    settings.login = FromUtf8(kLogin);
    settings.password = FromUtf8(kPassword);
    settings.versionCheck = &versionCheck_;
    return settings;
  }

private:
  std::unique_ptr<ServerProcess> process_;
  tovaro::VersionCheck versionCheck_;
};

// Converts root/NAME (a PDF) through the server; the result code, and the
// text when it worked. settings.lastDetail says why it failed.
int Convert(DeviceRoot& root, tovaro::ServerSettings& settings, const std::string& name, std::string* text = nullptr) {
  std::vector<std::u16string> converted;
  const fs::path out = root.path() / ("out-" + name);
  const int result = tovaro::TranslateDocument(settings, FromUtf8(root.path().string() + "/"), FromUtf8(name),
                                               tovaro::wire::kPdfDocument, FromUtf8(out.string()), &converted);
  if (result == 0 && text && converted.size() == 1) {
    std::ifstream in(out / ToUtf8(converted[0]));
    text->assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return result;
}
int Convert(DeviceRoot& root, tovaro::ServerSettings&& settings, const std::string& name, std::string* text = nullptr) {
  return Convert(root, settings, name, text);
}

TEST(ServerGuard, IdleStrangersHoldNoSessionAndARealClientConvertsAtOnce) {
  DeviceRoot root;
  SleepRecorder clientWaits; // the client's own pauses between attempts are skipped
  ServerProgram server(root, "max_sessions=32\nlogin_seconds=5\n");
  root.WriteFile("hello.pdf", MakePdf({{"hello through the crowd"}}));

  std::vector<conduit::UniqueFd> idle;
  for (int i = 0; i < 40; ++i) idle.push_back(ConnectFrom("127.0.0.2", server.port()));
  // The stranger's share is full: its last connections are told at once
  // rather than left hanging.
  EXPECT_TRUE(ClosedByServer(idle.back().get(), 2000));

  std::string text;
  EXPECT_EQ(Convert(root, server.Client(), "hello.pdf", &text), 0);
  EXPECT_EQ(text, "hello through the crowd\n");
  // It did not wait for the strangers: the first of them still wait for
  // their login time to run out...
  EXPECT_FALSE(ClosedByServer(idle.front().get(), 0));
  // ...and then lose their places.
  EXPECT_TRUE(ClosedByServer(idle.front().get(), 10000));
}

TEST(ServerGuard, AFullServerSaysBusyAtOnceAndTheClientSaysSo) {
  DeviceRoot root;
  SleepRecorder clientWaits;
  ServerProgram server(root, "max_sessions=1\nmax_pending_logins=4\nmax_logins_per_peer=1\n");
  root.WriteFile("small.pdf", MakePdf({{"small"}}));

  // One session holds the only place: the next login hears "busy".
  std::unique_ptr<tovaro::Link> holder;
  ASSERT_EQ(TryLogin("127.0.0.1", server.port(), kPassword, &holder), tovaro::wire::kLoginAccepted);
  tovaro::ServerSettings settings = server.Client();
  EXPECT_EQ(Convert(root, settings, "small.pdf"), tovaro::kResultServerBusy);
  EXPECT_EQ(std::string(tovaro::ResultText(tovaro::kResultServerBusy)), "The server is busy. Please try again in a moment");
  EXPECT_NE(settings.lastDetail.find("busy"), std::string::npos) << "detail: " << settings.lastDetail;
  holder.reset();

  // Four strangers from four addresses fill the places of connections that
  // have not logged in: the next one is told so at once.
  std::vector<conduit::UniqueFd> idle;
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) idle.push_back(ConnectFrom(from, server.port()));
  EXPECT_FALSE(ClosedByServer(idle.front().get(), 200));
  EXPECT_EQ(TryLogin("127.0.0.6", server.port(), kPassword), tovaro::wire::kLoginServerBusy);
  idle.clear();
  // Once they are gone the server serves again.
  int result = -1;
  for (int attempt = 0; attempt < 50 && result != 0; ++attempt) {
    result = Convert(root, server.Client(), "small.pdf");
    if (result != 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(result, 0);
}

TEST(ServerGuard, AFloodOfWrongLoginsLeavesTheRightOneFromTheSameMachineIn) {
  DeviceRoot root;
  root.WriteFile("platform.ini", "[waits]\npercent=10\n"); // the server's refusals wait a tenth as long
  SleepRecorder clientWaits;
  ServerProgram server(root, "");
  root.WriteFile("doc.pdf", MakePdf({{"through the flood"}}));

  std::atomic<bool> stop{false};
  std::atomic<int> refused{0};
  std::vector<std::thread> flood;
  for (int i = 0; i < 4; ++i)
    flood.emplace_back([&] {
      while (!stop)
        if (TryLogin("127.0.0.1", server.port(), "guess") == tovaro::wire::kLoginRefused) ++refused;
    });
  for (int waited = 0; refused < 12 && waited < 20000; waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(refused.load(), 12);
  std::string text;
  EXPECT_EQ(Convert(root, server.Client(), "doc.pdf", &text), 0);
  EXPECT_EQ(text, "through the flood\n");
  stop = true;
  for (auto& thread : flood) thread.join();
  std::ifstream in(root.path() / "server.log");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("refusal held back 4000 ms"), std::string::npos) << log;
}

// The back-off in the server's own time, through the platform's wait: it
// doubles per failure of one address up to 4 s, another address starts at
// the beginning, and a login that checks out forgets the failures.
TEST(ServerGuard, RefusalsWaitLongerForEachFailureOfOneAddressOnly) {
  DeviceRoot root;
  SleepRecorder sleeps;
  ConversionServerFixture server;
  std::vector<uint32_t> expected;
  for (uint32_t delay : {250u, 500u, 1000u, 2000u, 4000u, 4000u}) {
    EXPECT_EQ(TryLogin("127.0.0.1", server.port(), "wrong"), tovaro::wire::kLoginRefused);
    expected.push_back(delay);
  }
  EXPECT_EQ(TryLogin("127.0.0.2", server.port(), "wrong"), tovaro::wire::kLoginRefused);
  expected.push_back(250);
  std::unique_ptr<tovaro::Link> good;
  EXPECT_EQ(TryLogin("127.0.0.1", server.port(), kPassword, &good), tovaro::wire::kLoginAccepted);
  good.reset();
  EXPECT_EQ(TryLogin("127.0.0.1", server.port(), "wrong"), tovaro::wire::kLoginRefused);
  expected.push_back(250);
  EXPECT_EQ(sleeps.sleeps(), expected);
}

TEST(ServerGuard, TheServersFilesAreItsOwnAlone) {
  DeviceRoot root;
  ServerProgram server(root, "");
  const fs::path data = root.path() / "data";
  auto mode = [](const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  };
  EXPECT_EQ(mode(data), 0700u);
  EXPECT_EQ(mode(data / "work"), 0700u);
  for (const char* name : {"users.db", "users.db-wal", "users.db-shm"}) EXPECT_EQ(mode(data / name), 0600u) << name;
  EXPECT_EQ(mode(root.path() / "server.log"), 0600u);
}

TEST(ServerGuard, AConversionOverTheMemoryBudgetIsRefusedWhileASmallOneConverts) {
  DeviceRoot root;
  SleepRecorder clientWaits;
  ConversionServerOptions options;
  options.limits.conversionBudgetBytes = 64 * 1024;
  ConversionServerFixture server(options);
  std::vector<std::vector<std::string>> pages(40, std::vector<std::string>(50, std::string(70, 'x')));
  root.WriteFile("large.pdf", MakePdf(pages)); // about 140 KB of text
  root.WriteFile("small.pdf", MakePdf({{"fits the budget"}}));
  tovaro::ServerSettings settings = server.ClientSettings();
  EXPECT_EQ(Convert(root, settings, "large.pdf"), tovaro::ResultFromServerStatus(tovaro::kServerTranslatorLocked));
  std::string text;
  EXPECT_EQ(Convert(root, server.ClientSettings(), "small.pdf", &text), 0);
  EXPECT_EQ(text, "fits the budget\n");
  EXPECT_NE(server.WaitForLog(2).find("no conversion memory left"), std::string::npos) << server.LogText();
}

} // namespace
