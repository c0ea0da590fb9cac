// quillory-server started as the README shows, and `quillory convert` and
// `quillory users` run against it as a user runs them.
#include "conduit/unique_fd.h"
#include "tests/support/document_writers.h"
#include "tests/support/program_run.h"
#include "tests/support/server_process.h"
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace quillory::test;
namespace conduit = quillory::conduit;
namespace fs = std::filesystem;

namespace {

class ConvertCommand : public ::testing::Test {
protected:
  void SetUp() override {
    // The client's waits (between connection attempts, after each session)
    // are skipped: nothing here needs them.
    root_.WriteFile("platform.ini", "[waits]\npercent=0\n");
    root_.WriteFile("secret.txt", "office-password\n");
    server_ = std::make_unique<ServerProcess>(std::vector<std::string>{
        "--data", (root_.path() / "server").string(), "--port", "0", "--bind", "127.0.0.1", "--login", "office",
        "--password-file", root_.File("secret.txt").string()});
    ASSERT_NE(server_->port(), 0) << server_->text();
  }
  std::vector<std::string> With(std::vector<std::string> args) const {
    for (const std::string& a : {std::string("--server"), "127.0.0.1:" + std::to_string(server_->port()),
                                 std::string("--login"), std::string("office"), std::string("--password-file"),
                                 root_.File("secret.txt").string()})
      args.push_back(a);
    return args;
  }
  ProgramRun Quillory(const std::vector<std::string>& args, const std::string& input = "") {
    return RunProgram(BuiltProgram("quillory"), args, input);
  }

  DeviceRoot root_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(ConvertCommand, ConvertsAPdfAndAWordDocumentIntoTheOutputFolder) {
  root_.WriteFile("sample.pdf", quillory::test::MakePdf({{"Quarterly report", "All is well"}}));
  root_.WriteFile("letter.doc", quillory::test::MakeWordDocument({"Hello from Word"}));
  const fs::path out = root_.path() / "converted";

  ProgramRun pdf = Quillory(With({"convert", root_.File("sample.pdf").string(), "-o", out.string()}));
  ASSERT_EQ(pdf.status, 0) << pdf.errors;
  EXPECT_EQ(pdf.output, (out / "sample.txt").string() + "\n");
  EXPECT_EQ(root_.ReadFile("converted/sample.txt"), "Quarterly report\nAll is well\n");

  ProgramRun doc = Quillory(With({"convert", root_.File("letter.doc").string(), "--output", out.string()}));
  ASSERT_EQ(doc.status, 0) << doc.errors;
  EXPECT_EQ(root_.ReadFile("converted/letter.psw"),
            "<html><head><title>letter</title></head><body><p>Hello from Word</p></body></html>");

  // Converting again replaces the file, and says so.
  ProgramRun again = Quillory(With({"convert", root_.File("sample.pdf").string(), "-o", out.string()}));
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_NE(again.errors.find("replacing sample.txt"), std::string::npos) << again.errors;

  EXPECT_EQ(server_->Stop(), 0);
  EXPECT_NE(server_->text().find("translate \"sample.pdf\""), std::string::npos) << server_->text();
  EXPECT_EQ(server_->text().find("office-password"), std::string::npos) << "the log never shows the password";
}

TEST_F(ConvertCommand, ListsAndCreatesUsersAndConvertsAsOne) {
  root_.WriteFile("jane.txt", "jane-secret\n");
  ProgramRun created = Quillory(With({"users", "--create", "jane", "--user-password-file", root_.File("jane.txt").string()}));
  ASSERT_EQ(created.status, 0) << created.errors;
  EXPECT_EQ(created.output, "1\tjane\n");
  // The password may come on standard input.
  ProgramRun fromInput = RunProgram(BuiltProgram("quillory"),
                                    {"users", "--server", "127.0.0.1:" + std::to_string(server_->port()), "--login",
                                     "office", "--password-file", "-", "--create", "bob", "--user-password", "b"},
                                    "office-password\n");
  ASSERT_EQ(fromInput.status, 0) << fromInput.errors;
  ProgramRun listed = Quillory(With({"users"}));
  ASSERT_EQ(listed.status, 0) << listed.errors;
  EXPECT_EQ(listed.output, "1\tjane\n2\tbob\n");
  ProgramRun duplicate = Quillory(With({"users", "--create", "jane", "--user-password", "x"}));
  EXPECT_EQ(duplicate.status, 1);
  EXPECT_NE(duplicate.errors.find("a user of that name may exist already"), std::string::npos) << duplicate.errors;

  root_.WriteFile("a.pdf", quillory::test::MakePdf({{"as jane"}}));
  ProgramRun asJane = Quillory(With({"convert", root_.File("a.pdf").string(), "--user", "jane", "-o", root_.path().string()}));
  EXPECT_EQ(asJane.status, 0) << asJane.errors;
  ProgramRun asNobody = Quillory(With({"convert", root_.File("a.pdf").string(), "--user", "nobody"}));
  EXPECT_EQ(asNobody.status, 1);
  EXPECT_NE(asNobody.errors.find("no user \"nobody\""), std::string::npos) << asNobody.errors;
  server_->Stop();
  EXPECT_NE(server_->text().find("user 1)"), std::string::npos) << server_->text();
}

TEST_F(ConvertCommand, SaysWhatIsWrongAndExitsWithAStatus) {
  root_.WriteFile("empty.pdf", "");
  root_.WriteFile("broken.pdf", "%PDF-1.4 broken");
  root_.WriteFile("notes.txt", "text");
  root_.WriteFile("wrong.txt", "not-the-password\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"a missing file", With({"convert", root_.File("absent.pdf").string()}), 1, "absent.pdf: no such file"},
      {"an empty file", With({"convert", root_.File("empty.pdf").string()}), 1, "File Not Found on Server"},
      {"a broken PDF", With({"convert", root_.File("broken.pdf").string()}), 1, "Document was corrupted"},
      {"a file of another kind", With({"convert", root_.File("notes.txt").string()}), 2, "say which with --type"},
      {"no server", {"convert", root_.File("broken.pdf").string(), "--login", "x", "--password", "y"}, 2,
       "--server HOST[:PORT] is required"},
      {"a bad port", {"users", "--server", "127.0.0.1:http", "--login", "x", "--password", "y"}, 2,
       "must be a number from 1 to 65535"},
      {"no password and no terminal", {"users", "--server", "127.0.0.1", "--login", "x"}, 2, "no password"},
      {"the wrong password",
       {"users", "--server", "127.0.0.1:" + std::to_string(server_->port()), "--login", "office", "--password-file",
        root_.File("wrong.txt").string()},
       1, "Server authorization failed"},
      {"an unknown option", {"convert", "--colour"}, 2, "unknown option --colour"},
      {"nobody listening", {"users", "--server", "127.0.0.1:1", "--login", "office", "--password", "x"}, 1,
       "Connect attempt [30]...\nFailed to connect\nquillory users: Could not connect to Harborlane Server."},
      {"a host without an address", {"users", "--server", "999.1.1.1", "--login", "office", "--password", "x"}, 1,
       "Invalid server address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun run = Quillory(c.args);
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
  }
}

TEST(ConversionPrograms, EveryCommandHasHelp) {
  for (const auto& [program, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"quillory", {"convert", "--help"}},
           {"quillory", {"users", "--help"}},
           {"quillory-server", {"--help"}},
           {"quillory-pdf-text", {"--help"}}}) {
    SCOPED_TRACE(program + " " + args[0]);
    ProgramRun run = RunProgram(BuiltProgram(program), args);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("usage:"), std::string::npos) << run.output;
  }
  ProgramRun noData = RunProgram(BuiltProgram("quillory-server"), {"--login", "a", "--password", "b"});
  EXPECT_EQ(noData.status, 2);
  EXPECT_NE(noData.errors.find("quillory-server: give --data DIR or --config FILE"), std::string::npos) << noData.errors;
}

} // namespace
