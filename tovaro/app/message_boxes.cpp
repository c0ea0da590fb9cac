/*
 * Shows modal Qt boxes that hold the caller until the user answers; each box lives for one call.
 */
#include "tovaro/app/message_boxes.h"

#include <QMessageBox>

namespace quillory::tovaro::app {

void ShowError(QWidget* parent, const QString& text, const QString& caption) {
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
  box.exec();
}

bool AskYesNo(QWidget* parent, const QString& text, const QString& caption) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
  // Escape or closing the box counts as No.
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

} // namespace quillory::tovaro::app
