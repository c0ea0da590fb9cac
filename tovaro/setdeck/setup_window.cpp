/*
 * Builds the dialog, fills it from the stored set-up, and writes or prints what the user picks.
 * drivers_ is read once and shares its order with the driver box, so a box index finds the
 * description whose papers, margins and modes are shown. Saving gathers the controls into a
 * SetupForm and passes it to the writer; the test page saves first, because it prints on the
 * stored configuration. The constructor creates the controls, connects the signals, and only then
 * selects the stored values, an order the handlers depend on.
 */
#include "tovaro/setdeck/setup_window.h"

#include "platform/message_box.h"
#include "tovaro/setdeck/test_page.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quillory::setdeck {
namespace {

// Hands back the control it was given, so one expression can create, number and store it.
template <typename Control> Control* Named(Control* control, const char* number, const QString& label) {
  control->setObjectName(QString::fromLatin1(number));
  control->setAccessibleName(label);
  return control;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Through the platform's message box, as every Quillory program tells its user.
void Tell(const QString& text, unsigned icon) {
  qyMessageBox(reinterpret_cast<const WCHAR*>(text.utf16()), u"Printer Setup", QY_MB_OK | icon);
}

void Fill(QComboBox* box, const std::vector<std::string>& items, const std::string& chosen) {
  box->clear();
  for (const std::string& item : items) box->addItem(Q(item));
  // findText gives -1 for a choice the list lacks, and the first item is then taken; with an empty
  // list no item is current.
  const int at = box->findText(Q(chosen));
  box->setCurrentIndex(at >= 0 ? at : 0);
}

} // namespace

SetupWindow::SetupWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("setdeck"));
  setWindowTitle(QStringLiteral("Printer Setup"));
  drivers_ = setup::ListDrivers();
  const SetupForm form = LoadSetupForm();

  driver_ = Named(new QComboBox, "2001", QStringLiteral("Driver"));
  for (const auto& driver : drivers_) driver_->addItem(Q(driver.printerName + " (" + driver.library + ")"));
  printerName_ = Named(new QLabel, "2012", QStringLiteral("Printer"));
  paper_ = Named(new QComboBox, "2002", QStringLiteral("Paper"));
  margin_ = Named(new QComboBox, "2003", QStringLiteral("Margin"));
  modes_ = Named(new QLabel, "2004", QStringLiteral("Print modes"));
  modes_->setToolTip(QStringLiteral("The print modes this driver offers"));
  modes_->setWordWrap(true);

  portType_ = Named(new QComboBox, "2005", QStringLiteral("Port"));
  // Added in the order of PortTypes, so the item index is the port type itself; ShowPortType and
  // Form read the index, not the item data.
  for (const PortTypeInfo& type : PortTypes()) portType_->addItem(QString::fromLatin1(type.label), type.type);
  portName_ = Named(new QComboBox, "2006", QStringLiteral("Serial port"));
  portName_->setEditable(true);
  for (int n = 1; n <= 9; ++n) portName_->addItem(QStringLiteral("COM%1").arg(n));
  speed_ = Named(new QComboBox, "2007", QStringLiteral("Speed"));
  for (const std::string& speed : LineSpeeds()) speed_->addItem(Q(speed));
  address_ = Named(new QLineEdit, "2008", QStringLiteral("Host"));
  address_->setPlaceholderText(QStringLiteral("printer.example.org or 192.168.1.20"));
  port_ = Named(new QSpinBox, "2009", QStringLiteral("TCP port"));
  port_->setRange(1, 65535);

  // The controls were made without a parent; adding them to these layouts gives them to the group
  // boxes, which the dialog takes over below, so nothing is deleted by hand.
  auto* printerGroup = new QGroupBox(QStringLiteral("Printer"));
  auto* printerForm = new QFormLayout(printerGroup);
  printerForm->addRow(QStringLiteral("&Driver:"), driver_);
  printerForm->addRow(QStringLiteral("Printer:"), printerName_);
  printerForm->addRow(QStringLiteral("&Paper:"), paper_);
  printerForm->addRow(QStringLiteral("&Margin:"), margin_);
  printerForm->addRow(QStringLiteral("Modes:"), modes_);
  auto* portGroup = new QGroupBox(QStringLiteral("Connection"));
  auto* portForm = new QFormLayout(portGroup);
  portForm->addRow(QStringLiteral("P&ort:"), portType_);
  portForm->addRow(QStringLiteral("&Serial port:"), portName_);
  portForm->addRow(QStringLiteral("Sp&eed:"), speed_);
  portForm->addRow(QStringLiteral("&Host:"), address_);
  portForm->addRow(QStringLiteral("TCP p&ort:"), port_);

  auto* buttons = new QDialogButtonBox;
  auto* save = Named(buttons->addButton(QStringLiteral("&Save"), QDialogButtonBox::AcceptRole), "2010",
                     QStringLiteral("Save"));
  auto* test = Named(buttons->addButton(QStringLiteral("Print &test page"), QDialogButtonBox::ActionRole), "2011",
                     QStringLiteral("Print test page"));
  auto* close = Named(buttons->addButton(QDialogButtonBox::Close), "2", QStringLiteral("Close"));
  save->setDefault(true);
  // Nothing here accepts the dialog, so it stays open after a save and a test page can follow.
  connect(save, &QPushButton::clicked, this, [this] {
    if (Save()) Tell(QStringLiteral("The printer is set up."), QY_MB_ICONINFORMATION);
  });
  connect(test, &QPushButton::clicked, this, [this] { PrintTest(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  if (drivers_.empty())
    layout->addWidget(new QLabel(QStringLiteral("No printer drivers are installed.")));
  layout->addWidget(printerGroup);
  layout->addWidget(portGroup);
  layout->addWidget(buttons);

  // Connected only now: a combo box emits currentIndexChanged when its first item is added, and
  // ShowDriver would then have run while paper_, margin_ and modes_ were still null.
  connect(driver_, &QComboBox::currentIndexChanged, this, &SetupWindow::ShowDriver);
  connect(portType_, &QComboBox::currentIndexChanged, this, &SetupWindow::ShowPortType);

  // What prnt.cfg holds now.
  int chosen = 0;
  for (size_t i = 0; i < drivers_.size(); ++i)
    if (drivers_[i].library == form.driver) chosen = static_cast<int>(i);
  driver_->setCurrentIndex(chosen);
  // Called directly because setCurrentIndex(0) emits nothing when the first item is already
  // current, and the paper and margin lists would stay empty.
  ShowDriver(chosen);
  // ShowDriver has just set the lists to their first items. The stored paper and margin are looked
  // up only if the stored driver was found, as they belong to that driver's lists.
  if (const auto* driver = CurrentDriver(); driver && driver->library == form.driver) {
    Fill(paper_, driver->papers, form.paper);
    Fill(margin_, driver->margins, form.margin);
  }
  portType_->setCurrentIndex(form.portType);
  portName_->setCurrentText(Q(form.portName));
  speed_->setCurrentText(Q(form.baudRate));
  address_->setText(Q(form.address));
  // Text that gives no positive number becomes 9100; a value above the box's range, such as 70000,
  // is held at 65535.
  port_->setValue(std::atoi(form.port.c_str()) > 0 ? std::atoi(form.port.c_str()) : 9100);
  ShowPortType();
}

const setup::DriverDescription* SetupWindow::CurrentDriver() const {
  const int index = driver_->currentIndex();
  // The pointer goes into drivers_, so it holds as long as that vector is unchanged; it is null
  // when no driver is listed.
  return index >= 0 && static_cast<size_t>(index) < drivers_.size() ? &drivers_[static_cast<size_t>(index)] : nullptr;
}

void SetupWindow::ShowDriver(int) {
  const setup::DriverDescription* driver = CurrentDriver();
  printerName_->setText(driver ? Q(driver->printerName + (driver->version.empty() ? "" : " " + driver->version))
                               : QString());
  Fill(paper_, driver ? driver->papers : std::vector<std::string>{}, {});
  Fill(margin_, driver ? driver->margins : std::vector<std::string>{}, {});
  QStringList modes;
  if (driver)
    for (const std::string& mode : driver->modes) modes << Q(mode);
  modes_->setText(modes.join(QStringLiteral(", ")));
}

void SetupWindow::ShowPortType() {
  const PortTypeInfo& type = PortTypeOf(portType_->currentIndex());
  portName_->setEnabled(type.needsPortName);
  speed_->setEnabled(type.needsSpeed);
  address_->setEnabled(type.needsHost);
  port_->setEnabled(type.needsHost);
}

SetupForm SetupWindow::Form() const {
  // Disabled fields are read as well; ChoicesOf drops those the port type has no use for.
  SetupForm form;
  if (const auto* driver = CurrentDriver()) form.driver = driver->library;
  form.paper = paper_->currentText().toStdString();
  form.margin = margin_->currentText().toStdString();
  form.portType = portType_->currentIndex();
  form.portName = portName_->currentText().trimmed().toStdString();
  form.baudRate = speed_->currentText().toStdString();
  form.address = address_->text().trimmed().toStdString();
  form.port = std::to_string(port_->value());
  return form;
}

bool SetupWindow::Save() {
  const setup::SetupOutcome outcome = SaveSetupForm(Form());
  if (outcome.fault != setup::SetupFault::kNone) {
    Tell(QStringLiteral("The printer was not set up: %1.").arg(Q(outcome.reason)), QY_MB_ICONWARNING);
    return false;
  }
  // Warnings are shown one by one but do not turn the success into a failure.
  for (const std::string& warning : outcome.warnings)
    Tell(QStringLiteral("Note: %1.").arg(Q(warning)), QY_MB_ICONINFORMATION);
  return true;
}

bool SetupWindow::PrintTest() {
  if (!Save()) return false;
  const SetupForm form = Form();
  // The paper, margin and port text passed here only label the page; the printer is opened from
  // the saved configuration.
  const TestPageResult printed =
      PrintTestPage(*CurrentDriver(), form.paper, form.margin,
                    PortDescription(form.portType, form.portName, form.baudRate, form.address, form.port));
  if (printed.result != 0) {
    Tell(Q(printed.message), QY_MB_ICONWARNING);
    return false;
  }
  return true;
}

} // namespace quillory::setdeck
