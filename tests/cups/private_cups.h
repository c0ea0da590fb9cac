#pragma once
// A CUPS of the test's own: a server folder (ServerBin) holding links to the
// system's filters and backends and to copies of ours (installed beside the
// libraries they load, as `cmake --install` installs them), and, when started, a scheduler (cupsd) with its configuration,
// spool, logs and state in a temporary folder, listening on a loopback port.
// No system service, folder or socket is touched; clients reach it through
// ClientEnvironment().
#include <filesystem>
#include <string>
#include <vector>

namespace quillory::test {

class PrivateCups {
 public:
  PrivateCups();  // builds the folders and cups-files.conf
  ~PrivateCups(); // stops the scheduler, removes everything

  // False, with why, when the folders could not be built.
  bool ready() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::filesystem::path& root() const { return root_; }
  // The cups-files.conf naming our ServerBin (for cupsfilter -c).
  std::string filesConf() const { return (root_ / "etc" / "cups-files.conf").string(); }

  // Starts cupsd and waits until it answers on its port. False with the
  // scheduler's own words in *why when it does not come up.
  bool Start(std::string* why);
  int port() const { return port_; }
  // CUPS_SERVER pointing at our scheduler, and a HOME of our own so no
  // user's lpoptions apply.
  std::vector<std::string> ClientEnvironment() const;
  std::string ErrorLog() const;

 private:
  std::filesystem::path root_;
  std::string error_;
  int port_ = 0;
  int pid_ = -1;
};

} // namespace quillory::test
