#pragma once
// GUIDs: comparison and their registry text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include "platform/com/com_types.h"
#include "platform/export.h"

// Length of the text form, without the terminator.
#define QY_GUID_STRING_LENGTH 38

QY_EXPORT int qyIsEqualGUID(REFGUID a, REFGUID b);

// Writes the text form (upper-case hex digits, NUL-terminated). Returns its
// length, or -1 when capacity is below QY_GUID_STRING_LENGTH + 1.
QY_EXPORT int qyStringFromGUID(REFGUID guid, char* buffer, int capacity);

// Reads the text form (braces required, hex digits of either case, nothing
// before or after). S_OK, or CO_E_CLASSSTRING for any other text.
QY_EXPORT HRESULT qyGUIDFromString(const char* text, GUID* guid);
