#pragma once
// The port library (libconduit.so): how every driver reaches its printer.
//
// Call order for one job: OutLibInit, OutLibOpen (only when Init gave 0), any
// mix of OutLibWrite and OutLibRcvData, OutLibClose, and OutLibTerm to release
// the handle. Every function returns 0 on success or one of the OUTLIB_ERR_*
// codes below; none throws, aborts or blocks without a time-out.
#include "platform/export.h"
#include <stdint.h>

typedef uint32_t OutLibHandle;

// Port types.
enum {
  OUTLIB_PORT_DEFAULT = 0, // the default device of the platform settings
  OUTLIB_PORT_SERIAL = 1,  // serial line at 57600 baud
  OUTLIB_PORT_TCP = 2,     // "address:port"
  OUTLIB_PORT_SERIAL_SPEED = 3, // serial line at the configured speed
  OUTLIB_PORT_FILE = 4,    // a file under the device root ("Testout.txt")
  OUTLIB_PORT_SPOOLER = 5  // the system print spooler, raw
};

// Result codes.
enum {
  OUTLIB_OK = 0,
  OUTLIB_ERR_NO_MEMORY = 1,     // resources could not be had
  OUTLIB_ERR_BAD_HANDLE = 2,    // unknown or released handle, or null handle pointer
  OUTLIB_ERR_OPEN = 3,          // the device, file or connection could not be opened
  OUTLIB_ERR_BAD_PARAMETER = 4, // malformed open string, bad port type or argument
  OUTLIB_ERR_WRITE = 5,         // a write failed or timed out
  OUTLIB_ERR_NOT_OPEN = 6,      // the port is not open
  OUTLIB_ERR_NO_DEVICE = 7,     // no device is configured for this port
  OUTLIB_ERR_READ = 8,          // a receive failed, or the peer closed the connection
  OUTLIB_ERR_TIMEOUT = 9,       // nothing arrived within the time-out
  OUTLIB_ERR_UNSUPPORTED = 10   // the operation is not available on this port type
};

QY_EXPORT int OutLibInit(OutLibHandle* handle, int portType, const char* openString);
QY_EXPORT int OutLibOpen(OutLibHandle handle);
// Blocks until every byte is taken (or the port's write time-out passes).
QY_EXPORT int OutLibWrite(OutLibHandle handle, const unsigned char* bytes, int length);
// OutLibWrite that also says, in *taken, how many of the bytes went out: all
// of them on 0, the part the line took before it failed otherwise (a line
// that stalls mid-write). A caller that writes the same bytes again after a
// failure sends only bytes + *taken onward, so the printer gets none twice.
QY_EXPORT int OutLibWriteCounted(OutLibHandle handle, const unsigned char* bytes, int length, int* taken);
// length: in, the bytes wanted; out, the bytes received. Returns 0 when at
// least one byte arrived within timeoutMs (fewer than wanted is still 0),
// OUTLIB_ERR_TIMEOUT when none did.
QY_EXPORT int OutLibRcvData(OutLibHandle handle, unsigned char* buffer, int* length, int timeoutMs);
QY_EXPORT int OutLibClose(OutLibHandle handle);
QY_EXPORT int OutLibTerm(OutLibHandle handle);
