#include "platform/system.h"

#include "platform/settings.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <string_view>
#include <thread>

namespace {
std::atomic<QySleepHook> g_hook{nullptr};
std::atomic<void*> g_user{nullptr};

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
  for (const char* rest = end; rest != value.data() + value.size(); ++rest) {
    if (*rest == ';') break;
    if (*rest != ' ' && *rest != '\t') return kFullLengthPercent;
  }
  return percent;
}
} // namespace

uint32_t qyWaitLength(uint32_t milliseconds) {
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

QySleepHook qySetSleepHook(QySleepHook hook, void* user) {
  g_user.store(user);
  return g_hook.exchange(hook);
}

int qyIsWindowsCE(void) { return 0; }
int qyWindowsCEMajorVersion(void) { return 0; }
