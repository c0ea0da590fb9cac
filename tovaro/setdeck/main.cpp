// setdeck: sets up the printer every Quillory program prints on.
#include "tovaro/app/platform_hooks.h"
#include "tovaro/setdeck/setup_window.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Printer Setup"));
  // A driver's message boxes and progress appear in this window too.
  quillory::tovaro::app::PlatformHooks hooks;
  quillory::setdeck::SetupWindow window;
  window.show();
  return QApplication::exec();
}
