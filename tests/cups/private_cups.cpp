#include "tests/cups/private_cups.h"

#include "tests/cups/cups_test_support.h"
#include "tests/support/program_run.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace quillory::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSystemServerBin = "/usr/lib/cups";

int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

bool Answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return connected;
}

std::string GroupName(gid_t gid) {
  const group* g = ::getgrgid(gid);
  return g ? g->gr_name : std::to_string(gid);
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
}

constexpr auto kReadable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;

// A folder of links to the system's programs of one kind, with copies of
// ours added: CUPS runs what it finds there.
void LinkPrograms(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::permissions(to, kReadable);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(from, ec))
    fs::create_symlink(entry.path(), to / entry.path().filename(), ec);
}

// Replaces a link of that name (never writing through it into the system's
// folder).
void CopyProgram(const fs::path& program, const fs::path& to) {
  fs::remove(to);
  fs::copy_file(program, to);
  fs::permissions(to, kReadable);
}

} // namespace

PrivateCups::PrivateCups() {
  std::string pattern = (fs::temp_directory_path() / "quillory-cups-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) {
    error_ = "cannot make a temporary folder";
    return;
  }
  root_ = name.data();
  try {
    // The scheduler runs filters as an unprivileged user, who must reach
    // every file here; and when it runs as root it only runs programs that
    // root owns in folders nobody else may write. Copies made here are ours
    // in folders of ours, wherever the build tree lies.
    fs::permissions(root_, kReadable);
    const fs::path serverBin = root_ / "serverbin";
    for (const char* kind : {"daemon", "driver", "monitor", "notifier", "cgi-bin"})
      LinkPrograms(fs::path(kSystemServerBin) / kind, serverBin / kind);
    LinkPrograms(fs::path(kSystemServerBin) / "filter", serverBin / "filter");
    LinkPrograms(fs::path(kSystemServerBin) / "backend", serverBin / "backend");
    fs::permissions(serverBin, kReadable);
    // Ours are installed as `cmake --install` installs them: the programs in
    // a folder of their own, linked from the server folder; they find the
    // libraries in ../../lib, and the drivers beside them.
    const fs::path programs = root_ / "programs";
    for (const char* kind : {"filter", "backend"}) {
      fs::create_directories(programs / kind);
      fs::permissions(programs / kind, kReadable);
    }
    fs::permissions(programs, kReadable);
    CopyProgram(FilterProgram(), programs / "filter" / "rastertoquillory");
    CopyProgram(BackendProgram(), programs / "backend" / "quillory");
    for (const char* program : {"filter/rastertoquillory", "backend/quillory"}) {
      fs::remove(serverBin / program);
      fs::create_symlink(programs / program, serverBin / program);
    }
    const fs::path lib = root_ / "lib";
    fs::create_directories(lib);
    fs::permissions(lib, kReadable);
    for (const auto& entry : fs::directory_iterator(fs::path(FilterProgram()).parent_path() / ".." / ".." / "lib"))
      if (entry.path().extension() == ".so") CopyProgram(entry.path(), lib / entry.path().filename());
    for (const char* folder : {"etc", "spool", "spool/tmp", "log", "cache", "state", "home"}) {
      fs::create_directories(root_ / folder);
      fs::permissions(root_ / folder, kReadable);
    }
  } catch (const fs::filesystem_error& e) {
    error_ = std::string("cannot build the server folder: ") + e.what();
    return;
  }
  port_ = FreeLoopbackPort();
  const bool root = ::geteuid() == 0;
  const std::string group = GroupName(::getegid());
  std::ostringstream files;
  files << "ServerRoot " << (root_ / "etc").string() << "\n"
        << "ServerBin " << (root_ / "serverbin").string() << "\n"
        << "DataDir /usr/share/cups\n"
        << "DocumentRoot /usr/share/cups/doc-root\n"
        << "RequestRoot " << (root_ / "spool").string() << "\n"
        << "TempDir " << (root_ / "spool" / "tmp").string() << "\n"
        << "CacheDir " << (root_ / "cache").string() << "\n"
        << "StateDir " << (root_ / "state").string() << "\n"
        << "ServerKeychain " << (root_ / "etc" / "ssl").string() << "\n"
        << "Printcap " << (root_ / "state" / "printcap").string() << "\n"
        << "ErrorLog " << (root_ / "log" / "error_log").string() << "\n"
        << "AccessLog " << (root_ / "log" / "access_log").string() << "\n"
        << "PageLog " << (root_ / "log" / "page_log").string() << "\n"
        << "LogFilePerm 0644\n"
        << "FileDevice No\n"
        // The sanitizer build's options reach the filters and backends (whose
        // leak suppressions are built in: the tests' file may lie where the
        // scheduler's user cannot read it).
        << "PassEnv ASAN_OPTIONS\nPassEnv UBSAN_OPTIONS\n"
        << (root ? "User lp\nGroup lp\nSystemGroup root\n" : "SystemGroup " + group + "\nGroup " + group + "\n");
  Write(root_ / "etc" / "cups-files.conf", files.str());
  // The loopback printers have no SNMP agent: with no community the network
  // backends skip the supply-level queries they would wait on for every job.
  Write(root_ / "etc" / "snmp.conf", "Community\n");
  std::ostringstream conf;
  // One log the test reads whole: a slow run must not rotate the line it
  // looks for into error_log.O.
  conf << "LogLevel debug\nMaxLogSize 0\n"
       << "Listen 127.0.0.1:" << port_ << "\n"
       << "Browsing No\nBrowseLocalProtocols none\nDefaultShared No\nWebInterface No\n"
       << "DefaultAuthType None\nPreserveJobHistory Yes\nMaxJobs 50\n"
       << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
       << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  Write(root_ / "etc" / "cupsd.conf", conf.str());
}

PrivateCups::~PrivateCups() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
  }
  std::error_code ec;
  if (!root_.empty()) fs::remove_all(root_, ec);
}

bool PrivateCups::Start(std::string* why) {
  if (!ready()) {
    *why = error_;
    return false;
  }
  std::vector<std::string> args = {"/usr/sbin/cupsd", "-f", "-c", (root_ / "etc" / "cupsd.conf").string(), "-s",
                                   filesConf()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string startLog = (root_ / "log" / "cupsd.out").string();
  posix_spawn_file_actions_addopen(&actions, 1, startLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    *why = "cannot start /usr/sbin/cupsd";
    return false;
  }
  pid_ = pid;
  for (int i = 0; i < 300; ++i) {
    if (Answers(port_)) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::ifstream out(startLog);
  std::stringstream said;
  said << out.rdbuf();
  *why = "cupsd did not come up on 127.0.0.1:" + std::to_string(port_) + ": " + said.str() + ErrorLog();
  return false;
}

std::vector<std::string> PrivateCups::ClientEnvironment() const {
  return {"CUPS_SERVER=127.0.0.1:" + std::to_string(port_), "HOME=" + (root_ / "home").string(),
          "CUPS_ENCRYPTION=Never"};
}

std::string PrivateCups::ErrorLog() const {
  std::ifstream in(root_ / "log" / "error_log");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

} // namespace quillory::test
