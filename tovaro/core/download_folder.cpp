/*
 * Turns device paths into host paths, vets file names and writes received files. An IncomingFile
 * owns its descriptor from Create until Keep, and its destructor deletes whatever was not kept.
 */
#include "tovaro/core/download_folder.h"

#include "platform/paths.h"
#include "platform/text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace quillory::tovaro {

namespace {
constexpr size_t kLongestFileName = 255; // bytes, as the file system counts them
}

std::optional<std::filesystem::path> HostPath(std::u16string_view devicePath) {
  const std::u16string path(devicePath);
  std::vector<char> buffer(4 * 4096);
  const int written = qyResolvePathW(path.c_str(), buffer.data(), static_cast<int>(buffer.size()));
  if (written < 0) return std::nullopt;
  return std::filesystem::path(std::string(buffer.data(), static_cast<size_t>(written)));
}

std::string RefusedDownloadName(std::u16string_view name) {
  if (name.empty()) return "the name is empty";
  if (name == u"." || name == u"..") return "the name is \"" + ToUtf8(name) + "\"";
  for (char16_t c : name) {
    if (c == u'/' || c == u'\\') return "the name has a folder part";
    if (c < 0x20 || c == 0x7F) return "the name holds control characters";
  }
  // Only a colon in second place is refused, as in "C:a.doc"; "ab:c.doc" passes this test.
  if (name.find(u':') == 1) return "the name starts with a drive";
  // Measured in UTF-8: 128 two-byte letters make 256 bytes and are refused.
  if (ToUtf8(name).size() > kLongestFileName) return "the name is longer than " + std::to_string(kLongestFileName) + " bytes";
  return "";
}

bool EnsureFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The answer rests on what is there now, so an existing folder gives true and a plain file of
  // that name false.
  return std::filesystem::is_directory(folder, error);
}

IncomingFile::~IncomingFile() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(path_.c_str());
}

bool IncomingFile::Create(const std::filesystem::path& path) {
  // O_EXCL makes this fail when the name exists, so an earlier download must be gone first. path_
  // is set only on success, which keeps the destructor away from files this object did not create.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  path_ = path;
  return true;
}

bool IncomingFile::Write(std::span<const uint8_t> bytes) {
  // write may take only part of the bytes, so the loop goes on with the rest and retries after a
  // signal.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return true;
}

bool IncomingFile::Keep() {
  const bool closed = ::close(fd_) == 0;
  // Cleared even when closing failed, so the destructor does not close the descriptor a second
  // time.
  fd_ = -1;
  if (!closed) ::unlink(path_.c_str());
  return closed;
}

} // namespace quillory::tovaro
