#pragma once
// Platform settings: "platform.ini" in the device root, an INI file with
// [section] headers and key=value lines. It names, among others:
//   [ports]    COM1=/dev/ttyUSB0 ... (default /dev/ttyS<n-1>),
//              default=/dev/usb/lp0 (the device of port type 0)
//   [text]     codepage=WINDOWS-1252
//   [folders]  personal=..., programfiles=...
//   [spooler]  command=lp -o raw   (port type 5)
// Lines that start with ';' or '#' are comments, and so is the rest of a line
// from a ';' or '#' that follows a space or tab ("default=/dev/usb/lp0 ; the
// USB printer"). A value that needs such a character there writes it as "\;"
// or "\#"; a ';' or '#' inside a word ("a;b") is part of the value.
#include "platform/export.h"

// Copies the value of key in section into buffer. Returns the value's
// length, or -1 when the key is missing (buffer then holds fallback, or "" when
// fallback is null) or the value does not fit.
QY_EXPORT int qyGetPlatformSetting(const char* section, const char* key, const char* fallback,
                                   char* buffer, int capacity);

// Sets key in section (creating the file, section or key); 0 on success. A
// comment on the key's line is kept; the value is escaped as above.
QY_EXPORT int qySetPlatformSetting(const char* section, const char* key, const char* value);

// Gives key in section this value for the rest of this process only, ahead
// of the file (a script that prints to a serial device it names, without
// changing the user's settings). A null value removes the override. Returns
// 0, or -1 for a missing section or key.
QY_EXPORT int qyOverridePlatformSetting(const char* section, const char* key, const char* value);
