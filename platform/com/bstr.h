#pragma once
// BSTR: UTF-16 text whose length in bytes is stored in the four bytes just
// before the first character, followed by a NUL character. A null BSTR is an
// empty string. Whoever allocates one frees it with qySysFreeString (or hands
// it to a VARIANT that qyVariantClear frees).
#include "platform/com/com_types.h"
#include "platform/export.h"

// Copies text up to its NUL; null text gives null.
QY_EXPORT BSTR qySysAllocString(const OLECHAR* text);
// Copies length characters (which may include NULs); null text gives a
// string of length zero-filled characters. Null when memory is short or the
// length is beyond what a BSTR can hold.
QY_EXPORT BSTR qySysAllocStringLen(const OLECHAR* text, uint32_t length);
// A BSTR holding the given bytes as they are (binary data; the byte length
// may be odd).
QY_EXPORT BSTR qySysAllocStringByteLen(const char* bytes, uint32_t length);
QY_EXPORT void qySysFreeString(BSTR text);
// Length in characters and in bytes; 0 for null.
QY_EXPORT uint32_t qySysStringLen(BSTR text);
QY_EXPORT uint32_t qySysStringByteLen(BSTR text);
