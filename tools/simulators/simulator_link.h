#pragma once
// The line a simulated printer listens on: TCP on loopback, one connection
// after another, or a pseudo-terminal standing in for a serial line. The link
// runs on a thread of its own and hands every chunk that arrives to the
// printer's handler; the printer answers with Send, from that thread or any
// other.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>

namespace quillory::sim {

class SimulatorLink {
public:
  struct Handlers {
    std::function<void(int connection)> opened;                                // from 1
    std::function<void(int connection, std::span<const uint8_t> bytes)> received;
    std::function<void(int connection)> closed;                                // the peer hung up or Stop
  };

  explicit SimulatorLink(Handlers handlers);
  ~SimulatorLink();
  SimulatorLink(const SimulatorLink&) = delete;
  SimulatorLink& operator=(const SimulatorLink&) = delete;

  // Listens on 127.0.0.1 (port 0: any free port). False when the port cannot
  // be had or the link already runs.
  bool StartTcp(int port = 0);
  // Opens a pseudo-terminal in raw mode whose slave side (devicePath) is the
  // printer's serial line. False when none can be opened.
  bool StartPseudoTerminal();
  // Ends the link's thread and closes every descriptor; safe to call twice.
  void Stop();

  // Also appends every byte received to this file (created or truncated
  // now), so what the printer got can be previewed. False when the file
  // cannot be opened. Call before starting.
  bool CaptureTo(const std::string& path);

  int port() const { return port_; }
  const std::string& devicePath() const { return devicePath_; }

  // Writes the bytes to the connection being served; false when there is
  // none or it broke.
  bool Send(std::span<const uint8_t> bytes);

private:
  void RunTcp();
  void Serve(int fd, int connection);

  Handlers handlers_;
  int listenFd_ = -1;
  int masterFd_ = -1;
  int slaveFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  int port_ = 0;
  std::string devicePath_;
  std::thread thread_;
  std::mutex sendMutex_;
  int servedFd_ = -1; // guarded by sendMutex_
  int captureFd_ = -1;
};

} // namespace quillory::sim
