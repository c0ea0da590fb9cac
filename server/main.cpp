// quillory-server: the conversion server the office-printing application
// talks to. Keeps its users in DIR/users.db or a PostgreSQL database that
// several servers share, converts PDF documents to text and Word documents
// to report markup, serves many handhelds at once.
#include "server/conversion_server.h"
#include "server/user_store.h"
#include "server/text_encoding.h"
#include "tools/command_line/command_line.h"
#include "tools/command_line/secret_input.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <thread>

namespace {

using quillory::cli::OptionSpec;
using namespace quillory::server;

constexpr const char* kProgram = "quillory-server";

// An entry with a value name is read with Value; --check-config has none and is asked for with
// Has. The usage text below is written by hand, so a new option needs an entry in both.
constexpr OptionSpec kOptions[] = {
    {"--data", "DIR", 'd'},      {"--port", "N", 'p'},           {"--bind", "ADDRESS"},
    {"--login", "LOGIN", 'l'},   {"--password", "PASSWORD"},     {"--password-file", "FILE"},
    {"--log", "FILE"},           {"--config", "FILE", 'c'},      {"--check-config"},
};

// The defaults in this text are typed in, not derived: changing one in the configuration means
// changing it here too.
constexpr const char* kUsage =
    "usage: quillory-server [--config FILE] [--data DIR] [--port N] [--bind ADDRESS]\n"
    "                       [--login LOGIN] [--password PASSWORD | --password-file FILE]\n"
    "                       [--log FILE] [--check-config]\n"
    "\n"
    "The conversion server: handhelds log in with LOGIN and PASSWORD, list and create\n"
    "users, and send .doc and .pdf documents that come back as .psw report markup and\n"
    ".txt text.\n"
    "\n"
    "  -c, --config FILE       the settings (default: DIR/server.ini with --data, else\n"
    "                          /etc/quillory/server.ini)\n"
    "  -d, --data DIR          users (DIR/users.db), work files (default: [server] data,\n"
    "                          else /var/lib/quillory-server)\n"
    "      --check-config      say what is wrong with the settings file, start nothing\n"
    "  -p, --port N            TCP port to listen on (default 9300; 0 picks a free one)\n"
    "      --bind ADDRESS      IPv4 address to listen on (default 0.0.0.0, every interface)\n"
    "  -l, --login LOGIN       the login every handheld uses (16 bytes at most)\n"
    "      --password PASSWORD the password (others on this machine can see it in the\n"
    "                          process list: prefer --password-file or server.ini)\n"
    "      --password-file FILE  the password is FILE's first line; \"-\" reads standard input\n"
    "      --log FILE          append the log (one line per session) to FILE, not standard error\n"
    "\n"
    "The settings file may hold the same settings and the limits:\n"
    "  [server]      data, store, bind, port, login, password, password_file\n"
    "                store=sqlite (the default: DIR/users.db) or a PostgreSQL connection URI,\n"
    "                store=postgresql://HOST/DATABASE, which several servers share\n"
    "  [limits]      max_sessions, idle_seconds, session_seconds, max_document_bytes,\n"
    "                max_record_bytes, conversion_seconds, max_converted_bytes,\n"
    "                conversion_memory_bytes\n"
    "  [conversion]  antiword, pdf_text, codepage (default WINDOWS-1252)\n"
    "Without a password anywhere, it is asked for on the terminal. Stop with Ctrl-C or SIGTERM.\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 1;
}

// The link gives the full path even when the shell found the program by name. argv[0] then has no
// folder part, and the PDF text program could not be looked for beside the server.
std::filesystem::path ThisProgram(const char* argv0) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(argv0) : self;
}

} // namespace

int main(int argc, char** argv) {
  const auto parsed = quillory::cli::ParseArguments(kProgram, std::span(argv + 1, argv + argc), kOptions, kUsage);
  // No arguments means that parsing has already settled the run, and exitStatus says how.
  if (!parsed.arguments) return parsed.exitStatus;
  const quillory::cli::Arguments& args = *parsed.arguments;
  if (!args.Positional().empty()) return quillory::cli::UsageError(kProgram, "unexpected argument " + args.Positional()[0]);
  const auto data = args.Value("--data");
  // An empty folder name would turn DIR/server.ini into plain server.ini in the current folder.
  if (data && data->empty()) return quillory::cli::UsageError(kProgram, "--data needs a folder");
  const auto configOption = args.Value("--config");
  // --config wins, then server.ini inside --data, then the system's file: --data /srv/q alone
  // reads /srv/q/server.ini.
  const std::filesystem::path configFile = configOption ? std::filesystem::path(*configOption)
                                           : data         ? std::filesystem::path(*data) / "server.ini"
                                                          : std::filesystem::path(kSystemConfigFile);
  // A file named on purpose (or the system's, for the service) must exist;
  // one beside a data folder may be left out.
  std::error_code absent;
  if (!configOption && !data && !std::filesystem::is_regular_file(configFile, absent))
    return quillory::cli::UsageError(kProgram, std::string("give --data DIR or --config FILE (there is no ") +
                                                   kSystemConfigFile + ")");
  if (configOption && !std::filesystem::is_regular_file(configFile, absent))
    return Fail(configFile.string() + ": no such settings file");

  ServerConfig config;
  // Set before the file is read so that the file's own data setting can replace it. --data is
  // applied again after the read, as the command line wins.
  config.dataFolder = data ? std::filesystem::path(*data) : std::filesystem::path(kSystemDataFolder);
  std::string fileProblems = ReadServerIni(configFile, &config);
  // Comes before a folder, log or user store is opened and before --port, --login and the like are
  // applied, so it judges the settings file rather than this start. Problems from reading and from
  // checking are printed together.
  if (args.Has("--check-config")) {
    std::string problems = fileProblems;
    if (std::string more = CheckServerConfig(config); !more.empty()) problems += (problems.empty() ? "" : "\n") + more;
    if (problems.empty()) {
      // The joined path is a temporary that lives until printf returns, so its c_str() can be
      // passed here.
      std::printf("%s: the settings are good (users: %s, port %u)\n", configFile.c_str(),
                  IsPostgresStore(config.store) ? "PostgreSQL" : (config.dataFolder / "users.db").c_str(), config.port);
      return 0;
    }
    std::fprintf(stderr, "%s\n", problems.c_str());
    return 1;
  }
  if (!fileProblems.empty()) return Fail(fileProblems);
  if (data) config.dataFolder = *data;
  // Made absolute so that the work folder, and the HOME built from it for the conversion programs,
  // do not depend on a current folder.
  config.dataFolder = std::filesystem::absolute(config.dataFolder);
  std::error_code made;
  // The data folder holds the users and the uploads: for the server alone.
  if (std::filesystem::create_directories(config.dataFolder, made))
    std::filesystem::permissions(config.dataFolder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, made);
  // create_directories also returns false for a folder that was there already, so the outcome is
  // judged by looking. Such a folder keeps the permissions it had.
  if (!std::filesystem::is_directory(config.dataFolder))
    return Fail(config.dataFolder.string() + ": not a folder and cannot be created");
  if (auto port = args.Value("--port")) {
    const auto number = quillory::cli::ParseInteger(*port, 0, 65535);
    if (!number) return quillory::cli::UsageError(kProgram, "--port must be a number from 0 to 65535");
    config.port = static_cast<uint16_t>(*number);
  }
  if (auto bind = args.Value("--bind")) config.bindAddress = *bind;
  if (auto login = args.Value("--login")) config.login = *login;
  if (auto password = args.Value("--password")) config.password = *password;
  // Read after --password, so the file's password wins when both are given.
  if (auto file = args.Value("--password-file")) {
    if (std::string problem = quillory::cli::ReadSecretFile(*file, &config.password); !problem.empty()) return Fail(problem);
  }
  if (config.login.empty()) return quillory::cli::UsageError(kProgram, "no login: give --login or [server] login in server.ini");
  if (config.password.empty()) {
    if (std::string problem = quillory::cli::PromptSecret("Password for login " + config.login + ": ", &config.password);
        !problem.empty())
      return Fail("no password: give --password-file, [server] password in server.ini, or type it (" + problem + ")");
  }
  // Checked now so that a bad name stops the start instead of surfacing with the first conversion.
  if (!IsKnownCodePage(config.codePage)) return Fail("code page " + config.codePage + " is unknown");
  if (std::string problem = CheckStoreSetting(config.store); !problem.empty()) return Fail(problem);

  FILE* log = stderr;
  // Owns only a log opened here, so stderr is not closed. It is declared before the server and so
  // destroyed after it, once the sessions that write to it have been joined.
  std::unique_ptr<FILE, int (*)(FILE*)> logFile(nullptr, &std::fclose);
  if (auto file = args.Value("--log")) {
    // The log names clients and logins: for the server alone.
    const int fd = ::open(file->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // On success the stream owns the descriptor and fclose closes both. If fdopen fails the
    // descriptor is still open, and the next line closes it.
    if (fd >= 0) logFile.reset(::fdopen(fd, "a"));
    if (fd >= 0 && !logFile) ::close(fd);
    if (!logFile) return Fail(*file + ": the log cannot be opened for appending");
    log = logFile.get();
  }

  std::string problem;
  auto users = OpenUserStore(config.store, config.dataFolder, &problem);
  if (!users) return Fail(problem);

  // Signals are taken by this thread alone, after the server has started.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // New threads inherit the mask, so blocking before the server's threads start keeps both signals
  // pending for sigwait below, even one that arrives during Start.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // Copied because config is moved into the server on the next line and the message below still
  // needs the address.
  const std::string bindAddress = config.bindAddress;
  ConversionServer server(std::move(config), std::move(users), ThisProgram(argv[0]), log);
  if (problem = server.Start(); !problem.empty()) return Fail(problem);
  const DocumentConverter& converter = server.converter();
  // port() gives the port really bound, which differs from the setting when that was 0. A missing
  // program is only reported here: the server runs on and fails the conversions that need it.
  std::fprintf(stderr, "%s: listening on %s:%u; Word documents: %s; PDF documents: %s\n", kProgram,
               bindAddress.c_str(), server.port(),
               converter.antiword().empty() ? "antiword NOT FOUND" : converter.antiword().c_str(),
               converter.pdfText().empty() ? "quillory-pdf-text NOT FOUND" : converter.pdfText().c_str());
  std::fflush(stderr);

  // Run gets a thread of its own because this one waits for the signal.
  std::thread serving([&server] { server.Run(); });
  int signal = 0;
  sigwait(&stopSignals, &signal);
  std::fprintf(stderr, "%s: stopping (signal %d)\n", kProgram, signal);
  // Stop comes before the join because it is what makes Run return. The join must come before
  // server is destroyed, as the thread still uses it.
  server.Stop();
  serving.join();
  return 0;
}
