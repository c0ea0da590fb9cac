#pragma once
// The registry: what in-process servers register (class names, class
// identifiers, the library that serves each class) kept in "registry.ini" in
// the device root (see registry_document.h for its form). Key paths are
// UTF-8 with backslashes, e.g. "HKEY_CLASSES_ROOT\\CLSID\\{...}"; a null or
// empty value name means the key's default value.
//
// Every change goes through qyRegApply: the file is read, changed and
// replaced as a whole under a lock, so a reader never sees half a change and
// two writers never lose each other's work. A file that cannot be read as a
// registry is never overwritten.
#include "platform/com/com_types.h"
#include "platform/export.h"

#define QY_REGISTRY_FILE "registry.ini"
#define QY_HKCR "HKEY_CLASSES_ROOT"

// HRESULT of a value that does not fit the caller's buffer.
#define QY_E_MORE_DATA QY_HRESULT(0x800700EA)

enum {
  QY_REG_CREATE_KEY = 1, // key
  QY_REG_SET_VALUE = 2,  // key, name, value (creates the key)
  QY_REG_DELETE_TREE = 3 // key: the key and everything below it (nothing when missing)
};

typedef struct QyRegOp {
  int kind;
  const char* key;
  const char* name;
  const char* value;
} QyRegOp;

// Applies all operations or none. S_OK; E_INVALIDARG for a bad key path or
// kind; REGDB_E_READREGDB when the existing file is not a registry;
// REGDB_E_WRITEREGDB when it cannot be written (qyGetComErrorText says why).
QY_EXPORT HRESULT qyRegApply(const QyRegOp* operations, int count);

// Copies a value (NUL-terminated) and its length. S_OK; REGDB_E_KEYMISSING
// when the key or the value is missing; QY_E_MORE_DATA when it does not fit
// (*length still tells its length); REGDB_E_READREGDB for a damaged file.
QY_EXPORT HRESULT qyRegGetValue(const char* key, const char* name, char* buffer, int capacity, int* length);

// S_OK when the key exists (or a key below it), S_FALSE when not,
// REGDB_E_READREGDB for a damaged file.
QY_EXPORT HRESULT qyRegKeyExists(const char* key);

// Host path of the registry file; its length, or -1 when it does not fit.
QY_EXPORT int qyRegistryPath(char* buffer, int capacity);
