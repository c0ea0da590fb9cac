// The application's window: its menu, its file browser and the platform's
// message boxes shown as Qt message boxes.
#include "platform/message_box.h"
#include "tests/support/test_support.h"
#include "tovaro/app/about_dialog.h"
#include "tovaro/app/file_browser.h"
#include "tovaro/app/main_window.h"
#include "tovaro/app/platform_hooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>

using namespace quillory::tovaro;

namespace {

// Calls answer with the next message box once it is shown.
void AnswerNextBox(std::function<void(QMessageBox*)> answer) {
  // Call this before the code that opens the box, since that call blocks until the box is
  // answered. The timer is on the heap because it must outlive this function; it deletes itself
  // after the first box, so each expected box needs a call of its own.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Stopped before the answer runs, because deleteLater() takes effect only once control is
      // back in an event loop; until then the timer could fire again and answer a second box.
      timer->stop();
      timer->deleteLater();
      answer(box);
    }
  });
  timer->start();
}

// Reads the top-level rows only, which is where the browser puts its entries.
QStringList Column(QTreeWidget* tree, int column) {
  QStringList texts;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(column);
  return texts;
}

} // namespace

class TovaroWindowTest : public QObject {
  Q_OBJECT
private slots:
  void toolsMenuHoldsTheCommandsInOrder() {
    quillory::test::DeviceRoot root;
    app::MainWindow window(root.path().string());
    auto* tools = window.menuBar()->findChild<QMenu*>(QStringLiteral("128"));
    QVERIFY(tools);
    QCOMPARE(tools->title(), QStringLiteral("&Tools"));
    QStringList entries;
    // Each command becomes its object name and its text, such as "32773 Exit", and a separator
    // becomes "-". One comparison then covers numbers, texts, order and grouping.
    for (QAction* action : tools->actions())
      entries << (action->isSeparator() ? QStringLiteral("-") : action->objectName() + " " + action->text());
    QCOMPARE(entries, (QStringList{"32771 Print Mail", "-", "32775 Printer Setup...", "32774 Remote Accounts...", "-",
                                   "57664 About Quillory", "32773 Exit"}));

    // The About box names the build's date: "Build: Dec 19 2026".
    app::AboutDialog about(&window);
    auto* build = about.findChild<QLabel*>(QStringLiteral("1005"));
    QVERIFY(build);
    // The day must have two digits. The standard __DATE__ macro writes a day below ten with a
    // space in front, as in "Dec  9 2026", which this pattern does not accept.
    QVERIFY2(QRegularExpression(QStringLiteral("^Build: [A-Z][a-z]{2} \\d{2} \\d{4}$")).match(build->text()).hasMatch(),
             qPrintable(build->text()));
  }

  void platformMessageBoxesAreQtBoxesAndAnswerTheCaller() {
    app::PlatformHooks hooks;
    QString title, text;
    int buttons = 0;
    // The variables are captured by reference and filled while qyMessageBox() is blocked below, so
    // they may be read only after it has returned.
    AnswerNextBox([&](QMessageBox* box) {
      title = box->windowTitle();
      text = box->text();
      buttons = box->buttons().size();
      box->button(QMessageBox::No)->click();
    });
    QCOMPARE(qyMessageBox(u"Replace the file?", u"QYFormwork", QY_MB_YESNO), int(QY_IDNO));
    QCOMPARE(title, QStringLiteral("QYFormwork"));
    QCOMPARE(text, QStringLiteral("Replace the file?"));
    QCOMPARE(buttons, 2);

    // The first timer removed itself with the first box, so the second box needs a new one.
    AnswerNextBox([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    QCOMPARE(qyMessageBox(u"Printed.", u"Quillory", QY_MB_OKCANCEL), int(QY_IDOK));
  }

  void browserListsTheFolderAndClimbsToTheRoot() {
    quillory::test::DeviceRoot root;
    // The unnamed stream is closed at the end of the statement, so the byte is on disk before the
    // browser reads the file's size.
    std::ofstream(root.File("b.txt")) << "b";
    std::ofstream(root.File("notes.bak")) << "n";
    std::filesystem::create_directory(root.File("Old"));
    app::MainWindow window(root.path().string());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    app::FileBrowser* browser = window.browser();
    QVERIFY(browser->isHeaderHidden());
    QCOMPARE(browser->columnCount(), 3);
    // "..", then folders, then files. notes.bak is in the folder but is left out of the list.
    QCOMPARE(Column(browser, 0), (QStringList{"..", "Old", "b.txt"}));
    QCOMPARE(browser->topLevelItem(2)->text(2), QStringLiteral("1b"));
    QVERIFY(browser->topLevelItem(0)->isSelected());
    QVERIFY(!browser->topLevelItem(0)->icon(0).isNull());
    QVERIFY(!browser->topLevelItem(2)->icon(0).isNull());

    // The name column takes what the date and size columns leave.
    window.resize(600, 400);
    // 112 is the sum of the two fixed columns, 65 + 47: a viewport 590 wide leaves 478 for the
    // names. The check is retried because the new size arrives through the event loop.
    QTRY_COMPARE(browser->columnWidth(0), browser->viewport()->width() - 112);
    QCOMPARE(browser->columnWidth(1), 65);
    QCOMPARE(browser->columnWidth(2), 47);

    // Enter on "Old" lists it; Enter on ".." climbs back.
    browser->setCurrentItem(browser->topLevelItem(1));
    QTest::keyClick(browser, Qt::Key_Return);
    QTRY_COMPARE(QString::fromStdString(browser->folder()), QString::fromStdString(root.path().string() + "/Old/"));
    QCOMPARE(Column(browser, 0), QStringList{".."});
    // No row is chosen first: a new listing starts on its first row, here "..", so Enter alone
    // climbs back.
    QTest::keyClick(browser, Qt::Key_Return);
    QTRY_COMPARE(QString::fromStdString(browser->folder()), QString::fromStdString(root.path().string() + "/"));
    // Climbing all the way ends at "/", which has no "..".
    for (int i = 0; i < 64 && browser->folder() != "/"; ++i) browser->ListFolder(ParentFolder(browser->folder()));
    // The loop gives up after 64 steps, so a climb that never reaches "/" fails here and does not
    // run for ever.
    QCOMPARE(QString::fromStdString(browser->folder()), QStringLiteral("/"));
    QVERIFY(!Column(browser, 0).contains(QStringLiteral("..")));
  }
};

QTEST_MAIN(TovaroWindowTest)
#include "tovaro_window_test.moc"
