/*
 * Builds the dialogs that choose print options and start a print. Each constructor loads the
 * stored options into check boxes, and Prefs() turns the current state of the boxes into the value
 * the print call takes. Printing runs inside the click on "Print", and a ProgressBarScope lends
 * the driver a bar where one is shown. The spreadsheet dialog stays open after a print and stores
 * its options on OK; the document dialog closes after one print and stores them only when it was
 * not in text mode.
 */
#include "tovaro/app/print_dialogs.h"

#include "tovaro/app/platform_hooks.h"
#include "tovaro/core/print_options.h"
#include "tovaro/core/text_file_printer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillory::tovaro::app {
namespace {

// A control found by its number and read by its label.
template <typename Control> Control* Named(Control* control, const char* number, const QString& label) {
  control->setObjectName(QString::fromLatin1(number));
  control->setAccessibleName(label);
  return control;
}

QCheckBox* CheckBox(const char* number, const QString& label, bool checked) {
  auto* box = Named(new QCheckBox(label), number, label);
  box->setChecked(checked);
  return box;
}

// The bar a driver moves while it sends a page: 0 to 10000.
QProgressBar* PrintProgressBar(const char* number) {
  auto* bar = Named(new QProgressBar, number, QStringLiteral("Printing"));
  bar->setRange(0, 10000);
  bar->setValue(0);
  // The status hook turns the text on when a driver sends one.
  bar->setTextVisible(false);
  return bar;
}

QDialogButtonBox* Buttons(QDialog* dialog, QDialogButtonBox::StandardButtons which) {
  auto* buttons = new QDialogButtonBox(which);
  // button() gives null for a button that is not in `which`, so a dialog with Cancel alone skips
  // this naming.
  if (auto* ok = buttons->button(QDialogButtonBox::Ok)) Named(ok, "1", QStringLiteral("OK"));
  if (auto* cancel = buttons->button(QDialogButtonBox::Cancel)) Named(cancel, "2", QStringLiteral("Cancel"));
  // accept is virtual: OK in the spreadsheet dialog reaches its override, which stores the
  // options.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

} // namespace

SpreadsheetDialog::SpreadsheetDialog(const std::string& path, QWidget* parent) : QDialog(parent), path_(path) {
  setObjectName(QStringLiteral("129"));
  setWindowTitle(QStringLiteral("Print Spreadsheet"));
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

  // A negative width pads on the right: "Sheet Name" has 10 letters and gets 7 blanks to fill 17
  // columns. The fixed font, set on the heading and the list alike, keeps such columns aligned.
  auto* headings = new QLabel(QStringLiteral("%1   %2 %3").arg(QStringLiteral("Sheet Name"), -17)
                                  .arg(QStringLiteral("Rows"), 3).arg(QStringLiteral("Cols"), 3));
  headings->setFont(fixed);
  headings->setObjectName(QStringLiteral("headings"));
  list_ = Named(new QListWidget, "1001", QStringLiteral("Sheet Name, Rows, Cols"));
  list_->setFont(fixed);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  headings->setBuddy(list_);

  const SpreadsheetOptions options = LoadSpreadsheetOptions();
  pageHeader_ = CheckBox("1004", QStringLiteral("Print Page Header"), options.pageHeader);
  gridlines_ = CheckBox("1005", QStringLiteral("Gridlines"), options.gridlines);
  landscape_ = CheckBox("1006", QStringLiteral("Landscape"), options.landscape);
  auto* print = Named(new QPushButton(QStringLiteral("Print")), "1003", QStringLiteral("Print"));
  progress_ = PrintProgressBar("progress");
  progress_->hide(); // shown while a driver sends a page

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(headings);
  layout->addWidget(list_, 1);
  layout->addWidget(pageHeader_);
  layout->addWidget(gridlines_);
  layout->addWidget(landscape_);
  layout->addWidget(print);
  layout->addWidget(progress_);
  layout->addWidget(Buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
  connect(print, &QPushButton::clicked, this, &SpreadsheetDialog::Print);

  // A result of 0 means the sheets were loaded. Rows are added in the order of sheets_, so a row
  // number is also the sheet's index. After a failure the list stays empty and SelectedSheet()
  // gives -1.
  if (LoadSheetList(path_, &sheets_) == 0) {
    for (int i = 0; i < sheets_.count; ++i)
      list_->addItem(QString::fromStdString(SheetEntryText(sheets_.sheets.get()[i])));
    if (list_->count() > 0) list_->setCurrentRow(0);
  }
  resize(360, 320);
}

int SpreadsheetDialog::SelectedSheet() const {
  // Asks for the selection and not for the current row, since a list can have a current row that
  // is not selected.
  const auto selected = list_->selectedItems();
  return selected.isEmpty() ? -1 : list_->row(selected.front());
}

PrintPrefsType SpreadsheetDialog::Prefs() const {
  // Reads the boxes as they are now, so a print uses changes that have not been stored yet.
  return SpreadsheetPrefs({pageHeader_->isChecked(), gridlines_->isChecked(), landscape_->isChecked()});
}

void SpreadsheetDialog::Print() {
  {
    // The inner block ends the scope, and with it the driver's access to the bar, before the bar
    // is hidden below.
    ProgressBarScope scope(progress_);
    PrintSheet(path_, SelectedSheet(), Prefs());
  }
  // The progress hook shows the bar when a driver begins, so it has to be hidden again after each
  // print.
  progress_->hide();
}

void SpreadsheetDialog::accept() {
  // Runs for OK only: Cancel goes to reject, and changed boxes are then forgotten even if a sheet
  // was printed with them.
  SaveSpreadsheetOptions({pageHeader_->isChecked(), gridlines_->isChecked(), landscape_->isChecked()});
  QDialog::accept();
}

// pathShown is only displayed, while pathPrinted is what the print calls receive, so the two may
// differ.
DocumentDialog::DocumentDialog(const std::string& pathShown, const std::string& pathPrinted, bool textMode,
                               QWidget* parent)
    : QDialog(parent), pathPrinted_(pathPrinted), textMode_(textMode) {
  setObjectName(QStringLiteral("130"));
  setWindowTitle(QStringLiteral("Print Document"));

  auto* fileGroup = Named(new QGroupBox(QStringLiteral("File To Print")), "fileToPrint", QStringLiteral("File To Print"));
  auto* path = Named(new QLabel(QString::fromStdString(pathShown)), "1002", QString::fromStdString(pathShown));
  path->setWordWrap(true);
  path->setTextInteractionFlags(Qt::TextSelectableByMouse);
  (new QVBoxLayout(fileGroup))->addWidget(path);

  const DocumentOptions options = LoadDocumentOptions();
  auto* optionGroup = Named(new QGroupBox(QStringLiteral("Print Options")), "printOptions", QStringLiteral("Print Options"));
  fileName_ = CheckBox("1000", QStringLiteral("Print File Name"), options.fileName);
  pageNumbers_ = CheckBox("1001", QStringLiteral("Print Page Numbers"), options.pageNumbers);
  auto* optionLayout = new QVBoxLayout(optionGroup);
  optionLayout->addWidget(fileName_);
  optionLayout->addWidget(pageNumbers_);
  auto* print = Named(new QPushButton(QStringLiteral("Print")), "1003", QStringLiteral("Print"));
  // Enter starts the print.
  print->setDefault(true);
  // A text file prints without these options.
  optionGroup->setEnabled(!textMode);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fileGroup);
  layout->addWidget(optionGroup);
  layout->addWidget(print);
  layout->addStretch(1);
  // There is no OK button here, because Print() itself accepts the dialog.
  layout->addWidget(Buttons(this, QDialogButtonBox::Cancel));
  connect(print, &QPushButton::clicked, this, &DocumentDialog::Print);
  resize(360, 260);
}

PrintPrefsType DocumentDialog::Prefs() const {
  return DocumentPrefs({fileName_->isChecked(), pageNumbers_->isChecked()});
}

void DocumentDialog::Print() {
  if (textMode_) {
    // The bar exists only while the text prints; the driver moves it.
    auto* bar = PrintProgressBar("1");
    // The layout makes the dialog the bar's parent and places it below the buttons.
    layout()->addWidget(bar);
    {
      ProgressBarScope scope(bar);
      PrintTextFile(pathPrinted_);
    }
    // Deleted only after the scope has put the previous bar back; deleting a widget also takes it
    // out of its layout.
    delete bar;
  } else {
    PrintDocumentFile(pathPrinted_, Prefs());
    // Stored in this branch only: in text mode the option group is disabled, so there is no choice
    // to keep.
    SaveDocumentOptions({fileName_->isChecked(), pageNumbers_->isChecked()});
  }
  QDialog::accept();
}

} // namespace quillory::tovaro::app
