#pragma once
// Platform settings: "platform.ini" in the device root, an INI file with
// [section] headers and key=value lines. It names, among others:
//   [ports]    COM1=/dev/ttyUSB0 ... (default /dev/ttyS<n-1>),
//              default=/dev/usb/lp0 (the device of port type 0)
//   [text]     codepage=WINDOWS-1252
//   [folders]  personal=..., programfiles=...
//   [spooler]  command=lp -o raw   (port type 5)
#include "platform/export.h"

// Copies the value of key in section into buffer. Returns the value's
// length, or -1 when the key is missing (buffer then holds fallback, or "" when
// fallback is null) or the value does not fit.
QY_EXPORT int qyGetPlatformSetting(const char* section, const char* key, const char* fallback,
                                   char* buffer, int capacity);

// Sets key in section (creating the file, section or key); 0 on success.
QY_EXPORT int qySetPlatformSetting(const char* section, const char* key, const char* value);
