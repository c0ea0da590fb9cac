/*
 * Fills a ServerConfig from an ini file and judges the finished settings. ReadServerIni works in
 * two passes: it first gathers the lines into a map keyed "section.key", then asks for each
 * setting by name. Each question also marks its key as known, so what is left unmarked at the end
 * is reported as unknown. Problems with values are collected rather than stopping the read, so one
 * run shows them all; only a line that cannot be parsed returns at once. CheckServerConfig is
 * separate because it looks at the settings themselves, wherever they came from.
 */
#include "server/server_config.h"

#include "server/postgres_user_store.h"
#include "server/text_encoding.h"
#include "server/user_store.h"

#include "tools/command_line/secret_input.h"

#include <sys/stat.h>

#include <charconv>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace quillory::server {

namespace {

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// The whole text must be one number within min and max: "30s" fails because the parse stops at the
// 's'. On failure *value keeps what it had, so a bad setting leaves the earlier one in place.
template <typename Number>
bool ParseNumber(const std::string& text, Number min, Number max, Number* value) {
  Number parsed{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || parsed < min || parsed > max)
    return false;
  *value = parsed;
  return true;
}

std::string OnePerLine(const std::vector<std::string>& problems) {
  std::string joined;
  for (const std::string& problem : problems) joined += (joined.empty() ? "" : "\n") + problem;
  return joined;
}

// Either read bit is enough, so mode 0640 counts as readable by others and 0600 does not.
bool OthersCanRead(const std::filesystem::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 && (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

} // namespace

std::string ReadServerIni(const std::filesystem::path& file, ServerConfig* config) {
  std::ifstream in(file);
  if (!in) return "";
  std::map<std::string, std::string> values; // "section.key" -> value
  std::string section;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    const std::string text = Trim(line);
    // Comments are recognised only at the start of a line; a ';' or '#' further on belongs to the
    // value.
    if (text.empty() || text[0] == ';' || text[0] == '#') continue;
    if (text.front() == '[' && text.back() == ']') {
      section = Trim(std::string_view(text).substr(1, text.size() - 2));
      continue;
    }
    // Splitting at the first '=' lets a value contain more of them, as a connection URI may. Under
    // [server], "port = 9300" is stored as "server.port" with the value "9300".
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
      return file.string() + ":" + std::to_string(lineNumber) + ": expected key=value or [section]";
    // A key given twice keeps its last value. A key before the first section is stored with a
    // leading dot, such as ".port", which the check for unknown keys relies on.
    values[section + "." + Trim(std::string_view(text).substr(0, equals))] = Trim(std::string_view(text).substr(equals + 1));
  }

  std::vector<std::string> problems;
  std::set<std::string> known;
  // Marks the key as known even when the file lacks it. Every setting must be looked up through
  // here, or be added to known by hand, or its use is reported as unknown.
  auto found = [&](const std::string& key) {
    known.insert(key);
    return values.find(key);
  };
  // min, max and *value must have the same type, since ParseNumber deduces a single Number from
  // them; this is why the calls below spell out types such as uint16_t{0}.
  auto number = [&](const std::string& key, auto min, auto max, auto* value) {
    auto at = found(key);
    if (at == values.end()) return;
    if (!ParseNumber(at->second, min, max, value))
      problems.push_back(file.string() + ": " + key + " must be a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not \"" + at->second + "\"");
  };
  auto text = [&](const std::string& key, std::string* value) {
    if (auto at = found(key); at != values.end()) *value = at->second;
  };
  // In /etc/quillory/server.ini, "data = db" becomes /etc/quillory/db, whatever folder the program
  // was started in.
  auto path = [&](const std::string& key) -> std::optional<std::filesystem::path> {
    auto at = found(key);
    if (at == values.end()) return std::nullopt;
    std::filesystem::path value = at->second;
    return value.is_relative() ? file.parent_path() / value : value;
  };
  const bool isPrivate = !OthersCanRead(file);
  if (auto data = path("server.data")) config->dataFolder = *data;
  text("server.store", &config->store);
  if (PostgresUserStore::UriHasPassword(config->store) && !isPrivate)
    problems.push_back(file.string() + ": the store URI holds a password and other users can read it; run chmod 600 on it");
  text("server.bind", &config->bindAddress);
  number("server.port", uint16_t{0}, uint16_t{65535}, &config->port);
  text("server.login", &config->login);
  // A password in a file that others can read is reported and not taken over. As that branch skips
  // the lookup, the key is marked as known below; otherwise it would also be called unknown.
  if (values.count("server.password")) {
    if (!isPrivate)
      problems.push_back(file.string() + ": holds the password and other users can read it; run chmod 600 on it");
    else
      text("server.password", &config->password);
  }
  known.insert("server.password");
  // Read after server.password and into the same field, so keep this order if both may be given.
  if (auto passwordFile = path("server.password_file")) {
    if (std::string error = cli::ReadSecretFile(passwordFile->string(), &config->password); !error.empty())
      problems.push_back(error);
  }
  ServerLimits& limits = config->limits;
  number("limits.max_sessions", 1, 10000, &limits.maxSessions);
  number("limits.idle_seconds", 1, 3600, &limits.idleSeconds);
  number("limits.session_seconds", 1, 86400, &limits.sessionSeconds);
  number("limits.max_document_bytes", uint64_t{1}, uint64_t{UINT32_MAX}, &limits.maxDocumentBytes);
  number("limits.max_record_bytes", uint32_t{5008}, uint32_t{1u << 30}, &limits.maxRecordBytes);
  number("limits.conversion_seconds", 1, 3600, &limits.conversionSeconds);
  number("limits.max_converted_bytes", uint64_t{1}, uint64_t{UINT32_MAX}, &limits.maxConvertedBytes);
  number("limits.conversion_memory_bytes", uint64_t{0}, uint64_t{1} << 40, &limits.conversionMemoryBytes);
  // The range above has to admit 0 for "no limit", and so lets 1 to 16777215 through as well; this
  // test catches those.
  if (limits.conversionMemoryBytes != 0 && limits.conversionMemoryBytes < (uint64_t{16} << 20))
    problems.push_back(file.string() + ": limits.conversion_memory_bytes must be 0 (no limit) or at least 16777216");
  number("limits.login_seconds", 1, 600, &limits.loginSeconds);
  number("limits.max_logins_per_peer", 1, 10000, &limits.maxLoginsPerPeer);
  number("limits.max_pending_logins", 1, 100000, &limits.maxPendingLogins);
  number("limits.conversion_budget_bytes", uint64_t{1} << 20, uint64_t{1} << 40, &limits.conversionBudgetBytes);
  text("conversion.antiword", &config->antiword);
  text("conversion.pdf_text", &config->pdfText);
  text("conversion.codepage", &config->codePage);
  // Must stay after the last lookup, as known is complete only then. The leading dot of ".port"
  // turns into the message "port outside a section".
  for (const auto& [key, value] : values)
    if (!known.count(key))
      problems.push_back(file.string() + ": unknown setting " + (key.front() == '.' ? key.substr(1) + " outside a section" : key));

  // Good settings are already in config even when problems are returned, so a caller must look at
  // the result before using it.
  return OnePerLine(problems);
}

std::string CheckServerConfig(const ServerConfig& config) {
  std::vector<std::string> problems;
  if (config.login.empty()) problems.push_back("no login: set [server] login");
  if (config.password.empty()) problems.push_back("no password: set [server] password_file (or password)");
  if (!IsKnownCodePage(config.codePage)) problems.push_back("code page " + config.codePage + " is unknown");
  if (std::string problem = CheckStoreSetting(config.store); !problem.empty()) problems.push_back(problem);
  return OnePerLine(problems);
}

} // namespace quillory::server
