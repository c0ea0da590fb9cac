#pragma once
// Progress of a long operation (a page being sent). The host installs a hook:
// the application maps it onto its dialog's progress bar, the command line
// draws a bar on a terminal. Without a hook there is no progress display.
// While the operation waits for the printer, a status text says so.
#include "platform/export.h"

typedef struct QyProgressHook {
  void (*begin)(void* user);
  void (*update)(void* user, double fraction); // 0.0 .. 1.0
  void (*end)(void* user);
  void* user;
  // "waiting for the printer (attempt 2 of 100)"; null when the wait is over.
  // May come outside begin/end too. Null: status texts are not shown.
  void (*status)(void* user, const char* text);
} QyProgressHook;

// Installs a copy of hook (null removes it).
QY_EXPORT void qySetProgressHook(const QyProgressHook* hook);
// 1 when a progress display exists (begin was forwarded), else 0.
QY_EXPORT int qyProgressBegin(void);
QY_EXPORT void qyProgressUpdate(double fraction);
QY_EXPORT void qyProgressEnd(void);
// Shows text (UTF-8) as the status of the wait; null or "" clears it.
QY_EXPORT void qyProgressStatus(const char* text);
