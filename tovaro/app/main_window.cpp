/*
 * Builds the main window from a file browser and a Tools menu, and starts printing from it. A file
 * activated in the browser goes to OpenDocumentFile(), which passes its path to the core dispatch
 * together with a WindowActions object. The dispatch calls back through that object for each step
 * that needs a dialog, and those dialogs run modally over this window.
 */
#include "tovaro/app/main_window.h"

#include "platform/paths.h"
#include "tovaro/app/about_dialog.h"
#include "tovaro/app/document_conversion_entry.h"
#include "tovaro/app/file_browser.h"
#include "tovaro/app/file_icons.h"
#include "tovaro/app/mail_printing_entry.h"
#include "tovaro/app/platform_hooks.h"
#include "tovaro/app/print_dialogs.h"
#include "tovaro/app/remote_accounts_entry.h"
#include "tovaro/core/document_dispatch.h"
#include "tovaro/core/download_cleanup.h"
#include "tovaro/core/printer_setup_launch.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>

#include <array>

namespace quillory::tovaro::app {
namespace {

// The print paths as the window runs them: dialogs over the window.
class WindowActions : public DocumentActions {
public:
  explicit WindowActions(QWidget* window) : window_(window) {}
  // The app:: prefix is needed: inside the class the plain name finds this member and hides the
  // free function. The same holds for ConvertDocument() and, with tovaro::, for
  // ClearDownloadFolder().
  void EnsureDefaultAccount() override { app::EnsureDefaultAccount(window_); }
  bool ConvertDocument(const std::string& path, uint16_t type, std::vector<std::string>* files) override {
    return app::ConvertDocument(window_, path, type, files);
  }
  void RunDocumentDialog(const std::string& shown, const std::string& printed, bool textMode) override {
    DocumentDialog dialog(shown, printed, textMode, window_);
    dialog.exec();
  }
  void RunSpreadsheetDialog(const std::string& path) override {
    SpreadsheetDialog dialog(path, window_);
    dialog.exec();
  }
  void ClearDownloadFolder() override { tovaro::ClearDownloadFolder(); }

private:
  // Not owned; it serves as the parent of the dialogs and must outlive this object.
  QWidget* window_;
};

// The menu owns the action, and the number becomes its object name.
QAction* MenuItem(QMenu* menu, const char* number, const QString& label) {
  QAction* action = menu->addAction(label);
  action->setObjectName(QString::fromLatin1(number));
  return action;
}

} // namespace

std::string DocumentsFolder() {
  std::array<char, 4096> folder{};
  // A result of zero or less means no folder was found, and the root folder is listed instead.
  // Otherwise the path is read up to its first zero byte, not by the returned length.
  if (qySpecialFolder(QY_FOLDER_PERSONAL, folder.data(), static_cast<int>(folder.size())) <= 0) return "/";
  return folder.data();
}

MainWindow::MainWindow(const std::string& folder, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Quillory"));
  setWindowTitle(QStringLiteral("Quillory"));
  setWindowIcon(ApplicationIcon());
  browser_ = new FileBrowser(this);
  setCentralWidget(browser_);

  QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
  tools->setObjectName(QStringLiteral("128"));
  connect(MenuItem(tools, "32771", QStringLiteral("Print Mail")), &QAction::triggered, this,
          [this] { OpenPrintMail(this); });
  tools->addSeparator();
  connect(MenuItem(tools, "32775", QStringLiteral("Printer Setup...")), &QAction::triggered, this,
          [] { LaunchPrinterSetup(); });
  connect(MenuItem(tools, "32774", QStringLiteral("Remote Accounts...")), &QAction::triggered, this,
          [this] { OpenRemoteAccounts(this); });
  tools->addSeparator();
  connect(MenuItem(tools, "57664", QStringLiteral("About Quillory")), &QAction::triggered, this,
          &MainWindow::ShowAbout);
  QAction* exit = MenuItem(tools, "32773", QStringLiteral("Exit"));
  exit->setShortcut(QKeySequence::Quit);
  // Ends the event loop that main() runs, so the program returns 0.
  connect(exit, &QAction::triggered, qApp, [] { QCoreApplication::exit(0); });

  connect(browser_, &FileBrowser::fileActivated, this,
          [this](const QString& path) { OpenDocumentFile(path.toStdString()); });
  // Listing only fills the browser; no document is opened until the user activates a row.
  browser_->ListFolder(folder);
  resize(480, 360);
}

void MainWindow::OpenDocumentFile(const std::string& path) {
  if (PrintInProgress()) return; // a print already holds the window
  // Lives only for this call, so the dispatch must be finished with it on return. Running the
  // dialogs with exec() keeps to that, since each step ends before the next begins.
  WindowActions actions(this);
  tovaro::OpenDocumentFile(path, actions);
}

void MainWindow::ShowAbout() {
  AboutDialog dialog(this);
  dialog.exec();
}

} // namespace quillory::tovaro::app
