#include "tests/support/test_support.h"

#include "platform/message_box.h"
#include "platform/system.h"
#include "platform/text.h"
#include "printer_config/prn_config.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quillory::test {

namespace fs = std::filesystem;

// mkdtemp rewrites the X's in place, so it needs a writable, null-terminated copy of the pattern.
// The environment variable belongs to the whole process and is overwritten here, so the fixture
// must exist before the code under test reads it.
DeviceRoot::DeviceRoot() {
  std::string pattern = (fs::temp_directory_path() / "quillory-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  char* made = mkdtemp(buffer.data());
  path_ = made ? made : "/tmp/quillory-test-fallback";
  fs::create_directories(path_);
  setenv("QUILLORY_DEVICE_ROOT", path_.c_str(), 1);
}

DeviceRoot::~DeviceRoot() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
  unsetenv("QUILLORY_DEVICE_ROOT");
}

// A file that can't be opened yields an empty string, the same as an empty file.
std::string DeviceRoot::ReadFile(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void DeviceRoot::WriteFile(const std::string& name, const std::string& bytes) const {
  // Creates the parent directories first, so `name` may contain subdirectories.
  fs::create_directories((path_ / name).parent_path());
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The hook holds a plain pointer to this object, so the recorder must stay at its address while
// installed. The destructor passes null rather than putting back an earlier hook, so recorders of
// the same hook don't nest.
MessageBoxRecorder::MessageBoxRecorder() { qySetMessageBoxHook(&MessageBoxRecorder::Hook, this); }
MessageBoxRecorder::~MessageBoxRecorder() { qySetMessageBoxHook(nullptr, nullptr); }

int MessageBoxRecorder::Hook(void* user, const WCHAR* text, const WCHAR* title, unsigned) {
  auto* self = static_cast<MessageBoxRecorder*>(user);
  std::lock_guard lock(self->mutex_);
  self->boxes_.push_back({ToUtf8(WideView(title)), ToUtf8(WideView(text))});
  return 1;
}

std::vector<RecordedBox> MessageBoxRecorder::boxes() const {
  std::lock_guard lock(mutex_);
  return boxes_;
}

void MessageBoxRecorder::clear() {
  std::lock_guard lock(mutex_);
  boxes_.clear();
}

SleepRecorder::SleepRecorder() { qySetSleepHook(&SleepRecorder::Hook, this); }
SleepRecorder::~SleepRecorder() { qySetSleepHook(nullptr, nullptr); }

void SleepRecorder::Hook(void* user, uint32_t ms) {
  auto* self = static_cast<SleepRecorder*>(user);
  std::lock_guard lock(self->mutex_);
  self->sleeps_.push_back(ms);
}

std::vector<uint32_t> SleepRecorder::sleeps() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

DeviceClock::DeviceClock(int realDivisor) : realDivisor_(realDivisor) {
  qySetSleepHookEx(&DeviceClock::Hook, this, QY_SLEEP_HOOK_DEVICE_WAITS);
}
DeviceClock::~DeviceClock() { qySetSleepHook(nullptr, nullptr); }

void DeviceClock::Hook(void* user, uint32_t ms) {
  auto* self = static_cast<DeviceClock*>(user);
  self->elapsed_ += ms;
  // Waits of 10 ms or less add to elapsed_ but aren't listed, so pausesOf(10) is always 0 while an
  // 11 ms wait is counted.
  if (ms > 10) {
    std::lock_guard lock(self->mutex_);
    self->waits_.push_back(ms);
  }
  // Sleeps a fraction of the requested time, outside the lock: 50 ms with a divisor of 10 becomes
  // 50 * 1000 / 10 = 5000 microseconds. A divisor of zero or less skips the real sleep.
  if (self->realDivisor_ > 0) std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000 / self->realDivisor_));
}

size_t DeviceClock::pausesOf(uint32_t ms) const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(std::count(waits_.begin(), waits_.end(), ms));
}

LoopbackPrinter::LoopbackPrinter(PrinterEnding ending, size_t count) : ending_(ending), count_(count) {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A small receive buffer, set before listen so the accepted socket inherits it, makes a sender
  // feel a slow or stalled reader after little data.
  const int buffer = 8192;
  ::setsockopt(listen_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::listen(listen_, 1), 0);
  // The port was left at 0 for bind, so the system picked a free one; getsockname tells which.
  socklen_t length = sizeof address;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

LoopbackPrinter::~LoopbackPrinter() {
  done_ = true;
  if (thread_.joinable()) thread_.join();
  ::close(listen_);
}

// Ends the service: joining the thread first lets received_ be read without a lock. Once Serve
// sees done_ it starts no further read, even if bytes are waiting.
std::string LoopbackPrinter::Received() {
  done_ = true;
  if (thread_.joinable()) thread_.join();
  return received_;
}

// True also on a hang-up or error, which the following accept or read then reports; false only
// once done_ is set, noticed within about 20 ms.
bool LoopbackPrinter::WaitReadable(int fd) {
  while (!done_) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) > 0) return true;
  }
  return false;
}

void LoopbackPrinter::Serve() {
  if (!WaitReadable(listen_)) return;
  const int fd = ::accept(listen_, nullptr, nullptr);
  if (fd < 0) return;
  const bool limited = ending_ == PrinterEnding::CloseAfter || ending_ == PrinterEnding::ResetAfter;
  char buffer[4096];
  while (ending_ != PrinterEnding::Stall && WaitReadable(fd)) {
    size_t want = ending_ == PrinterEnding::SlowReader ? 512 : sizeof buffer;
    // Never reads past the limit, so the subtraction can't wrap. With count_ 5000, a full first
    // read of 4096 leaves at most 904, then 0 ends the loop.
    if (limited) want = std::min(want, count_ - received_.size());
    if (want == 0) break;
    const ssize_t n = ::read(fd, buffer, want);
    if (n <= 0) break;
    received_.append(buffer, static_cast<size_t>(n));
    if (ending_ == PrinterEnding::SlowReader) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (ending_ == PrinterEnding::ResetAfter) {
    // Lingering for zero seconds makes close send a reset instead of an orderly end.
    const linger now{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
  }
  // Keeps the connection open until the owner finishes; Stall arrives here without having read a
  // byte.
  if (ending_ == PrinterEnding::Stall || ending_ == PrinterEnding::TakeAllStay)
    while (!done_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::close(fd);
}

TcpCapture::TcpCapture(Responder responder) : responder_(std::move(responder)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 8) != 0) {
    ADD_FAILURE() << "cannot listen on loopback";
    return;
  }
  socklen_t len = sizeof addr;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Run(); });
}

TcpCapture::~TcpCapture() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
}

void TcpCapture::Run() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      std::lock_guard lock(mutex_);
      ++accepted_;
      // Added before any data arrives, so a silent connection still has an entry. Connections are
      // served one at a time, so back() is the current one.
      connections_.emplace_back();
    }
    while (!stop_) {
      pollfd c{fd, POLLIN, 0};
      if (::poll(&c, 1, 50) <= 0) continue;
      char buf[65536];
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      std::string chunk(buf, static_cast<size_t>(n));
      {
        std::lock_guard lock(mutex_);
        bytes_ += chunk;
        connections_.back() += chunk;
      }
      if (responder_) {
        // Called without the lock, so a responder may use the accessors. A chunk is whatever one
        // read returned, which need not be a whole message.
        std::string reply = responder_(chunk);
        if (!reply.empty()) (void)!::write(fd, reply.data(), reply.size());
      }
    }
    ::close(fd);
    // Counted only after the connection's last bytes are stored, which WaitForBytes relies on.
    std::lock_guard lock(mutex_);
    ++closed_;
  }
}

// Waits for that many closed connections, not for an amount of data; on timeout it returns what
// has arrived so far.
std::string TcpCapture::WaitForBytes(int connections, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard lock(mutex_);
      if (closed_ >= connections) return bytes_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return bytes();
}

std::string TcpCapture::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

std::vector<std::string> TcpCapture::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

int TcpCapture::connectionCount() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

PseudoTerminal::PseudoTerminal() {
  masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (masterFd_ < 0 || ::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return;
  }
  const char* name = ::ptsname(masterFd_);
  slavePath_ = name ? name : "";
  // Holding the slave side open keeps master reads from failing when the code under test closes
  // its own descriptor.
  slaveKeepFd_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

PseudoTerminal::~PseudoTerminal() {
  if (slaveKeepFd_ >= 0) ::close(slaveKeepFd_);
  if (masterFd_ >= 0) ::close(masterFd_);
}

// One deadline covers all the reads. Returns fewer than `count` bytes on timeout or error, and
// leaves any surplus for the next call.
std::string PseudoTerminal::Read(size_t count, int timeoutMs) {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out.size() < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{masterFd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[4096];
    ssize_t n = ::read(masterFd_, buf, std::min(sizeof buf, count - out.size()));
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// The quiet period starts again after each chunk, so the total time has no bound while data keeps
// coming.
std::string PseudoTerminal::ReadAll(int quietMs) {
  std::string out;
  for (;;) {
    pollfd p{masterFd_, POLLIN, 0};
    if (::poll(&p, 1, quietMs) <= 0) break;
    char buf[4096];
    ssize_t n = ::read(masterFd_, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

void PseudoTerminal::Write(const std::string& bytes) { (void)!::write(masterFd_, bytes.data(), bytes.size()); }

void WriteTestConfig(const ConfigSpec& spec) {
  PrnConfig config;
  config.driverLibrary = spec.driver;
  config.portType = spec.portType;
  config.paperName = spec.paper;
  config.leftMargin = spec.margin;
  config.portName = spec.portName;
  config.baudRate = spec.baudRate;
  config.remoteAddress = spec.address;
  config.remotePort = spec.port;
  // A failed assertion returns from this function only; the calling test carries on unless it
  // checks for fatal failures.
  ASSERT_TRUE(WriteConfig(config));
}

std::u16string U16(const std::string& utf8) { return FromUtf8(utf8); }

} // namespace quillory::test
