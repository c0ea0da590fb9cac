#pragma once
// The platform's message boxes and progress display, shown by the
// application: a message box of a driver, the print manager, the report
// builder or the renderer becomes a QMessageBox with its title and buttons,
// and the answer goes back to the caller; a driver's progress moves the
// progress bar of the print dialog that is open, and the window is
// repainted (no user input is taken) while a page is sent.
class QProgressBar;

namespace quillory::tovaro::app {

// Installs both hooks for the life of the object.
class PlatformHooks {
public:
  PlatformHooks();
  ~PlatformHooks();
  PlatformHooks(const PlatformHooks&) = delete;
  PlatformHooks& operator=(const PlatformHooks&) = delete;
};

// While alive, the driver's progress is shown on bar (0 to 10000).
class ProgressBarScope {
public:
  explicit ProgressBarScope(QProgressBar* bar);
  ~ProgressBarScope();
  ProgressBarScope(const ProgressBarScope&) = delete;
  ProgressBarScope& operator=(const ProgressBarScope&) = delete;

private:
  QProgressBar* previous_;
};

// true while a print runs on the user-interface thread (a progress scope
// is alive): the window then takes no new print request.
bool PrintInProgress();

} // namespace quillory::tovaro::app
