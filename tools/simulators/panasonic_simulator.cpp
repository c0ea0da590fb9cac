#include "tools/simulators/panasonic_simulator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace quillory::sim {

namespace {

constexpr uint8_t kAck = 0x06;
constexpr uint8_t kStart = 0x02;
constexpr uint8_t kEnquiry = 0x05;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

void WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Waits until `fd` has an event or the wake pipe is written. Returns the
// events of `fd`, or -1 when the simulator is stopping or polling failed.
int WaitForEvents(int fd, int wakeFd) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (fds[1].revents) return -1;
    return fds[0].revents;
  }
}

// A frame from the printer: 02, sequence, identifier, "P" "S", length m, the
// body and the CRC-32 of everything after the 02.
std::vector<uint8_t> Frame(uint8_t sequence, const uint8_t id[2], const std::vector<uint8_t>& body) {
  std::vector<uint8_t> f = {kStart, sequence, id[0], id[1], 'P', 'S', static_cast<uint8_t>(body.size() & 0xFF),
                            static_cast<uint8_t>(body.size() >> 8)};
  f.insert(f.end(), body.begin(), body.end());
  const uint32_t crc = static_cast<uint32_t>(crc32(0L, f.data() + 1, static_cast<uInt>(f.size() - 1)));
  for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  return f;
}

} // namespace

struct PanasonicSimulator::Connection {
  int number = 0;
  std::vector<uint8_t> input;
  bool handshaken = false;
  uint8_t id[2] = {0, 0};
  int expected = 1; // the sequence number of the next new packet
};

PanasonicSimulator::PanasonicSimulator(Options options) : options_(std::move(options)) {
  if (::pipe(wakeFds_) != 0) wakeFds_[0] = wakeFds_[1] = -1;
}

PanasonicSimulator::~PanasonicSimulator() {
  Stop();
  CloseFd(wakeFds_[0]);
  CloseFd(wakeFds_[1]);
}

bool PanasonicSimulator::StartTcp(int port) {
  if (thread_.joinable() || wakeFds_[0] < 0) return false;
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return false;
  int yes = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof addr;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 4) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    CloseFd(listenFd_);
    return false;
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { RunTcp(); });
  return true;
}

bool PanasonicSimulator::StartPseudoTerminal() {
  if (thread_.joinable() || wakeFds_[0] < 0) return false;
  masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (masterFd_ < 0) return false;
  const char* name = nullptr;
  if (::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0 || !(name = ::ptsname(masterFd_))) {
    CloseFd(masterFd_);
    return false;
  }
  devicePath_ = name;
  // Holding the slave open keeps the master readable between the driver's
  // opens; raw mode keeps the line discipline from touching binary packets.
  slaveFd_ = ::open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveFd_ >= 0) {
    termios tio{};
    if (::tcgetattr(slaveFd_, &tio) == 0) {
      ::cfmakeraw(&tio);
      ::tcsetattr(slaveFd_, TCSANOW, &tio);
    }
  }
  thread_ = std::thread([this] { Serve(masterFd_, 1); });
  return true;
}

void PanasonicSimulator::Stop() {
  if (thread_.joinable()) {
    const char byte = 1;
    (void)!::write(wakeFds_[1], &byte, 1);
    thread_.join();
  }
  CloseFd(listenFd_);
  CloseFd(slaveFd_);
  CloseFd(masterFd_);
}

void PanasonicSimulator::SetObserver(std::function<void(const ReceivedPacket&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

std::vector<ReceivedPacket> PanasonicSimulator::packets() const {
  std::lock_guard lock(mutex_);
  return packets_;
}

int PanasonicSimulator::handshakes() const {
  std::lock_guard lock(mutex_);
  return handshakes_;
}

std::vector<uint8_t> PanasonicSimulator::strayBytes() const {
  std::lock_guard lock(mutex_);
  return stray_;
}

bool PanasonicSimulator::WaitForPackets(size_t count, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return packets_.size() >= count; });
}

void PanasonicSimulator::RunTcp() {
  int connection = 0;
  for (;;) {
    const int events = WaitForEvents(listenFd_, wakeFds_[0]);
    if (events < 0) return;
    if (!(events & POLLIN)) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Serve(fd, ++connection);
    ::close(fd);
  }
}

void PanasonicSimulator::Serve(int fd, int connection) {
  Connection state;
  state.number = connection;
  uint8_t buffer[4096];
  for (;;) {
    if (WaitForEvents(fd, wakeFds_[0]) < 0) return;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return; // the peer closed the connection
    state.input.insert(state.input.end(), buffer, buffer + n);
    Process(fd, state);
  }
}

void PanasonicSimulator::Process(int fd, Connection& state) {
  auto& in = state.input;
  for (;;) {
    if (in.empty()) return;
    if (in[0] == kEnquiry) {
      if (in.size() < 3) return;
      if (in[1] == 0 && in[2] == 0) {
        in.erase(in.begin(), in.begin() + 3);
        AnswerHandshake(fd, state);
        continue;
      }
    } else if (in[0] == kStart) {
      if (in.size() < 8) return;
      ReceivedPacket packet;
      packet.command = {static_cast<char>(in[4]), static_cast<char>(in[5])};
      size_t total = 0;
      size_t payloadStart = 8;
      if (packet.command == "PU") {
        // Text packets carry their length after the attribute block.
        if (in.size() < 26) return;
        total = 30 + Le16(&in[24]);
        payloadStart = 6;
      } else {
        total = 12 + Le16(&in[6]);
      }
      if (in.size() < total) return;
      packet.connection = state.number;
      packet.sequence = in[1];
      packet.printerId[0] = in[2];
      packet.printerId[1] = in[3];
      packet.payload.assign(in.begin() + static_cast<long>(payloadStart), in.begin() + static_cast<long>(total - 4));
      const uint32_t crc = static_cast<uint32_t>(crc32(0L, in.data() + 1, static_cast<uInt>(total - 5)));
      packet.crcOk = crc == Le32(&in[total - 4]);
      packet.sequenceOk = packet.sequence == state.expected;
      packet.identifierOk = packet.printerId[0] == state.id[0] && packet.printerId[1] == state.id[1];
      in.erase(in.begin(), in.begin() + static_cast<long>(total));
      AnswerPacket(fd, state, std::move(packet));
      continue;
    }
    // Not the start of anything the printer knows: raw bytes.
    std::lock_guard lock(mutex_);
    stray_.push_back(in[0]);
    in.erase(in.begin());
  }
}

void PanasonicSimulator::AnswerHandshake(int fd, Connection& state) {
  {
    std::lock_guard lock(mutex_);
    ++handshakes_;
  }
  switch (options_.handshake) {
  case HandshakeReply::Acknowledge:
    state.handshaken = true;
    state.id[0] = options_.printerId[0];
    state.id[1] = options_.printerId[1];
    state.expected = 1;
    WriteAll(fd, {kAck, options_.printerId[0], options_.printerId[1]});
    break;
  case HandshakeReply::Silent: break;
  case HandshakeReply::Garbage: WriteAll(fd, {0x15, 0x15, 0x15}); break;
  case HandshakeReply::Short: WriteAll(fd, {kAck}); break;
  }
}

void PanasonicSimulator::AnswerPacket(int fd, Connection& state, ReceivedPacket packet) {
  int number = 0;
  {
    std::lock_guard lock(mutex_);
    number = static_cast<int>(packets_.size()) + 1;
  }
  packet.number = number;
  PacketReply reply = options_.defaultReply;
  if (auto it = options_.script.find(number); it != options_.script.end()) reply = it->second;
  // A damaged packet is never taken: the printer asks for it again.
  if (!packet.crcOk || !packet.sequenceOk || !packet.identifierOk) reply = PacketReply::ResendFrame;
  packet.reply = reply;
  // Recorded before the answer goes out, so a sender that has its answer
  // always finds its packet here.
  std::function<void(const ReceivedPacket&)> observer;
  {
    std::lock_guard lock(mutex_);
    packets_.push_back(packet);
    observer = observer_;
  }
  changed_.notify_all();

  switch (reply) {
  case PacketReply::Acknowledge:
    state.expected = state.expected >= 255 ? 1 : state.expected + 1;
    WriteAll(fd, {kAck, packet.sequence, 0x00});
    break;
  case PacketReply::ResendFrame: WriteAll(fd, Frame(packet.sequence, state.id, {'C', 'R', 'C', '!'})); break;
  case PacketReply::StopFrame: WriteAll(fd, Frame(packet.sequence, state.id, {'E', '0', '1', '!'})); break;
  case PacketReply::Silent: break;
  case PacketReply::Garbage: WriteAll(fd, std::vector<uint8_t>(16, 0x3F)); break;
  case PacketReply::Short: WriteAll(fd, {kAck}); break;
  case PacketReply::OversizeFrame:
    WriteAll(fd, {kStart, packet.sequence, state.id[0], state.id[1], 'P', 'S', 100, 0});
    break;
  case PacketReply::TruncatedFrame: {
    std::vector<uint8_t> f = Frame(packet.sequence, state.id, {'E', '0', '2', '!', '!', '!', '!', '!'});
    f.resize(f.size() - 6);
    WriteAll(fd, f);
    break;
  }
  }

  if (observer) observer(packet);
}

namespace {

struct ReplyName {
  const char* name;
  PacketReply reply;
};
constexpr ReplyName kReplyNames[] = {
    {"ack", PacketReply::Acknowledge},  {"resend", PacketReply::ResendFrame},
    {"stop", PacketReply::StopFrame},   {"silent", PacketReply::Silent},
    {"garbage", PacketReply::Garbage},  {"short", PacketReply::Short},
    {"oversize", PacketReply::OversizeFrame}, {"truncated", PacketReply::TruncatedFrame},
};

} // namespace

bool ParsePacketReply(const std::string& name, PacketReply* reply) {
  for (const auto& entry : kReplyNames)
    if (name == entry.name) {
      *reply = entry.reply;
      return true;
    }
  return false;
}

const char* PacketReplyName(PacketReply reply) {
  for (const auto& entry : kReplyNames)
    if (entry.reply == reply) return entry.name;
  return "?";
}

bool ParseHandshakeReply(const std::string& name, HandshakeReply* reply) {
  if (name == "ack") *reply = HandshakeReply::Acknowledge;
  else if (name == "silent") *reply = HandshakeReply::Silent;
  else if (name == "garbage") *reply = HandshakeReply::Garbage;
  else if (name == "short") *reply = HandshakeReply::Short;
  else return false;
  return true;
}

} // namespace quillory::sim
