#pragma once
// Why the last operation on this thread failed, in words a user can act on
// ("cannot connect to 192.0.2.10:9100: Connection refused"). A library
// records the reason where a failure arises (the port library names the
// host and port, the device or the spooler command); a host that shows the
// failing result code shows this text beside it. Result codes stay the only
// contract between libraries: the text is for people.
#include "platform/export.h"

// Records the reason (UTF-8). Null or "" forgets the current one.
QY_EXPORT void qySetErrorDetail(const char* text);
// What kind of failure the current reason tells, for a caller that words a
// message of its own by it. Recording a reason makes it QY_FAILURE_OTHER.
enum {
  QY_FAILURE_OTHER = 0,
  QY_FAILURE_TIMED_OUT = 1, // a device took or sent nothing for its time-out
  QY_FAILURE_CLOSED = 2     // the peer closed or reset the connection, or the line hung up
};
QY_EXPORT void qySetErrorKind(int kind);
QY_EXPORT int qyGetErrorKind(void);
// Copies the current reason into buffer (NUL-terminated, cut to fit).
// Returns its full length, 0 when there is none.
QY_EXPORT int qyGetErrorDetail(char* buffer, int capacity);
