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
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  if (rtsCts) tio.c_cflag |= CRTSCTS;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, speed->code) != 0 || ::cfsetospeed(&tio, speed->code) != 0) return OUTLIB_ERR_OPEN;
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) return OUTLIB_ERR_OPEN;
  return OUTLIB_OK;
}

} // namespace quillory::conduit

#include "conduit/fd_io.h"

#include <poll.h>
#include <sys/ioctl.h>

namespace quillory::conduit {

void DrainSerialOutput(int fd, int timeoutMs) {
  // tcdrain() could wait for ever on a line held by flow control; poll the
  // output queue instead.
  Deadline deadline(timeoutMs);
  for (;;) {
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return;
    if (deadline.RemainingMs() == 0) return;
    ::poll(nullptr, 0, 10);
  }
}

} // namespace quillory::conduit
