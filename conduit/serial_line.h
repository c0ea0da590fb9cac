#pragma once
// Setting up a terminal device as a raw serial line: 8 data bits, no parity,
// one stop bit, no modem control, optional RTS/CTS flow control.
namespace quillory::conduit {

// The standard line speeds from 1200 to 921600 baud.
bool IsSupportedSpeed(int baud);

// Configures the open terminal fd; returns 0 or OUTLIB_ERR_OPEN.
int ConfigureSerialLine(int fd, int baud, bool rtsCts);

} // namespace quillory::conduit

#include <string>

namespace quillory::conduit {

// Ends a job on a terminal line so that closing it cuts nothing off: waits
// until the queued output has left (the time-out counts only time in which
// none left), then for the line to empty its hardware (not with RTS/CTS: a
// line held by flow control could hold tcdrain for ever). A hang-up or error
// on the line fails the job. The far end of a pseudo-terminal may still hold
// what we wrote unread, and a program that vanishes drops it: such a line is
// watched for a hang-up a moment longer. Returns 0, or OUTLIB_ERR_WRITE with
// the reason recorded (`name` says which line); what is still queued is then
// thrown away.
int FinishSerialOutput(int fd, int stallTimeoutMs, bool rtsCts, const std::string& name);

} // namespace quillory::conduit
