#pragma once
// Message boxes. A host that has a user installs a hook that shows the box
// and answers it; without a hook the title and text are written to standard
// error and the default button is answered, so nothing ever blocks.
#include "platform/export.h"
#include "platform/types.h"

enum {
  QY_MB_OK = 0x0,
  QY_MB_OKCANCEL = 0x1,
  QY_MB_YESNO = 0x4,
  QY_MB_ICONERROR = 0x10,
  QY_MB_ICONWARNING = 0x30,
  QY_MB_ICONINFORMATION = 0x40
};
enum { QY_IDOK = 1, QY_IDCANCEL = 2, QY_IDYES = 6, QY_IDNO = 7 };

typedef int (*QyMessageBoxHook)(void* user, const WCHAR* text, const WCHAR* title, unsigned type);

// Installs the hook (null restores the default); returns the previous hook.
QY_EXPORT QyMessageBoxHook qySetMessageBoxHook(QyMessageBoxHook hook, void* user);

// Shows a box and returns the button pressed.
QY_EXPORT int qyMessageBox(const WCHAR* text, const WCHAR* title, unsigned type);
