/*
 * Answers a message box through the installed hook, or prints it and works out an answer from the
 * type bits.
 */
#include "platform/message_box.h"

#include "platform/hook_slot.h"
#include "platform/text.h"

#include <cstdio>

namespace {
quillory::HookSlot<QyMessageBoxHook> g_hook;

// The low four bits pick the button set, so 0x104 answers QY_IDNO and 0x31 answers QY_IDOK. A box
// with one button ignores 0x100.
int DefaultButton(unsigned type) {
  bool second = (type & 0x100) != 0; // the second button is the default
  switch (type & 0xF) {
  case QY_MB_OKCANCEL: return second ? QY_IDCANCEL : QY_IDOK;
  case QY_MB_YESNO: return second ? QY_IDNO : QY_IDYES;
  default: return QY_IDOK;
  }
}
} // namespace

QyMessageBoxHook qySetMessageBoxHook(QyMessageBoxHook hook, void* user) { return g_hook.Set(hook, user); }

int qyMessageBox(const WCHAR* text, const WCHAR* title, unsigned type) {
  auto [hook, user] = g_hook.Get();
  if (hook) return hook(user, text ? text : u"", title ? title : u"", type);
  std::string t = quillory::ToUtf8(quillory::WideView(title));
  std::string m = quillory::ToUtf8(quillory::WideView(text));
  std::fprintf(stderr, "%s: %s\n", t.c_str(), m.c_str());
  return DefaultButton(type);
}
