#pragma once
// Shared test fixtures: a private device root, recorded message boxes and
// sleeps, a loopback TCP listener that captures what a printer would
// receive, and a pseudo-terminal standing in for a serial line.
#include "platform/types.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillory::test {

// A temporary folder set as QUILLORY_DEVICE_ROOT for the fixture's lifetime.
class DeviceRoot {
public:
  DeviceRoot();
  ~DeviceRoot();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path File(const std::string& name) const { return path_ / name; }
  std::string ReadFile(const std::string& name) const;
  void WriteFile(const std::string& name, const std::string& bytes) const;

private:
  std::filesystem::path path_;
};

struct RecordedBox {
  std::string title;
  std::string text;
};

// Records every message box while alive (and answers OK).
class MessageBoxRecorder {
public:
  MessageBoxRecorder();
  ~MessageBoxRecorder();
  std::vector<RecordedBox> boxes() const;
  void clear();

private:
  mutable std::mutex mutex_;
  std::vector<RecordedBox> boxes_;
  static int Hook(void* user, const WCHAR* text, const WCHAR* title, unsigned type);
};

// Records every platform sleep without sleeping.
class SleepRecorder {
public:
  SleepRecorder();
  ~SleepRecorder();
  std::vector<uint32_t> sleeps() const;

private:
  mutable std::mutex mutex_;
  std::vector<uint32_t> sleeps_;
  static void Hook(void* user, uint32_t ms);
};

// Runs the ports' time-outs in the test's own time as well as the pauses:
// every wait is added up, and only 1/realDivisor of it is really slept (none
// at 0), so a peer thread still moves on while a 2-second time-out takes a
// fraction of that.
class DeviceClock {
public:
  explicit DeviceClock(int realDivisor);
  ~DeviceClock();
  uint64_t elapsedMs() const { return elapsed_.load(); }
  // How many pauses of `ms` (more than 10) were asked for: a pause is told
  // whole, a port's time-out in steps of at most 10 ms.
  size_t pausesOf(uint32_t ms) const;

private:
  static void Hook(void* user, uint32_t ms);
  int realDivisor_;
  std::atomic<uint64_t> elapsed_{0};
  mutable std::mutex mutex_;
  std::vector<uint32_t> waits_;
};

// How a printer on loopback ends one job (LoopbackPrinter).
enum class PrinterEnding {
  CloseAfter,   // reads `count` bytes, then closes
  ResetAfter,   // reads `count` bytes, then resets the connection
  Stall,        // reads nothing and keeps the connection open
  SlowReader,   // reads everything in small pieces, then closes
  TakeAllStay,  // reads everything and keeps the connection open
};

// A printer on 127.0.0.1 for one connection, with a small receive buffer so
// little of the job can sit unread in its kernel.
class LoopbackPrinter {
public:
  LoopbackPrinter(PrinterEnding ending, size_t count);
  ~LoopbackPrinter();
  LoopbackPrinter(const LoopbackPrinter&) = delete;
  LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;
  int port() const { return port_; }
  std::string openString() const { return "127.0.0.1:" + std::to_string(port_); }
  // Ends the printer's part and returns what it read.
  std::string Received();

private:
  bool WaitReadable(int fd);
  void Serve();

  PrinterEnding ending_;
  size_t count_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> done_{false};
  std::string received_;
  std::thread thread_;
};

// Accepts connections on 127.0.0.1 and collects every byte received, one
// connection after another. An optional responder answers what arrives.
class TcpCapture {
public:
  // responder(receivedSoFar) returns bytes to send back (may be empty).
  using Responder = std::function<std::string(const std::string& chunk)>;
  explicit TcpCapture(Responder responder = nullptr);
  ~TcpCapture();
  int port() const { return port_; }
  // Waits until the connection count reached `connections` and each closed,
  // or until timeoutMs passed; returns all bytes received.
  std::string WaitForBytes(int connections = 1, int timeoutMs = 5000);
  std::string bytes() const;
  // The bytes of each connection, in the order they were accepted.
  std::vector<std::string> connections() const;
  int connectionCount() const;

private:
  void Run();
  int listenFd_ = -1;
  int port_ = 0;
  Responder responder_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::string bytes_;
  std::vector<std::string> connections_;
  int accepted_ = 0;
  int closed_ = 0;
  std::thread thread_;
};

// A pseudo-terminal: the slave side is the "serial device" a driver opens,
// the master side is read here.
class PseudoTerminal {
public:
  PseudoTerminal();
  ~PseudoTerminal();
  const std::string& devicePath() const { return slavePath_; }
  // Reads from the master side until `count` bytes arrived or timeoutMs passed.
  std::string Read(size_t count, int timeoutMs = 3000);
  // Reads whatever arrives until nothing comes for quietMs.
  std::string ReadAll(int quietMs = 300);
  void Write(const std::string& bytes);

private:
  int masterFd_ = -1;
  int slaveKeepFd_ = -1; // keeps the slave open so reads never see a hang-up
  std::string slavePath_;
};

// Writes "prnt.cfg" in the current device root.
struct ConfigSpec {
  std::u16string driver = u"drv-lineprinter.dll";
  int portType = 4;
  std::u16string paper{};
  std::u16string margin = u"0";
  std::u16string portName = u"COM1";
  std::u16string baudRate = u"9600";
  std::u16string address{};
  std::u16string port{};
};
void WriteTestConfig(const ConfigSpec& spec);

std::u16string U16(const std::string& utf8);

} // namespace quillory::test
