#pragma once
// Conversion between wide text and the device's default single-byte code
// page (Windows-1252 unless the platform settings name another), one byte
// per character. Characters the code page lacks become "?".
#include "platform/export.h"
#include "platform/types.h"

// Converts length characters (or up to the NUL when length < 0). Writes at
// most capacity bytes plus no terminator; returns the number of bytes the
// whole conversion needs (call with a null buffer to size it).
QY_EXPORT int qyWideToCodePage(const WCHAR* text, int length, char* buffer, int capacity);

// Converts length bytes (or up to the NUL when length < 0) to wide
// characters; same return convention as above, in characters.
QY_EXPORT int qyCodePageToWide(const char* text, int length, WCHAR* buffer, int capacity);

// Name of the default code page as iconv knows it ("WINDOWS-1252").
QY_EXPORT const char* qyDefaultCodePage(void);
