#pragma once
// Progress of a long operation (a page being sent). The host installs a hook:
// the application maps it onto its dialog's progress bar, the command line
// draws a bar on a terminal. Without a hook there is no progress display.
#include "platform/export.h"

typedef struct QyProgressHook {
  void (*begin)(void* user);
  void (*update)(void* user, double fraction); // 0.0 .. 1.0
  void (*end)(void* user);
  void* user;
} QyProgressHook;

// Installs a copy of hook (null removes it).
QY_EXPORT void qySetProgressHook(const QyProgressHook* hook);
// 1 when a progress display exists (begin was forwarded), else 0.
QY_EXPORT int qyProgressBegin(void);
QY_EXPORT void qyProgressUpdate(double fraction);
QY_EXPORT void qyProgressEnd(void);
