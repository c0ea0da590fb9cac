/*
 * Turns the bytes sent to a printer into events and answers status queries with a fixed reply per
 * status. Bytes reach Received from the link, are appended to the log, then go through the
 * scanner, whose callback sends the reply, records the event and calls the observer, in that
 * order. The scanner keeps an unfinished line and escape sequence between calls, so a chunk may
 * end anywhere. The mutex guards the log, events, query count and observer; the status is atomic,
 * and the scanner has no lock because one thread feeds it.
 */
#include "tools/simulators/oneil_8i_simulator.h"

#include <chrono>

namespace quillory::sim {

namespace {

constexpr uint8_t kEsc = 0x1B;
// The longest ESC "{...}" sequence waited for.
constexpr std::size_t kMaxBraced = 16;

struct StatusName {
  const char* name;
  Oneil8iStatus status;
  const char* reply;
};
constexpr StatusName kStatuses[] = {
    {"ready", Oneil8iStatus::Ready, "{ST!P:Y;J:N;S:R}"},
    {"paper-out", Oneil8iStatus::PaperOut, "{ST!P:N;J:N;S:R}"},
    {"jam", Oneil8iStatus::PaperJam, "{ST!P:Y;J:J;S:R}"},
    {"timed-out", Oneil8iStatus::TimedOut, "{ST!P:Y;J:N;S:T}"},
    {"cancelled", Oneil8iStatus::Cancelled, "{ST!P:Y;J:N;S:K}"},
    {"garbage", Oneil8iStatus::Garbage, "\x15?ST:P?#\x15"},
    {"silent", Oneil8iStatus::Silent, ""},
};

} // namespace

std::string Oneil8iStatusReply(Oneil8iStatus status) {
  for (const auto& entry : kStatuses)
    if (entry.status == status) return entry.reply;
  return {};
}

bool ParseOneil8iStatus(const std::string& name, Oneil8iStatus* status) {
  for (const auto& entry : kStatuses)
    if (name == entry.name) {
      *status = entry.status;
      return true;
    }
  return false;
}

const char* Oneil8iStatusName(Oneil8iStatus status) {
  for (const auto& entry : kStatuses)
    if (entry.status == status) return entry.name;
  return "?";
}

void Oneil8iScanner::Feed(std::span<const uint8_t> bytes, const Emit& emit) {
  for (uint8_t byte : bytes) {
    // Once an ESC is pending, the next bytes belong to the sequence whatever their value, even
    // NUL, CR or LF, until Escape clears it.
    if (!escape_.empty()) {
      escape_.push_back(static_cast<char>(byte));
      Escape(emit);
      continue;
    }
    switch (byte) {
    case 0x00: break;
    case '\r': break;
    case kEsc: escape_.push_back(static_cast<char>(byte)); break;
    case '\n': Flush(emit); break;
    case 0x0C:
      Flush(emit);
      emit({Oneil8iEvent::Kind::FormFeed, {}, 0});
      break;
    default:
      if (line_.size() < kMaxLine) line_.push_back(static_cast<char>(byte));
    }
  }
}

void Oneil8iScanner::Flush(const Emit& emit) {
  // Empty lines give no event: LF LF reports one line at most, and FF straight after LF reports
  // only the form feed.
  if (line_.empty()) return;
  emit({Oneil8iEvent::Kind::Line, line_, 0});
  line_.clear();
}

// Acts on the escape sequence collected so far once it is complete.
void Oneil8iScanner::Escape(const Emit& emit) {
  // Feed calls this only after adding a byte behind the ESC, so e[1] exists. A return keeps the
  // sequence for more bytes; a break ends it at the clear below.
  const std::string& e = escape_;
  switch (e[1]) {
  case '@': emit({Oneil8iEvent::Kind::Reset, {}, 0}); break;
  case 'O': emit({Oneil8iEvent::Kind::Online, {}, 0}); break;
  case '!':
    if (e.size() < 3) return;
    emit({Oneil8iEvent::Kind::PrintMode, {}, static_cast<uint8_t>(e[2])});
    break;
  case '{':
    // The limit is 2 + 16 = 18 bytes with ESC and the brace. A sequence still open at 18 is
    // reported as unknown, and the following bytes are read as text again.
    if (e.back() != '}' && e.size() < 2 + kMaxBraced) return;
    if (e == "\x1B{ST?}")
      emit({Oneil8iEvent::Kind::StatusQuery, {}, 0});
    else
      emit({Oneil8iEvent::Kind::UnknownEscape, e.substr(1), 0});
    break;
  default: emit({Oneil8iEvent::Kind::UnknownEscape, e.substr(1), 0}); break;
  }
  escape_.clear();
}

Oneil8iSimulator::Oneil8iSimulator(Oneil8iStatus status)
    : status_(status),
      link_({.opened = nullptr,
             .received = [this](int, std::span<const uint8_t> bytes) { Received(bytes); },
             .closed = nullptr}) {}

Oneil8iSimulator::~Oneil8iSimulator() { Stop(); }


void Oneil8iSimulator::SetObserver(std::function<void(const Oneil8iEvent&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

std::string Oneil8iSimulator::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<Oneil8iEvent> Oneil8iSimulator::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

int Oneil8iSimulator::statusQueries() const {
  std::lock_guard lock(mutex_);
  return queries_;
}

bool Oneil8iSimulator::WaitForBytes(std::size_t count, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return received_.size() >= count; });
}

void Oneil8iSimulator::Received(std::span<const uint8_t> bytes) {
  {
    std::lock_guard lock(mutex_);
    received_.append(bytes.begin(), bytes.end());
  }
  scanner_.Feed(bytes, [this](const Oneil8iEvent& event) {
    if (event.kind == Oneil8iEvent::Kind::StatusQuery) {
      // The status is read at each query, so a change applies from the next one. An empty reply
      // sends nothing, but the query is still recorded and counted.
      const std::string reply = Oneil8iStatusReply(status_);
      if (!reply.empty()) link_.Send({reinterpret_cast<const uint8_t*>(reply.data()), reply.size()});
    }
    std::function<void(const Oneil8iEvent&)> observer;
    {
      std::lock_guard lock(mutex_);
      events_.push_back(event);
      if (event.kind == Oneil8iEvent::Kind::StatusQuery) ++queries_;
      // Copied so that the call below runs without the lock; an observer may then use events() or
      // received() without deadlock.
      observer = observer_;
    }
    if (observer) observer(event);
  });
  changed_.notify_all();
}

} // namespace quillory::sim
