// Opening a link: host names and addresses, the connection attempts with
// their status texts, cancelling from the callback, and 30 failed attempts
// with their waits (shortened through the platform's wait).
#include "tests/support/test_support.h"
#include "tovaro/core/link/link.h"
#include "tovaro/core/link/socket_transport.h"
#include "tovaro/core/link/status_codes.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>
#include <vector>

using namespace quillory;

namespace {

// The link takes a plain function pointer, so Callback is static and finds its Recorder through
// the user pointer.
struct Recorder {
  std::vector<std::string> texts;
  // The default is an index no text reaches, so a Recorder left alone never cancels.
  size_t cancelAt = SIZE_MAX; // answer 0 to the text with this index
  static int Callback(int code, const char16_t* text, void* user) {
    auto* self = static_cast<Recorder*>(user);
    EXPECT_EQ(code, 1);
    // Each char16_t is narrowed to one char, which is enough for the plain ASCII texts compared
    // here.
    self->texts.emplace_back(text, text + std::char_traits<char16_t>::length(text));
    // The text just stored has index size - 1. With cancelAt = 2 the first two texts are answered
    // 1 and the third 0.
    return self->texts.size() - 1 == self->cancelAt ? 0 : 1;
  }
};

// A loopback port where nobody listens: connections are refused at once.
uint16_t RefusingPort() {
  conduit::UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  // sin_port stays 0, so the system picks a free port at bind, and getsockname then reads back
  // which one it was.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  // Must hold the buffer's size before getsockname is called, which also writes the actual length
  // into it.
  socklen_t length = sizeof address;
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port); // closed on return: nothing listens there
}

// Attempts are numbered from 1, so the text of attempt n has index n - 1 in a Recorder.
std::vector<std::string> AttemptTexts(int count) {
  std::vector<std::string> texts;
  for (int i = 1; i <= count; ++i) texts.push_back("Connect attempt [" + std::to_string(i) + "]...");
  return texts;
}

// Covers a dotted address, a name that needs a lookup, an address with a part above 255, and an
// empty host. The last two must give the same status.
TEST(ConnectLoop, ResolvesAddressesAndNames) {
  struct Case {
    const char* host;
    const char* address; // null: not resolved
  };
  const Case cases[] = {
      {"10.0.0.1", "10.0.0.1"}, {"127.0.0.1", "127.0.0.1"}, {"localhost", "127.0.0.1"},
      {"999.1.1.1", nullptr},   {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    in_addr address{};
    const int status = tovaro::ResolveHost(c.host, &address);
    if (!c.address) {
      EXPECT_EQ(status, tovaro::kNetHostNotResolved);
      continue;
    }
    ASSERT_EQ(status, tovaro::kNetOk);
    char text[INET_ADDRSTRLEN];
    EXPECT_STREQ(::inet_ntop(AF_INET, &address, text, sizeof text), c.address);
  }
}

// The listening server accepts the first attempt, so no wait is replaced here. The exact list also
// shows that nothing is reported between the attempt and the success.
TEST(ConnectLoop, TellsTheFirstAttemptThenConnected) {
  test::TcpCapture server;
  Recorder recorder;
  std::unique_ptr<tovaro::Link> link;
  ASSERT_EQ(tovaro::Link::Open("127.0.0.1", static_cast<uint16_t>(server.port()), &Recorder::Callback, &recorder, &link), 0);
  EXPECT_TRUE(link);
  EXPECT_EQ(recorder.texts, (std::vector<std::string>{"Connect attempt [1]...", "Connected!"}));
}

TEST(ConnectLoop, GivesUpAfterThirtyAttemptsWithAWaitAfterEach) {
  // Has to exist before Open: it records each wait in milliseconds in place of the real 15
  // seconds.
  test::SleepRecorder sleeps;
  Recorder recorder;
  std::unique_ptr<tovaro::Link> link;
  const int status = tovaro::Link::Open("127.0.0.1", RefusingPort(), &Recorder::Callback, &recorder, &link);
  EXPECT_EQ(tovaro::ResultFromLinkStatus(status), tovaro::kResultCannotConnect);
  EXPECT_FALSE(link);
  std::vector<std::string> expected = AttemptTexts(30);
  expected.push_back("Failed to connect");
  EXPECT_EQ(recorder.texts, expected);
  // Thirty entries, not 29: the wait also follows the last failed attempt, before the link gives
  // up.
  EXPECT_EQ(sleeps.sleeps(), std::vector<uint32_t>(30, 500)) << "30 waits of 500 ms: at least 15 s in all";
}

// An answer of 0 has to end Open with the cancelled result and no link, whichever text it answers.
// That includes "Connected!", when the connection already exists.
TEST(ConnectLoop, TheCallbackCancelsAtAnyPoint) {
  test::SleepRecorder sleeps;
  test::TcpCapture server;
  struct Case {
    const char* what;
    bool listening;
    size_t cancelAt;
    std::vector<std::string> texts;
  };
  std::vector<std::string> three = AttemptTexts(3);
  const Case cases[] = {
      {"before the first attempt", false, 0, AttemptTexts(1)},
      {"announcing the third attempt", false, 2, three},
      {"when told it is connected", true, 1, {"Connect attempt [1]...", "Connected!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder recorder;
    recorder.cancelAt = c.cancelAt;
    std::unique_ptr<tovaro::Link> link;
    // Called anew for each refusing case. The listening case shares one server, since its
    // connection succeeds before the cancel.
    const uint16_t port = c.listening ? static_cast<uint16_t>(server.port()) : RefusingPort();
    const int status = tovaro::Link::Open("127.0.0.1", port, &Recorder::Callback, &recorder, &link);
    EXPECT_EQ(tovaro::ResultFromLinkStatus(status), tovaro::kResultCancelled);
    EXPECT_STREQ(tovaro::ResultText(tovaro::ResultFromLinkStatus(status)), "User Cancelled Operation");
    EXPECT_FALSE(link);
    // The list ends with the text that was answered 0, so a cancelled Open does not add "Failed to
    // connect".
    EXPECT_EQ(recorder.texts, c.texts);
  }
}

// Open is given no callback and no user pointer, so both may be null. The host fails to resolve,
// so the port plays no part.
TEST(ConnectLoop, AnUnknownHostIsAnInvalidAddress) {
  std::unique_ptr<tovaro::Link> link;
  const int status = tovaro::Link::Open("999.0.0.1", 9300, nullptr, nullptr, &link);
  EXPECT_STREQ(tovaro::ResultText(tovaro::ResultFromLinkStatus(status)), "Invalid server address");
}

} // namespace
