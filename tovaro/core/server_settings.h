#pragma once
// Everything one conversion session needs: where the server is, the
// credentials, the chosen server user, the callbacks that report progress and
// errors, and the limits put on what a server may send.
#include "tovaro/core/link/link.h"
#include "tovaro/core/link/socket_transport.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quillory::tovaro {

// Told about a session: code 1 a file to be written exists (payload: its
// name, const char16_t*; answer 1 replaces it, anything else skips it), 3 no
// default account is configured, 4 an error to show (payload: the text,
// const char16_t*), 5 transfer progress (payload: const TransferProgress*;
// answer 0 cancels). Without a callback every question is answered 1.
using SessionEvent = uint16_t (*)(int code, const void* payload, void* user);

enum SessionEventCode : int {
  kEventFileExists = 1,
  kEventNoConfiguration = 3,
  kEventError = 4,
  kEventProgress = 5,
};

struct TransferProgress {
  const char16_t* fileName;
  uint32_t done;
  uint32_t total;
  bool receiving;
};

// Bounds on what a server announces, checked before anything is allocated or
// written. Read from the platform settings, section [conversion]:
// max_download_bytes, max_download_files, max_record_bytes.
struct ConversionLimits {
  uint64_t maxDownloadBytes = 256ull << 20;
  int maxDownloadFiles = 100;
  uint32_t maxRecordBytes = 16u << 20;

  static ConversionLimits FromPlatformSettings();
};

// Whether the server's version has been checked; a process checks once.
class VersionCheck {
public:
  bool done() const { return done_.load(); }
  void MarkDone() { done_.store(true); }
  // The one every session of this process shares.
  static VersionCheck& Process();

private:
  std::atomic<bool> done_{false};
};

struct ServerSettings {
  std::u16string host; // dotted IPv4 address or host name
  uint16_t port = 0;
  std::u16string login;
  std::u16string password;
  int32_t userId = 0;
  std::u16string userName;
  int32_t accountId = 0;
  std::u16string accountName;
  std::u16string accountsFolder;
  StatusCallback statusCallback = nullptr;
  void* statusUser = nullptr;
  SessionEvent eventCallback = nullptr;
  void* eventUser = nullptr;
  int lastResult = 0; // the result code of the last open attempt

  int readTimeoutTenths = 400;     // every reply
  int downloadTimeoutTenths = 250; // each piece of a returned file
  ConversionLimits limits = ConversionLimits::FromPlatformSettings();
  VersionCheck* versionCheck = nullptr; // null: the process's own
  // How the link to the server is made: null connects to host:port over TCP
  // with the status callback. Another opener reaches the server some other
  // way (a tunnel, a pipe) and returns a link status.
  std::function<int(std::unique_ptr<Link>*)> openLink;
  // What failed last and why, naming the host, port and file ("" after success).
  std::string lastDetail;
};

} // namespace quillory::tovaro
