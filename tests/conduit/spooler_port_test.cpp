// Port type 5: the job is piped into the spooler command.
#include "tests/conduit/port_fixture.h"
#include "tests/support/test_support.h"

#include "platform/settings.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <thread>

namespace quillory::test {
namespace {

// Pipes jobs into commands named by the "spooler" setting and checks how their start, exit status
// and stalls come back as codes. Each test sets the command before creating its port. Open reports
// whether the command could start, Write whether it still takes input, and Close how it ended.
// This helper tells whether a SIGPIPE is blocked but still waiting for delivery.
bool SigpipePending() {
  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  return sigismember(&pending, SIGPIPE) == 1;
}

TEST(ConduitSpoolerPort, CommandReceivesTheJobOnItsInput) {
  DeviceRoot root;
  std::string target = root.File("spooled.prn").string();
  // The double space after dd must not yield an empty argument, which dd would reject. status=none
  // keeps its transfer statistics off the error output.
  ASSERT_EQ(qySetPlatformSetting("spooler", "command", ("dd  of=" + target + " status=none").c_str()), 0);
  ScopedPort port(OUTLIB_PORT_SPOOLER, nullptr);
  ASSERT_EQ(port.initResult(), OUTLIB_OK);
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  std::string bytes = AllByteValues(2 * 1024 * 1024 + 5);
  EXPECT_EQ(port.Write(bytes), OUTLIB_OK);
  int result = -1;
  port.Receive(4, 600000, &result);
  EXPECT_EQ(result, OUTLIB_ERR_TIMEOUT);
  // Close waits for the command, so the file is complete when it returns.
  EXPECT_EQ(port.CloseAndTerm(), OUTLIB_OK);
  EXPECT_TRUE(root.ReadFile("spooled.prn") == bytes);
}

TEST(ConduitSpoolerPort, CommandFailuresAreCodes) {
  DeviceRoot root;
  // Open and close codes are listed apart because "false" starts normally and fails only once its
  // exit status is collected. After a failed Open there is nothing to close, so Close returns OK.
  // In the last row, test gets the words a;b, = and a;b, finds them equal and exits with 0; a
  // shell would have cut the line at each semicolon.
  struct {
    const char* command;
    int open;
    int close;
  } cases[] = {
      {"false", OUTLIB_OK, OUTLIB_ERR_WRITE},                          // non-zero exit
      {"/nonexistent/spooler -o raw", OUTLIB_ERR_OPEN, OUTLIB_OK},     // cannot start
      {"   ", OUTLIB_ERR_OPEN, OUTLIB_OK},                             // nothing to start
      {"test a;b = a;b", OUTLIB_OK, OUTLIB_OK},                        // no shell: ";" is not a command separator
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(qySetPlatformSetting("spooler", "command", c.command), 0);
    ScopedPort port(OUTLIB_PORT_SPOOLER, nullptr);
    EXPECT_EQ(port.Open(), c.open);
    EXPECT_EQ(port.CloseAndTerm(), c.close);
  }
}

TEST(ConduitSpoolerPort, CommandThatQuitsEarlyFailsTheWriteWithoutSigpipe) {
  DeviceRoot root;
  ASSERT_EQ(qySetPlatformSetting("spooler", "command", "true"), 0);
  ScopedPort port(OUTLIB_PORT_SPOOLER, nullptr);
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  std::string chunk(256 * 1024, 'x');
  int result = OUTLIB_OK;
  // "true" may not have exited by the first write, so up to 100 tries with 20 ms pauses give it
  // about two seconds.
  for (int attempt = 0; attempt < 100 && result == OUTLIB_OK; ++attempt) {
    result = port.Write(chunk);
    if (result == OUTLIB_OK) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(result, OUTLIB_ERR_WRITE);
  // Surviving the write is not enough: a SIGPIPE that was blocked and left pending would strike as
  // soon as it is unblocked.
  EXPECT_FALSE(SigpipePending());
  EXPECT_EQ(port.CloseAndTerm(), OUTLIB_OK); // "true" itself succeeded
}

TEST(ConduitSpoolerPort, CommandThatNeverReadsIsTimedOutAndStopped) {
  DeviceRoot root;
  ASSERT_EQ(qySetPlatformSetting("spooler", "command", "sleep 600"), 0);
  // Both limits are cut to 200 ms so that the stalled write and the wait on close end quickly.
  ASSERT_EQ(qySetPlatformSetting("spooler", "write_timeout_ms", "200"), 0);
  ASSERT_EQ(qySetPlatformSetting("spooler", "wait_timeout_ms", "200"), 0);
  ScopedPort port(OUTLIB_PORT_SPOOLER, nullptr);
  ASSERT_EQ(port.Open(), OUTLIB_OK);
  // 4 MB is far more than a pipe holds by default, so the write must stall against a command that
  // reads nothing.
  EXPECT_EQ(port.Write(std::string(4 * 1024 * 1024, 'x')), OUTLIB_ERR_WRITE);
  EXPECT_EQ(port.CloseAndTerm(), OUTLIB_ERR_WRITE); // killed, not waited for ten minutes
}

} // namespace
} // namespace quillory::test
