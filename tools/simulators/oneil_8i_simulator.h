#pragma once
// An O'Neil 8i printer in text mode, for tests and for trying drv-oneil-8i
// without a printer. It listens on TCP loopback or owns a pseudo-terminal,
// takes in whatever is printed, and answers the status query ESC "{ST?}"
// with the status chosen for it, with garbage, or not at all.
#include "tools/simulators/simulator_link.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace quillory::sim {

// How the printer answers a status query.
enum class Oneil8iStatus { Ready, PaperOut, PaperJam, TimedOut, Cancelled, Garbage, Silent };

// The reply sent for a status ("{ST!P:Y;J:N;S:R}" when ready; empty when silent).
std::string Oneil8iStatusReply(Oneil8iStatus status);
// "ready", "paper-out", "jam", "timed-out", "cancelled", "garbage", "silent".
bool ParseOneil8iStatus(const std::string& name, Oneil8iStatus* status);
const char* Oneil8iStatusName(Oneil8iStatus status);

// Something the printer was told.
struct Oneil8iEvent {
  enum class Kind { Line, FormFeed, Reset, Online, PrintMode, StatusQuery, UnknownEscape };
  Kind kind = Kind::Line;
  std::string text;  // Line: the printed characters; UnknownEscape: the byte after ESC
  uint8_t mode = 0;  // PrintMode: the byte after ESC "!"
};

// Splits what arrives into events, across any split of the bytes. Wake-up
// NUL bytes are skipped; text is collected up to LF or FF (CR is dropped).
class Oneil8iScanner {
public:
  using Emit = std::function<void(const Oneil8iEvent&)>;
  void Feed(std::span<const uint8_t> bytes, const Emit& emit);
  // Hands out a line still being collected.
  void Flush(const Emit& emit);

  // Longest line kept; the rest of a longer one is dropped.
  static constexpr std::size_t kMaxLine = 4096;

private:
  void Escape(const Emit& emit);
  std::string escape_; // an escape sequence still incomplete
  std::string line_;
};

class Oneil8iSimulator {
public:
  explicit Oneil8iSimulator(Oneil8iStatus status = Oneil8iStatus::Ready);
  ~Oneil8iSimulator();
  Oneil8iSimulator(const Oneil8iSimulator&) = delete;
  Oneil8iSimulator& operator=(const Oneil8iSimulator&) = delete;

  // Listens on 127.0.0.1 (port 0: any free port), or opens a pseudo-terminal
  // whose slave side (devicePath) is the printer's serial line.
  bool StartTcp(int port = 0) { return link_.StartTcp(port); }
  bool StartPseudoTerminal() { return link_.StartPseudoTerminal(); }
  void Stop() { link_.Stop(); }
  // Also writes every byte received to this file; false when it cannot be opened.
  bool CaptureTo(const std::string& path) { return link_.CaptureTo(path); }

  int port() const { return link_.port(); }
  const std::string& devicePath() const { return link_.devicePath(); }

  // The answer to the next status queries.
  void SetStatus(Oneil8iStatus status) { status_ = status; }
  // Called on the simulator's thread for every event, after it was answered.
  void SetObserver(std::function<void(const Oneil8iEvent&)> observer);

  std::string received() const; // every byte, in order
  std::vector<Oneil8iEvent> events() const;
  int statusQueries() const;
  // Waits until at least count bytes arrived; false after timeoutMs.
  bool WaitForBytes(std::size_t count, int timeoutMs = 5000) const;

private:
  void Received(std::span<const uint8_t> bytes);

  std::atomic<Oneil8iStatus> status_;
  Oneil8iScanner scanner_; // used on the port's thread only

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string received_;
  std::vector<Oneil8iEvent> events_;
  int queries_ = 0;
  std::function<void(const Oneil8iEvent&)> observer_;
  SimulatorLink link_; // last: its thread stops before the state above goes
};

} // namespace quillory::sim

// The command-line simulator: argv[0] is the command's name, then
//   --port N | --pty, --status KIND, --capture FILE, --count N.
int RunOneil8iSimulator(int argc, char** argv);
