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

// As qySetSleepHook; with QY_SLEEP_HOOK_DEVICE_WAITS in flags the sleeper is
// also told the time-outs of qyWaitForDescriptor, so a test can run a port's
// 30-second time-out in its own time. Without the flag those waits are real
// and the sleeper hears only the pauses.
#define QY_SLEEP_HOOK_DEVICE_WAITS 1
QY_EXPORT QySleepHook qySetSleepHookEx(QySleepHook hook, void* user, int flags);

// Waits at most `milliseconds` for `events` (POLLIN, POLLOUT) on descriptor
// fd, as poll() does, resuming after signals; *waited is how long it waited.
// A time-out bounds a device, it is no pause: [waits] percent never shortens
// it. When the sleeper takes device waits the time passes through it in steps
// of at most 10 ms, the descriptor checked after each. Returns the events
// that came (POLLERR, POLLHUP, POLLNVAL included), 0 when the time ran out,
// -1 with errno set when poll failed.
QY_EXPORT int qyWaitForDescriptor(int fd, short events, uint32_t milliseconds, uint32_t* waited);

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
