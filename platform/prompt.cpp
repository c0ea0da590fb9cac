#include "platform/prompt.h"

#include <algorithm>
#include <mutex>

namespace {
std::mutex g_mutex;
QyPromptNumberHook g_hook = nullptr;
void* g_user = nullptr;
} // namespace

QyPromptNumberHook qySetPromptNumberHook(QyPromptNumberHook hook, void* user) {
  std::lock_guard lock(g_mutex);
  QyPromptNumberHook previous = g_hook;
  g_hook = hook;
  g_user = user;
  return previous;
}

int qyPromptNumber(const WCHAR* title, const WCHAR* text, int defaultValue, int minimum, int maximum, int* value) {
  if (!value) return 0;
  if (maximum < minimum) std::swap(minimum, maximum);
  QyPromptNumberHook hook;
  void* user;
  {
    std::lock_guard lock(g_mutex);
    hook = g_hook;
    user = g_user;
  }
  int answer = defaultValue;
  if (hook && !hook(user, title ? title : u"", text ? text : u"", defaultValue, minimum, maximum, &answer)) return 0;
  *value = std::clamp(answer, minimum, maximum);
  return 1;
}
