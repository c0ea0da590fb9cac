// Dialog 102 as the application opens it on a user's IMAP account: the
// store comes from the platform settings, the account is a real Dovecot on
// loopback, and the chosen message prints through the real report builder
// on a PCL printer writing to a file, read back from the stream. Nothing on
// the server is marked read by listing or printing.
#include "tests/support/test_support.h"
#include "tests/tovaro/core/mail/dovecot_server.h"
#include "tests/tovaro/core/mail/mail_fixture.h"
#include "tests/vellum/page_ink.h"
#include "tools/decoders/pcl_decoder.h"
#include "tovaro/app/mail_dialogs.h"
#include "tovaro/core/mail/mail_stores.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <map>

using namespace quillory;
using namespace quillory::tovaro;
namespace fs = std::filesystem;

namespace {

// Every message file of the server's Maildir by its unique name, with its
// flags ("" while it waits in new/).
std::map<std::string, std::string> MessageFlags(const fs::path& maildir) {
  std::map<std::string, std::string> flags;
  for (const auto& entry : fs::recursive_directory_iterator(maildir)) {
    const std::string folder = entry.path().parent_path().filename();
    if (!entry.is_regular_file() || (folder != "cur" && folder != "new")) continue;
    const std::string name = entry.path().filename();
    const size_t colon = name.find(":2,");
    const std::string relative = fs::relative(entry.path().parent_path().parent_path(), maildir).string();
    flags[relative + "/" + name.substr(0, colon)] = colon == std::string::npos ? "" : name.substr(colon + 3);
  }
  return flags;
}

int RowOf(QListWidget* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == text) return i;
  return -1;
}

} // namespace

class MailDialogImapTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }

  void printsAMessageFromAnImapAccountOnAPclPrinter() {
    test::DeviceRoot root;
    test::MessageBoxRecorder boxes;
    test::DovecotServer server;
    QVERIFY2(server.started(), server.failure().c_str());
    test::WriteTestConfig({.driver = u"drv-pcl.dll", .portType = 4, .paper = u"Letter (8.5 x 11)"});
    // The printer's texts in the Cyrillic code page, so a Russian message
    // prints in its own letters (a character the code page lacks prints as "?").
    root.WriteFile("platform.ini", "[mail]\nstore1=" + server.url() + "\nstore1.passwordfile=" +
                                       server.passwordFile().string() + "\ntimeout=10\n[text]\ncodepage=WINDOWS-1251\n");
    const auto before = MessageFlags(server.maildir());
    QVERIFY(!before.empty());

    // The stores as the application hands them to the dialog.
    app::MailPrintDialog dialog(mail::ConfiguredStores());
    auto* stores = dialog.findChild<QComboBox*>(QStringLiteral("1004"));
    auto* folders = dialog.findChild<QComboBox*>(QStringLiteral("1000"));
    auto* messages = dialog.findChild<QListWidget*>(QStringLiteral("1001"));
    auto* print = dialog.findChild<QPushButton*>(QStringLiteral("1005"));
    QVERIFY(stores && folders && messages && print);
    QVERIFY2(boxes.boxes().empty(), boxes.boxes().empty() ? "" : boxes.boxes()[0].text.c_str());
    QCOMPARE(stores->count(), 1);
    QCOMPARE(stores->currentText(), QString::fromStdString(server.url()));
    QCOMPARE(folders->currentText(), QStringLiteral("Inbox"));
    QCOMPARE(messages->count(), 9);
    QVERIFY(print->isEnabled());

    struct Case {
      QString subject;
      int headerRows;  // Subject, Date, From, To and Cc when there is one
      int bodyLines;   // lines with ink; an empty last line has none
    };
    const Case cases[] = {
        {QStringLiteral("Meeting notes"), 5, 1},
        // Unread on the server, cut short in its To header: no body at all.
        {QStringLiteral("Cut short"), 4, 0},
        // Unread too, in UTF-8 base64 with a final line feed: two lines of
        // Cyrillic and an empty one.
        {QString::fromUtf8("\u0417\u0430\u043a\u0430\u0437 \u211642 \u2014 \u043f\u043e\u0434\u0442\u0432\u0435\u0440\u0436\u0434\u0435\u043d\u0438\u0435"), 4, 2},
    };
    for (const Case& c : cases) {
      const int row = RowOf(messages, c.subject);
      QVERIFY2(row >= 0, qPrintable(c.subject));
      messages->setCurrentRow(row);
      std::error_code ignored;
      fs::remove(root.File("Testout.txt"), ignored);
      QTest::mouseClick(print, Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(dialog.findChild<app::MailPrintingDialog*>() == nullptr, 30000);
      QVERIFY2(boxes.boxes().empty(), boxes.boxes().empty() ? "" : boxes.boxes()[0].text.c_str());

      const decode::DecodeResult decoded = decode::DecodePcl(root.ReadFile("Testout.txt"));
      QVERIFY2(decoded.ok(), decoded.error.c_str());
      QCOMPARE(decoded.pages.size(), size_t(1));
      const decode::PageImage& page = decoded.pages[0];
      // One band of ink per header row and body line, every one starting in
      // the label column (the first fifth of the page), and each header row
      // with its value right of that column.
      const auto bands = test::InkBands(page);
      QCOMPARE(int(bands.size()), c.headerRows + c.bodyLines);
      QCOMPARE(int(test::InkBands(page, 0, -1, 0, page.width / 5 - 10).size()), c.headerRows + c.bodyLines);
      for (int i = 0; i < c.headerRows; ++i)
        QVERIFY2(!test::InkBands(page, bands[i].first, bands[i].last + 1, page.width / 5).empty(),
                 qPrintable(QStringLiteral("%1: header row %2 has no value").arg(c.subject).arg(i)));
    }

    // Listing and printing changed no flag: what was unread still is.
    QCOMPARE(MessageFlags(server.maildir()), before);
    int unread = 0;
    for (const auto& [name, flags] : before) unread += flags.find('S') == std::string::npos;
    QVERIFY(unread >= 2);
  }
};

QTEST_MAIN(MailDialogImapTest)
#include "mail_dialog_imap_test.moc"
