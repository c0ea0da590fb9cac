/*
 * Passes a number request to the installed hook and holds the result to the range.
 */
#include "platform/prompt.h"

#include "platform/hook_slot.h"

#include <algorithm>

namespace {
quillory::HookSlot<QyPromptNumberHook> g_hook;
} // namespace

QyPromptNumberHook qySetPromptNumberHook(QyPromptNumberHook hook, void* user) { return g_hook.Set(hook, user); }

int qyPromptNumber(const WCHAR* title, const WCHAR* text, int defaultValue, int minimum, int maximum, int* value) {
  if (!value) return 0;
  // std::clamp requires ordered bounds, so 10 and 1 become 1 and 10.
  if (maximum < minimum) std::swap(minimum, maximum);
  auto [hook, user] = g_hook.Get();
  // A hook that accepts without writing an answer thereby yields the default.
  int answer = defaultValue;
  if (hook && !hook(user, title ? title : u"", text ? text : u"", defaultValue, minimum, maximum, &answer)) return 0;
  *value = std::clamp(answer, minimum, maximum);
  return 1;
}
