/*
 * Steers the stream written under the device name "Testout.txt" into a hidden file in the same
 * folder and renames that over the old stream once the caller commits. Begin comes before the job
 * and Commit after it; a job destroyed without a successful Commit drops its redirect and its
 * file. The preview functions work on the stream's final path, so WritePreview belongs after the
 * stream is in place.
 */
#include "tools/quillory/file_port_output.h"

#include "platform/paths.h"
#include "tools/decoders/preview.h"
#include "tools/decoders/stream_language.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace quillory::cli {

namespace {

constexpr const char* kStreamName = "Testout.txt";
constexpr const char* kPreviewName = "Testout.png";

// Falls back to the bare name when the path cannot be resolved, so callers get a usable string
// either way.
std::string DevicePath(const char* name) {
  char path[4096];
  return qyResolvePath(name, path, sizeof path) > 0 ? std::string(path) : std::string(name);
}

// "Testout.png" or "Testout-<digits>.png".
bool IsPreviewName(const std::string& name) {
  if (name == kPreviewName) return true;
  const std::string prefix = "Testout-", suffix = ".png";
  // The length test demands at least one character between prefix and suffix: "Testout-.png" has
  // 12, exactly 8 + 4, and is refused, while "Testout-1.png" has 13 and goes on to the digit
  // check.
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  for (size_t i = prefix.size(); i < name.size() - suffix.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

} // namespace

std::string FilePortStreamPath() { return DevicePath(kStreamName); }

bool FilePortJob::Begin() {
  const std::string stream = FilePortStreamPath();
  // In the stream's own folder, so that Commit's rename stays within one file system; the process
  // id keeps two jobs running at once from sharing a file.
  pending_ = (std::filesystem::path(stream).parent_path() / (".Testout.txt." + std::to_string(::getpid()))).string();
  return qyRedirectDevicePath(kStreamName, pending_.c_str()) == 0;
}

bool FilePortJob::Commit(std::string* reason) {
  qyRedirectDevicePath(kStreamName, nullptr);
  std::error_code ec;
  // Replaces an existing stream in one step. After a failure pending_ stays set, so the destructor
  // removes the new file.
  std::filesystem::rename(pending_, FilePortStreamPath(), ec);
  if (ec) {
    *reason = "cannot put the new stream in place of " + FilePortStreamPath() + ": " + ec.message();
    return false;
  }
  // An empty name tells the destructor that nothing is left to undo.
  pending_.clear();
  return true;
}

FilePortJob::~FilePortJob() {
  if (pending_.empty()) return;
  qyRedirectDevicePath(kStreamName, nullptr);
  std::error_code ec;
  std::filesystem::remove(pending_, ec);
}

void RemoveStalePreviews() {
  const std::filesystem::path folder = std::filesystem::path(DevicePath(kPreviewName)).parent_path();
  std::error_code ec;
  std::vector<std::filesystem::path> stale;
  // Names are gathered first and removed afterwards, because deleting entries during the walk may
  // disturb it. A folder that cannot be read yields no entries.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (IsPreviewName(entry.path().filename().string())) stale.push_back(entry.path());
  for (const auto& path : stale) std::filesystem::remove(path, ec);
}

void WritePreview(int maxPages) {
  // The language shows in the stream's first bytes; a stream of plain text
  // (a line printer) has no preview.
  std::string head(4096, '\0');
  if (std::FILE* stream = std::fopen(FilePortStreamPath().c_str(), "rb")) {
    head.resize(std::fread(head.data(), 1, head.size(), stream));
    std::fclose(stream);
  } else {
    head.clear();
  }
  if (head.empty() || decode::DetectLanguage(head) == decode::StreamLanguage::kUnknown) return;
  std::vector<std::string> args{"preview", FilePortStreamPath(), "-o", DevicePath(kPreviewName)};
  if (maxPages > 0) args.insert(args.end(), {"--max-pages", std::to_string(maxPages)});
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not grow or change from here until
  // RunPreview returns.
  for (auto& a : args) argv.push_back(a.data());
  std::ostringstream out, err;
  if (decode::RunPreview(static_cast<int>(argv.size()), argv.data(), out, err) != 0) {
    std::fprintf(stderr, "quillory print: no preview: %s", err.str().c_str());
    return;
  }
  // One line per page from the preview: a long job is told in one line.
  std::vector<std::string> lines;
  std::string leftOut;
  std::istringstream written(out.str());
  for (std::string line; std::getline(written, line);) {
    // The prefixes are 9 and 6 characters long, so "wrote a.png" is kept as "a.png".
    if (line.starts_with("left out "))
      leftOut = line.substr(9);
    else
      lines.push_back(line.starts_with("wrote ") ? line.substr(6) : line);
  }
  const std::string more = leftOut.empty() ? "" : " (not the " + leftOut + "; --preview-all writes every page)";
  if (lines.size() == 1)
    std::printf("Preview: %s%s\n", lines[0].c_str(), more.c_str());
  else if (!lines.empty())
    std::printf("Preview: %zu pages: %s ... %s%s\n", lines.size(), lines.front().c_str(), lines.back().c_str(),
                more.c_str());
}

} // namespace quillory::cli
