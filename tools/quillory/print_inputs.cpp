/*
 * Turns each name on the command line into a path that can be opened again and again, plus the
 * first bytes of its content. A regular file keeps its own path, while standard input and other
 * streams go through Spool, which copies them to disk and hands the copy to TemporaryFiles. Both
 * routes then meet in one check that opens the path, reads the head and refuses empty content. The
 * TemporaryFiles object must outlive every later opening of a spooled path, because its destructor
 * unlinks the copies.
 */
#include "tools/quillory/print_inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace quillory::cli {

namespace {

constexpr size_t kHeadBytes = 64;
// A stream longer than this is refused rather than filling the disk.
constexpr uint64_t kLargestStream = 2ull << 30;

std::string Reason(int error) { return std::strerror(error); }

// Copies the stream on fd into a new temporary file; its path in *path.
bool Spool(int fd, const std::string& shown, TemporaryFiles& temporaries, std::string* path, std::string* error) {
  // mkstemp replaces the six X characters in place, so after the call pattern holds the real file
  // name.
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "quillory-input-XXXXXX").string();
  const int out = ::mkstemp(pattern.data());
  if (out < 0) {
    *error = "cannot keep " + shown + " in a temporary file: " + Reason(errno);
    return false;
  }
  // Registered before the first read, so the copy is removed even when a later step here fails.
  temporaries.Add(pattern);
  *path = pattern;
  char block[65536];
  uint64_t total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read " + shown + ": " + Reason(errno);
      break;
    }
    if (n == 0) {
      // End of stream is the only success, and only if close succeeds too, since some file systems
      // report a failed write only then.
      if (::close(out) == 0) return true;
      *error = "cannot keep " + shown + " in a temporary file: " + Reason(errno);
      return false;
    }
    total += static_cast<uint64_t>(n);
    // Tested before the block is written: exactly 2147483648 bytes pass, and one more ends the
    // copy.
    if (total > kLargestStream) {
      *error = shown + " is larger than 2 GiB";
      break;
    }
    // write may take only part of a block. If it takes 4096 of 65536 bytes, the next round starts
    // at offset 4096 with 61440 left.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, block + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        *error = "cannot keep " + shown + " in a temporary file: " + Reason(errno);
        ::close(out);
        return false;
      }
      done += w;
    }
  }
  ::close(out);
  return false;
}

} // namespace

TemporaryFiles::~TemporaryFiles() {
  for (const auto& path : paths_) ::unlink(path.c_str());
}

bool GatherInput(const std::string& name, TemporaryFiles& temporaries, PrintInput* input, std::string* error) {
  *input = PrintInput{};
  // Only the exact name "-" means standard input; a file called that can be given as "./-".
  const bool standardInput = name == "-";
  input->name = standardInput ? "standard input" : name;
  if (standardInput) {
    if (!Spool(STDIN_FILENO, input->name, temporaries, &input->path, error)) return false;
  } else {
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) {
      *error = "cannot read " + name + ": " + Reason(errno);
      return false;
    }
    if (S_ISDIR(info.st_mode)) {
      *error = "cannot print " + name + ": it is a directory";
      return false;
    }
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      *error = "cannot read " + name + ": " + Reason(errno);
      return false;
    }
    bool ok = true;
    if (S_ISREG(info.st_mode))
      input->path = name;
    else
      ok = Spool(fd, name, temporaries, &input->path, error); // a pipe or device: read it once
    ::close(fd);
    if (!ok) return false;
  }
  FILE* file = std::fopen(input->path.c_str(), "rb");
  if (!file) {
    *error = "cannot read " + input->name + ": " + Reason(errno);
    return false;
  }
  input->head.resize(kHeadBytes);
  // Cuts the head to what was really read, so a 10-byte file gives a 10-byte head without padding.
  input->head.resize(std::fread(input->head.data(), 1, kHeadBytes, file));
  // A short count can mean end of file or an error; ferror tells them apart and must be asked
  // before fclose.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    *error = "cannot read " + input->name + ": " + Reason(EIO);
    return false;
  }
  // Also catches a stream that ended without sending a byte, which Spool accepts.
  if (input->head.empty()) {
    *error = "cannot print " + input->name + ": it is empty";
    return false;
  }
  return true;
}

} // namespace quillory::cli
