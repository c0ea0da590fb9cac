#pragma once
// Loading a library by name and resolving its exports by name.
//
// "drv-pcl", "drv-pcl.dll" and "drv-pcl.so" name the same library. It is
// searched for in the folder that holds the platform library itself, then in
// its "quillory" folder (where an installed tree keeps its plug-ins), then in
// the install's library folder, then through the system's own search.
#include "platform/export.h"
#include "platform/types.h"

typedef void* QyLibrary;

// Error codes left by a failed load (read with qyGetLastError).
enum {
  QY_ERROR_SUCCESS = 0,
  QY_ERROR_MOD_NOT_FOUND = 126,  // no library of that name was found
  QY_ERROR_BAD_EXE_FORMAT = 193, // found, but it could not be loaded
  QY_ERROR_INVALID_PARAMETER = 87,
  QY_ERROR_INVALID_NAME = 123    // not a bare library file name (qyLoadNamedLibrary)
};

// Loads the library; null on failure (qyGetLastError says why).
QY_EXPORT QyLibrary qyLoadLibrary(const char* name);
QY_EXPORT QyLibrary qyLoadLibraryW(const WCHAR* name);
// Loads a library whose name comes from configuration (a driver named in
// "prnt.cfg"): like qyLoadLibrary, but only a bare file name is taken, so the
// name can never reach a library outside the search folders. Any other name
// is refused before anything is loaded, with QY_ERROR_INVALID_NAME. An empty
// name fails as a library that is not found.
QY_EXPORT QyLibrary qyLoadNamedLibrary(const char* name);
QY_EXPORT QyLibrary qyLoadNamedLibraryW(const WCHAR* name);
// 1 when name is a bare library file name: 1 to 255 ASCII letters, digits,
// '-', '_' and '.', not starting with '.' and without "..". 0 otherwise.
QY_EXPORT int qyIsBareLibraryName(const char* name);

// Address of an exported name, or null.
QY_EXPORT void* qyGetProcAddress(QyLibrary library, const char* name);
// Releases one load of the library; 0 on success.
QY_EXPORT int qyFreeLibrary(QyLibrary library);

// The folders searched for libraries, in order, separated by ":" (the folder
// that holds the platform library, its "quillory" folder, then the
// install's library folder).
// Returns the length, or -1 when it does not fit.
QY_EXPORT int qyLibrarySearchPath(char* buffer, int capacity);

// Last error code of the calling thread, as set by the platform functions.
QY_EXPORT uint32_t qyGetLastError(void);
QY_EXPORT void qySetLastError(uint32_t code);

// Writes the platform's own description of an error code (US English) into
// buffer (NUL-terminated, at most capacity units). Returns the number of
// characters written, or 0 when the platform has no description for the code.
QY_EXPORT int qyFormatErrorMessage(uint32_t code, WCHAR* buffer, int capacity);
