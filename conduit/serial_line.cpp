/*
 * Sets a terminal up for a job and, after the job, waits for the queued output to leave. The speed
 * check and the set-up share one table, so a speed accepted by the first is known to the second.
 * FinishSerialOutput goes through three stages on the open descriptor: it watches the queue until
 * it is empty, drains the hardware when RTS/CTS is off, and looks for a hang-up.
 */
#include "conduit/serial_line.h"

#include "interfaces/outlib.h"

#include <termios.h>

namespace quillory::conduit {

namespace {

struct SpeedEntry {
  int baud;
  speed_t code;
};

constexpr SpeedEntry kSpeeds[] = {
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},
    {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600},
};

const SpeedEntry* FindSpeed(int baud) {
  for (const auto& entry : kSpeeds)
    if (entry.baud == baud) return &entry;
  return nullptr;
}

} // namespace

bool IsSupportedSpeed(int baud) { return FindSpeed(baud) != nullptr; }

int ConfigureSerialLine(int fd, int baud, bool rtsCts) {
  const SpeedEntry* speed = FindSpeed(baud);
  if (!speed) return OUTLIB_ERR_BAD_PARAMETER;
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return OUTLIB_ERR_OPEN; // not a terminal
  ::cfmakeraw(&tio);
  // Clearing CRTSCTS here keeps flow control left on by an earlier user of the line from
  // outlasting a request without it.
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  if (rtsCts) tio.c_cflag |= CRTSCTS;
  // With software flow control off, bytes such as 0x11 and 0x13 in a job pass as data instead of
  // starting or stopping the line.
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, speed->code) != 0 || ::cfsetospeed(&tio, speed->code) != 0) return OUTLIB_ERR_OPEN;
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) return OUTLIB_ERR_OPEN;
  return OUTLIB_OK;
}

} // namespace quillory::conduit

#include "conduit/fd_io.h"
#include "conduit/port_error.h"
#include "platform/error_detail.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>

namespace quillory::conduit {

namespace {

// How long the line of a pseudo-terminal is watched for its far end going
// away after the last byte was taken.
constexpr int kPseudoTerminalLingerMs = 500;

bool IsPseudoTerminal(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  const unsigned kind = major(info.st_rdev);
  return kind >= 136 && kind <= 143; // the Unix 98 pseudo-terminal slaves
}

bool HungUp(short revents) { return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0; }

} // namespace

int FinishSerialOutput(int fd, int stallTimeoutMs, bool rtsCts, const std::string& name) {
  // Each failure goes through here, so the queue is flushed whatever the reason and a later close
  // has no leftover output to wait for.
  auto fail = [fd, &name](const std::string& reason, int kind = QY_FAILURE_CLOSED) {
    ::tcflush(fd, TCOFLUSH);
    return PortFailure(OUTLIB_ERR_WRITE, "cannot deliver the job to " + name + ": " + reason, kind);
  };
  // poll() for no events still reports a hang-up, so each pause also
  // watches the line.
  WaitBudget stall(stallTimeoutMs);
  // While nothing leaves, the pause doubles from 1 ms up to 20 (1, 2, 4, 8, 16, 20); progress sets
  // it back to 1.
  int pause = 1;
  for (;;) {
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0) {
      // A terminal that hung up answers every request with EIO.
      if (errno == EIO) return fail(kHungUpBeforeWholeJob);
      return fail(SystemReason(errno), QY_FAILURE_OTHER);
    }
    if (queued <= 0) break;
    // Tested after the queue, so output that left during the last pause still counts as delivered.
    if (stall.Spent()) return fail("it took nothing for " + std::to_string(stallTimeoutMs) + " ms", QY_FAILURE_TIMED_OUT);
    short revents = 0;
    if (stall.Wait(fd, 0, &revents, pause) > 0 && HungUp(revents)) return fail(kHungUpBeforeWholeJob);
    int now = 0;
    // Only a shrinking queue renews the budget: going from 4096 bytes to 4000 starts the full
    // time-out again, while a queue stuck at 4096 uses it up.
    if (::ioctl(fd, TIOCOUTQ, &now) == 0 && now < queued) {
      stall.Renew();
      pause = 1;
    } else {
      pause = std::min(pause * 2, 20);
    }
  }
  if (!rtsCts) ::tcdrain(fd);
  // Other lines get a budget of 0, which is spent from the start, so the loop below takes a single
  // look for a hang-up.
  WaitBudget linger(IsPseudoTerminal(fd) ? kPseudoTerminalLingerMs : 0);
  do {
    short revents = 0;
    if (linger.Wait(fd, 0, &revents) > 0 && HungUp(revents)) return fail(kHungUpBeforeWholeJob);
  } while (!linger.Spent());
  return OUTLIB_OK;
}

} // namespace quillory::conduit
