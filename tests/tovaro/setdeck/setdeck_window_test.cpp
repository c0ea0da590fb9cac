// setdeck's window: it writes the configuration `quillory setup` writes,
// reads it back, prints its test page, and names what keeps a printer from
// being reached.
#include "tests/support/program_run.h"
#include "tests/support/test_support.h"
#include "tovaro/setdeck/setup_window.h"
#include "tovaro/setdeck/test_page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

using namespace quillory;

namespace {

// Finds a child widget by its object name, which in this window is a number written as text.
// findChild also checks the type, so a QSpinBox asked for under the number of a QLineEdit gives
// null too. A miss is only logged and callers use the pointer directly, so number and type must
// both match the window.
template <typename T> T* Control(QWidget* window, const char* number) {
  T* control = window->findChild<T*>(QString::fromLatin1(number));
  if (!control) qWarning("no control %s", number);
  return control;
}

// Selects by a part of the entry's text, ignoring case, so "(drv-pcl)" finds an entry with more
// words around it. With no match the index is -1, which leaves the box without a selection.
void Choose(QComboBox* box, const QString& text) {
  const int at = box->findText(text, Qt::MatchContains);
  if (at < 0) qWarning("no choice %s", qPrintable(text));
  box->setCurrentIndex(at);
}

// One printer described twice: as entries in the window and as arguments for the command line. A
// null portName, speed or host, or a port of 0, tells Fill to leave that control as it stands.
struct Entry {
  const char* name;
  const char* driver; // as the driver list shows it
  int portType;
  const char* portName;
  const char* speed;
  const char* host;
  int port;
  std::vector<std::string> setupArgs; // the same printer for `quillory setup`
};

// A loopback port nothing listens on.
int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed sin_port asks the kernel for a free port, and getsockname then reads which one it
  // gave. listen is never called on the socket.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  // sin_port is in network byte order, while Entry and the window take the number in host order.
  return ntohs(address.sin_port);
}

void Fill(setdeck::SetupWindow& window, const Entry& e) {
  Choose(Control<QComboBox>(&window, "2001"), QString::fromLatin1(e.driver));
  Control<QComboBox>(&window, "2005")->setCurrentIndex(e.portType);
  if (e.portName) Control<QComboBox>(&window, "2006")->setCurrentText(QString::fromLatin1(e.portName));
  if (e.speed) Control<QComboBox>(&window, "2007")->setCurrentText(QString::fromLatin1(e.speed));
  if (e.host) Control<QLineEdit>(&window, "2008")->setText(QString::fromLatin1(e.host));
  if (e.port) Control<QSpinBox>(&window, "2009")->setValue(e.port);
}

} // namespace

// QTest runs each private slot as a test of its own, so a method moved out of this section would
// no longer run.
class SetdeckWindowTest : public QObject {
  Q_OBJECT

private slots:
  void writesWhatQuillorySetupWritesForTcpAndSerial() {
    // Both halves of a row must mean the same printer, because the resulting files are compared
    // byte for byte. Index 2 in the port type list goes with --port-type 2, and the speed "19200"
    // with --baud 19200.
    const Entry entries[] = {
        {"tcp", "(drv-pcl)", 2, nullptr, nullptr, "127.0.0.1", 9101,
         {"--driver", "drv-pcl", "--port-type", "2", "--address", "127.0.0.1", "--port", "9101"}},
        {"serial", "(drv-lineprinter)", 3, "COM2", "19200", nullptr, 0,
         {"--driver", "drv-lineprinter", "--port-type", "3", "--port-name", "COM2", "--baud", "19200"}},
    };
    const std::string quillory = test::BuiltProgram("quillory");
    for (const Entry& e : entries) {
      test::DeviceRoot root;
      test::MessageBoxRecorder boxes;
      {
        // The window lives only in this block, so it is gone before the file is read and the other
        // program runs.
        setdeck::SetupWindow window;
        Fill(window, e);
        // A click goes through the button's own connection, so the wiring is tested along with the
        // saving.
        QTest::mouseClick(Control<QAbstractButton>(&window, "2010"), Qt::LeftButton);
      }
      const std::string written = root.ReadFile("prnt.cfg");
      QVERIFY2(!written.empty(), e.name);
      const test::ProgramRun shown = test::RunProgram(quillory, {"setup", "--show"});
      QCOMPARE(shown.status, 0);
      if (e.host) QVERIFY(shown.output.find("127.0.0.1") != std::string::npos);
      if (e.portName) QVERIFY(shown.output.find("COM2") != std::string::npos);

      // Without this removal the comparison below could succeed on the window's own file even if
      // setup wrote nothing.
      std::filesystem::remove(root.File("prnt.cfg"));
      std::vector<std::string> args{"setup"};
      args.insert(args.end(), e.setupArgs.begin(), e.setupArgs.end());
      QCOMPARE(test::RunProgram(quillory, args).status, 0);
      QCOMPARE(root.ReadFile("prnt.cfg"), written); // the same bytes
      QCOMPARE(test::RunProgram(quillory, {"setup", "--show"}).output, shown.output);

      // The window opens on what is there now.
      setdeck::SetupWindow reopened;
      const setdeck::SetupForm form = reopened.Form();
      QCOMPARE(form.portType, e.portType);
      if (e.host) {
        QCOMPARE(form.address, std::string(e.host));
        QCOMPARE(form.port, std::to_string(e.port));
      }
      if (e.portName) {
        QCOMPARE(form.portName, std::string(e.portName));
        QCOMPARE(form.baudRate, std::string(e.speed));
      }
      // Saved: one box, and for the serial line a note if its device is missing now.
      QVERIFY(!boxes.boxes().empty());
      // Only the last box is compared, so a note shown before it does not matter.
      QCOMPARE(QString::fromStdString(boxes.boxes().back().text), QStringLiteral("The printer is set up."));
    }
  }

  void aChoiceThatCannotPrintIsRefusedAndNothingWritten() {
    test::DeviceRoot root;
    test::MessageBoxRecorder boxes;
    setdeck::SetupWindow window;
    // The host is "" and not null, so Fill does write it and replaces whatever address the field
    // held. Driver and port are filled in, which leaves the address as the thing to refuse.
    Fill(window, {"tcp without host", "(drv-pcl)", 2, nullptr, nullptr, "", 9100, {}});
    QVERIFY(!window.Save());
    QVERIFY(!std::filesystem::exists(root.File("prnt.cfg")));
    // Exactly one box: the refusal is not followed by a message of success.
    QCOMPARE(boxes.boxes().size(), size_t(1));
    QVERIFY2(boxes.boxes()[0].text.find("address") != std::string::npos, boxes.boxes()[0].text.c_str());
  }

  void testPageShowsTheDriverThePaperAndARuler() {
    test::DeviceRoot root;
    test::MessageBoxRecorder boxes;
    setdeck::SetupWindow window;
    Fill(window, {"file", "(drv-lineprinter)", 4, nullptr, nullptr, nullptr, 0, {}});
    // Read before printing, so that the paper named on the page can be compared with the one
    // chosen in the window.
    const setdeck::SetupForm form = window.Form();
    QTest::mouseClick(Control<QAbstractButton>(&window, "2011"), Qt::LeftButton);
    QCOMPARE(boxes.boxes().size(), size_t(0));

    std::vector<std::string> lines;
    const std::string printed = root.ReadFile("Testout.txt");
    // Cuts the page at each CR LF. What follows the last pair is dropped, so the closing form feed
    // does not become a line: "a\r\nb\r\n\f" gives "a" and "b".
    for (size_t at = 0; at < printed.size();) {
      size_t end = printed.find("\r\n", at);
      if (end == std::string::npos) break;
      lines.push_back(printed.substr(at, end - at));
      at = end + 2;
    }
    // Lines up to index 9 are read below, so a shorter page has to stop the test here.
    QVERIFY2(lines.size() >= 10, printed.c_str());
    QCOMPARE(lines[0], std::string("Quillory printer test page"));
    setup::DriverDescription driver;
    QVERIFY(setup::DescribeDriver("drv-lineprinter", &driver));
    QCOMPARE(lines[2], "Printer: " + driver.printerName);
    QCOMPARE(lines[4], "Paper: " + form.paper);
    QCOMPARE(lines[6], std::string("Port: the file Testout.txt"));
    // The ruler runs across the whole line, and not past it.
    const std::string units = lines[9];
    QVERIFY2(units.size() >= 70 && units.size() <= 80, units.c_str());
    // RulerLines is asked for the width measured on the page, so equality alone would accept any
    // width. The range check above is what holds it to 70 to 80.
    QCOMPARE(std::vector<std::string>({lines[8], lines[9]}), setdeck::RulerLines(static_cast<int>(units.size())));
    QVERIFY(printed.size() > 2 && printed.back() == '\f');
  }

  void aPrinterThatCannotBeReachedIsNamed() {
    const int closed = ClosedPort();
    // Two ways to fail: a name that does not resolve, since .invalid is a reserved top-level
    // domain, and an address that is valid but has no listener on the port.
    const std::pair<const char*, int> printers[] = {{"no-such-printer.invalid", 9100}, {"127.0.0.1", closed}};
    for (const auto& [host, port] : printers) {
      test::DeviceRoot root;
      test::MessageBoxRecorder boxes;
      test::SleepRecorder sleeps;
      setdeck::SetupWindow window;
      Fill(window, {"unreachable", "(drv-pcl)", 2, nullptr, nullptr, host, port, {}});
      QVERIFY(!window.PrintTest());
      QVERIFY(!boxes.boxes().empty());
      const std::string text = boxes.boxes().back().text;
      QVERIFY2(text.find(host) != std::string::npos, text.c_str());
      QVERIFY2(text.find(std::to_string(port)) != std::string::npos, text.c_str());
      // A find result of 0 means the text begins with this sentence; the same words further in
      // would fail.
      QVERIFY2(text.find("The test page could not be printed") == 0, text.c_str());
    }
  }
};

// Supplies main with the application object that widgets need. The .moc included after it holds
// the meta-object code for the Q_OBJECT class, which is declared in this source file and not in a
// header.
QTEST_MAIN(SetdeckWindowTest)
#include "setdeck_window_test.moc"
