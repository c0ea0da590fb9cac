/*
 * Forwards progress calls to a hook kept by value under a mutex. Each call takes a fresh copy, so
 * a hook replaced between begin and end leaves the later calls to its successor.
 */
#include "platform/progress.h"

#include <mutex>
#include <optional>

namespace {
std::mutex g_mutex;
QyProgressHook g_hook{};
// Kept apart from the function pointers, so a hook without a begin function still makes
// qyProgressBegin return 1.
bool g_installed = false;

// A copy of the installed hook, called outside the lock so that a hook may
// install another.
std::optional<QyProgressHook> Installed() {
  std::lock_guard lock(g_mutex);
  if (!g_installed) return std::nullopt;
  return g_hook;
}
} // namespace

void qySetProgressHook(const QyProgressHook* hook) {
  std::lock_guard lock(g_mutex);
  g_installed = hook != nullptr;
  g_hook = hook ? *hook : QyProgressHook{};
}

int qyProgressBegin(void) {
  const std::optional<QyProgressHook> hook = Installed();
  if (!hook) return 0;
  if (hook->begin) hook->begin(hook->user);
  return 1;
}

void qyProgressUpdate(double fraction) {
  const std::optional<QyProgressHook> hook = Installed();
  if (hook && hook->update) hook->update(hook->user, fraction < 0 ? 0 : fraction > 1 ? 1 : fraction);
}

void qyProgressEnd(void) {
  const std::optional<QyProgressHook> hook = Installed();
  if (hook && hook->end) hook->end(hook->user);
}

void qyProgressStatus(const char* text) {
  const std::optional<QyProgressHook> hook = Installed();
  // Empty text becomes null, so a hook has one form of "cleared" to handle.
  if (hook && hook->status) hook->status(hook->user, text && *text ? text : nullptr);
}
