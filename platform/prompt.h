#pragma once
// Asking the user for a number (how many copies to print). A host that has a
// user installs a hook that asks and answers: the command line asks on its
// terminal, a test answers for the user. Without a hook nobody can be asked,
// and the default value is the answer, so nothing ever blocks.
#include "platform/export.h"
#include "platform/types.h"

// Returns 1 and sets *value (within minimum .. maximum) when the user
// answered, 0 when the user cancelled.
typedef int (*QyPromptNumberHook)(void* user, const WCHAR* title, const WCHAR* text, int defaultValue,
                                  int minimum, int maximum, int* value);

// Installs the hook (null restores the default); returns the previous hook.
QY_EXPORT QyPromptNumberHook qySetPromptNumberHook(QyPromptNumberHook hook, void* user);

// Asks for a number between minimum and maximum. 1 with *value set when
// answered (an answer outside the range is held to it), 0 when cancelled
// (*value untouched). Without a hook: 1 and the default value.
QY_EXPORT int qyPromptNumber(const WCHAR* title, const WCHAR* text, int defaultValue, int minimum, int maximum,
                             int* value);
