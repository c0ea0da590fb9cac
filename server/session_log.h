#pragma once
// One log line per session: when, who, what was asked, how it ended. Never a
// password.
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace quillory::server {

class LogSink {
public:
  explicit LogSink(FILE* to) : to_(to) {}
  void Write(const std::string& line);

private:
  std::mutex mutex_;
  FILE* to_;
};

class SessionLog {
public:
  explicit SessionLog(std::string peer);
  // Adds a part to the line ("login accepted", "users: 3").
  void Add(std::string_view part);
  // The line for the sink, with the session's length and how it ended.
  std::string Finish(std::string_view ending) const;

private:
  std::chrono::steady_clock::time_point start_;
  std::string head_;
  std::string parts_;
};

// Bytes from a client shown safely: printable ASCII as it is, others as \xNN.
std::string Printable(std::string_view bytes);

} // namespace quillory::server
