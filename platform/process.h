#pragma once
// Starting a program by its device path, without waiting for it.
//
// A device program ("\\Program Files\\Quillory\\Setdeck.exe") is mapped onto
// a host program: the file itself when it is an executable file; else the
// program the platform settings name for its file name ([programs]
// Setdeck.exe=/usr/bin/setdeck); else its file name lower-cased without
// ".exe" ("setdeck"), searched in the running program's folder, the build's
// or install's program folder beside the platform library, the install's
// program folder, and then the system's search path.
#include "platform/export.h"

// Host path of the program a device program maps onto (UTF-8). Returns the
// length, or -1 when no program is found or it does not fit.
QY_EXPORT int qyFindProgram(const char* devicePath, char* buffer, int capacity);

// Starts the program with no arguments as a process of its own (it outlives
// the caller and is never waited for). 0 when it was started, -1 when no
// program was found or it could not be started.
QY_EXPORT int qyStartProgram(const char* devicePath);
