// `quillory print` on a printer that stops taking bytes: the terminal says
// that it waits and which attempt it is on, and Ctrl-C ends the job at once
// rather than after the remaining attempts.
#include "platform/settings.h"
#include "tests/support/program_run.h"
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

using namespace quillory::test;

namespace {

TEST(PrintOnAStalledLine, TheTerminalShowsTheAttemptsAndCtrlCEndsTheJob) {
  DeviceRoot root;
  PseudoTerminal printer; // never read: the line stalls once its buffer is full
  ASSERT_EQ(qySetPlatformSetting("ports", "COM2", printer.devicePath().c_str()), 0);
  // 100 attempts of 200 ms: 20 s of waiting unless the job is ended.
  ASSERT_EQ(qySetPlatformSetting("ports", "write_timeout_ms", "200"), 0);
  WriteTestConfig({.driver = u"drv-star-tsp.dll", .portType = 1, .paper = u"80mm x Cont. Feed", .portName = u"COM2"});
  std::string text;
  for (int i = 0; i < 200; ++i) text += "A line of text that puts ink on the page, line " + std::to_string(i) + "\n";
  root.WriteFile("long.txt", text);

  PseudoTerminal terminal; // standard error, as a user's terminal
  const int err = ::open(terminal.devicePath().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  const int none = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  ASSERT_GE(err, 0);
  ASSERT_GE(none, 0);
  // Ctrl-C's default action, even when this test runs where SIGINT is ignored.
  struct sigaction keep {}, fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigaction(SIGINT, &fallback, &keep);
  const int pid = SpawnProgram(BuiltProgram("quillory"), {"print", root.File("long.txt").string()}, none, none, err);
  ::sigaction(SIGINT, &keep, nullptr);
  ::close(err);
  ::close(none);
  ASSERT_GT(pid, 0);

  std::string shown;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (shown.find("waiting for the printer (attempt 3 of 100)") == std::string::npos &&
         std::chrono::steady_clock::now() < giveUp)
    shown += terminal.Read(4096, 100);
  ::kill(pid, SIGINT);
  // The remaining 97 attempts would take more than 19 s.
  int status = 0;
  pid_t ended = 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < limit)
    ::poll(nullptr, 0, 10);
  if (ended == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }

  EXPECT_NE(shown.find("Sending page 1: waiting for the printer (attempt 2 of 100)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("waiting for the printer (attempt 3 of 100)"), std::string::npos) << shown;
  EXPECT_EQ(ended, pid) << "Ctrl-C did not end the job";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
}

} // namespace
