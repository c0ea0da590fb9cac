#pragma once
// Setting up a terminal device as a raw serial line: 8 data bits, no parity,
// one stop bit, no modem control, optional RTS/CTS flow control.
namespace quillory::conduit {

// The standard line speeds from 1200 to 921600 baud.
bool IsSupportedSpeed(int baud);

// Configures the open terminal fd; returns 0 or OUTLIB_ERR_OPEN.
int ConfigureSerialLine(int fd, int baud, bool rtsCts);

} // namespace quillory::conduit

namespace quillory::conduit {

// Waits until the terminal has sent its queued output, at most timeoutMs, so
// closing the line does not cut off the end of a job.
void DrainSerialOutput(int fd, int timeoutMs);

} // namespace quillory::conduit
