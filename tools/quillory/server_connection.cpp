/*
 * Builds the settings for a server session from command-line options or a stored account, and
 * shows what the session reports on standard error. Both factories end in Wire, which puts this
 * object's address into the settings, so the callbacks reach the object that owns them. Error
 * texts gather in errors_ while a request runs; ReportFailure prints and empties them afterwards.
 */
#include "tools/quillory/server_connection.h"

#include "platform/text.h"
#include "tools/command_line/secret_input.h"
#include "tovaro/core/link/status_codes.h"

#include <unistd.h>

#include <cstdio>

namespace quillory::cli {

namespace {
constexpr long kDefaultPort = 9300;
}

// Plain text replacement, not printf formatting: only the first "%s" is replaced, other percent
// signs stay as written, and a text without "%s" comes back unchanged.
std::string UsageWithServerOptions(const char* format) {
  std::string text(format);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, kServerOptionsUsage);
  return text;
}

std::optional<ServerConnection> ServerConnection::FromArguments(const char* command, const Arguments& args,
                                                                int* exitStatus) {
  // Sets the exit status and yields the empty result together, so no check can return without a
  // status.
  auto usage = [&](const std::string& reason) {
    *exitStatus = UsageError(command, reason);
    return std::nullopt;
  };
  const auto server = args.Value("--server");
  if (!server || server->empty()) return usage("--server HOST[:PORT] is required");
  const auto login = args.Value("--login");
  if (!login || login->empty()) return usage("--login LOGIN is required");

  ServerConnection connection;
  connection.command_ = command;
  connection.verbose_ = args.Has("--verbose");
  std::string host = *server;
  long port = kDefaultPort;
  // The text after the last colon is the port: "alpha:9400" gives host "alpha" and port 9400,
  // while "alpha" keeps the default 9300.
  if (const size_t colon = server->rfind(':'); colon != std::string::npos) {
    host = server->substr(0, colon);
    const auto number = ParseInteger(std::string_view(*server).substr(colon + 1), 1, 65535);
    if (!number) return usage("the port in --server " + *server + " must be a number from 1 to 65535");
    port = *number;
  }
  // Catches input such as ":9300", where the server option is not empty but the part before the
  // colon is.
  if (host.empty()) return usage("--server " + *server + " names no host");

  std::string password;
  // --password wins over --password-file, and the terminal is asked only when neither is given. An
  // unreadable file is a failure (1), while a failed prompt counts as a usage error.
  if (auto given = args.Value("--password")) {
    password = *given;
  } else if (auto file = args.Value("--password-file")) {
    if (std::string problem = ReadSecretFile(*file, &password); !problem.empty()) {
      std::fprintf(stderr, "quillory %s: %s\n", command, problem.c_str());
      *exitStatus = 1;
      return std::nullopt;
    }
  } else if (std::string problem = PromptSecret("Password for " + *login + " on " + host + ": ", &password);
             !problem.empty()) {
    return usage("no password: give --password-file FILE or --password, or type it on a terminal (" + problem + ")");
  }
  if (password.empty()) return usage("the password is empty");

  tovaro::ServerSettings& settings = connection.settings_;
  settings.host = FromUtf8(host);
  // The cast loses nothing: the port is either the default or was checked to lie within 1 to
  // 65535.
  settings.port = static_cast<uint16_t>(port);
  settings.login = FromUtf8(*login);
  settings.password = FromUtf8(password);
  connection.Wire();
  return connection;
}

ServerConnection ServerConnection::FromSettings(const char* command, tovaro::ServerSettings settings, bool verbose) {
  ServerConnection connection;
  connection.command_ = command;
  connection.verbose_ = verbose;
  connection.settings_ = std::move(settings);
  connection.Wire();
  return connection;
}

// The moved settings still carry the address of the other object as callback user, so Wire must
// run again here. Without it, callbacks would reach the moved-from object once FromArguments has
// returned its result.
ServerConnection::ServerConnection(ServerConnection&& other) noexcept
    : command_(std::move(other.command_)), verbose_(other.verbose_), progressShown_(other.progressShown_),
      errors_(std::move(other.errors_)), settings_(std::move(other.settings_)) {
  Wire();
}

void ServerConnection::Wire() {
  settings_.statusCallback = &ServerConnection::OnStatus;
  settings_.statusUser = this;
  settings_.eventCallback = &ServerConnection::OnEvent;
  settings_.eventUser = this;
}

// The two hidden texts are matched exactly, so "Connect attempt [2]..." is shown even without
// --verbose.
int ServerConnection::OnStatus(int, const char16_t* text, void* user) {
  auto* self = static_cast<ServerConnection*>(user);
  const std::string shown = ToUtf8(WideView(text));
  // A first attempt that connects says nothing unless asked to.
  if (self->verbose_ || (shown != "Connect attempt [1]..." && shown != "Connected!"))
    std::fprintf(stderr, "%s\n", shown.c_str());
  return 1;
}

// The event code decides what payload points to: UTF-16 text for an existing file or an error, a
// TransferProgress for progress. A cast must match its code.
uint16_t ServerConnection::OnEvent(int code, const void* payload, void* user) {
  auto* self = static_cast<ServerConnection*>(user);
  switch (code) {
  case tovaro::kEventFileExists:
    std::fprintf(stderr, "replacing %s\n", ToUtf8(WideView(static_cast<const char16_t*>(payload))).c_str());
    return 1;
  // Kept rather than printed, so that ReportFailure can put the command's name before each text.
  case tovaro::kEventError: self->errors_.push_back(ToUtf8(WideView(static_cast<const char16_t*>(payload)))); return 1;
  case tovaro::kEventProgress: {
    const auto* progress = static_cast<const tovaro::TransferProgress*>(payload);
    // The line is redrawn with a carriage return, which only makes sense on a terminal; redirected
    // output gets no progress even with --verbose.
    if (!self->verbose_ || !isatty(STDERR_FILENO)) return 1;
    std::fprintf(stderr, "\r%s %s: %u of %u bytes", progress->receiving ? "receiving" : "sending",
                 ToUtf8(WideView(progress->fileName)).c_str(), progress->done, progress->total);
    if (progress->done == progress->total) std::fputc('\n', stderr);
    std::fflush(stderr);
    return 1;
  }
  default: return 1;
  }
}

void ServerConnection::ReportFailure(int result) {
  // A request that failed without an error event still gets one line, made from its result code.
  if (errors_.empty()) errors_.push_back(tovaro::ResultText(result));
  for (const std::string& text : errors_) std::fprintf(stderr, "quillory %s: %s\n", command_.c_str(), text.c_str());
  if (!settings_.lastDetail.empty()) std::fprintf(stderr, "  (%s)\n", settings_.lastDetail.c_str());
  // Emptied so that the next failure on this connection does not repeat these texts.
  errors_.clear();
}

} // namespace quillory::cli
