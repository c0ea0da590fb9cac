#pragma once
// The device file store.
//
// Device paths as the printing system writes them ("prnt.cfg",
// "\\QYTTemp\\file.doc") live under one device root folder; a path that starts
// with "/" is a host path and is used as it is. The root is
// ${XDG_DATA_HOME:-~/.local/share}/quillory unless QUILLORY_DEVICE_ROOT names
// another folder.
#include "platform/export.h"
#include "platform/types.h"

// Host path of the device root (UTF-8, NUL-terminated). Returns the length,
// or -1 when it does not fit. The folder is created when missing.
QY_EXPORT int qyDeviceRoot(char* buffer, int capacity);

// Host path (UTF-8) for a device path. Backslashes become "/", a bare name
// or a path starting with a backslash is placed under the device root.
// Returns the length, or -1 when it does not fit or the path is empty.
QY_EXPORT int qyResolvePath(const char* devicePath, char* buffer, int capacity);
QY_EXPORT int qyResolvePathW(const WCHAR* devicePath, char* buffer, int capacity);

// Makes one device path stand for a host file for the rest of the process
// (or until changed), e.g. "prnt.cfg" for a configuration kept elsewhere,
// so that every library resolving that name finds the same file. A null or
// empty host path removes the redirection. Returns 0, or -1 for an empty
// device path or a host path that does not start with "/".
QY_EXPORT int qyRedirectDevicePath(const char* devicePath, const char* hostPath);

enum {
  QY_FOLDER_PERSONAL = 5,       // "My Documents"
  QY_FOLDER_PROGRAM_FILES = 38  // "Program Files"
};

// Host path of a special folder; created when missing. Returns the length or -1.
// The personal folder is the one [folders] personal= names; else the user's
// documents folder of the desktop (XDG_DOCUMENTS_DIR, or ~/Documents) when it
// exists and the device root is the default one; else "My Documents" in the
// device root.
QY_EXPORT int qySpecialFolder(int folder, char* buffer, int capacity);

// Host path of the user's home folder (HOME, else the password database's
// entry). Returns the length, or -1 when it does not fit or none is known.
QY_EXPORT int qyHomeFolder(char* buffer, int capacity);
