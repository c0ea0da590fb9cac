// quillory-server --check-config says what is wrong with a settings file, as
// an administrator runs it before starting the service.
#include "tests/support/program_run.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quillory::test;

namespace {

// Runs the built quillory-server as a separate process with --check-config and judges it by its
// exit status and what it prints. The first test goes through good and bad settings; the second
// takes files whose mode lets other users read a secret, and ends with a path where there is no
// file. Status 0 stands for settings that pass and 1 for those that do not.
TEST(CheckConfig, NamesEveryProblemOfTheSettingsFile) {
  DeviceRoot root;
  // The cases name this file without a folder, while the server is given server.ini by its full
  // path; both lie in the same root.
  root.WriteFile("password.txt", "s3cret\n");
  ::chmod(root.File("password.txt").c_str(), 0600);
  // Ends inside [limits], so the case that appends to it opens that section a second time, and a
  // login put in front stands before the first header.
  const std::string good = "[server]\nlogin=office\npassword_file=password.txt\nport=9300\n"
                           "store=postgresql://db.example/quillory\n[limits]\nmax_sessions=10\n";
  struct Case {
    const char* what;
    std::string settings;
    int status;
    // All of these must occur in the output of one run. The last case lists five, so a check that
    // stopped at the first problem would fail it.
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"a good file", good, 0, {"server.ini: the settings are good (users: PostgreSQL, port 9300)"}},
      {"the default store", "[server]\nlogin=a\npassword_file=password.txt\n", 0, {"users.db, port 9300"}},
      {"a missing password file", "[server]\nlogin=office\npassword_file=gone.txt\n", 1, {"gone.txt"}},
      {"a bad port", "[server]\nlogin=office\npassword_file=password.txt\nport=99999\n", 1,
       {"server.port must be a whole number from 0 to 65535, not \"99999\""}},
      {"an unknown key", good + "[limits]\nmax_sesions=3\n", 1, {"unknown setting limits.max_sesions"}},
      {"a key outside any section", "login=office\n" + good, 1, {"unknown setting login outside a section"}},
      {"a store that is none", "[server]\nlogin=a\npassword_file=password.txt\nstore=mysql://db\n", 1,
       {"store must be sqlite or a postgresql:// connection URI"}},
      {"several problems at once", "[server]\nport=-1\nstore=postgresql://db?bogus=1\n[nonsense]\nx=1\n", 1,
       {"server.port", "unknown setting nonsense.x", "no login", "no password", "not a PostgreSQL connection URI"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    root.WriteFile("server.ini", c.settings);
    ::chmod(root.File("server.ini").c_str(), 0600);
    const ProgramRun run =
        RunProgram(BuiltProgram("quillory-server"), {"--check-config", "--config", root.File("server.ini").string()});
    EXPECT_EQ(run.status, c.status) << run.all();
    for (const std::string& text : c.said) EXPECT_NE(run.all().find(text), std::string::npos) << run.all();
  }
}

TEST(CheckConfig, ASettingsFileOthersCanReadMustNotHoldASecret) {
  DeviceRoot root;
  // In the second case the password comes from a file, so the secret at stake is the one inside
  // the store URI.
  const std::pair<const char*, const char*> cases[] = {
      {"[server]\nlogin=a\npassword=in-the-clear\n", "holds the password and other users can read it"},
      {"[server]\nlogin=a\npassword_file=/dev/null\nstore=postgresql://u:hunter2@db/q\n",
       "the store URI holds a password and other users can read it"},
  };
  for (const auto& [settings, problem] : cases) {
    SCOPED_TRACE(settings);
    root.WriteFile("server.ini", settings);
    ::chmod(root.File("server.ini").c_str(), 0644);
    const ProgramRun run =
        RunProgram(BuiltProgram("quillory-server"), {"--check-config", "--config", root.File("server.ini").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.all().find(problem), std::string::npos) << run.all();
    // The complaint about the store URI must not quote the password in it.
    EXPECT_EQ(run.all().find("hunter2"), std::string::npos) << "the secret is never shown";
  }
  const ProgramRun missing =
      RunProgram(BuiltProgram("quillory-server"), {"--check-config", "--config", root.File("absent.ini").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.errors.find("absent.ini: no such settings file"), std::string::npos) << missing.errors;
}

} // namespace
