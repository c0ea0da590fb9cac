#pragma once
// A real Dovecot IMAP server for the mail tests, started in a private folder
// with its own configuration on a free loopback port, holding a copy of the
// fixture Maildir for one user, and stopped at the end. Its folders carry
// special-use names that name matching alone would not find: "Outgoing
// Archive" is \Sent, "Papierkorb" \Trash, "Brouillons" \Drafts; a folder
// named "Sent" without the attribute holds a decoy.
#include "tests/tovaro/core/mail/mail_fixture.h"
#include "tests/support/program_run.h"

#include <filesystem>
#include <memory>
#include <string>

namespace quillory::test {

class DovecotServer {
 public:
  static constexpr const char* kUser = "ann";
  static constexpr const char* kPassword = "pa55-word";

  DovecotServer();
  ~DovecotServer();
  bool started() const { return started_; }
  const std::string& failure() const { return failure_; }
  int port() const { return port_; }
  // The user's Maildir on the server's side.
  std::filesystem::path maildir() const { return folder_.path() / "mail" / "Maildir"; }
  // A password file with the right password (mode 600), and one with a wrong one.
  std::filesystem::path passwordFile() const { return folder_.path() / "password"; }
  std::filesystem::path wrongPasswordFile() const { return folder_.path() / "wrong-password"; }
  std::string url() const { return "imap://" + std::string(kUser) + "@127.0.0.1:" + std::to_string(port_); }

 private:
  bool Start(std::string* why);
  TemporaryFolder folder_;
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
  bool started_ = false;
  std::string failure_;
};

} // namespace quillory::test
