// quillory-server started as the README shows, and `quillory convert` and
// `quillory users` run against it as a user runs them.
#include "conduit/unique_fd.h"
#include "tests/support/document_writers.h"
#include "tests/support/program_run.h"
#include "tests/support/server_process.h"
#include "tests/support/test_support.h"
#include "tools/decoders/pcl_decoder.h"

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

// Gives each test its own device root and its own running server, since GoogleTest builds a new
// fixture object per test. With() and Quillory() are the two halves of a call: the first adds the
// connection options, the second runs the program.
class ConvertCommand : public ::testing::Test {
protected:
  // The files come before the server because its command line names secret.txt. Port 0 lets the
  // system choose a free port, so tests can run side by side; they must ask server_->port() for
  // the real number.
  void SetUp() override {
    // The client's waits (between connection attempts, after each session)
    // are skipped: nothing here needs them.
    root_.WriteFile("platform.ini", "[waits]\npercent=0\n");
    root_.WriteFile("secret.txt", "office-password\n");
    server_ = std::make_unique<ServerProcess>(std::vector<std::string>{
        "--data", (root_.path() / "server").string(), "--port", "0", "--bind", "127.0.0.1", "--login", "office",
        "--password-file", root_.File("secret.txt").string()});
    // A fatal failure in SetUp keeps the test body from running, so a server that did not start is
    // reported once, with its log.
    ASSERT_NE(server_->port(), 0) << server_->text();
  }
  std::vector<std::string> With(std::vector<std::string> args) const {
    // The std::string conversions are needed: a braced list in a range-for must have elements of
    // one type, and plain literals would not match the computed strings.
    for (const std::string& a : {std::string("--server"), "127.0.0.1:" + std::to_string(server_->port()),
                                 std::string("--login"), std::string("office"), std::string("--password-file"),
                                 root_.File("secret.txt").string()})
      args.push_back(a);
    return args;
  }
  ProgramRun Quillory(const std::vector<std::string>& args, const std::string& input = "") {
    return RunProgram(BuiltProgram("quillory"), args, input);
  }

  // Declared before server_ and so destroyed after it: the folder that holds the server's data
  // outlives the ServerProcess object.
  DeviceRoot root_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(ConvertCommand, ConvertsAPdfAndAWordDocumentIntoTheOutputFolder) {
  root_.WriteFile("sample.pdf", quillory::test::MakePdf({{"Quarterly report", "All is well"}}));
  root_.WriteFile("letter.doc", quillory::test::MakeWordDocument({"Hello from Word"}));
  // The test does not create this folder; the first conversion has to.
  const fs::path out = root_.path() / "converted";

  ProgramRun pdf = Quillory(With({"convert", root_.File("sample.pdf").string(), "-o", out.string()}));
  ASSERT_EQ(pdf.status, 0) << pdf.errors;
  // Standard output is the path of the written file and nothing else, which lets a script use it
  // directly. A later test relies on this to find the converted file.
  EXPECT_EQ(pdf.output, (out / "sample.txt").string() + "\n");
  EXPECT_EQ(root_.ReadFile("converted/sample.txt"), "Quarterly report\nAll is well\n");

  ProgramRun doc = Quillory(With({"convert", root_.File("letter.doc").string(), "--output", out.string()}));
  ASSERT_EQ(doc.status, 0) << doc.errors;
  // A Word document becomes a .psw file where the PDF became .txt, and the title is the file name
  // without its extension.
  EXPECT_EQ(root_.ReadFile("converted/letter.psw"),
            "<html><head><title>letter</title></head><body><p>Hello from Word</p></body></html>");

  // Converting again replaces the file, and says so.
  ProgramRun again = Quillory(With({"convert", root_.File("sample.pdf").string(), "-o", out.string()}));
  // Replacing is not an error. The notice is looked for on standard error, apart from the path on
  // standard output.
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_NE(again.errors.find("replacing sample.txt"), std::string::npos) << again.errors;

  // Stopping first means the log is read after the server has finished, and the status shows that
  // it ended in good order.
  EXPECT_EQ(server_->Stop(), 0);
  EXPECT_NE(server_->text().find("translate \"sample.pdf\""), std::string::npos) << server_->text();
  EXPECT_EQ(server_->text().find("office-password"), std::string::npos) << "the log never shows the password";
}

// The steps build on each other: the ids depend on the order of creation, and the conversion as
// jane needs the account made at the start.
TEST_F(ConvertCommand, ListsAndCreatesUsersAndConvertsAsOne) {
  root_.WriteFile("jane.txt", "jane-secret\n");
  // Two password files are in play: --password-file, added by With, is for the office login, and
  // --user-password-file is for the new user.
  ProgramRun created = Quillory(With({"users", "--create", "jane", "--user-password-file", root_.File("jane.txt").string()}));
  ASSERT_EQ(created.status, 0) << created.errors;
  // The id, a tab and the name. Ids start at 1 on a fresh server, so jane is 1 and bob is 2 in the
  // listing below.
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
  // Status 1, not 2: the command line is well formed and the request itself is refused.
  EXPECT_EQ(duplicate.status, 1);
  EXPECT_NE(duplicate.errors.find("a user of that name may exist already"), std::string::npos) << duplicate.errors;

  root_.WriteFile("a.pdf", quillory::test::MakePdf({{"as jane"}}));
  ProgramRun asJane = Quillory(With({"convert", root_.File("a.pdf").string(), "--user", "jane", "-o", root_.path().string()}));
  EXPECT_EQ(asJane.status, 0) << asJane.errors;
  ProgramRun asNobody = Quillory(With({"convert", root_.File("a.pdf").string(), "--user", "nobody"}));
  EXPECT_EQ(asNobody.status, 1);
  EXPECT_NE(asNobody.errors.find("no user \"nobody\""), std::string::npos) << asNobody.errors;
  server_->Stop();
  // 1 is jane's id, so the log confirms that the conversion ran under her account; its exit status
  // alone would not show that.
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
    // Only a part of the error text is compared, so the program may print more around it.
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
  }
}

// The accounts of the application, kept from the command line, and a
// conversion with a stored account.
class AccountsCommand : public ConvertCommand {
protected:
  // The base class has to run first, since creating the user needs the server. platform.ini is
  // then replaced as a whole, which is why the [waits] section is repeated next to the password
  // key. The user handheld is the one that Add() stores by default.
  void SetUp() override {
    ConvertCommand::SetUp();
    root_.WriteFile("platform.ini", "[waits]\npercent=0\n[accounts]\npassword_key=Kx7-pQ2#zR9\n");
    root_.WriteFile("handheld.txt", "handheld-pass\n");
    ProgramRun created = Quillory(
        With({"users", "--create", "handheld", "--user-password-file", root_.File("handheld.txt").string()}));
    ASSERT_EQ(created.status, 0) << created.errors;
  }
  // Returns the run without checking it, because callers use it for accounts that must be accepted
  // and for one that must be refused.
  ProgramRun Add(const std::string& name, const std::string& user = "handheld") {
    return Quillory(With({"accounts", "add", name, "--user", user}));
  }
  // Names no server and no login: listing works from what is stored on the device. EXPECT is used
  // because the ASSERT macros return without a value and do not compile in a function that returns
  // one.
  std::string List() {
    ProgramRun list = Quillory({"accounts", "list"});
    EXPECT_EQ(list.status, 0) << list.errors;
    return list.output;
  }
  fs::path Folder() const { return root_.path() / "Program Files/Harborlane"; }
};

TEST_F(AccountsCommand, AddsListsChoosesAndDeletesAccountsAndConvertsWithOne) {
  // With no accounts the list is empty output and status 0, not an error.
  EXPECT_EQ(List(), "");
  ProgramRun shop = Add("Shop");
  ASSERT_EQ(shop.status, 0) << shop.errors;
  // The password may come on standard input, never on the command line.
  ProgramRun home = RunProgram(BuiltProgram("quillory"),
                               {"accounts", "add", "Home", "--server", "127.0.0.1:" + std::to_string(server_->port()),
                                "--login", "office", "--password-file", "-", "--user", "handheld"},
                               "office-password\n");
  ASSERT_EQ(home.status, 0) << home.errors;
  EXPECT_EQ(List(), "Home\nShop (Default)\n"); // the first is the default; sorted when read

  // Account names match without regard to case: "home" finds Home here, "SHOP" finds Shop below,
  // and adding "shop" is refused as a duplicate.
  ProgramRun chosen = Quillory({"accounts", "default", "home"});
  EXPECT_EQ(chosen.status, 0) << chosen.errors;
  // The mark has moved and the order has not, as the list is sorted by name.
  EXPECT_EQ(List(), "Home (Default)\nShop\n");

  root_.WriteFile("sample.pdf", quillory::test::MakePdf({{"Quarterly report"}}));
  const fs::path out = root_.path() / "out";
  ProgramRun converted = Quillory({"convert", root_.File("sample.pdf").string(), "--account", "SHOP", "-o", out.string()});
  ASSERT_EQ(converted.status, 0) << converted.errors;
  EXPECT_EQ(root_.ReadFile("out/sample.txt"), "Quarterly report\n");

  ProgramRun deleted = Quillory({"accounts", "delete", "Home"});
  EXPECT_EQ(deleted.status, 0) << deleted.errors;
  EXPECT_EQ(List(), "Shop\n"); // no other account becomes the default

  // Only their owner reads the accounts and passwords.
  struct stat info {};
  ASSERT_EQ(::stat(Folder().c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries; a directory reads as 040700
  // before it and 0700 after.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  for (const char* file : {"HBXAccountDB", "psw1", "psw2"}) {
    ASSERT_EQ(::stat((Folder() / file).c_str(), &info), 0) << file;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
  }
  // The stored password is not the text the user typed.
  EXPECT_EQ(root_.ReadFile("Program Files/Harborlane/HBXAccountDB").find("office-password"), std::string::npos);
  // Searches for the shorter "office", which also catches the password being stored in part.
  EXPECT_EQ(root_.ReadFile("Program Files/Harborlane/psw1").find("office"), std::string::npos);

  // Shop must still exist for the duplicate name and for the account given together with a server.
  // As in the convert cases, status 2 is for unusable arguments and 1 for requests that fail. A
  // password given as an option is refused as an unknown option.
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* says;
  } refusals[] = {
      {"a name taken", With({"accounts", "add", "shop", "--user", "handheld"}), 1, "exists already"},
      {"no user", With({"accounts", "add", "Other"}), 2, "--user USER is required"},
      {"a user the server lacks", With({"accounts", "add", "Other", "--user", "nobody"}), 1, "no user \"nobody\""},
      {"a password on the command line", {"accounts", "add", "Other", "--password", "x"}, 2, "unknown option --password"},
      {"an unknown account", {"accounts", "default", "Nope"}, 1, "no account is named \"Nope\""},
      {"an unknown action", {"accounts", "rename", "Shop"}, 2, "unknown action"},
      {"convert with an unknown account", {"convert", root_.File("sample.pdf").string(), "--account", "Nope"}, 1,
       "no account is named"},
      {"an account and a server", {"convert", root_.File("sample.pdf").string(), "--account", "Shop", "--server", "x"},
       2, "give no --server"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    ProgramRun run = Quillory(r.args);
    EXPECT_EQ(run.status, r.status) << run.errors;
    EXPECT_NE(run.errors.find(r.says), std::string::npos) << run.errors;
  }
  // Several refused rows tried to add "Other"; the unchanged list shows that none of them left an
  // entry behind.
  EXPECT_EQ(List(), "Shop\n");

  // Without the installation's password key no account is added.
  root_.WriteFile("platform.ini", "[waits]\npercent=0\n");
  // The name is free and the user exists, so the missing key is the one thing that can stop this
  // call. The error has to name the section and the setting, which tells the user what to add.
  ProgramRun keyless = Add("Other");
  EXPECT_EQ(keyless.status, 1);
  EXPECT_NE(keyless.errors.find("[accounts] password_key"), std::string::npos) << keyless.errors;
  EXPECT_EQ(List(), "Shop\n");
}

// What the server sends back prints as the same words would.
TEST_F(AccountsCommand, ConvertedDocumentsPrintTheirWordsOnAPclPrinter) {
  // The account stores the server and login, so the conversions below pass --account and no
  // connection options.
  ASSERT_EQ(Add("Shop").status, 0);
  root_.WriteFile("report.pdf", quillory::test::MakePdf({{"Quarterly report", "All is well"}}));
  root_.WriteFile("letter.doc", quillory::test::MakeWordDocument({"Hello from Word", "Kind regards"}));
  // The reference files hold the same words and have the names that conversion will produce. Both
  // versions then go through the same print command, so a change in layout or font affects them
  // alike and the comparison still holds.
  root_.WriteFile("expected/report.txt", "Quarterly report\nAll is well\n");
  root_.WriteFile("expected/letter.psw",
                  "<html><head><title>letter</title></head><body><p>Hello from Word</p><p>Kind regards</p></body></html>");
  // Prints a file and decodes the result at once, because the next print uses the same
  // Testout.txt. The pages are returned by value, so the first result survives the second print.
  const auto printed = [&](const fs::path& file) {
    ProgramRun run = Quillory({"print", file.string()});
    EXPECT_EQ(run.status, 0) << run.all();
    quillory::decode::DecodeResult decoded = quillory::decode::DecodePcl(root_.ReadFile("Testout.txt"));
    EXPECT_TRUE(decoded.ok()) << decoded.error;
    return decoded.pages;
  };
  for (const char* name : {"report.pdf", "letter.doc"}) {
    SCOPED_TRACE(name);
    ProgramRun converted =
        Quillory({"convert", root_.File(name).string(), "--account", "Shop", "-o", (root_.path() / "out").string()});
    ASSERT_EQ(converted.status, 0) << converted.errors;
    // Takes the first line of the output without its line break, as in ".../out/report.txt" for
    // report.pdf.
    const fs::path file = fs::path(converted.output.substr(0, converted.output.find('\n')));
    const auto pages = printed(file);
    // The converted file's own name picks the reference, so a wrong extension leads to a file that
    // is not there.
    const auto expected = printed(root_.path() / "expected" / file.filename());
    // Both sizes are asserted before pages[0] is used. One page each also shows that the second
    // print did not add to the first.
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(expected.size(), 1u);
    // Two blank pages would compare equal, so ink is required before the dots are compared.
    EXPECT_FALSE(pages[0].IsBlank());
    EXPECT_TRUE(pages[0].bits == expected[0].bits) << "the printed page differs from one with the document's words";
  }
}

// A plain TEST, as help needs neither a server nor a device root. The scope text names the program
// and its first argument, since quillory appears three times.
TEST(ConversionPrograms, EveryCommandHasHelp) {
  for (const auto& [program, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"quillory", {"convert", "--help"}},
           {"quillory", {"users", "--help"}},
           {"quillory", {"accounts", "--help"}},
           {"quillory-server", {"--help"}},
           {"quillory-pdf-text", {"--help"}}}) {
    SCOPED_TRACE(program + " " + args[0]);
    ProgramRun run = RunProgram(BuiltProgram(program), args);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("usage:"), std::string::npos) << run.output;
  }
  // Login and password are given, so the missing data folder is what the server has to complain
  // about. It uses status 2 for this, as quillory does for usage errors.
  ProgramRun noData = RunProgram(BuiltProgram("quillory-server"), {"--login", "a", "--password", "b"});
  EXPECT_EQ(noData.status, 2);
  EXPECT_NE(noData.errors.find("quillory-server: give --data DIR or --config FILE"), std::string::npos) << noData.errors;
}

} // namespace
