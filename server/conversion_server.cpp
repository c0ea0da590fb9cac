#include "server/conversion_server.h"

#include "server/session.h"
#include "tovaro/core/link/socket_transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace quillory::server {

namespace {
constexpr int kBacklog = 64;
}

ConversionServer::ConversionServer(ServerConfig config, std::unique_ptr<UserStore> users,
                                   const std::filesystem::path& serverProgram, FILE* log)
    : config_(std::move(config)), users_(std::move(users)), converter_(config_, serverProgram), log_(log) {}

ConversionServer::~ConversionServer() { Stop(); }

std::string ConversionServer::Start() {
  const std::string where = config_.bindAddress + ":" + std::to_string(config_.port);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(config_.port);
  if (::inet_pton(AF_INET, config_.bindAddress.c_str(), &address.sin_addr) != 1)
    return config_.bindAddress + ": not an IPv4 address to listen on";
  std::error_code error;
  std::filesystem::create_directories(config_.dataFolder / "work", error);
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
  while (!stopping_.load()) {
    pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, 1000);
    Reap(false);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && (fds[0].revents & POLLIN)) Accept();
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
  const std::string peer = std::string(text) + ":" + std::to_string(ntohs(peerAddress.sin_port));
  std::lock_guard lock(workersMutex_);
  if (stopping_.load()) return;
  if (workers_.size() >= static_cast<size_t>(config_.limits.maxSessions)) {
    log_.Write(SessionLog(peer).Finish("refused: " + std::to_string(workers_.size()) + " sessions under way"));
    return;
  }
  Worker& worker = workers_.emplace_back();
  worker.fd = socket.get();
  const ServerContext context{config_, *users_, converter_, log_, config_.dataFolder / "work"};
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
        finished.splice(finished.end(), workers_, it);
        it = next;
      } else {
        ++it;
      }
    }
  }
  for (Worker& worker : finished) worker.thread.join();
}

void ConversionServer::Stop() {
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
