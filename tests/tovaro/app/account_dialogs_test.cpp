// The account and conversion dialogs under Qt Test: the checks of Edit
// Account in their order, User Selection filled from a real conversion
// server, and Native Document Conversion's texts, its run against the
// server and its Cancel question.
#include "platform/system.h"
#include "platform/text.h"
#include "tests/support/conversion_server_fixture.h"
#include "tests/support/document_writers.h"
#include "tests/support/test_support.h"
#include "tovaro/app/account_dialogs.h"
#include "tovaro/app/conversion_dialog.h"
#include "tovaro/app/main_window.h"
#include "tools/decoders/pcl_decoder.h"
#include "tovaro/core/document_dispatch.h"
#include "tovaro/core/user_requests.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

using namespace quillory;
using namespace quillory::tovaro;

namespace {

// The cancel test expects this as its last box: a cancelled run still ends with the general
// failure text, after the one that names the cancel.
const QString kFailed = QString::fromStdU16String(kConversionFailed);

// Answers every message box while alive: records its text, and clicks
// what `choose` says (OK, or Yes when the box asks).
class BoxAnswerer {
public:
  using Choose = std::function<QMessageBox::StandardButton(const QString& text)>;
  // Polls for the active modal widget instead of hooking the dialogs. Timers keep firing in the
  // nested event loop of a modal box, so this also works while the test itself is blocked in a
  // click or in exec().
  explicit BoxAnswerer(Choose choose = nullptr) : choose_(std::move(choose)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // The box stays active until the queued click below has run, so a later tick can meet it
      // again; without the check against `last_` its text would be recorded twice.
      if (!box || box == last_) return;
      last_ = box;
      texts << box->text();
      captions << box->windowTitle();
      // Yes wins over OK when the box has it, so with no chooser every question is agreed to,
      // deletions included.
      QMessageBox::StandardButton button = box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
      if (choose_) {
        const QMessageBox::StandardButton chosen = choose_(box->text());
        // A choice the box has no button for is dropped. A chooser that returns No for everything
        // therefore still closes a box that only has OK.
        if (box->button(chosen)) button = chosen;
      }
      // Queued so that the tick returns before the click closes the box. With the box as context,
      // the call is dropped if the box is destroyed first.
      QTimer::singleShot(0, box, [box, button] { box->button(button)->click(); });
    });
    timer_.start(5);
  }
  // Grows over the answerer's whole life and is never cleared: a test that checks it twice sees
  // the earlier boxes too. `captions` runs parallel, the same index meaning the same box.
  QStringList texts;
  QStringList captions;

private:
  Choose choose_;
  QTimer timer_;
  // A QPointer turns null when its box is destroyed, so a new box that happens to get the same
  // address is not taken for the one already answered.
  QPointer<QMessageBox> last_;
};

// Finds a control anywhere below the dialog by object name, which here is its number as text. A
// control of another type counts as missing too. The result is then null, and the warning is the
// only hint before a caller that uses it directly crashes.
template <typename T>
T* Control(QWidget* dialog, const char* number) {
  T* control = dialog->findChild<T*>(QString::fromLatin1(number));
  if (!control) qWarning("no control %s", number);
  return control;
}

// Holds the connect loop's half-second waits until released.
class HeldWaits {
public:
  // The hook is set for the whole process, with this object as its user pointer, so only one
  // HeldWaits can be in use at a time.
  HeldWaits() { previous_ = qySetSleepHook(&HeldWaits::Hook, this); }
  ~HeldWaits() {
    // Wakes a held thread first; otherwise it would stay in the hook until its 20 second limit ran
    // out.
    Release();
    qySetSleepHook(nullptr, nullptr);
  }
  void Release() {
    // The flag changes under the mutex so that a thread between testing it and going to sleep
    // cannot miss the notification. It is never reset: waits that come after the release pass
    // straight through.
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  std::atomic<int> held{0};

private:
  static void Hook(void* user, uint32_t ms) {
    auto* self = static_cast<HeldWaits*>(user);
    // Only waits of exactly 500 ms are held. If the connect loop's pause changes, this number must
    // change with it, or the cancel test loses its grip on the loop.
    if (ms != 500) return;
    ++self->held;
    std::unique_lock lock(self->mutex_);
    // The predicate covers spurious wake-ups and a release that came before the wait. The 20
    // second limit keeps a failed test from hanging for good; after it the thread goes on as if
    // released.
    self->changed_.wait_for(lock, std::chrono::seconds(20), [self] { return self->released_; });
  }
  QySleepHook previous_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
};

} // namespace

// Qt Test runs each private slot as one test, with init() before and cleanup() after it, so every
// test starts on a device root of its own.
class AccountDialogsTest : public QObject {
  Q_OBJECT
private slots:
  void init() {
    root_ = std::make_unique<test::DeviceRoot>();
    root_->WriteFile("platform.ini", "[accounts]\npassword_key=Kx7-pQ2#zR9\n");
  }
  // The process-wide store outlives the single test, so it is closed while its device root still
  // exists. Qt Test calls this after a failed check as well, which keeps one failure from leaking
  // accounts into the next test.
  void cleanup() {
    AccountStore::Process().Close();
    root_.reset();
  }

  void editAccountChecksItsFieldsInOrder() {
    AccountStore store;
    QVERIFY(store.Open());
    app::EditAccountDialog dialog(-1, nullptr, store);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The numbers are object names. The label is checked through the accessible name, so this also
    // guards what a screen reader would say for each field.
    const struct {
      const char* number;
      const char* label;
    } fields[] = {{"1007", "Account Name:"}, {"1003", "IP or Host:"}, {"1004", "Port #"},
                  {"1005", "Login:"},        {"1006", "Password:"}};
    for (const auto& f : fields) {
      auto* edit = Control<QLineEdit>(&dialog, f.number);
      QVERIFY(edit);
      QCOMPARE(edit->accessibleName(), QString::fromLatin1(f.label));
    }
    QCOMPARE(Control<QLineEdit>(&dialog, "1006")->echoMode(), QLineEdit::Password);
    QVERIFY(Control<QLineEdit>(&dialog, "1008")->isReadOnly());
    QCOMPARE(Control<QPushButton>(&dialog, "1009")->text(), QStringLiteral("Select User"));

    // The port is left out while no user is selected either. Two checks could fail, and the box
    // that appears shows that the port's comes first.
    QTest::keyClicks(Control<QLineEdit>(&dialog, "1007"), "Office");
    QTest::keyClicks(Control<QLineEdit>(&dialog, "1003"), "10.1.1.5");
    QTest::keyClicks(Control<QLineEdit>(&dialog, "1005"), "admin");
    QTest::keyClicks(Control<QLineEdit>(&dialog, "1006"), "secret");
    {
      // Each press of OK gets its own answerer, so the second list holds only the second box.
      BoxAnswerer boxes;
      QTest::mouseClick(Control<QPushButton>(&dialog, "1"), Qt::LeftButton);
      QTRY_COMPARE(boxes.texts, QStringList{"Port cannot be empty."});
      QCOMPARE(boxes.captions, QStringList{"Quillory"});
    }
    QTest::keyClicks(Control<QLineEdit>(&dialog, "1004"), "9a3b0c0");
    QCOMPARE(Control<QLineEdit>(&dialog, "1004")->text(), QStringLiteral("9300")); // digits only
    {
      BoxAnswerer boxes;
      QTest::mouseClick(Control<QPushButton>(&dialog, "1"), Qt::LeftButton);
      QTRY_COMPARE(boxes.texts, QStringList{"Must Select a User."});
    }
    // A refused OK must neither close the dialog nor leave a half-made account behind.
    QVERIFY(dialog.isVisible());
    QCOMPARE(store.Count(), 0);
  }

  // Manage Accounts: Add runs Edit Account, whose Select User picks a user
  // from the real server; the first account is the default; Delete asks.
  void manageAccountsAddsPicksAUserAndDeletes() {
    test::SleepRecorder sleeps;
    test::ConversionServerFixture server;
    ServerSettings settings = server.ClientSettings();
    int32_t jane = 0;
    // jane is the only user made on the server, which is why taking row 0 in the selection dialog
    // is enough to pick her.
    QCOMPARE(CreateServerUser(settings, u"jane", u"pw", &jane), 0);
    AccountStore store;
    app::ManageAccountsDialog dialog(nullptr, store);
    dialog.show();
    auto* list = Control<QListWidget>(&dialog, "1000");
    QCOMPARE(list->count(), 0);

    // The user at the keyboard: fills Edit Account, picks jane, presses OK.
    QTimer user;
    // Works in three steps, told apart by the active dialog and by properties set on it: fill 136
    // and press Select User, pick a row in 142 once the server's list has arrived, then press OK
    // in 136 once 1008 shows the user. The properties stop the 5 ms ticks from repeating a step.
    // Message boxes match no branch and are left to `boxes`.
    QObject::connect(&user, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      if (modal->objectName() == QStringLiteral("136") && !modal->property("filled").toBool()) {
        modal->setProperty("filled", true);
        // The blanks around the name are deliberate: the list must show "Office (Default)", so
        // they have to be trimmed on the way.
        Control<QLineEdit>(modal, "1007")->setText(QStringLiteral(" Office "));
        Control<QLineEdit>(modal, "1003")->setText(QStringLiteral("127.0.0.1"));
        Control<QLineEdit>(modal, "1004")->setText(QString::number(server.port()));
        Control<QLineEdit>(modal, "1005")->setText(QStringLiteral("admin"));
        Control<QLineEdit>(modal, "1006")->setText(QStringLiteral("s3cret-pass"));
        // The click opens another modal dialog and returns only when that closes. Run inside this
        // tick it would block the timer, which does not fire again while its own timeout is being
        // handled, and nobody would pick the user.
        QTimer::singleShot(0, modal, [modal] { Control<QPushButton>(modal, "1009")->click(); });
      } else if (modal->objectName() == QStringLiteral("142") &&
                 Control<QListWidget>(modal, "1010")->count() > 0 && !modal->property("picked").toBool()) {
        modal->setProperty("picked", true);
        Control<QListWidget>(modal, "1010")->setCurrentRow(0);
        QTimer::singleShot(0, modal, [modal] { Control<QPushButton>(modal, "1")->click(); });
      } else if (modal->objectName() == QStringLiteral("136") &&
                 !Control<QLineEdit>(modal, "1008")->text().isEmpty() && !modal->property("done").toBool()) {
        modal->setProperty("done", true);
        QTimer::singleShot(0, modal, [modal] { Control<QPushButton>(modal, "1")->click(); });
      }
    });
    user.start(5);
    BoxAnswerer boxes;
    // Returns only when Edit Account has closed, so the timer and the answerer must already be
    // running. The results below need no waiting for the same reason.
    QTest::mouseClick(Control<QPushButton>(&dialog, "1001"), Qt::LeftButton);
    user.stop();
    QCOMPARE(boxes.texts, QStringList{});
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Office (Default)"));
    const AccountRecord made = *store.Get(0);
    QCOMPARE(made.userId, jane);
    QCOMPARE(made.userName, std::u16string(u"jane"));
    QCOMPARE(made.port, int32_t(server.port()));
    std::string why;
    // The fallback "-" makes a failed read show up as a plain mismatch instead of an access to an
    // empty optional.
    QCOMPARE(store.ReadPassword(0, &why).value_or(u"-"), std::u16string(u"s3cret-pass"));

    // A list widget keeps its current item apart from its selection. Both are cleared so that the
    // dialog finds nothing chosen whichever of them it asks.
    list->clearSelection();
    list->setCurrentItem(nullptr);
    // Both buttons need a chosen row, so the same text is expected twice, once for each press.
    QTest::mouseClick(Control<QPushButton>(&dialog, "1002"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(&dialog, "1004"), Qt::LeftButton);
    QCOMPARE(boxes.texts, (QStringList{"Must select an item from the list.", "Must select an item from the list."}));
    list->setCurrentRow(0);
    // The answerer says Yes to "Delete Account?", so the row is gone when the click returns.
    QTest::mouseClick(Control<QPushButton>(&dialog, "1002"), Qt::LeftButton);
    QCOMPARE(boxes.texts.last(), QStringLiteral("Delete Account?"));
    QCOMPARE(list->count(), 0);
    QVERIFY(std::filesystem::exists(store.PasswordPath(made.id))); // the password file stays
    QTest::mouseClick(Control<QPushButton>(&dialog, "1005"), Qt::LeftButton);
    QVERIFY(!store.IsOpen()); // saved and closed when the dialog ends
    QCOMPARE(root_->ReadFile("Program Files/Harborlane/HBXAccountDB"), std::string());
  }

  void userSelectionListsTheServersUsers() {
    test::SleepRecorder sleeps;
    test::ConversionServerFixture server;
    ServerSettings settings = server.ClientSettings();
    int32_t bob = 0, alice = 0;
    QCOMPARE(CreateServerUser(settings, u"bob", u"pw", &bob), 0);
    QCOMPARE(CreateServerUser(settings, u"Alice", u"pw", &alice), 0);
    const app::ServerFields fields{"127.0.0.1", QString::number(server.port()), "admin", "s3cret-pass"};

    app::UserSelectionDialog dialog(fields);
    auto* list = Control<QListWidget>(&dialog, "1010");
    QVERIFY(list && list->isHidden());
    dialog.show();
    // The fetch runs against a real server while the dialog is shown, so its end is polled for.
    // The labels and buttons checked next have their final state only after that.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.fetching() && list->isVisible(), 10000);
    QVERIFY(Control<QLabel>(&dialog, "1058")->isHidden());
    QVERIFY(Control<QLabel>(&dialog, "1060")->isHidden());
    QVERIFY(Control<QLabel>(&dialog, "1059")->isVisible());
    QVERIFY(Control<QPushButton>(&dialog, "1050")->isVisible());
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    QCOMPARE(names, (QStringList{"bob", "Alice"})); // as the server sent them
    // Row 1 is used rather than 0, so a dialog that returned the first user whatever the choice
    // would fail: the id must be Alice's, not bob's.
    list->setCurrentRow(1);
    QTest::mouseClick(Control<QPushButton>(&dialog, "1"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.userId(), alice);
    QCOMPARE(dialog.userName(), QStringLiteral("Alice"));
  }

  void userSelectionOffersANewUserWhenTheServerHasNone() {
    test::SleepRecorder sleeps;
    test::ConversionServerFixture server;
    const app::ServerFields fields{"127.0.0.1", QString::number(server.port()), "admin", "s3cret-pass"};
    {
      // Declines the offer, so no user is made and the list stays empty.
      BoxAnswerer boxes([](const QString&) { return QMessageBox::No; });
      app::UserSelectionDialog dialog(fields);
      dialog.show();
      QTRY_VERIFY_WITH_TIMEOUT(Control<QListWidget>(&dialog, "1010")->isVisible(), 10000);
      QTRY_COMPARE(boxes.texts, QStringList{"No Users Available. Create a New One?"});
      QCOMPARE(Control<QListWidget>(&dialog, "1010")->count(), 0);
    }

    // A wrong password: the session's text, then the dialog's, and it ends.
    BoxAnswerer refused;
    app::UserSelectionDialog wrong({"127.0.0.1", QString::number(server.port()), "admin", "wrong"});
    // Attached before show(), because the dialog closes by itself and a spy set up later could
    // miss the signal.
    QSignalSpy finished(&wrong, &QDialog::finished);
    wrong.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(refused.texts, (QStringList{"Server authorization failed", "Failed to retrieve User List."}));
    QCOMPARE(wrong.result(), int(QDialog::Rejected));
  }

  // The dialog is never shown or run. Progress records go straight into Apply(): file name, bytes
  // done, total, and whether it is a download. 2048 bytes read as "2 KBytes" (2048 / 1024), while
  // 999 stays in bytes.
  void conversionDialogShowsSizesAndCounters() {
    AccountStore store;
    app::ConversionDialog dialog(QStringLiteral("/tmp/a.doc"), kConvertWordDocument, nullptr, store);
    ProgressTexts texts;
    dialog.Apply(texts.Next({u"a.doc", 0, 2048, false}));
    QCOMPARE(Control<QLabel>(&dialog, "1009")->text(), QStringLiteral("File Size: 2 KBytes"));
    QCOMPARE(Control<QLabel>(&dialog, "1005")->text(), QStringLiteral("Bytes Sent - 0"));
    QCOMPARE(Control<QProgressBar>(&dialog, "1003")->maximum(), 2048);
    dialog.Apply(texts.Next({u"a.doc", 2048, 2048, false}));
    QCOMPARE(Control<QProgressBar>(&dialog, "1003")->value(), 2048);
    QCOMPARE(Control<QLabel>(&dialog, "1005")->text(), QStringLiteral("Bytes Sent - 2048"));
    QCOMPARE(Control<QLabel>(&dialog, "1011")->text(), QStringLiteral("Uploading document to Quillory Remote"));
    // The change to downloading brings a new file and total, so the bar must start again at 0 with
    // 999 as its maximum, not keep the upload's 2048.
    dialog.Apply(texts.Next({u"a.psw", 0, 999, true}));
    QCOMPARE(Control<QLabel>(&dialog, "1011")->text(), QStringLiteral("Downloading converted document..."));
    QCOMPARE(Control<QLabel>(&dialog, "1009")->text(), QStringLiteral("File Size: 999 Bytes"));
    QCOMPARE(Control<QProgressBar>(&dialog, "1003")->maximum(), 999);
    QCOMPARE(Control<QProgressBar>(&dialog, "1003")->value(), 0);
    dialog.Apply(texts.Next({u"a.psw", 999, 999, true}));
    QCOMPARE(Control<QLabel>(&dialog, "1005")->text(), QStringLiteral("Bytes Recvd - 999"));
    QCOMPARE(Control<QPushButton>(&dialog, "2")->accessibleName(), QStringLiteral("Cancel"));
  }

  void conversionDialogConvertsWithTheDefaultAccount() {
    test::SleepRecorder sleeps;
    test::ConversionServerFixture server;
    // The dialog below is given no store, so the account has to be in the process-wide one for it
    // to be found.
    AccountStore& store = AccountStore::Process();
    QVERIFY(store.Open());
    const int at = store.Add({1, u"Shop", u"127.0.0.1", server.port(), u"admin", 0, u"", 1});
    QCOMPARE(store.WritePassword(u"s3cret-pass", at), std::string());
    root_->WriteFile("report.pdf", test::MakePdf({{"Quarterly report"}}));

    BoxAnswerer boxes;
    app::ConversionDialog dialog(QString::fromStdString(root_->File("report.pdf").string()), kConvertPdfDocument);
    // exec() returns once the conversion has ended, so the texts and the file can be compared
    // without waiting.
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(boxes.texts, QStringList{});
    // The dialog reports a device path with backslashes; the same file is read below as
    // QYTTemp/report.txt under the device root.
    QCOMPARE(dialog.convertedFiles(), std::vector<std::u16string>{u"\\QYTTemp\\report.txt"});
    QCOMPARE(Control<QLabel>(&dialog, "1010")->text(), QStringLiteral("report.pdf"));
    QCOMPARE(Control<QLabel>(&dialog, "1011")->text(), QStringLiteral("Downloading converted document..."));
    // "Quarterly report" has 16 characters and the line feed makes 17, the size of the file
    // compared below.
    QCOMPARE(Control<QLabel>(&dialog, "1009")->text(), QStringLiteral("File Size: 17 Bytes"));
    QCOMPARE(Control<QLabel>(&dialog, "1005")->text(), QStringLiteral("Bytes Recvd - 17"));
    QCOMPARE(root_->ReadFile("QYTTemp/report.txt"), std::string("Quarterly report\n"));
  }

  void conversionDialogCancelsOnlyOnYes() {
    AccountStore& store = AccountStore::Process();
    QVERIFY(store.Open());
    // The account points at a loopback port where the test starts no server, so the dialog stays
    // in its connection attempts long enough to be cancelled.
    const int at = store.Add({1, u"Nobody there", u"127.0.0.1", 1, u"admin", 0, u"", 1});
    QCOMPARE(store.WritePassword(u"pw", at), std::string());
    root_->WriteFile("a.pdf", test::MakePdf({{"x"}}));

    HeldWaits waits; // the connection attempts wait until the user has answered
    int questions = 0;
    // Only the cancel question is counted: No the first time, Yes the second. Other boxes get OK
    // and must not advance the count, or the answers would shift.
    BoxAnswerer boxes([&](const QString& text) {
      if (text != QStringLiteral("Are you sure you want to cancel document conversion?")) return QMessageBox::Ok;
      return ++questions == 1 ? QMessageBox::No : QMessageBox::Yes;
    });
    app::ConversionDialog dialog(QString::fromStdString(root_->File("a.pdf").string()), kConvertPdfDocument);
    QSignalSpy answered(&dialog, &app::ConversionDialog::cancelAnswered);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    // Cancel is pressed only after the first attempt is on screen, so that it meets a run already
    // under way.
    QTRY_COMPARE(Control<QLabel>(&dialog, "1009")->text(), QStringLiteral("Connect attempt [1]..."));
    QTest::mouseClick(Control<QPushButton>(&dialog, "2"), Qt::LeftButton);
    // The signal shows that the answer has been handled; reading the cancel flag earlier could
    // pass just because the question was still open.
    QTRY_COMPARE(answered.count(), 1);
    QVERIFY(!dialog.conversion().cancelRequested()); // No: it goes on
    QTest::mouseClick(Control<QPushButton>(&dialog, "2"), Qt::LeftButton);
    QTRY_COMPARE(answered.count(), 2);
    QVERIFY(dialog.conversion().cancelRequested());
    QCOMPARE(boxes.captions.last(), QStringLiteral("Cancel Document Conversion"));
    // The held connection thread can act on the cancel request only now. Without the release the
    // run could stand in the hook for up to 20 seconds, past the 10 second limit below.
    waits.Release();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The first two boxes are the two cancel questions; what follows them is how the run itself
    // ended.
    QCOMPARE(boxes.texts.mid(2), (QStringList{"User Cancelled Operation", kFailed}));
    QVERIFY(!dialog.succeeded());
  }

  // A .pdf and a .doc tapped in the file browser: converted through dialog
  // 143, printed through dialog 130 as the same words would print, the
  // download folder gone afterwards.
  void tappedDocumentsConvertAndPrint() {
    test::SleepRecorder sleeps;
    test::ConversionServerFixture server;
    // The installation's default host lies in a range reserved for documentation and is not the
    // fixture's server. The conversions can only succeed through the user's own account.
    root_->WriteFile("platform.ini",
                     "[accounts]\npassword_key=Kx7-pQ2#zR9\ndefault_host=192.0.2.1\ndefault_login=office\n"
                     "default_password=office-pass\ndefault_user=handheld\n");
    test::WriteTestConfig({u"drv-pcl.dll", 4});
    AccountStore& store = AccountStore::Process();
    QVERIFY(store.Open());
    const int at = store.Add({1, u"Shop", u"127.0.0.1", server.port(), u"admin", 0, u"", 1});
    QCOMPARE(store.WritePassword(u"s3cret-pass", at), std::string());
    root_->WriteFile("docs/report.pdf", test::MakePdf({{"Quarterly report", "All is well"}}));
    root_->WriteFile("docs/letter.doc", test::MakeWordDocument({"Hello from Word", "Kind regards"}));
    // The same words in formats that are printed without a conversion. Their pages are the
    // reference for the converted documents.
    root_->WriteFile("expected/report.txt", "Quarterly report\nAll is well\n");
    root_->WriteFile("expected/letter.psw",
                     "<html><head><title>letter</title></head><body><p>Hello from Word</p><p>Kind regards</p></body>"
                     "</html>");

    // Dialog 130 prints without the file name; every message is answered.
    QStringList dialogs;
    // Handles only the print dialog, once for each instance through its "answered" property, and
    // notes the document it shows before pressing print.
    QTimer printer;
    QObject::connect(&printer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || modal->objectName() != QStringLiteral("130") || modal->property("answered").toBool()) return;
      modal->setProperty("answered", true);
      dialogs << modal->findChild<QLabel*>(QStringLiteral("1002"))->text();
      // The names differ between a document and its reference, such as report.pdf and report.txt,
      // so a printed name would make the pages differ too.
      if (auto* name = modal->findChild<QAbstractButton*>(QStringLiteral("1000"))) name->setChecked(false);
      auto* print = modal->findChild<QPushButton*>(QStringLiteral("1003"));
      QTimer::singleShot(0, print, [print] { print->click(); });
    });
    printer.start(5);
    BoxAnswerer boxes;
    app::MainWindow window(root_->path().string());
    // Removes the previous output first, so a print that writes nothing cannot pass with the pages
    // of the one before. A stream that cannot be decoded gives no pages and fails the size check.
    const auto printed = [&](const std::string& file) {
      std::filesystem::remove(root_->File("Testout.txt"));
      window.OpenDocumentFile(root_->File(file).string());
      decode::DecodeResult decoded = decode::DecodePcl(root_->ReadFile("Testout.txt"));
      return decoded.ok() ? decoded.pages : std::vector<decode::PageImage>{};
    };
    // The document is printed before its reference in each round, which gives the order of the
    // four paths expected in `dialogs`.
    for (const auto& [document, expected] : {std::pair{"docs/report.pdf", "expected/report.txt"},
                                             std::pair{"docs/letter.doc", "expected/letter.psw"}}) {
      const auto pages = printed(document);
      QVERIFY(!std::filesystem::exists(root_->File("QYTTemp"))); // cleared after printing
      const auto reference = printed(expected);
      QCOMPARE(pages.size(), size_t{1});
      QCOMPARE(reference.size(), size_t{1});
      // Two blank pages would also be equal, so the page must have ink before the comparison means
      // anything.
      QVERIFY(!pages[0].IsBlank());
      QVERIFY2(pages[0].bits == reference[0].bits, "the page differs from one printed with the document's words");
    }
    // Dialog 130 shows the document tapped, not the converted file.
    QCOMPARE(dialogs, (QStringList{QString::fromStdString(root_->File("docs/report.pdf").string()),
                                   QString::fromStdString(root_->File("expected/report.txt").string()),
                                   QString::fromStdString(root_->File("docs/letter.doc").string()),
                                   QString::fromStdString(root_->File("expected/letter.psw").string())}));
    QCOMPARE(boxes.texts, QStringList{});
    // The installation's account was made beside the user's, which stays the default.
    QCOMPARE(store.Count(), 2);
    // The installation's account comes second because the user's was added before the window was
    // made; index 0 must remain the default.
    QCOMPARE(store.Get(1)->name, std::u16string(u"Quillory Remote"));
    QCOMPARE(store.DefaultIndex(), 0);
  }

private:
  // Set only between init() and cleanup(); the tests rely on it being there and do not check it.
  std::unique_ptr<test::DeviceRoot> root_;
};

// Supplies main() with the application object the widgets need. The .moc include must follow the
// class, because Q_OBJECT is used in a source file and its generated code has to see the full
// definition.
QTEST_MAIN(AccountDialogsTest)
#include "account_dialogs_test.moc"
