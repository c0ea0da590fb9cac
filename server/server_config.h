#pragma once
// How a conversion server runs: where it keeps its data, where it listens,
// the credentials every client logs in with, and the limits that bound each
// connection. Read from a settings file (/etc/quillory/server.ini for the
// service, DIR/server.ini beside a data folder), then from the command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quillory::server {

// A program built with AddressSanitizer reserves terabytes of address space
// and cannot start under an address-space limit: such builds set none.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr uint64_t kDefaultConversionMemory = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr uint64_t kDefaultConversionMemory = 0;
#else
inline constexpr uint64_t kDefaultConversionMemory = 1ull << 30;
#endif
#else
inline constexpr uint64_t kDefaultConversionMemory = 1ull << 30;
#endif

struct ServerLimits {
  int maxSessions = 32;                         // connections served at once
  int idleSeconds = 30;                         // longest wait for the next bytes
  int sessionSeconds = 600;                     // longest whole session
  uint64_t maxDocumentBytes = 64ull << 20;      // an uploaded document
  uint32_t maxRecordBytes = 1u << 20;           // one record from a client
  int conversionSeconds = 30;                   // one conversion program run
  uint64_t maxConvertedBytes = 64ull << 20;     // what a conversion may produce
  uint64_t conversionMemoryBytes = kDefaultConversionMemory; // address space of a conversion program (0: no limit)
  int loginSeconds = 5;                         // a new connection's time to log in
  int maxLoginsPerPeer = 8;                     // connections of one address not yet logged in
  int maxPendingLogins = 64;                    // all connections not yet logged in
  uint64_t conversionBudgetBytes = 256ull << 20; // converted text held by all sessions together
};

inline constexpr const char* kSystemConfigFile = "/etc/quillory/server.ini";
inline constexpr const char* kSystemDataFolder = "/var/lib/quillory-server";

struct ServerConfig {
  std::filesystem::path dataFolder;
  std::string store = "sqlite"; // or a postgresql:// connection URI shared by several servers
  std::string bindAddress = "0.0.0.0";
  uint16_t port = 9300;
  std::string login;
  std::string password; // also the key of every session's cipher: kept as given
  ServerLimits limits;
  std::string antiword = "antiword";  // a name looked up in PATH, or a path
  std::string pdfText;                // default: quillory-pdf-text beside this program
  std::string codePage = "WINDOWS-1252"; // of the texts the handhelds print
};

// Reads a settings file into config when it exists: sections [server] (data,
// store, bind, port, login, password, password_file), [limits] (max_sessions,
// idle_seconds, session_seconds, max_document_bytes, max_record_bytes,
// conversion_seconds, max_converted_bytes, conversion_memory_bytes,
// login_seconds, max_logins_per_peer, max_pending_logins,
// conversion_budget_bytes) and
// [conversion] (antiword, pdf_text, codepage). Lines starting with ';' or '#'
// are comments; a value runs to the end of its line. A file that holds a
// password (or a store URI with one) must not be readable by other users. A
// relative data folder or password file is taken from the file's folder.
// Returns "" or what is wrong, one problem a line; an unknown key is one.
std::string ReadServerIni(const std::filesystem::path& file, ServerConfig* config);

// What stops a server from starting with these settings, one problem a
// line, or "": besides the file's own problems, a missing login or
// password, an unknown code page, a store setting that is not one.
std::string CheckServerConfig(const ServerConfig& config);

} // namespace quillory::server
