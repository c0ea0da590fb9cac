#pragma once
// What `quillory convert` and `quillory users` share: the options that name a
// conversion server and its credentials, and the callbacks that show a
// session's progress and errors on the terminal.
#include "tools/command_line/command_line.h"
#include "tovaro/core/server_settings.h"

#include <optional>
#include <string>
#include <vector>

namespace quillory::cli {

// --server HOST[:PORT], --login LOGIN, --password PASSWORD,
// --password-file FILE, --verbose.
inline constexpr OptionSpec kServerOptions[] = {
    {"--server", "HOST[:PORT]", 's'}, {"--login", "LOGIN", 'l'}, {"--password", "PASSWORD"},
    {"--password-file", "FILE"},      {"--verbose", "", 'v'},
};

inline constexpr const char* kServerOptionsUsage =
    "  -s, --server HOST[:PORT]  the conversion server (port 9300 unless given)\n"
    "  -l, --login LOGIN         the server's login\n"
    "      --password PASSWORD   its password (others on this machine can see it in the\n"
    "                            process list: prefer --password-file or the prompt)\n"
    "      --password-file FILE  the password is FILE's first line; \"-\" reads standard input\n"
    "                            (without either, it is asked for on the terminal)\n"
    "  -v, --verbose             show every connection attempt and the transfer progress\n";

// A command's usage text: `format` holds one "%s" where the server options go.
std::string UsageWithServerOptions(const char* format);

// Everything a command's session needs, with the terminal callbacks.
class ServerConnection {
public:
  // Reads the server options; a problem is reported as a usage error (2) or
  // a failure (1), whose exit status is returned in *exitStatus.
  static std::optional<ServerConnection> FromArguments(const char* command, const Arguments& args, int* exitStatus);

  // A stored account's settings with the terminal callbacks.
  static ServerConnection FromSettings(const char* command, tovaro::ServerSettings settings, bool verbose);

  tovaro::ServerSettings& settings() { return settings_; }
  // Prints what went wrong in the last request (its texts and the detail).
  void ReportFailure(int result);

  ServerConnection(const ServerConnection&) = delete;
  ServerConnection(ServerConnection&& other) noexcept;

private:
  ServerConnection() = default;
  void Wire();
  static int OnStatus(int code, const char16_t* text, void* user);
  static uint16_t OnEvent(int code, const void* payload, void* user);

  std::string command_;
  bool verbose_ = false;
  bool progressShown_ = false;
  std::vector<std::string> errors_;
  tovaro::ServerSettings settings_;
};

} // namespace quillory::cli
