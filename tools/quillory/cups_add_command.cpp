/*
 * Adds a CUPS queue for a Quillory driver by writing the driver's PPD to a temporary file and
 * running lpadmin on it. RunCupsAdd first checks what needs no driver: the queue name, the URI and
 * the error policy. It then loads the driver, because the papers and margins to choose from come
 * from it. The temporary file is written only after those choices are matched and has to exist
 * until lpadmin ends. lpadmin makes the actual change, so its exit status decides the outcome.
 */
#include "tools/quillory/cups_add_command.h"

#include "cups/device_uri.h"
#include "cups/driver_probe.h"
#include "printer_setup/driver_catalog.h"
#include "tools/command_line/command_line.h"

#include <cups/cups.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

// POSIX leaves it to the program to declare environ; RunProgram passes it on so that lpadmin runs
// with this command's environment.
extern char** environ;

namespace quillory::cli {

namespace {

constexpr const char* kUsage =
    "usage: quillory cups-add NAME --driver DRIVER --uri URI [--paper PAPER] [--margin M]\n"
    "                         [--description TEXT] [--location TEXT] [--error-policy POLICY]\n"
    "Adds the CUPS print queue NAME that prints through a Quillory driver: writes the driver's PPD\n"
    "and runs lpadmin, which needs the rights to manage printers (root, or the lpadmin group).\n"
    "  --driver DRIVER       the printer driver, e.g. drv-star-tsp (`quillory setup` lists them)\n"
    "  --uri URI             where the printer is:\n"
    "                          quillory://tcp/HOST:PORT         a network printer (raw port, often 9100)\n"
    "                          quillory://serial/COM1?baud=9600  a serial line (COM1-COM9 are /dev/ttyS0-8)\n"
    "                          quillory://serial/dev/ttyUSB0?baud=19200\n"
    "                          quillory://device/dev/usb/lp0    a USB printer or Bluetooth link (/dev/rfcomm0)\n"
    "                        or any CUPS URI (socket://HOST:9100, usb://..., file:/...). With a\n"
    "                        quillory:// URI the driver talks with the printer itself (needed for\n"
    "                        Panasonic and other printers that answer); with others CUPS sends the stream.\n"
    "  --paper PAPER         the default paper (default: the driver's first)\n"
    "  --margin M            the default left margin in inches (default: the driver's first choice)\n"
    "  --description TEXT    what the queue is called in print dialogs\n"
    "  --location TEXT       where the printer stands\n"
    "  --error-policy POLICY what a failed job does to the queue: abort-job (default: the job is\n"
    "                        dropped, the queue goes on), retry-job, retry-current-job, stop-printer\n";

constexpr OptionSpec kOptions[] = {{"--driver", "DRIVER"},      {"--uri", "URI"},          {"--paper", "PAPER"},
                                   {"--margin", "M"},           {"--description", "TEXT"}, {"--location", "TEXT"},
                                   {"--error-policy", "POLICY"}};

// The scheduler lpadmin talks to: its socket, or host and port.
std::string SchedulerAddress() {
  std::string server = cupsServer();
  // A socket path starts with '/' and stands alone, while a host gets the port: "printhost" with
  // port 631 becomes "printhost:631".
  if (!server.empty() && server[0] != '/') server += ":" + std::to_string(ippPort());
  return server;
}

// Requiring a letter or digit first also keeps the name from looking like an option on lpadmin's
// command line: "-x" is refused, "Receipt-2" passes. The casts are needed because isalnum is
// undefined for negative char values.
bool IsQueueName(const std::string& name) {
  if (name.empty() || name.size() > 127 || !std::isalnum(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
  });
}

// A URI lpadmin can be given: "scheme:rest", printable, without spaces.
bool LooksLikeUri(const std::string& uri) {
  const size_t colon = uri.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == uri.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(uri[0]))) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = uri[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  // Bytes above 0x7F fail on both kinds of platform: where char is signed they are negative and
  // fail the first test, where it is unsigned they fail the second.
  return std::all_of(uri.begin(), uri.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// Searches PATH in order and then the two sbin folders, which an ordinary user's PATH may lack.
// Empty entries, which a shell would take as the current folder, are skipped. The result is a full
// path, or empty when no folder has an executable of that name.
std::string FindProgram(const std::string& name) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/sbin";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    // Without a further colon, end becomes the length, so start moves one past it and the loop
    // stops: "/bin:/sbin" gives start 0, then 5, then 11 against a length of 10.
    if (end == std::string::npos) end = path.size();
    const std::string folder = path.substr(start, end - start);
    if (!folder.empty()) {
      const std::string candidate = folder + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return {};
}

// Runs the program without a shell; its exit status, or -1 when it could
// not be started.
int RunProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // argv needs writable char pointers, so the arguments are copied. It points into these strings,
  // so copies must not change or go away before the spawn, and the list must end in a null
  // pointer.
  std::vector<std::string> copies(args);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  // posix_spawn does not search PATH, so program has to be the path from FindProgram; the first
  // argument is only the name the child sees.
  if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait, and giving up then would leave lpadmin running while the PPD
  // it reads is removed.
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A PPD file in the temporary folder, removed with the object.
class TemporaryPpd {
 public:
  bool Write(const std::string& text) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/quillory-XXXXXX.ppd";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemps fills in the XXXXXX in place, hence the writable buffer with its closing NUL. The 4
    // is the length of ".ppd", which must stay at the end.
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) return false;
    // Set before the write, so the destructor removes the file even when writing it fails.
    path_ = name.data();
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close comes first in the condition so that the descriptor is released after a failed write
    // too, and an error reported only on closing counts as a failure.
    return ::close(fd) == 0 && written;
  }
  ~TemporaryPpd() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "quillory cups-add: %s\n", message.c_str());
  return 1;
}

} // namespace

int RunCupsAdd(int argc, char** argv) {
  ParsedArguments parsed = ParseArguments("cups-add", {argv, static_cast<size_t>(argc)}, kOptions, kUsage);
  if (!parsed.arguments) return parsed.exitStatus;
  const Arguments& args = *parsed.arguments;
  if (args.Positional().size() != 1) return UsageError("cups-add", "name the queue to add, e.g. Receipt");
  const std::string queue = args.Positional().front();
  if (!IsQueueName(queue))
    return UsageError("cups-add", "a queue name is up to 127 letters, digits, '_', '-' and '.', starting with a "
                                  "letter or digit, not \"" +
                                      queue + "\"");
  const std::optional<std::string> driverName = args.Value("--driver");
  const std::optional<std::string> uri = args.Value("--uri");
  if (!driverName) return UsageError("cups-add", "--driver is required (`quillory setup` lists the drivers)");
  if (!uri) return UsageError("cups-add", "--uri is required: where the printer is");
  if (cups::IsQuilloryUri(*uri)) {
    std::string why;
    if (!cups::ParseDeviceUri(*uri, &why)) return UsageError("cups-add", "the URI " + *uri + " is not usable: " + why);
  } else if (!LooksLikeUri(*uri)) {
    return UsageError("cups-add",
                      "\"" + *uri + "\" is not a device URI (quillory://tcp/HOST:PORT, socket://HOST:9100, ...)");
  }
  const std::string policy = args.Value("--error-policy").value_or("abort-job");
  const char* kPolicies[] = {"abort-job", "retry-job", "retry-current-job", "stop-printer"};
  if (std::find(std::begin(kPolicies), std::end(kPolicies), policy) == std::end(kPolicies))
    return UsageError("cups-add", "the error policy is abort-job, retry-job, retry-current-job or stop-printer");

  setup::DriverDescription description;
  if (!setup::DescribeDriver(*driverName, &description))
    return Fail("the printer driver \"" + *driverName +
                "\" cannot be loaded; the drivers here: " + setup::InstalledDriverNames());
  std::string ppd, error;
  cups::PpdDriver driver;
  std::vector<std::string> warnings;
  const bool made = cups::MakeDriverPpd(*driverName, &ppd, &driver, &warnings, &error);
  // Printed before made is tested, so warnings are shown even when the PPD could not be made.
  for (const std::string& warning : warnings) std::fprintf(stderr, "quillory cups-add: %s\n", warning.c_str());
  if (!made) return Fail(error);

  const std::vector<cups::PpdPageSize> sizes = cups::PpdPageSizes(driver, nullptr);
  // The driver's first size is the default. size points into sizes, which must stay unchanged
  // until the closing message has used it.
  const cups::PpdPageSize* size = &sizes.front();
  if (std::optional<std::string> paper = args.Value("--paper")) {
    auto match = std::find_if(sizes.begin(), sizes.end(), [&](const cups::PpdPageSize& s) {
      // Both the paper's own name and its PPD keyword are accepted, but lpadmin is given the
      // keyword.
      return s.paper.name == *paper || s.keyword == *paper;
    });
    if (match == sizes.end()) {
      std::string offered;
      for (const auto& s : sizes) offered += (offered.empty() ? "\"" : ", \"") + s.paper.name + "\"";
      return Fail(driver.library + " has no paper \"" + *paper + "\"; it offers " + offered);
    }
    size = &*match;
  }
  const std::vector<std::string> margins = cups::PpdMargins(driver, nullptr);
  // A driver without margins leaves this empty, and then neither the QuilloryMargin option nor the
  // closing message mentions one. --margin is compared as text, so "0.10" does not match an
  // offered "0.1".
  std::string margin = margins.empty() ? std::string() : margins.front();
  if (std::optional<std::string> chosen = args.Value("--margin")) {
    if (std::find(margins.begin(), margins.end(), *chosen) == margins.end()) {
      std::string offered;
      for (const auto& m : margins) offered += (offered.empty() ? "" : ", ") + m;
      return Fail(driver.library + " has no margin \"" + *chosen + "\"; it offers " + offered);
    }
    margin = *chosen;
  }

  TemporaryPpd file;
  if (!file.Write(ppd)) return Fail("cannot write the PPD to a temporary file");
  const std::string lpadmin = FindProgram("lpadmin");
  if (lpadmin.empty()) return Fail("lpadmin was not found: install the cups-client package");
  // No shell is involved, so spaces in the description or location need no quoting. The place of
  // -E matters: after -p it enables the queue and lets it accept jobs, while before -p lpadmin
  // takes it as a request for encryption.
  std::vector<std::string> command = {
      "lpadmin", "-p",
      queue,     "-E",
      "-v",      *uri,
      "-P",      file.path(),
      "-o",      "PageSize=" + size->keyword,
      "-o",      "printer-error-policy=" + policy,
      "-D",      args.Value("--description").value_or(driver.printerName + " (Quillory " + driver.library + ")")};
  if (!margin.empty()) command.insert(command.end(), {"-o", "QuilloryMargin=" + margin});
  if (std::optional<std::string> location = args.Value("--location")) command.insert(command.end(), {"-L", *location});
  const int status = RunProgram(lpadmin, command);
  if (status != 0)
    return Fail(status < 0 ? "lpadmin could not be started"
                           : "lpadmin failed (exit status " + std::to_string(status) + "): is the CUPS scheduler at " +
                                 SchedulerAddress() + " running, and may this user manage printers?");
  // The margin text is a temporary string that lives until the end of this statement, so its
  // c_str() stays valid throughout printf.
  std::printf("Added the queue %s: %s (%s), paper \"%s\"%s, printing to %s\nPrint with: lp -d %s FILE\n", queue.c_str(),
              driver.printerName.c_str(), driver.library.c_str(), size->paper.name.c_str(),
              margin.empty() ? "" : (", margin " + margin + " in").c_str(), uri->c_str(), queue.c_str());
  return 0;
}

} // namespace quillory::cli
