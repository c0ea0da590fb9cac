#pragma once
// The application's window: the file browser and the "Tools" menu.
#include <QMainWindow>
#include <string>

namespace quillory::tovaro::app {

class FileBrowser;

class MainWindow : public QMainWindow {
  Q_OBJECT
public:
  // Lists folder (a host path).
  explicit MainWindow(const std::string& folder, QWidget* parent = nullptr);
  FileBrowser* browser() const { return browser_; }

  // Runs the print path of a file.
  void OpenDocumentFile(const std::string& path);

private:
  void ShowAbout();
  FileBrowser* browser_ = nullptr;
};

// The folder the browser starts in: the user's documents (the platform's
// personal folder).
std::string DocumentsFolder();

} // namespace quillory::tovaro::app
