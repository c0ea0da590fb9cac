#include "server/server_config.h"

#include "tools/command_line/secret_input.h"

#include <sys/stat.h>

#include <charconv>
#include <fstream>
#include <functional>
#include <map>

namespace quillory::server {

namespace {

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

template <typename Number>
bool ParseNumber(const std::string& text, Number min, Number max, Number* value) {
  Number parsed{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || parsed < min || parsed > max)
    return false;
  *value = parsed;
  return true;
}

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
    if (text.empty() || text[0] == ';' || text[0] == '#') continue;
    if (text.front() == '[' && text.back() == ']') {
      section = Trim(std::string_view(text).substr(1, text.size() - 2));
      continue;
    }
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
      return file.string() + ":" + std::to_string(lineNumber) + ": expected key=value or [section]";
    values[section + "." + Trim(std::string_view(text).substr(0, equals))] = Trim(std::string_view(text).substr(equals + 1));
  }

  std::string problem;
  auto number = [&](const std::string& key, auto min, auto max, auto* value) {
    auto found = values.find(key);
    if (found == values.end() || !problem.empty()) return;
    if (!ParseNumber(found->second, min, max, value))
      problem = file.string() + ": " + key + " must be a whole number from " + std::to_string(min) + " to " +
                std::to_string(max);
  };
  auto text = [&](const std::string& key, std::string* value) {
    if (auto found = values.find(key); found != values.end()) *value = found->second;
  };
  text("server.bind", &config->bindAddress);
  number("server.port", uint16_t{0}, uint16_t{65535}, &config->port);
  text("server.login", &config->login);
  if (values.count("server.password")) {
    if (OthersCanRead(file))
      return file.string() + ": holds the password and other users can read it; run chmod 600 on it";
    text("server.password", &config->password);
  }
  if (auto found = values.find("server.password_file"); found != values.end()) {
    std::filesystem::path passwordFile = found->second;
    if (passwordFile.is_relative()) passwordFile = file.parent_path() / passwordFile;
    if (std::string error = cli::ReadSecretFile(passwordFile.string(), &config->password); !error.empty()) return error;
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
  if (limits.conversionMemoryBytes != 0 && limits.conversionMemoryBytes < (uint64_t{16} << 20))
    problem = file.string() + ": limits.conversion_memory_bytes must be 0 (no limit) or at least 16777216";
  text("conversion.antiword", &config->antiword);
  text("conversion.pdf_text", &config->pdfText);
  text("conversion.codepage", &config->codePage);
  return problem;
}

} // namespace quillory::server
