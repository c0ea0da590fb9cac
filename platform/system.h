#pragma once
// Sleeping and what the platform says about itself.
#include "platform/export.h"
#include <stdint.h>

// Blocks the calling thread for the given milliseconds, scaled by the
// platform setting [waits] percent (see qyWaitLength). A test installs a
// sleeper to count and skip the waits; the sleeper is told the length asked
// for, unscaled.
typedef void (*QySleepHook)(void* user, uint32_t milliseconds);
QY_EXPORT void qySleep(uint32_t milliseconds);
QY_EXPORT QySleepHook qySetSleepHook(QySleepHook hook, void* user);

// How long a wait of `milliseconds` lasts: the platform setting
// [waits] percent (0 to 10000, default 100) of it. 0 skips the long waits the
// drivers make for the printer (a sheet feed, a connection retried), so a
// simulated printer or a test need not sit through them; a value that is not
// a whole number in that range leaves every wait at its full length.
QY_EXPORT uint32_t qyWaitLength(uint32_t milliseconds);

// 0: this platform is not Windows CE, so code that branches on the CE
// version takes its other branch.
QY_EXPORT int qyIsWindowsCE(void);
QY_EXPORT int qyWindowsCEMajorVersion(void);
