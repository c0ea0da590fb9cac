// The command line as a user runs it: `quillory setup` then `quillory print`
// delivering the document to a printer on a loopback listener.
#include "tests/support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>

using namespace quillory::test;

namespace {

std::string QuilloryProgram() {
  std::array<char, 4096> self{};
  ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  std::string path(self.data(), n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.rfind('/')) + "/quillory";
}

struct ProgramRun {
  int status;
  std::string output;
};

// Runs the program with the arguments (no shell), collecting stdout and stderr.
ProgramRun Quillory(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {-1, ""};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::string program = QuilloryProgram();
    std::vector<char*> argv{program.data()};
    std::vector<std::string> copies(args);
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  std::string output;
  char buf[4096];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) output.append(buf, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(QuilloryCommandLine, SetupThenPrintDeliversTheLinesToTheListener) {
  DeviceRoot root;
  TcpCapture capture;
  ProgramRun setup = Quillory({"setup", "--driver", "drv-lineprinter", "--paper", "3.5 x 8", "--port-type", "2", "--address",
                        "127.0.0.1", "--port", std::to_string(capture.port())});
  ASSERT_EQ(setup.status, 0) << setup.output;
  ProgramRun show = Quillory({"setup", "--show"});
  EXPECT_NE(show.output.find("drv-lineprinter.dll"), std::string::npos) << show.output;
  EXPECT_NE(show.output.find("3.5 x 8"), std::string::npos);

  // 50 lines on paper "3.5 x 8": 48 lines a page (2400 / 50), 30 characters a
  // line; the page layer starts a new page once the line number passes 48.
  std::string document;
  std::string expected;
  for (int i = 1; i <= 50; ++i) {
    document += "line " + std::to_string(i) + "\n";
    expected += "line " + std::to_string(i) + "\r\n";
    if (i == 49) expected += "\x0C";
  }
  document += std::string(35, 'w') + "\r\ncaf\xC3\xA9\n"; // a long line is cut at 30 characters
  expected += std::string(30, 'w') + "\r\n" + std::string(5, 'w') + "\r\ncaf\xE9\r\n\x0C";
  root.WriteFile("doc.txt", document);
  ProgramRun print = Quillory({"print", root.File("doc.txt").string()});
  EXPECT_EQ(print.status, 0) << print.output;
  EXPECT_NE(print.output.find("Printed 2 pages"), std::string::npos) << print.output;
  EXPECT_EQ(capture.WaitForBytes(), expected);
}

TEST(QuilloryCommandLine, SetupRefusesWhatTheDriverDoesNotOffer) {
  DeviceRoot root;
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"setup", "--driver", "drv-lineprinter", "--paper", "A4"}, "does not offer the paper \"A4\""},
      {{"setup", "--driver", "drv-lineprinter", "--margin", "0.5"}, "does not offer the margin \"0.5\""},
      {{"setup", "--driver", "drv-nothing"}, "cannot be loaded"},
      {{"setup", "--driver", "drv-lineprinter", "--port-type", "6"}, "port type must be"},
      {{"setup", "--bogus"}, "unknown option"},
  };
  for (const auto& c : cases) {
    ProgramRun run = Quillory(c.args);
    EXPECT_NE(run.status, 0) << c.message;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
  EXPECT_FALSE(std::filesystem::exists(root.File("prnt.cfg")));
  ProgramRun list = Quillory({"setup"});
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.output.find("Star DP8430"), std::string::npos) << list.output;
}

TEST(QuilloryCommandLine, PrintWithoutAConfigurationWritesTheDefaultAndTheFile) {
  DeviceRoot root;
  root.WriteFile("hello.txt", "Hello\n");
  ProgramRun print = Quillory({"print", root.File("hello.txt").string()});
  EXPECT_EQ(print.status, 0) << print.output;
  EXPECT_TRUE(std::filesystem::exists(root.File("prnt.cfg")));
  EXPECT_FALSE(root.ReadFile("Testout.txt").empty());
  ProgramRun missing = Quillory({"print", root.File("nothing.txt").string()});
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.output.find("cannot read"), std::string::npos);
}

} // namespace
