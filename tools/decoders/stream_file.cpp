/*
 * Opens a captured stream by mapping a non-empty regular file, and falls back to reading into
 * read_ when there is no mapping; whether mapped_ is null then decides what the destructor and
 * ReleaseMemory act on.
 */
#include "tools/decoders/stream_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillory::decode {

namespace {

// Reads what remains of `fd` into `out`; false with errno set on a read error.
bool ReadAll(int fd, std::string* out) {
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out->append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace

StreamFile::~StreamFile() {
  if (mapped_) munmap(const_cast<char*>(mapped_), mappedSize_);
}

bool StreamFile::Open(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0;
  // An empty file skips mmap, which refuses a zero length, and goes through ReadAll, giving an
  // empty stream and success.
  if (ok && S_ISREG(info.st_mode) && info.st_size > 0) {
    void* map = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      mapped_ = static_cast<const char*>(map);
      mappedSize_ = static_cast<std::size_t>(info.st_size);
      madvise(map, mappedSize_, MADV_SEQUENTIAL);
    }
  }
  if (ok && !mapped_) {
    if (S_ISREG(info.st_mode) && info.st_size > 0) read_.reserve(static_cast<std::size_t>(info.st_size));
    ok = ReadAll(fd, &read_);
  }
  // close may overwrite errno, which the caller reads for the cause of a failed fstat or read.
  const int saved = errno;
  close(fd);
  errno = saved;
  return ok;
}

void StreamFile::ReleaseMemory() {
  if (mapped_) madvise(const_cast<char*>(mapped_), mappedSize_, MADV_DONTNEED);
}

}  // namespace quillory::decode
