#include "cups/output_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillory::cups {

namespace {

bool WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

} // namespace

OutputRelay::~OutputRelay() {
  std::string ignored;
  Finish(&ignored);
}

bool OutputRelay::Start(const std::string& path, std::string* error) {
  if (::mkfifo(path.c_str(), 0600) != 0) {
    *error = "cannot make the job's pipe " + path + ": " + std::strerror(errno);
    return false;
  }
  // Open for reading without waiting for a writer, so the driver's open for
  // writing finds a reader.
  pipe_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (pipe_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    *error = "cannot open the job's pipe " + path + ": " + std::strerror(errno);
    return false;
  }
  // Writing to a standard output whose reader has gone must fail the write,
  // not end the process.
  ::signal(SIGPIPE, SIG_IGN);
  thread_ = std::thread([this] { Copy(); });
  return true;
}

void OutputRelay::Copy() {
  bool writerSeen = false;
  char buffer[65536];
  for (;;) {
    pollfd fds[2] = {{pipe_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      failure_ = std::string("waiting for the printer stream failed: ") + std::strerror(errno);
      return;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::read(pipe_, buffer, sizeof buffer);
      if (n > 0) {
        writerSeen = true;
        if (!WriteAll(STDOUT_FILENO, buffer, static_cast<size_t>(n))) {
          failure_ = std::string("standard output stopped taking the printer stream: ") + std::strerror(errno);
          // Closing our end makes the driver's next write fail instead of
          // waiting for a reader that is gone.
          ::close(pipe_);
          pipe_ = -1;
          return;
        }
        continue;
      }
      if (n == 0) {
        writerSeen = true; // the writer closed the pipe: the stream is complete
        return;
      }
      if (errno != EAGAIN && errno != EINTR) {
        failure_ = std::string("reading the printer stream failed: ") + std::strerror(errno);
        return;
      }
    }
    // Asked to stop: only a writer that never came is given up on.
    if ((fds[1].revents & POLLIN) && !writerSeen) return;
  }
}

bool OutputRelay::Finish(std::string* error) {
  if (thread_.joinable()) {
    const char wake = 1;
    (void)!::write(wake_[1], &wake, 1);
    thread_.join();
  }
  for (int* fd : {&pipe_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  if (!failure_.empty()) {
    *error = failure_;
    return false;
  }
  return true;
}

} // namespace quillory::cups
