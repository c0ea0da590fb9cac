#pragma once
// The file browser: a three-column list without header (name with its
// icon, date, size) of one folder, ".." first, then folders, then the
// printable files. Enter or a click (a double-click where the desktop
// wants one) activates a row: a folder is listed, a file handed on.
#include "tovaro/core/folder_listing.h"

#include <QTreeWidget>
#include <string>
#include <vector>

namespace quillory::tovaro::app {

class FileBrowser : public QTreeWidget {
  Q_OBJECT
public:
  explicit FileBrowser(QWidget* parent = nullptr);

  // Lists the folder (a host path); the first row is selected and current.
  void ListFolder(const std::string& folder);
  const std::string& folder() const { return folder_; }
  const std::vector<FileItem>& items() const { return items_; }

signals:
  // A printable file was activated: its full path.
  void fileActivated(const QString& path);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  // Runs after the list's own handling of the activation has returned.
  void Activate(int row);
  void FitColumns();

  std::string folder_;
  std::vector<FileItem> items_;
};

} // namespace quillory::tovaro::app
