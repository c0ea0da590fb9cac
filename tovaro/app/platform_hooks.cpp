/*
 * Sends the platform's message boxes and progress calls to Qt widgets. PlatformHooks registers
 * plain functions, and these find the bar to move through g_bar, which the innermost
 * ProgressBarScope sets. Without a bar the progress functions still repaint the windows.
 */
#include "tovaro/app/platform_hooks.h"

#include "platform/message_box.h"
#include "platform/progress.h"

#include <QApplication>

#include <algorithm>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>

namespace quillory::tovaro::app {
namespace {

// A QPointer turns null when its bar is deleted, which is why the callbacks test it before use.
QPointer<QProgressBar> g_bar;
int g_scopes = 0;

QString Wide(const WCHAR* text) {
  return text ? QString::fromUtf16(text) : QString();
}

int ShowBox(void*, const WCHAR* text, const WCHAR* title, unsigned type) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(Wide(title));
  box.setText(Wide(text));
  // One hex digit of type picks the icon, the lowest one the buttons.
  switch (type & 0xF0) {
  case QY_MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
  case QY_MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
  case QY_MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
  default: break;
  }
  switch (type & 0x0F) {
  case QY_MB_OKCANCEL:
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    break;
  case QY_MB_YESNO:
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    break;
  default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  box.exec();
  // Escape ends as Cancel or No where the box has that button; other outcomes count as OK.
  switch (box.standardButton(box.clickedButton())) {
  case QMessageBox::Cancel: return QY_IDCANCEL;
  case QMessageBox::Yes: return QY_IDYES;
  case QMessageBox::No: return QY_IDNO;
  default: return QY_IDOK;
  }
}

// Lets Qt paint the window while the print keeps the thread.
void Repaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void Begin(void*) {
  if (g_bar) {
    g_bar->setValue(0);
    g_bar->show();
  }
  Repaint();
}

void Update(void*, double fraction) {
  // Clamping keeps a fraction outside 0 to 1 within the bar: 0.5 of 10000 gives 5000, 1.2 gives
  // 10000.
  if (g_bar) g_bar->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * g_bar->maximum()));
  Repaint();
}

void End(void*) {
  if (g_bar) g_bar->setValue(g_bar->maximum());
  Repaint();
}

void Status(void*, const char* text) {
  if (g_bar) {
    g_bar->setFormat(text && *text ? QString::fromUtf8(text) : QStringLiteral("%p%"));
    g_bar->setTextVisible(text && *text);
  }
  Repaint();
}

} // namespace

PlatformHooks::PlatformHooks() {
  qySetMessageBoxHook(&ShowBox, nullptr);
  QyProgressHook hook{&Begin, &Update, &End, nullptr, &Status};
  qySetProgressHook(&hook);
}

PlatformHooks::~PlatformHooks() {
  qySetProgressHook(nullptr);
  qySetMessageBoxHook(nullptr, nullptr);
}

// The outer bar is remembered so that nested scopes can restore it; they must end in reverse
// order.
ProgressBarScope::ProgressBarScope(QProgressBar* bar) : previous_(g_bar) {
  g_bar = bar;
  ++g_scopes;
}

ProgressBarScope::~ProgressBarScope() {
  g_bar = previous_;
  --g_scopes;
}

// Counts scopes and does not look at g_bar, so a scope on a null or deleted bar still counts.
bool PrintInProgress() { return g_scopes > 0; }

} // namespace quillory::tovaro::app
