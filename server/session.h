#pragma once
// One client connection of the conversion server, from the login to the end
// of the session: every request of the protocol, each read bounded by the
// idle time-out, the whole session by the session limit.
#include "server/admission.h"
#include "server/document_converter.h"
#include "server/server_config.h"
#include "server/session_log.h"
#include "server/user_store.h"
#include "tovaro/core/link/transport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace quillory::server {

struct ServerContext {
  const ServerConfig& config;
  UserStore& users;
  const Converter& converter;
  LogSink& log;
  std::filesystem::path workFolder; // uploads wait here while they convert
  Admission* admission = nullptr;    // places and login back-off; none: every login is served at once
};

// Serves the connection until the client ends the session, breaks the
// protocol, stalls or leaves; writes one log line. With an admission the
// connection arrives as its guest (Admission::AdmitGuest) and has the login
// time to log in.
void ServeSession(std::unique_ptr<tovaro::Transport> connection, const std::string& peer, const ServerContext& context);

} // namespace quillory::server
