// quillory: the CUPS backend for quillory:// device URIs. CUPS runs it as
//
//   quillory JOB USER TITLE COPIES OPTIONS [FILE]
//
// with the queue's URI in $DEVICE_URI, and with no arguments to ask what it
// can reach. It sends the job (FILE, COPIES times, or standard input) to the
// port the URI names, through our port library. For queues whose PPD is
// ours the filter has already printed through the driver and sends nothing
// here: an empty job is done without touching the printer. What still comes
// here is a job that needs no driver (printed raw, `lp -o raw`).
#include "cups/cancel_signal.h"
#include "cups/device_uri.h"
#include "cups/private_root.h"
#include "cups/scheduler_messages.h"
#include "drivers/common/open_port.h"
#include "interfaces/outlib.h"
#include "printer_config/prn_config.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using quillory::cups::ReportFailure;
using quillory::cups::ReportToScheduler;

namespace {

// The exit codes CUPS reads from a backend.
constexpr int kBackendOk = 0;
constexpr int kBackendFailed = 1;

constexpr const char* kUsage =
    "usage: quillory JOB USER TITLE COPIES OPTIONS [FILE]\n"
    "CUPS runs this backend for device URIs quillory://tcp/HOST:PORT, quillory://serial/COMn?baud=N,\n"
    "quillory://serial/DEVICE?baud=N and quillory://device/DEVICE ($DEVICE_URI). It sends the job to that\n"
    "port; a job that arrives empty (its filter printed it already) is done at once.\n";

// Reads up to `size` bytes, resuming after signals; -1 on error.
ssize_t ReadSome(int fd, char* buffer, size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

class Port {
 public:
  ~Port() {
    if (handle_ != 0) {
      OutLibClose(handle_);
      OutLibTerm(handle_);
    }
  }
  // Opens the port; "" or why not.
  std::string Open(const quillory::cups::DevicePort& port) {
    quillory::PrnConfig config;
    quillory::cups::ApplyPortToConfig(port, &config);
    quillory::PortRequest request;
    if (quillory::BuildPortRequest(config, quillory::PortZeroMode::Plain, &request) != 0) return "no port can be built";
    int result = OutLibInit(&handle_, request.portType, request.hasOpenString ? request.openString.c_str() : nullptr);
    if (result == OUTLIB_OK) result = OutLibOpen(handle_);
    return result == OUTLIB_OK ? std::string() : "port library result " + std::to_string(result);
  }
  bool Write(const char* bytes, size_t length) {
    return OutLibWrite(handle_, reinterpret_cast<const unsigned char*>(bytes), static_cast<int>(length)) == OUTLIB_OK;
  }
  int Close() {
    const int result = OutLibClose(handle_);
    OutLibTerm(handle_);
    handle_ = 0;
    return result;
  }

 private:
  OutLibHandle handle_ = 0;
};

int Send(const quillory::cups::DevicePort& device, int input, int copies, bool fromFile) {
  using namespace quillory::cups;
  constexpr size_t kChunk = 65536;
  std::vector<char> buffer(kChunk);
  ssize_t got = ReadSome(input, buffer.data(), buffer.size());
  if (got < 0) return ReportFailure(std::string("cannot read the job: ") + std::strerror(errno));
  if (got == 0) {
    ReportToScheduler("INFO: Nothing to send: the job was printed through its driver");
    return kBackendOk;
  }
  std::string error;
  if (!CheckDeviceNode(device, &error)) return ReportFailure(error);
  std::unique_ptr<PrivateDeviceRoot> root = PrivateDeviceRoot::Create(&error);
  if (!root) return ReportFailure(error);
  for (const PlatformSetting& setting : PlatformSettingsFor(device))
    if (!root->WriteSetting(setting, &error)) return ReportFailure(error);
  const std::string where = DescribePort(device);
  Port port;
  if (std::string why = port.Open(device); !why.empty())
    return ReportFailure("cannot open the printer at " + where + ": " + why);
  ReportToScheduler("INFO: Sending the job to " + where);
  size_t sent = 0;
  for (int copy = 0; copy < copies; ++copy) {
    if (copy > 0) {
      if (::lseek(input, 0, SEEK_SET) != 0)
        return ReportFailure(std::string("cannot read the job again: ") + std::strerror(errno));
      got = ReadSome(input, buffer.data(), buffer.size());
    }
    while (got > 0) {
      if (fromFile && *quillory::cups::CancelFlag())
        return ReportFailure("the job was cancelled after " + std::to_string(sent) + " bytes");
      if (!port.Write(buffer.data(), static_cast<size_t>(got)))
        return ReportFailure("the printer at " + where + " stopped taking data after " + std::to_string(sent) +
                             " bytes");
      sent += static_cast<size_t>(got);
      got = ReadSome(input, buffer.data(), buffer.size());
    }
    if (got < 0) return ReportFailure(std::string("cannot read the job: ") + std::strerror(errno));
  }
  if (const int result = port.Close(); result != OUTLIB_OK)
    return ReportFailure("the printer at " + where + " did not take the end of the job (port library result " +
                         std::to_string(result) + ")");
  ReportToScheduler("INFO: Sent " + std::to_string(sent) + " bytes to " + where);
  return kBackendOk;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 1) {
    // Discovery: the ports are named by the user, not found.
    std::printf("network quillory \"Unknown\" \"Quillory printer port (quillory://tcp/HOST:PORT, "
                "quillory://serial/COMn?baud=N, quillory://device/DEVICE)\"\n");
    return kBackendOk;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return kBackendOk;
  }
  if (argc < 6 || argc > 7) {
    std::fputs(kUsage, stderr);
    return kBackendFailed;
  }
  const char* uri = std::getenv("DEVICE_URI");
  if (!uri || !*uri) uri = argv[0];
  std::string error;
  std::optional<quillory::cups::DevicePort> device = quillory::cups::ParseDeviceUri(uri, &error);
  if (!device) return ReportFailure("the device URI " + std::string(uri) + " is not usable: " + error);
  char* end = nullptr;
  long copies = std::strtol(argv[4], &end, 10);
  if (!end || *end || copies < 1 || copies > 9999)
    return ReportFailure("the number of copies \"" + std::string(argv[4]) + "\" is not a number from 1 to 9999");

  int input = STDIN_FILENO;
  const bool fromFile = argc == 7;
  if (fromFile) {
    input = ::open(argv[6], O_RDONLY | O_CLOEXEC);
    if (input < 0) return ReportFailure("cannot open " + std::string(argv[6]) + ": " + std::strerror(errno));
  } else {
    // What the filters send must all reach the printer, so that a cancelled
    // job's last page is ended there: the filters stop at SIGTERM and close
    // the pipe, and this backend finishes what they sent.
    std::signal(SIGTERM, SIG_IGN);
    copies = 1; // the filters made the copies
  }
  if (fromFile) quillory::cups::CatchCancel();
  const int status = Send(*device, input, static_cast<int>(copies), fromFile);
  if (fromFile) ::close(input);
  return status;
}
