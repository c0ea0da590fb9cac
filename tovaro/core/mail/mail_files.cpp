/*
 * Reads message files into strings through POSIX descriptors and reports a failure as a MailError
 * that names the path. Both readers open the file, append chunks through ReadSome and stop at the
 * end of the file or at a size limit; one keeps the bytes as they come, the other cuts them after
 * the headers.
 */
#include "tovaro/core/mail/mail_files.h"

#include "platform/paths.h"
#include "platform/text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillory::tovaro::mail {

namespace {

constexpr size_t kHeaderChunk = 16 * 1024;
constexpr size_t kLargestHeaders = 1024 * 1024;

class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Two handles with the same descriptor would close it twice, so a handle cannot be copied.
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

MailFailure FailureFor(int error) { return (error == EACCES || error == EPERM) ? MailFailure::StoreDenied : MailFailure::ReadFailed; }

// Appends up to `count` bytes; false on a read error (errno set).
bool ReadSome(int fd, size_t count, std::string* bytes, bool* atEnd) {
  const size_t start = bytes->size();
  // The string is grown first so that read can write straight into it; both exits trim it to the
  // bytes that arrived.
  bytes->resize(start + count);
  size_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd, bytes->data() + start + got, count - got);
    if (n < 0) {
      // A read interrupted by a signal is retried, not reported.
      if (errno == EINTR) continue;
      bytes->resize(start + got);
      return false;
    }
    if (n == 0) {
      *atEnd = true;
      break;
    }
    got += static_cast<size_t>(n);
  }
  bytes->resize(start + got);
  return true;
}

} // namespace

std::u16string ShownPath(const std::filesystem::path& path) {
  std::string text = path.string();
  char home[4096];
  const int n = qyHomeFolder(home, sizeof home);
  // The match must end at a slash: with the home folder /home/u, /home/u/Maildir becomes
  // ~/Maildir, while /home/user2/Maildir stays as it is.
  if (n > 1 && text.size() > static_cast<size_t>(n) && text.compare(0, static_cast<size_t>(n), home) == 0 &&
      text[static_cast<size_t>(n)] == '/')
    text = "~" + text.substr(static_cast<size_t>(n));
  return FromUtf8(text);
}

std::string SystemErrorDetail(const std::filesystem::path& path, int error) {
  return path.string() + ": " + std::strerror(error);
}

bool ReadMailFile(const std::filesystem::path& path, uintmax_t limit, std::string* bytes, MailError* error) {
  bytes->clear();
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    // errno is saved first, since building the error text may change it.
    const int e = errno;
    *error = {FailureFor(e), SystemErrorDetail(path, e)};
    return false;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || S_ISDIR(info.st_mode)) {
    *error = {MailFailure::ReadFailed, path.string() + ": not a file"};
    return false;
  }
  // A smaller limit skips this check, so a huge file can still be read in part.
  if (limit >= kLargestMailFile && static_cast<uintmax_t>(info.st_size) > kLargestMailFile) {
    *error = {MailFailure::ReadFailed, path.string() + ": larger than 512 MB"};
    return false;
  }
  bool atEnd = false;
  while (!atEnd && bytes->size() < limit) {
    const size_t want = static_cast<size_t>(std::min<uintmax_t>(limit - bytes->size(), 1024 * 1024));
    if (!ReadSome(file.get(), want, bytes, &atEnd)) {
      const int e = errno;
      *error = {FailureFor(e), SystemErrorDetail(path, e)};
      return false;
    }
  }
  return true;
}

bool ReadMailHeaders(const std::filesystem::path& path, std::string* bytes, MailError* error) {
  bytes->clear();
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    const int e = errno;
    *error = {FailureFor(e), SystemErrorDetail(path, e)};
    return false;
  }
  bool atEnd = false;
  size_t scanned = 0;
  while (!atEnd && bytes->size() < kLargestHeaders) {
    if (!ReadSome(file.get(), kHeaderChunk, bytes, &atEnd)) {
      const int e = errno;
      *error = {FailureFor(e), SystemErrorDetail(path, e)};
      return false;
    }
    // The headers end at the first empty line.
    const size_t from = scanned > 2 ? scanned - 2 : 0;
    // A blank line may straddle two chunks, so the scan steps back two bytes: after 16384 scanned
    // bytes it resumes at 16382.
    for (size_t i = from; i + 1 < bytes->size(); ++i) {
      if ((*bytes)[i] == '\n' && ((*bytes)[i + 1] == '\n' || (i + 2 < bytes->size() && (*bytes)[i + 1] == '\r' && (*bytes)[i + 2] == '\n'))) {
        // The blank line is kept: two bytes for \n\n, three for \n\r\n.
        bytes->resize(i + ((*bytes)[i + 1] == '\n' ? 2 : 3));
        return true;
      }
    }
    scanned = bytes->size();
  }
  // Finding no blank line is not an error; the caller gets what was read.
  return true;
}

std::optional<int64_t> ModificationTime(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<int64_t>(info.st_mtime);
}

} // namespace quillory::tovaro::mail
