/*
 * Runs a private Dovecot IMAP server on the loopback address for mail tests. The constructor makes
 * up to three attempts; each rebuilds the mail folders, writes the password files and the
 * configuration for a newly chosen port, starts the process and waits until the port accepts a
 * connection. Success is kept in started_ and the reason for a failed attempt in failure_. The
 * destructor stops the process.
 */
#include "dovecot_server.h"

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace quillory::test {

namespace fs = std::filesystem;

namespace {

// Binds to port 0, which lets the system pick a port, and reads the choice back. The port is no
// longer held once the socket is closed, so another process may take it before Dovecot does; each
// new attempt therefore asks again. Returns 0 if the bind fails.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

// Only connects and hangs up: true means that something listens on the port, not that a login
// would work.
bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

bool UserExists(const char* name) { return ::getpwnam(name) != nullptr; }

void WriteFile(const fs::path& path, const std::string& text, mode_t mode) {
  // The temporary stream closes at the end of this statement, so the content is on file before the
  // mode is set. Setting it with chmod makes it independent of the umask.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  ::chmod(path.c_str(), mode);
}

// Hands a tree to a user.
void Chown(const fs::path& root, uid_t uid, gid_t gid) {
  ::chown(root.c_str(), uid, gid);
  // The iterator does not yield the root itself, hence the separate call above. lchown changes a
  // symbolic link and not its target.
  for (const auto& entry : fs::recursive_directory_iterator(root)) ::lchown(entry.path().c_str(), uid, gid);
}

std::string Message(const std::string& subject, const std::string& date) {
  return "Date: " + date + "\nFrom: archive@example.com\nTo: ann@example.com\nSubject: " + subject + "\n\nText.\n";
}

} // namespace

DovecotServer::DovecotServer() {
  for (int attempt = 0; attempt < 3 && !started_; ++attempt) {
    std::string why;
    started_ = Start(&why);
    // Not cleared by a later success, so failure_ means something only while started_ is false.
    if (!started_) failure_ = why;
  }
}

DovecotServer::~DovecotServer() {
  if (process_) {
    process_->Signal(SIGTERM);
    process_->Wait(std::chrono::seconds(10));
  }
}

bool DovecotServer::Start(std::string* why) {
  process_.reset();
  // The server's processes may run under other accounts than the test, so the folder must let
  // other users pass through.
  const fs::path root = folder_.path();
  ::chmod(root.c_str(), 0755);
  fs::create_directories(root / "base");
  // An earlier attempt has already moved messages and may have changed owners, so the mail is
  // built anew each time.
  fs::remove_all(root / "mail");
  WriteFixtureMaildir(maildir());
  const fs::path mail = maildir();
  for (const char* folder : {".Outgoing Archive", ".Papierkorb", ".Brouillons", ".Sent"})
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(mail / folder / sub);
  // Dovecot's Maildir++ folders take the fixture's Sent, Trash and Drafts
  // messages under their special-use names.
  for (const auto& [from, to] : {std::pair{".Sent", ".Outgoing Archive"}, {".Trash", ".Papierkorb"}, {".Drafts", ".Brouillons"}}) {
    for (const auto& entry : fs::directory_iterator(mail / from / "cur")) fs::rename(entry.path(), mail / to / "cur" / entry.path().filename());
  }
  fs::remove_all(mail / ".Trash");
  fs::remove_all(mail / ".Drafts");
  // The fixture's sent messages now lie in "Outgoing Archive", which the configuration marks as
  // \Sent. A client that goes by the folder name instead of the special use finds this message.
  WriteFile(mail / ".Sent" / "cur" / "1734000400.M13P113.fixture:2,S", Message("Decoy in a folder named Sent", "Tue, 17 Dec 2024 14:00:00 +0000"), 0644);

  // Who runs what: as root the server's own users and nobody for the mail;
  // otherwise everything as the user running the test.
  const bool root_user = ::geteuid() == 0;
  std::string internalUser, loginUser, groupName;
  uid_t mailUid = ::geteuid();
  gid_t mailGid = ::getegid();
  if (root_user) {
    internalUser = UserExists("dovecot") ? "dovecot" : "nobody";
    loginUser = UserExists("dovenull") ? "dovenull" : "nobody";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) {
      *why = "there is no user \"nobody\" to own the mail";
      return false;
    }
    // Copied at once, because getpwnam may reuse its buffer and is called again below.
    mailUid = nobody->pw_uid;
    mailGid = nobody->pw_gid;
    // Has to follow the last change to the mail tree, since files created later would belong to
    // root.
    Chown(root / "mail", mailUid, mailGid);
  } else {
    internalUser = loginUser = ::getpwuid(::geteuid())->pw_name;
  }
  const struct group* internalGroup = ::getgrgid(::getpwnam(internalUser.c_str())->pw_gid);
  groupName = internalGroup ? internalGroup->gr_name : "nogroup";

  // One line serves both for checking the password and for looking up the user: name, password,
  // uid, gid, an empty field and the home folder.
  WriteFile(root / "passwd",
            std::string(kUser) + ":{PLAIN}" + kPassword + ":" + std::to_string(mailUid) + ":" + std::to_string(mailGid) +
                "::" + (root / "mail").string() + "\n",
            0644);
  WriteFile(passwordFile(), std::string(kPassword) + "\n", 0600);
  WriteFile(wrongPasswordFile(), "not-the-password\n", 0600);

  port_ = FreePort();
  // The chroot settings are empty because only root may change the root directory. The low
  // first_valid_uid admits system accounts as mail owners, port 0 turns the imaps listener off,
  // and without a failure delay a wrong password is answered promptly.
  const std::string config =
      "base_dir = " + (root / "base").string() + "\n" +
      "state_dir = " + (root / "base" / "state").string() + "\n" +
      "log_path = " + (root / "dovecot.log").string() + "\n" +
      "protocols = imap\n"
      "listen = 127.0.0.1\n"
      "ssl = no\n"
      "disable_plaintext_auth = no\n"
      "auth_mechanisms = plain login\n"
      "auth_failure_delay = 0\n"
      "first_valid_uid = 1\n"
      "default_internal_user = " + internalUser + "\n" +
      "default_internal_group = " + groupName + "\n" +
      "default_login_user = " + loginUser + "\n" +
      "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " + (root / "passwd").string() + "\n}\n" +
      "userdb {\n  driver = passwd-file\n  args = " + (root / "passwd").string() + "\n}\n" +
      "mail_location = maildir:" + mail.string() + "\n" +
      "namespace inbox {\n  inbox = yes\n"
      "  mailbox \"Outgoing Archive\" {\n    special_use = \\Sent\n  }\n"
      "  mailbox Papierkorb {\n    special_use = \\Trash\n  }\n"
      "  mailbox Brouillons {\n    special_use = \\Drafts\n  }\n"
      "}\n"
      "service imap-login {\n  chroot =\n"
      "  inet_listener imap {\n    address = 127.0.0.1\n    port = " + std::to_string(port_) + "\n  }\n"
      "  inet_listener imaps {\n    port = 0\n  }\n}\n"
      "service anvil {\n  chroot =\n}\n";
  WriteFile(root / "dovecot.conf", config, 0644);
  // -F keeps Dovecot in the foreground, so the child process is the server itself and can be
  // signalled and waited for.
  process_ = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/sbin/dovecot", "-F", "-c", (root / "dovecot.conf").string()});
  if (!process_->started()) {
    *why = "cannot start /usr/sbin/dovecot";
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Accepts(port_)) return true;
    if (::kill(process_->pid(), 0) != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Collects the program's output, and the log is added to it, so the reason shows whether Dovecot
  // complained on its output or in its log file.
  const ProgramRun run = process_->Wait(std::chrono::seconds(5));
  process_.reset();
  std::ifstream log(root / "dovecot.log");
  std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  *why = "dovecot did not start on port " + std::to_string(port_) + ": " + run.all() + logText;
  return false;
}

} // namespace quillory::test
