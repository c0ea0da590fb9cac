// The mail printing dialogs under Qt Test: dialog 102 over the fixture
// Maildir and mbox file, printing through the application's binding to the
// recording report builder, and dialog 103's own controls.
#include "tests/support/test_support.h"
#include "tests/tovaro/core/mail/mail_fixture.h"
#include "tests/tovaro/shell/formwork_stub_library.h"
#include "tovaro/app/mail_dialogs.h"
#include "tovaro/core/mail/maildir_store.h"
#include "tovaro/core/mail/mbox_store.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <ctime>

using namespace quillory::tovaro;

namespace {

// Flattening the entries into one list lets a single QCOMPARE check their texts, their order and
// their number, and name the first that differs.
QStringList Items(QComboBox* combo) {
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
  return texts;
}

QStringList Items(QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// The order matters to the callers: the dialog lists the stores in reverse, so the mbox file,
// added last, becomes entry 0 and the Maildir entry 1. The dialog takes ownership of the stores.
std::vector<std::unique_ptr<mail::MailStore>> FixtureStores(const std::filesystem::path& maildir) {
  std::vector<std::unique_ptr<mail::MailStore>> stores;
  stores.push_back(std::make_unique<mail::MaildirStore>(maildir));
  stores.push_back(std::make_unique<mail::MboxStore>(quillory::test::FixtureMbox()));
  return stores;
}

// Chooses an entry as a user does.
void Choose(QComboBox* combo, int index) {
  // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so
  // the signal is emitted by hand once the index is in place.
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

} // namespace

class MailDialogTest : public QObject {
  Q_OBJECT
private slots:
  // Qt Test runs this once before the tests. With the zone fixed, dates turned into local time do
  // not depend on the machine; tzset() makes the C library take up the new value.
  void initTestCase() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }

  // Walks one dialog through a change of folder, a change of store and a print. The root, the
  // recorder and the folder are declared before the dialog, so they outlive it.
  void listsStoresFoldersAndMessagesAndPrintsTheChosenOne() {
    quillory::test::DeviceRoot root;
    quillory::test::MessageBoxRecorder boxes;
    quillory::test::TemporaryFolder folder;
    quillory::test::WriteFixtureMaildir(folder.path() / "Maildir");
    app::MailPrintDialog dialog(FixtureStores(folder.path() / "Maildir"));
    QCOMPARE(dialog.objectName(), QStringLiteral("102"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Lettrin"));
    auto* stores = dialog.findChild<QComboBox*>(QStringLiteral("1004"));
    auto* folders = dialog.findChild<QComboBox*>(QStringLiteral("1000"));
    auto* messages = dialog.findChild<QListWidget*>(QStringLiteral("1001"));
    auto* print = dialog.findChild<QPushButton*>(QStringLiteral("1005"));
    auto* exit = dialog.findChild<QPushButton*>(QStringLiteral("1006"));
    // findChild() gives null for a control that does not exist; QVERIFY leaves the test here,
    // before any of the pointers is used.
    QVERIFY(stores && folders && messages && print && exit);
    QCOMPARE(print->accessibleName(), QStringLiteral("Print"));
    QCOMPARE(exit->text(), QStringLiteral("Exit"));
    QCOMPARE(messages->accessibleName(), QStringLiteral("Messages:"));

    // The store list reads in the reverse of the stores' order; entry 0 is open.
    QCOMPARE(Items(stores), (QStringList{QString::fromStdString(quillory::test::FixtureMbox().string()),
                                         QString::fromStdString((folder.path() / "Maildir").string())}));
    QCOMPARE(Items(folders), (QStringList{"Inbox", "Drafts", "Outbox", "Sent Items", "Deleted"}));
    // Three entries: the comma belongs to the second subject.
    QCOMPARE(Items(messages), (QStringList{"Third", "Second, without a Date", "First in the box"}));
    QCOMPARE(messages->currentRow(), 0);
    QVERIFY(print->isEnabled());

    Choose(folders, 2); // Outbox: nothing there
    QVERIFY(Items(messages).isEmpty());
    QVERIFY(!print->isEnabled());

    // Entry 1 is the Maildir. The folder list stood at index 2 from the step before, so index 0
    // afterwards shows that a new store starts again at its first folder.
    Choose(stores, 1);
    QCOMPARE(folders->currentIndex(), 0);
    QCOMPARE(messages->count(), 9);
    QCOMPARE(messages->item(0)->text(), QStringLiteral("Two lines"));
    QVERIFY(print->isEnabled());
    // A row other than the preselected one, so that the print has to follow the selection. Its
    // subject is checked first because the rows and the To cell expected below belong to this
    // message.
    messages->setCurrentRow(3);
    QCOMPARE(messages->currentItem()->text(), QStringLiteral("Meeting notes"));

    // The log is read straight after the click, so the click must not return until the whole print
    // is over; "destroy" as the last entry confirms it.
    StubLibrary stub("formwork-recorder");
    QTest::mouseClick(print, Qt::LeftButton);
    const std::vector<std::string> log = stub.Log();
    QVERIFY(!log.empty());
    QCOMPARE(QString::fromStdString(log.front()), QStringLiteral("create"));
    int rows = 0;
    // The comparison counts as 1 or 0, so this sums the entries that are exactly "row".
    for (const auto& entry : log) rows += entry == "row";
    QCOMPARE(rows, 5); // Subject, Date, From, To, Cc
    // Both recipients stand in a single cell, joined by "; ".
    QVERIFY(std::find(log.begin(), log.end(), "cell sam@example.com; kim@example.com|80|0|Times New Roman|10|00|0") != log.end());
    QCOMPARE(QString::fromStdString(log.back()), QStringLiteral("destroy"));
    QVERIFY(boxes.boxes().empty());
    QVERIFY(dialog.findChild<app::MailPrintingDialog*>() == nullptr); // dialog 103 went away
  }

  // The folder "gone" is never created, so opening the store fails. The box is recorded while the
  // constructor runs, and the dialog still comes up, with no folders and Print disabled.
  void storeErrorsAreShownAndLeaveTheListsEmpty() {
    quillory::test::DeviceRoot root;
    quillory::test::MessageBoxRecorder boxes;
    quillory::test::TemporaryFolder folder;
    std::vector<std::unique_ptr<mail::MailStore>> stores;
    stores.push_back(std::make_unique<mail::MaildirStore>(folder.path() / "gone"));
    app::MailPrintDialog dialog(std::move(stores));
    QCOMPARE(boxes.boxes().size(), size_t(1));
    QCOMPARE(QString::fromStdString(boxes.boxes()[0].title), QStringLiteral("Quillory"));
    // The path differs from run to run, so the expected text is put together from the temporary
    // folder's own path.
    QCOMPARE(QString::fromStdString(boxes.boxes()[0].text),
             QStringLiteral("Unspecified error opening message store.\n\n%1: No such file or directory")
                 .arg(QString::fromStdString((folder.path() / "gone").string())));
    QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("1000"))->count(), 0);
    QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("1005"))->isEnabled());
  }

  void printingDialogPrintsOnceShownAndClosesItself() {
    quillory::test::DeviceRoot root;
    quillory::test::MessageBoxRecorder boxes;
    StubLibrary stub("formwork-recorder");
    // The 101 set here is expected twice below: as the dialog's result, and in words as the
    // message about paper.
    stub.Reset(101);
    mail::MailMessage message;
    message.subject = u"s";
    message.body = u"Hi\r\nBye";
    app::MailPrintingDialog printing(message);
    QCOMPARE(printing.objectName(), QStringLiteral("103"));
    QCOMPARE(printing.windowTitle(), QStringLiteral("Please Wait..."));
    QCOMPARE(printing.findChild<QLabel*>()->text(), QStringLiteral("Printing"));
    // exec() blocks until the dialog closes. Nothing here clicks or closes it, so it has to start
    // the print and finish by itself, or the test would hang.
    printing.exec();
    QCOMPARE(printing.result(), 101);
    QCOMPARE(boxes.boxes().size(), size_t(1));
    QCOMPARE(QString::fromStdString(boxes.boxes()[0].text), QStringLiteral("Print is out of paper."));
    QVERIFY(printing.findChild<QProgressBar*>() == nullptr); // destroyed after printing
    const auto log = stub.Log();
    // The body is split at the line feed only: "Hi\r\nBye" gives a first line that still carries
    // its carriage return.
    QVERIFY(std::find(log.begin(), log.end(), "text Hi\r|0|Times New Roman|10|00") != log.end());
  }
};

QTEST_MAIN(MailDialogTest)
#include "mail_dialog_test.moc"
