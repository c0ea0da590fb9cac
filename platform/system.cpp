/*
 * Sleeps and waits on descriptors, either in real time or through one process-wide hook that takes
 * the place of the clock. Pauses without a hook are scaled by a percent setting looked up on each
 * call. Descriptor waits are not scaled, and reach the hook only if it was installed with the
 * device-wait flag. The hook, its user pointer and that flag sit in separate atomics, filled by
 * the setter and read at the start of a wait.
 */
#include "platform/system.h"

#include "platform/settings.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <string_view>
#include <thread>

namespace {
std::atomic<QySleepHook> g_hook{nullptr};
std::atomic<void*> g_user{nullptr};
std::atomic<bool> g_hookTakesDeviceWaits{false};

constexpr uint32_t kDeviceWaitStepMs = 10;

// poll() for one descriptor at most timeoutMs, resumed after signals with
// what is left of the time; *waited is the real time that passed.
int PollFor(int fd, short events, uint32_t timeoutMs, uint32_t* waited) {
  const auto start = std::chrono::steady_clock::now();
  auto elapsedMs = [&start] {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  };
  for (;;) {
    const uint64_t elapsed = elapsedMs();
    // Working out the rest from the start time keeps repeated signals from stretching the wait:
    // with 1000 ms asked and 400 gone, the retry polls for 600.
    const uint64_t left = elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
    pollfd p{fd, events, 0};
    // The cap keeps a large time-out from becoming a negative int, which poll takes as no time-out
    // at all.
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<uint64_t>(left, INT32_MAX)));
    if (ready < 0 && errno == EINTR) continue;
    *waited = static_cast<uint32_t>(std::min<uint64_t>(elapsedMs(), UINT32_MAX));
    if (ready < 0) return -1;
    return ready == 0 ? 0 : p.revents;
  }
}

constexpr uint32_t kFullLengthPercent = 100;
constexpr uint32_t kLargestPercent = 10000;

// The [waits] percent setting; a missing or malformed value keeps waits whole.
// The number may be followed by blanks and a ';' comment.
uint32_t WaitPercent() {
  char text[64];
  if (qyGetPlatformSetting("waits", "percent", nullptr, text, sizeof text) < 0) return kFullLengthPercent;
  const std::string_view value(text);
  uint32_t percent = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), percent);
  if (error != std::errc() || end == value.data() || percent > kLargestPercent) return kFullLengthPercent;
  // Text such as "50 ; faster" gives 50, while "50x" falls back to 100.
  for (const char* rest = end; rest != value.data() + value.size(); ++rest) {
    if (*rest == ';') break;
    if (*rest != ' ' && *rest != '\t') return kFullLengthPercent;
  }
  return percent;
}
} // namespace

uint32_t qyWaitLength(uint32_t milliseconds) {
  // The product needs 64 bits, as the percent may be as high as 10000. The division drops
  // fractions, so 1 ms at 50 percent becomes 0 and qySleep returns at once.
  const uint64_t scaled = static_cast<uint64_t>(milliseconds) * WaitPercent() / 100;
  return scaled > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(scaled);
}

void qySleep(uint32_t milliseconds) {
  if (QySleepHook hook = g_hook.load()) {
    hook(g_user.load(), milliseconds);
    return;
  }
  const uint32_t length = qyWaitLength(milliseconds);
  if (length > 0) std::this_thread::sleep_for(std::chrono::milliseconds(length));
}

QySleepHook qySetSleepHook(QySleepHook hook, void* user) { return qySetSleepHookEx(hook, user, 0); }

QySleepHook qySetSleepHookEx(QySleepHook hook, void* user, int flags) {
  g_user.store(user);
  g_hookTakesDeviceWaits.store(hook && (flags & QY_SLEEP_HOOK_DEVICE_WAITS) != 0);
  return g_hook.exchange(hook);
}

int qyWaitForDescriptor(int fd, short events, uint32_t milliseconds, uint32_t* waited) {
  uint32_t unused = 0;
  if (!waited) waited = &unused;
  *waited = 0;
  QySleepHook hook = g_hook.load();
  if (!hook || !g_hookTakesDeviceWaits.load()) return PollFor(fd, events, milliseconds, waited);
  void* user = g_user.load();
  for (;;) {
    uint32_t none = 0;
    const int ready = PollFor(fd, events, 0, &none);
    // The descriptor is checked before the time, so an event that arrives during the last step
    // still counts. For 25 ms the hook is given steps of 10, 10 and 5.
    if (ready != 0 || *waited >= milliseconds) return ready;
    const uint32_t step = std::min(kDeviceWaitStepMs, milliseconds - *waited);
    hook(user, step);
    *waited += step;
  }
}

int qyIsWindowsCE(void) { return 0; }
int qyWindowsCEMajorVersion(void) { return 0; }
