#pragma once
// Why the last runtime call on this thread failed, in words: the file, the
// key, the library and the reason, for messages a user reads.
#include "platform/export.h"

#include <stdint.h>

// Copies the text (NUL-terminated); its length, or -1 when it does not fit.
// Empty after a call that succeeded.
QY_EXPORT int qyGetComErrorText(char* buffer, int capacity);

// The name and meaning of a result code, e.g. "DISP_E_BADPARAMCOUNT, the
// number of arguments is wrong" (or its hex value when unknown). Returns the
// length, or -1 when it does not fit.
QY_EXPORT int qyDescribeHResult(int32_t hr, char* buffer, int capacity);
