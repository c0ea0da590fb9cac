#pragma once
// Sleeping and what the platform says about itself.
#include "platform/export.h"
#include <stdint.h>

// Blocks the calling thread for the given milliseconds. A test installs a
// sleeper to count and skip the waits.
typedef void (*QySleepHook)(void* user, uint32_t milliseconds);
QY_EXPORT void qySleep(uint32_t milliseconds);
QY_EXPORT QySleepHook qySetSleepHook(QySleepHook hook, void* user);

// 0: this platform is not Windows CE, so code that branches on the CE
// version takes its other branch.
QY_EXPORT int qyIsWindowsCE(void);
QY_EXPORT int qyWindowsCEMajorVersion(void);
