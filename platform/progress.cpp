#include "platform/progress.h"

#include <mutex>

namespace {
std::mutex g_mutex;
QyProgressHook g_hook{};
bool g_installed = false;
} // namespace

void qySetProgressHook(const QyProgressHook* hook) {
  std::lock_guard lock(g_mutex);
  g_installed = hook != nullptr;
  g_hook = hook ? *hook : QyProgressHook{};
}

int qyProgressBegin(void) {
  QyProgressHook hook;
  {
    std::lock_guard lock(g_mutex);
    if (!g_installed) return 0;
    hook = g_hook;
  }
  if (hook.begin) hook.begin(hook.user);
  return 1;
}

void qyProgressUpdate(double fraction) {
  QyProgressHook hook;
  {
    std::lock_guard lock(g_mutex);
    if (!g_installed) return;
    hook = g_hook;
  }
  if (hook.update) hook.update(hook.user, fraction < 0 ? 0 : fraction > 1 ? 1 : fraction);
}

void qyProgressEnd(void) {
  QyProgressHook hook;
  {
    std::lock_guard lock(g_mutex);
    if (!g_installed) return;
    hook = g_hook;
  }
  if (hook.end) hook.end(hook.user);
}
