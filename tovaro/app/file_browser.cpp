/*
 * Lists one folder and navigates from it. ListFolder() fills items_ and the rows in the same
 * order, so a row number is also an index into items_. An activated row is looked up there by
 * Activate(), which lists another folder or emits fileActivated().
 */
#include "tovaro/app/file_browser.h"

#include "tovaro/app/file_icons.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QTimer>

namespace quillory::tovaro::app {

FileBrowser::FileBrowser(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("6"));
  setAccessibleName(QStringLiteral("Files"));
  setColumnCount(3);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setIconSize(QSize(16, 16));
  header()->setStretchLastSection(false);
  setColumnWidth(1, 65);
  setColumnWidth(2, 47);
  // Listing a folder deletes every row, including the one Qt is still handling. So only the row
  // number is kept, and the work waits for the event loop.
  connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    const int row = indexOfTopLevelItem(item);
    QTimer::singleShot(0, this, [this, row] { Activate(row); });
  });
}

void FileBrowser::ListFolder(const std::string& folder) {
  folder_ = AsFolder(folder);
  items_ = quillory::tovaro::ListFolder(folder_);
  clear();
  for (const FileItem& fileItem : items_) {
    auto* row = new QTreeWidgetItem(this);
    for (int c = 0; c < 3; ++c) row->setText(c, QString::fromStdString(fileItem.texts[c]));
    row->setIcon(0, FileIcon(fileItem.icon));
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    row->setData(0, Qt::AccessibleTextRole, row->text(0));
  }
  if (topLevelItemCount() > 0) {
    setCurrentItem(topLevelItem(0));
    topLevelItem(0)->setSelected(true);
  }
  scrollToTop();
}

void FileBrowser::Activate(int row) {
  if (row < 0 || static_cast<size_t>(row) >= items_.size()) return;
  // A copy, because ListFolder() replaces items_ while the item's name may still be in use.
  const FileItem item = items_[static_cast<size_t>(row)];
  switch (item.kind) {
  case kParentItem: ListFolder(ParentFolder(folder_)); break;
  case kFolderItem: ListFolder(ChildFolder(folder_, item.texts[0])); break;
  case kFileItem: emit fileActivated(QString::fromStdString(folder_ + item.texts[0])); break;
  default: break;
  }
}

void FileBrowser::FitColumns() {
  // 112 is the sum of the two fixed columns, 65 and 47. A viewport 400 wide leaves 288 for the
  // name; one narrower than 112 leaves 0.
  setColumnWidth(0, std::max(0, viewport()->width() - 112));
  setColumnWidth(1, 65);
  setColumnWidth(2, 47);
}

void FileBrowser::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  FitColumns();
}

} // namespace quillory::tovaro::app
