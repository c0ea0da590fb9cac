#pragma once
// Who may hold the server. A connection that has not logged in is a guest:
// guests have places of their own (a few per peer address once half of them
// are taken) and leave after the login time, so strangers cannot fill the
// sessions. A session's place is taken only by a login that checked out.
// Failed logins are answered later and later per peer address (doubling up
// to a few seconds), which slows guessing from that address and no other.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace quillory::server {

struct AdmissionLimits {
  int maxSessions = 32;     // logged-in sessions at once
  int guestsPerPeer = 8;    // connections of one address not yet logged in
  int guests = 64;          // all connections not yet logged in
};

class Admission {
public:
  using Clock = std::chrono::steady_clock;
  static constexpr uint32_t kFirstDelayMs = 250;
  static constexpr uint32_t kLongestDelayMs = 4000;
  // Failures older than this are forgotten.
  static constexpr std::chrono::minutes kMemory{10};
  static constexpr size_t kMostRemembered = 4096;

  explicit Admission(AdmissionLimits limits) : limits_(limits) {}

  // A new connection from `address` may wait for its login; false: the
  // server is busy for it.
  bool AdmitGuest(const std::string& address);
  // The guest's login checked out: it becomes a session, unless every
  // session's place is taken (false). Either way it is no longer a guest.
  bool BeginSession(const std::string& address);
  // A guest that leaves without a session (refused, gone, out of time).
  void GuestLeft(const std::string& address);
  void SessionEnded();

  // A failed login from `address`: how long to wait before refusing it. The
  // refusal waits as a guest of its own kind ("delayed"), so the guests'
  // places stay free for the next login; a peer with as many delayed
  // refusals as it may have guests gets "busy" for new connections.
  uint32_t LoginFailed(const std::string& address, Clock::time_point now = Clock::now());
  void RefusalSent(const std::string& address);
  // A login that checked out forgets the address's failures.
  void LoginSucceeded(const std::string& address);

  int sessions() const;
  int guests() const;

private:
  struct Peer {
    int guests = 0;
    int delayed = 0;
    int failures = 0;
    Clock::time_point lastFailure{};
  };
  void Forget(std::map<std::string, Peer>::iterator it);

  AdmissionLimits limits_;
  mutable std::mutex mutex_;
  std::map<std::string, Peer> peers_;
  int guests_ = 0;
  int sessions_ = 0;
};

} // namespace quillory::server
