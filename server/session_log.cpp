/*
 * Builds one text line over a session's life: the constructor fixes its start, Add appends parts
 * in call order, and Finish returns the whole without changing the object. LogSink::Write puts a
 * line on the stream under a mutex, so that sessions sharing a sink do not mix their lines.
 */
#include "server/session_log.h"

#include <ctime>

namespace quillory::server {

void LogSink::Write(const std::string& line) {
  std::lock_guard lock(mutex_);
  std::fputs(line.c_str(), to_);
  std::fputc('\n', to_);
  std::fflush(to_);
}

// The steady clock times the session, so a change of the system time cannot distort its length.
SessionLog::SessionLog(std::string peer) : start_(std::chrono::steady_clock::now()) {
  char when[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
  head_ = std::string(when) + " " + std::move(peer);
}

void SessionLog::Add(std::string_view part) {
  parts_ += parts_.empty() ? " " : "; ";
  parts_ += part;
}

std::string SessionLog::Finish(std::string_view ending) const {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  char length[32];
  std::snprintf(length, sizeof length, "%.2f s", seconds);
  return head_ + parts_ + (parts_.empty() ? " " : "; ") + std::string(ending) + " (" + length + ")";
}

std::string Printable(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    // The backslash is escaped too, so a literal \x0a from a client comes out as \x5cx0a, distinct
    // from a real line feed.
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
  }
  return out;
}

} // namespace quillory::server
