#include "server/admission.h"

#include <algorithm>

namespace quillory::server {

void Admission::Forget(std::map<std::string, Peer>::iterator it) {
  const Peer& peer = it->second;
  if (peer.guests == 0 && peer.delayed == 0 && peer.failures == 0) peers_.erase(it);
}

bool Admission::AdmitGuest(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (guests_ >= limits_.guests) return false;
  Peer& peer = peers_[address];
  // One address may bring many clients (a shop behind one router) while the
  // server has room; once half the guests' places are taken, each address
  // keeps to its share, so one address cannot take the rest.
  const bool crowded = guests_ >= (limits_.guests + 1) / 2;
  if ((crowded && peer.guests >= limits_.guestsPerPeer) || peer.delayed >= limits_.guestsPerPeer) {
    Forget(peers_.find(address));
    return false;
  }
  ++peer.guests;
  ++guests_;
  return true;
}

bool Admission::BeginSession(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (auto it = peers_.find(address); it != peers_.end() && it->second.guests > 0) {
    --it->second.guests;
    --guests_;
    Forget(it);
  }
  if (sessions_ >= limits_.maxSessions) return false;
  ++sessions_;
  return true;
}

void Admission::GuestLeft(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (auto it = peers_.find(address); it != peers_.end() && it->second.guests > 0) {
    --it->second.guests;
    --guests_;
    Forget(it);
  }
}

void Admission::SessionEnded() {
  std::lock_guard lock(mutex_);
  if (sessions_ > 0) --sessions_;
}

uint32_t Admission::LoginFailed(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Failures are kept per address for a while; many addresses that failed
  // long ago are dropped rather than kept for ever.
  if (peers_.size() >= kMostRemembered) {
    for (auto it = peers_.begin(); it != peers_.end();) {
      const Peer& old = it->second;
      const bool stale = old.guests == 0 && old.delayed == 0 && now - old.lastFailure > kMemory;
      it = stale ? peers_.erase(it) : std::next(it);
    }
  }
  Peer& peer = peers_[address];
  if (peer.guests > 0) {
    --peer.guests;
    --guests_;
  }
  if (peer.failures > 0 && now - peer.lastFailure > kMemory) peer.failures = 0;
  peer.lastFailure = now;
  peer.failures = std::min(peer.failures + 1, 32);
  ++peer.delayed;
  const int doublings = std::min(peer.failures - 1, 16);
  return std::min(kLongestDelayMs, kFirstDelayMs << doublings);
}

void Admission::RefusalSent(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (auto it = peers_.find(address); it != peers_.end() && it->second.delayed > 0) {
    --it->second.delayed;
    Forget(it);
  }
}

void Admission::LoginSucceeded(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (auto it = peers_.find(address); it != peers_.end()) {
    it->second.failures = 0;
    Forget(it);
  }
}

int Admission::sessions() const {
  std::lock_guard lock(mutex_);
  return sessions_;
}

int Admission::guests() const {
  std::lock_guard lock(mutex_);
  return guests_;
}

} // namespace quillory::server
