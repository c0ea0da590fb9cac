/*
 * Turns the stored printer configuration into text fields a window can show, and the edited fields
 * back into choices for the writer. A table of port types supplies both the labels and the
 * decision which port fields are passed on. Loading fills gaps with the defaults of SetupForm,
 * while saving leaves unneeded fields at the defaults of PrinterChoices.
 */
#include "tovaro/setdeck/setup_form.h"

#include "platform/text.h"
#include "printer_config/prn_config.h"

namespace quillory::setdeck {

const std::vector<PortTypeInfo>& PortTypes() {
  // A row's position must equal its type number, since PortTypeOf uses the number as the index.
  static const std::vector<PortTypeInfo> types = {
      {0, "The default device of the platform settings", false, false, false},
      {1, "Serial line at 57600 baud", true, false, false},
      {2, "Network printer (TCP)", false, false, true},
      {3, "Serial line at a chosen speed", true, true, false},
      {4, "File (Testout.txt in the device folder)", false, false, false},
      {5, "The system print spooler", false, false, false},
  };
  return types;
}

const PortTypeInfo& PortTypeOf(int type) {
  const auto& types = PortTypes();
  return type >= 0 && type < static_cast<int>(types.size()) ? types[static_cast<size_t>(type)] : types[2];
}

const std::vector<std::string>& LineSpeeds() {
  static const std::vector<std::string> speeds = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
  return speeds;
}

SetupForm LoadSetupForm() {
  SetupForm form;
  PrnConfig config;
  if (!ReadConfig(&config)) return form;
  form.driver = setup::DriverDisplayName(ToUtf8(config.driverLibrary));
  form.paper = ToUtf8(config.paperName);
  form.margin = ToUtf8(config.leftMargin);
  // A stored type outside 0 to 5, such as 9, becomes 2, the network printer, as in PortTypeOf.
  form.portType = config.portType >= 0 && config.portType <= 5 ? config.portType : 2;
  if (!config.portName.empty()) form.portName = ToUtf8(config.portName);
  if (!config.baudRate.empty()) form.baudRate = ToUtf8(config.baudRate);
  form.address = ToUtf8(config.remoteAddress);
  if (!config.remotePort.empty()) form.port = ToUtf8(config.remotePort);
  return form;
}

setup::PrinterChoices ChoicesOf(const SetupForm& form) {
  setup::PrinterChoices choices;
  choices.driver = form.driver;
  if (!form.paper.empty()) choices.paper = form.paper;
  if (!form.margin.empty()) choices.margin = form.margin;
  choices.portType = form.portType;
  const PortTypeInfo& type = PortTypeOf(form.portType);
  // Type 1 passes the port name but no speed, type 3 both, type 2 only address and port, and types
  // 0, 4 and 5 none of them.
  if (type.needsPortName) choices.portName = form.portName;
  if (type.needsSpeed) choices.baudRate = form.baudRate;
  if (type.needsHost) {
    choices.address = form.address;
    choices.port = form.port;
  }
  return choices;
}

setup::SetupOutcome SaveSetupForm(const SetupForm& form) { return setup::WritePrinterSetup(ChoicesOf(form)); }

} // namespace quillory::setdeck
