#pragma once
// The conversion server: listens on its address and port and serves each
// connection on a thread of its own, at most the configured number at once.
#include "server/admission.h"
#include "server/document_converter.h"
#include "server/server_config.h"
#include "server/session_log.h"
#include "server/user_store.h"

#include "conduit/unique_fd.h"

#include <poll.h>

#include <atomic>
#include <cstdio>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace quillory::server {

class ConversionServer {
public:
  // `serverProgram` is this program's path: the PDF text program is looked
  // for beside it. Log lines go to `log`.
  ConversionServer(ServerConfig config, std::unique_ptr<UserStore> users, const std::filesystem::path& serverProgram,
                   FILE* log);
  ~ConversionServer();

  // Binds and listens; "" or what went wrong. The port is known afterwards
  // (port 0 in the configuration picks a free one).
  std::string Start();
  uint16_t port() const { return port_; }
  const DocumentConverter& converter() const { return converter_; }

  // Serves connections until Stop() (from another thread or a signal
  // watcher); join the thread that runs it before the server goes away.
  void Run();
  // Stops accepting, ends the sessions under way and waits for them.
  void Stop();

private:
  struct Worker {
    std::thread thread;
    int fd = -1;
    std::atomic<bool> done{false};
  };
  // A connection turned away at the door.
  struct Farewell {
    conduit::UniqueFd fd;
    std::chrono::steady_clock::time_point until;
  };
  void Accept();
  void Reap(bool all);
  // Tells the client "server busy" at once, then gives it a moment to read
  // that before the connection closes.
  void TurnAway(conduit::UniqueFd socket, const std::string& peer, const std::string& why);
  void SeeOff(const pollfd* ready, size_t count);

  ServerConfig config_;
  std::unique_ptr<UserStore> users_;
  ConversionBudget budget_;
  DocumentConverter converter_;
  LogSink log_;
  conduit::UniqueFd listener_;
  conduit::UniqueFd wakeRead_, wakeWrite_;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  Admission admission_;
  std::list<Farewell> farewells_; // the serving thread's alone
  std::mutex workersMutex_;
  std::list<Worker> workers_;
};

} // namespace quillory::server
