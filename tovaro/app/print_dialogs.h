#pragma once
// The two print dialogs: 129 "Print Spreadsheet" (choose a sheet, print it,
// keep the options) and 130 "Print Document" (a document through the
// renderer, or a text file line by line).
#include "tovaro/core/document_printing.h"

#include <QDialog>
#include <string>

class QCheckBox;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace quillory::tovaro::app {

class SpreadsheetDialog : public QDialog {
  Q_OBJECT
public:
  SpreadsheetDialog(const std::string& path, QWidget* parent = nullptr);

  // The selected sheet's index, -1 when none is selected.
  int SelectedSheet() const;
  PrintPrefsType Prefs() const;

  void Print();
  void accept() override; // OK: keeps the options

private:
  std::string path_;
  SheetList sheets_; // kept for the dialog's life
  QListWidget* list_ = nullptr;
  QCheckBox* pageHeader_ = nullptr;
  QCheckBox* gridlines_ = nullptr;
  QCheckBox* landscape_ = nullptr;
  QProgressBar* progress_ = nullptr;
};

class DocumentDialog : public QDialog {
  Q_OBJECT
public:
  DocumentDialog(const std::string& pathShown, const std::string& pathPrinted, bool textMode,
                 QWidget* parent = nullptr);

  PrintPrefsType Prefs() const;
  // Prints and closes the dialog.
  void Print();

private:
  std::string pathPrinted_;
  bool textMode_;
  QCheckBox* fileName_ = nullptr;
  QCheckBox* pageNumbers_ = nullptr;
};

} // namespace quillory::tovaro::app
