// tovaro: prints the files of this computer through the print dialogs.
#include "tovaro/app/main_window.h"
#include "tovaro/app/platform_hooks.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillory"));
  // Outside a desktop (a bare X server) Qt names no icon theme; the one
  // Debian installs by default is the next best.
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
    QIcon::setThemeName(QStringLiteral("Adwaita"));
  quillory::tovaro::app::PlatformHooks hooks;
  // A folder on the command line is listed first; else the user's documents.
  const QStringList arguments = QApplication::arguments();
  const std::string folder = arguments.size() > 1 ? arguments.at(1).toStdString()
                                                  : quillory::tovaro::app::DocumentsFolder();
  quillory::tovaro::app::MainWindow window(folder);
  window.show();
  return QApplication::exec();
}
