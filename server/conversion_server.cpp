/*
 * Accepts connections on one IPv4 socket, gives each admitted one a session thread, and sends the
 * rest a busy reply before letting them go. Start must succeed before Run. Run loops on one
 * thread: it polls, joins finished workers, drops farewells that are over, then accepts. Stop may
 * come from another thread, so the two meet through stopping_, the wake pipe and, under
 * workersMutex_, the worker list.
 */
#include "server/conversion_server.h"

#include "server/session.h"
#include "tovaro/core/link/byte_order.h"
#include "tovaro/core/link/link.h"
#include "tovaro/core/link/socket_transport.h"
#include "tovaro/core/link/status_codes.h"
#include "tovaro/core/link/wire_messages.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace quillory::server {

namespace {
constexpr int kBacklog = 64;
constexpr auto kFarewellTime = std::chrono::seconds(2); // for a turned-away client to read why
constexpr size_t kMostFarewells = 256;
constexpr int kTurnAwayTenths = 10;                      // to hand "server busy" over

AdmissionLimits AdmissionFrom(const ServerLimits& limits) {
  return {limits.maxSessions, limits.maxLoginsPerPeer, limits.maxPendingLogins};
}
} // namespace

// Members are built in the order the class declares them: converter_ keeps a reference to config_
// and a pointer to budget_, so both must stay declared before it.
ConversionServer::ConversionServer(ServerConfig config, std::unique_ptr<UserStore> users,
                                   const std::filesystem::path& serverProgram, FILE* log)
    : config_(std::move(config)), users_(std::move(users)), budget_(config_.limits.conversionBudgetBytes),
      converter_(config_, serverProgram, &budget_), log_(log),
      admission_(AdmissionFrom(config_.limits)) {}

ConversionServer::~ConversionServer() { Stop(); }

std::string ConversionServer::Start() {
  const std::string where = config_.bindAddress + ":" + std::to_string(config_.port);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(config_.port);
  if (::inet_pton(AF_INET, config_.bindAddress.c_str(), &address.sin_addr) != 1)
    return config_.bindAddress + ": not an IPv4 address to listen on";
  std::error_code error;
  // create_directories returns true only when it made the folder, so one that already exists keeps
  // its permissions. A failure of either call ends up in error.
  if (std::filesystem::create_directories(config_.dataFolder / "work", error))
    std::filesystem::permissions(config_.dataFolder / "work", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
  if (error) return (config_.dataFolder / "work").string() + ": cannot be created: " + error.message();
  listener_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  int one = 1;
  if (!listener_.valid() || ::setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_.get(), kBacklog) != 0)
    return "cannot listen on " + where + ": " + std::strerror(errno);
  socklen_t length = sizeof address;
  ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return "no pipe to stop the server";
  wakeRead_.Reset(wake[0]);
  wakeWrite_.Reset(wake[1]);
  return "";
}

void ConversionServer::Run() {
  std::vector<pollfd> fds;
  while (!stopping_.load()) {
    fds.assign({{listener_.get(), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}});
    for (const Farewell& farewell : farewells_) fds.push_back({farewell.fd.get(), POLLIN, 0});
    // The timeout gets finished workers joined and farewells expired when nothing arrives: a
    // second normally, 100 ms while farewells are waiting out their two seconds.
    const int ready = ::poll(fds.data(), fds.size(), farewells_.empty() ? 1000 : 100);
    Reap(false);
    if (ready < 0 && errno != EINTR) break;
    // Entries 0 and 1 are the listener and the pipe, so farewells start at 2. This must come
    // before Accept, whose TurnAway may add or drop farewells and so break the match between list
    // and array.
    SeeOff(ready > 0 ? fds.data() + 2 : nullptr, fds.size() - 2);
    if (ready > 0 && (fds[0].revents & POLLIN)) Accept();
  }
  farewells_.clear();
}

void ConversionServer::TurnAway(conduit::UniqueFd socket, const std::string& peer, const std::string& why) {
  log_.Write(SessionLog(peer).Finish("busy: " + why));
  // The client speaks first only after its cipher is set up, so the answer
  // can go at once: a login reply that says "busy", enciphered as any.
  conduit::UniqueFd copy(::fcntl(socket.get(), F_DUPFD_CLOEXEC, 0));
  if (copy.valid()) {
    tovaro::Link link(std::make_unique<tovaro::SocketTransport>(std::move(copy)));
    link.SetReadTimeout(kTurnAwayTenths);
    // 10 tenths times 100 gives 1000 ms. The serving thread does this itself, so time spent here
    // delays the next accept.
    link.SetEndOfSession(tovaro::Clock::now() + std::chrono::milliseconds(kTurnAwayTenths * 100));
    std::array<uint8_t, tovaro::wire::kMessageHeadSize + 2> reply{};
    const auto head = tovaro::wire::EncodeMessageHead(tovaro::wire::kMessageHeadSize, tovaro::wire::kLoginReply);
    std::copy(head.begin(), head.end(), reply.begin());
    tovaro::PutU16(std::span(reply).subspan(tovaro::wire::kMessageHeadSize), tovaro::wire::kLoginServerBusy);
    const std::string& key = config_.password;
    if (link.InstallKey({reinterpret_cast<const uint8_t*>(key.data()), key.size()}) == tovaro::kLinkOk) link.Send(reply);
  }
  // Closing now, with the client's login unread, would reset the connection
  // and could throw the answer away before the client read it.
  ::shutdown(socket.get(), SHUT_WR);
  // At the cap the oldest is closed early, which bounds the descriptors that refused clients hold.
  if (farewells_.size() >= kMostFarewells) farewells_.pop_front();
  farewells_.push_back({std::move(socket), std::chrono::steady_clock::now() + kFarewellTime});
}

void ConversionServer::SeeOff(const pollfd* ready, size_t count) {
  const auto now = std::chrono::steady_clock::now();
  size_t index = 0;
  for (auto it = farewells_.begin(); it != farewells_.end(); ++index) {
    bool gone = now >= it->until;
    if (!gone && ready && index < count && ready[index].revents != 0) {
      char sink[512];
      const ssize_t n = ::recv(it->fd.get(), sink, sizeof sink, MSG_DONTWAIT);
      // What the client sent is thrown away. End of stream or a real error ends the wait, while
      // EAGAIN or an interrupt leaves it to the next pass.
      gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
    it = gone ? farewells_.erase(it) : std::next(it);
  }
}

void ConversionServer::Accept() {
  sockaddr_in peerAddress{};
  socklen_t length = sizeof peerAddress;
  conduit::UniqueFd socket(
      ::accept4(listener_.get(), reinterpret_cast<sockaddr*>(&peerAddress), &length, SOCK_CLOEXEC));
  if (!socket.valid()) return;
  char text[INET_ADDRSTRLEN] = "?";
  ::inet_ntop(AF_INET, &peerAddress.sin_addr, text, sizeof text);
  const std::string address = text;
  const std::string peer = address + ":" + std::to_string(ntohs(peerAddress.sin_port));
  std::unique_lock lock(workersMutex_);
  // Stop sets stopping_ before taking this lock, so a connection is either dropped here or already
  // in workers_ when Stop shuts the sockets down.
  if (stopping_.load()) return;
  // Sessions, guests and refusals held back each have places of their own;
  // this bounds the threads of them all.
  const size_t mostThreads = static_cast<size_t>(config_.limits.maxSessions) +
                             2 * static_cast<size_t>(config_.limits.maxPendingLogins);
  // With maxSessions 100 and maxPendingLogins 20 the bound is 100 + 2 * 20 = 140. Finished workers
  // count until Reap removes them.
  if (workers_.size() >= mostThreads) {
    // TurnAway writes to the network, and ending sessions need this mutex to report that they are
    // done.
    lock.unlock();
    TurnAway(std::move(socket), peer, std::to_string(mostThreads) + " connections under way");
    return;
  }
  if (!admission_.AdmitGuest(address)) {
    lock.unlock();
    TurnAway(std::move(socket), peer, "every place for a connection that has not logged in is taken");
    return;
  }
  Worker& worker = workers_.emplace_back();
  worker.fd = socket.get();
  const ServerContext context{config_, *users_, converter_, log_, config_.dataFolder / "work", &admission_};
  try {
    worker.thread = std::thread([this, &worker, context, peer, fd = std::move(socket)]() mutable {
      ServeSession(std::make_unique<tovaro::SocketTransport>(std::move(fd)), peer, context);
      std::lock_guard done(workersMutex_);
      worker.fd = -1;
      worker.done = true;
    });
  } catch (const std::system_error&) {
    // No thread to be had: this connection is dropped, the server goes on.
    workers_.pop_back();
    // The place AdmitGuest gave is returned here, as no session will run. The socket had moved
    // into the lambda and closed with it.
    admission_.GuestLeft(address);
    log_.Write(SessionLog(peer).Finish("refused: no thread for the session"));
  }
}

void ConversionServer::Reap(bool all) {
  std::list<Worker> finished;
  {
    std::lock_guard lock(workersMutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (all || it->done.load()) {
        auto next = std::next(it);
        // splice moves the node without copying it, so the reference the thread's lambda holds to
        // its Worker stays valid.
        finished.splice(finished.end(), workers_, it);
        it = next;
      } else {
        ++it;
      }
    }
  }
  // Joined without the mutex: a worker locks it as its last step, so joining while holding it
  // would deadlock.
  for (Worker& worker : finished) worker.thread.join();
}

void ConversionServer::Stop() {
  // Only the first call does the work; the destructor's call after an explicit Stop returns here.
  if (stopping_.exchange(true)) return;
  if (wakeWrite_.valid()) (void)!::write(wakeWrite_.get(), "x", 1);
  {
    // Sessions under way see their connection end at once.
    std::lock_guard lock(workersMutex_);
    for (Worker& worker : workers_)
      if (worker.fd >= 0) ::shutdown(worker.fd, SHUT_RDWR);
  }
  Reap(true);
  listener_.Reset();
}

} // namespace quillory::server
