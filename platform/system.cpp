#include "platform/system.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<QySleepHook> g_hook{nullptr};
std::atomic<void*> g_user{nullptr};
} // namespace

void qySleep(uint32_t milliseconds) {
  if (QySleepHook hook = g_hook.load()) {
    hook(g_user.load(), milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

QySleepHook qySetSleepHook(QySleepHook hook, void* user) {
  g_user.store(user);
  return g_hook.exchange(hook);
}

int qyIsWindowsCE(void) { return 0; }
int qyWindowsCEMajorVersion(void) { return 0; }
