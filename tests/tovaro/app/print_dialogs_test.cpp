// The print dialogs on real printers: the spreadsheet dialog's sheet list,
// options and printing on a PCL printer writing to a file, the document
// dialog on the line printer, the options kept in the profile, and a
// printer's error shown through the platform's message box.
#include "platform/message_box.h"
#include "tests/support/spreadsheet_writers.h"
#include "tests/support/test_support.h"
#include "tests/vellum/page_ink.h"
#include "tools/decoders/pcl_decoder.h"
#include "tools/simulators/brother_simulator.h"
#include "tovaro/app/platform_hooks.h"
#include "tovaro/app/print_dialogs.h"
#include "tovaro/core/print_options.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <filesystem>
#include <functional>

using namespace quillory;
using namespace quillory::tovaro;

namespace {

// findChild() matches the type as well as the number, which matters because numbers repeat: "1001"
// is a list in the spreadsheet dialog and a check box in the document dialog. Many callers use the
// result unchecked, so the warning names the number before a null pointer is followed.
template <typename T> T* Control(QWidget* dialog, const char* number) {
  T* control = dialog->findChild<T*>(QString::fromLatin1(number));
  if (!control) qWarning("no control %s", number);
  return control;
}

// A std::array can be compared whole, so one QCOMPARE covers the first eight flags, including
// those that have to stay 0.
std::array<int, 8> Bytes(const PrintPrefsType& prefs) {
  std::array<int, 8> bytes{};
  for (size_t i = 0; i < 8; ++i) bytes[i] = prefs.flags[i];
  return bytes;
}

// The PCL pages in the file the printer wrote, and the dots of ink on each.
std::vector<long> InkPerPage(const test::DeviceRoot& root) {
  // The file is read afresh at each call, so the result reflects the latest print. A stream that
  // does not decode only warns; whatever pages came out are still counted, and the warning
  // explains a page count that fails later.
  const decode::DecodeResult decoded = decode::DecodePcl(root.ReadFile("Testout.txt"));
  if (!decoded.ok()) qWarning("PCL stream does not decode: %s", decoded.error.c_str());
  std::vector<long> ink;
  for (const decode::PageImage& page : decoded.pages) {
    long dots = 0;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x) dots += page.Dot(x, y) ? 1 : 0;
    // A blank page still adds an entry, with 0 dots, so the size of the result is the number of
    // pages.
    ink.push_back(dots);
  }
  return ink;
}

// Both set-ups use port type 4, and the tests then read the output from Testout.txt. The two
// drivers name the same paper size differently, so the driver and paper strings have to change
// together. Call either one after init() has made the device root and before printing.
void UsePcl() { test::WriteTestConfig({.driver = u"drv-pcl.dll", .portType = 4, .paper = u"Letter (8.5 x 11)"}); }
void UseLinePrinter() { test::WriteTestConfig({.driver = u"drv-lineprinter.dll", .portType = 4, .paper = u"8.5 x 11"}); }

} // namespace

// Qt Test calls init() before and cleanup() after each test function, so every test gets its own
// root, recorder and workbook. The root and the recorder are held by pointer so that they can be
// made anew each time and taken down in a chosen order.
class PrintDialogsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<test::DeviceRoot> root_;
  // A test that needs other message box handling resets this first and then sets up its own.
  std::unique_ptr<test::MessageBoxRecorder> boxes_;
  std::string book_;

private slots:
  // The root comes first because the workbook is written into it. The book has two sheets: Budget
  // with 120 rows and 8 columns, and Notes with 3 rows and 1 column.
  void init() {
    root_ = std::make_unique<test::DeviceRoot>();
    boxes_ = std::make_unique<test::MessageBoxRecorder>();
    root_->WriteFile("book.xlsx", test::WriteXlsx(test::BudgetBook()));
    book_ = root_->File("book.xlsx").string();
  }
  // Takes down in the reverse of init(), the root last. Clearing the hook in between means that
  // the next test starts without one, also when a test replaced boxes_ with objects of its own.
  void cleanup() {
    boxes_.reset();
    qySetMessageBoxHook(nullptr, nullptr);
    root_.reset();
  }

  void sheetListLinesUpInAFixedFontAndSelectsTheFirst() {
    app::SpreadsheetDialog dialog(book_);
    auto* list = Control<QListWidget>(&dialog, "1001");
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    // The counts are right-aligned: the 3 of Notes falls under the last digit of 120, and its 1
    // under the 8. That only shows in a font whose characters are equally wide, hence the check on
    // the font below.
    QCOMPARE(list->item(0)->text(), QStringLiteral("Budget              120   8"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("Notes                 3   1"));
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(dialog.SelectedSheet(), 0);
    // QFontInfo describes the font really in use after matching, while the QFont itself holds only
    // what was asked for.
    QVERIFY(QFontInfo(list->font()).fixedPitch());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Print Spreadsheet"));
    // Every control is found by its number and read by its label.
    const std::pair<const char*, const char*> controls[] = {
        {"1004", "Print Page Header"}, {"1005", "Gridlines"}, {"1006", "Landscape"}, {"1003", "Print"}};
    for (const auto& [number, label] : controls) {
      auto* control = Control<QWidget>(&dialog, number);
      // Looking for a plain QWidget finds the check boxes and the push button alike.
      QVERIFY(control);
      QCOMPARE(control->accessibleName(), QString::fromLatin1(label));
    }
    // The defaults: header and gridlines on, landscape off.
    QVERIFY(Control<QCheckBox>(&dialog, "1004")->isChecked());
    QVERIFY(Control<QCheckBox>(&dialog, "1005")->isChecked());
    QVERIFY(!Control<QCheckBox>(&dialog, "1006")->isChecked());
    QVERIFY(boxes_->boxes().empty());
  }

  // With header and gridlines off and landscape on, only flag 3 is set. All three boxes are
  // changed from their defaults, so a box that was not read would show.
  void checkboxesGiveThePreferenceBytes() {
    app::SpreadsheetDialog dialog(book_);
    Control<QCheckBox>(&dialog, "1004")->setChecked(false);
    Control<QCheckBox>(&dialog, "1005")->setChecked(false);
    Control<QCheckBox>(&dialog, "1006")->setChecked(true);
    QCOMPARE(Bytes(dialog.Prefs()), (std::array<int, 8>{0, 0, 0, 1, 0, 0, 0, 0}));
  }

  void printPrintsTheChosenSheetAndTheDialogStaysOpen() {
    UsePcl();
    app::SpreadsheetDialog dialog(book_);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* list = Control<QListWidget>(&dialog, "1001");
    list->setCurrentRow(1); // Notes: 3 rows, one page
    QTest::mouseClick(Control<QPushButton>(&dialog, "1003"), Qt::LeftButton);
    // The click returns only when printing is over, so the file can be read at once.
    const std::vector<long> notes = InkPerPage(*root_);
    QCOMPARE(notes.size(), size_t(1));
    QVERIFY(notes[0] > 0);
    // Print leaves this dialog open for another sheet; the document dialog, by contrast, closes
    // with Accepted after printing.
    QVERIFY(dialog.isVisible());

    list->setCurrentRow(0); // Budget: 120 rows run over several pages
    QTest::mouseClick(Control<QPushButton>(&dialog, "1003"), Qt::LeftButton);
    const std::vector<long> budget = InkPerPage(*root_);
    QVERIFY2(budget.size() >= 2, std::to_string(budget.size()).c_str());
    for (long dots : budget) QVERIFY(dots > 0);
    // This also shows that the second print replaced the first in Testout.txt. Had it been
    // appended, page 0 would still be the Notes page and the two counts would be equal.
    QVERIFY(budget[0] > notes[0]);
    QVERIFY(boxes_->boxes().empty());
  }

  void aBookThatCannotBeReadLeavesTheListEmptyAndPrintsNothing() {
    UsePcl();
    // The content begins with the signature of a zip file, the container of an xlsx, so the first
    // bytes look right and reading fails only further in.
    root_->WriteFile("broken.xlsx", "PK\x03\x04 not really a workbook");
    app::SpreadsheetDialog dialog(root_->File("broken.xlsx").string());
    QCOMPARE(Control<QListWidget>(&dialog, "1001")->count(), 0);
    QCOMPARE(dialog.SelectedSheet(), -1);
    QCOMPARE(boxes_->boxes().size(), size_t(1)); // the renderer's result, in words
    QCOMPARE(boxes_->boxes()[0].title, std::string("Quillory"));
    // Emptied so that the single box counted below can only come from the click on Print.
    boxes_->clear();
    QTest::mouseClick(Control<QPushButton>(&dialog, "1003"), Qt::LeftButton);
    QCOMPARE(boxes_->boxes().size(), size_t(1));
    // Printing stopped before the printer's port was opened: there is not even an empty output
    // file.
    QVERIFY(!std::filesystem::exists(root_->File("Testout.txt")));
  }

  // Control "2" cancels and "1" accepts, as the results show. Each dialog lives in its own block
  // and is destroyed before the next one opens, so a setting can pass from one to the other only
  // through the saved options.
  void okKeepsTheOptionsCancelDoesNot() {
    {
      app::SpreadsheetDialog dialog(book_);
      Control<QCheckBox>(&dialog, "1006")->setChecked(true);
      QTest::mouseClick(Control<QPushButton>(&dialog, "2"), Qt::LeftButton);
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    // Asks the saved options directly: landscape was ticked in the cancelled dialog but must not
    // have reached them.
    QVERIFY(!LoadSpreadsheetOptions().landscape);
    {
      app::SpreadsheetDialog dialog(book_);
      Control<QCheckBox>(&dialog, "1004")->setChecked(false);
      Control<QCheckBox>(&dialog, "1006")->setChecked(true);
      QTest::mouseClick(Control<QPushButton>(&dialog, "1"), Qt::LeftButton);
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    // The new dialog shows 1004 off and 1006 on, as accepted; 1005 was never touched and keeps its
    // default.
    app::SpreadsheetDialog reopened(book_);
    QVERIFY(!Control<QCheckBox>(&reopened, "1004")->isChecked());
    QVERIFY(Control<QCheckBox>(&reopened, "1005")->isChecked());
    QVERIFY(Control<QCheckBox>(&reopened, "1006")->isChecked());
  }

  // Here Print itself accepts the dialog and keeps the options, so there is no separate step for
  // saving them. The line printer's output can be searched as plain text, where PCL would have to
  // be decoded first.
  void documentDialogPrintsAndReopensWithTheBoxesAsTheyWere() {
    UseLinePrinter();
    root_->WriteFile("letter.psw", "<html><body><p>Dear reader,</p><p>the tea is ready.</p></body></html>");
    const std::string letter = root_->File("letter.psw").string();
    {
      app::DocumentDialog dialog(letter, letter, false);
      QCOMPARE(dialog.windowTitle(), QStringLiteral("Print Document"));
      QCOMPARE(Control<QLabel>(&dialog, "1002")->text(), QString::fromStdString(letter));
      QCOMPARE(Control<QCheckBox>(&dialog, "1000")->accessibleName(), QStringLiteral("Print File Name"));
      QCOMPARE(Control<QCheckBox>(&dialog, "1001")->accessibleName(), QStringLiteral("Print Page Numbers"));
      // Cancel keeps nothing.
      Control<QCheckBox>(&dialog, "1000")->setChecked(false);
      QTest::mouseClick(Control<QPushButton>(&dialog, "2"), Qt::LeftButton);
    }
    // The box was cleared before Cancel, yet the saved option is still on.
    QVERIFY(LoadDocumentOptions().fileName);
    {
      app::DocumentDialog dialog(letter, letter, false);
      QVERIFY(Control<QCheckBox>(&dialog, "1000")->isChecked());
      Control<QCheckBox>(&dialog, "1000")->setChecked(false);
      QTest::mouseClick(Control<QPushButton>(&dialog, "1003"), Qt::LeftButton);
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    const std::string printed = root_->ReadFile("Testout.txt");
    QVERIFY2(printed.find("the tea is ready.") != std::string::npos, printed.c_str());
    QVERIFY(printed.find("letter.psw") == std::string::npos); // no file name heading
    app::DocumentDialog reopened(letter, letter, false);
    QVERIFY(!Control<QCheckBox>(&reopened, "1000")->isChecked());
    QVERIFY(Control<QCheckBox>(&reopened, "1001")->isChecked());
    QVERIFY(boxes_->boxes().empty());
  }

  void textModePrintsEveryLineWithAProgressBarWhileItPrints() {
    UsePcl();
    // One line ends in CR LF and the other in LF alone; both have to count as one line each.
    root_->WriteFile("notes.txt", "first line\r\nsecond line\n");
    const std::string notes = root_->File("notes.txt").string();
    // The order of these three steps matters. The fixture's recorder goes first, then the platform
    // hooks bring the Qt progress display, and the local recorder comes last so that message boxes
    // are recorded and do not wait for an answer.
    boxes_.reset();
    app::PlatformHooks hooks;         // the progress display
    test::MessageBoxRecorder boxes;   // records over the Qt boxes
    app::DocumentDialog dialog(notes, notes, true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The driver moves the bar while it sends the page; the window repaints
    // meanwhile, so a timer sees the bar.
    int highest = -1;
    // Declared after the dialog and the counter that its slot refers to, so it is destroyed before
    // them when a check leaves the test early.
    QTimer watch;
    // A timer with interval 0 fires whenever the event loop has nothing else to do, which gives it
    // a turn each time events are processed during the print.
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [&] {
      // The bar exists only while printing, so it is looked up at each tick and no pointer to it
      // is kept.
      if (auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("1"))) highest = std::max(highest, bar->value());
    });
    watch.start();
    QTest::mouseClick(Control<QPushButton>(&dialog, "1003"), Qt::LeftButton);
    watch.stop();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.findChild<QProgressBar*>(QStringLiteral("1"))); // gone once printed
    // The value tells two failures apart: -1 means that no bar was ever seen, 0 that there was one
    // but it never moved.
    QVERIFY2(highest > 0, std::to_string(highest).c_str());
    // One page with the file's two lines of text on it.
    const decode::DecodeResult decoded = decode::DecodePcl(root_->ReadFile("Testout.txt"));
    QVERIFY2(decoded.ok(), decoded.error.c_str());
    QCOMPARE(decoded.pages.size(), size_t(1));
    // Each line of text makes one band of inked rows. A heading or page number on rows of its own
    // would add a third.
    QCOMPARE(test::InkBands(decoded.pages[0]).size(), size_t(2));
    QVERIFY(boxes.boxes().empty());
  }

  void aPrinterOutOfPaperIsShownInAQtMessageBox() {
    test::SleepRecorder sleeps;
    sim::BrotherOptions options;
    options.atStart = {sim::BrotherState::PaperOut};
    sim::BrotherSimulator printer(options);
    // The simulator has to be listening before the configuration is written, because its port
    // number goes into the configuration.
    QVERIFY(printer.StartTcp());
    test::WriteTestConfig({.driver = u"drv-mw140.dll", .portType = 2, .paper = u"A7 (74mm x 105mm)",
                           .address = u"127.0.0.1", .port = test::U16(std::to_string(printer.port()))});
    root_->WriteFile("letter.psw", "<html><body><p>Paper, please.</p></body></html>");
    const std::string letter = root_->File("letter.psw").string();

    boxes_.reset(); // the Qt hook shows the box
    app::PlatformHooks hooks;
    QStringList shown;
    // Does nothing until a message box is the active modal widget. It then notes the title and
    // text and clicks OK, which ends the box and lets the blocked Print() go on.
    std::function<void()> answer = [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        shown << box->windowTitle() + ": " + box->text();
        box->button(QMessageBox::Ok)->click();
      }
    };
    // Print() does not return while the box is open, so the answer must come from a timer that
    // runs in the box's own event loop. Without it the test would hang.
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, answer);
    watch.start();
    app::DocumentDialog dialog(letter, letter, false);
    // Called directly, without showing the dialog.
    dialog.Print();
    watch.stop();
    // Comparing the whole list also demands that exactly one box appeared.
    QCOMPARE(shown, QStringList{QStringLiteral("Quillory: Print is out of paper.")});
  }
};

QTEST_MAIN(PrintDialogsTest)
#include "print_dialogs_test.moc"
