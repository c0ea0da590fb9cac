#pragma once
// What the printer set-up window holds, without the window: the choices
// read from "prnt.cfg", the port types and what each needs, the choices
// written back through the one shared writer, and the test page.
#include "printer_setup/setup_writer.h"

#include <string>
#include <vector>

namespace quillory::setdeck {

struct SetupForm {
  std::string driver;   // "drv-pcl"
  std::string paper;
  std::string margin;
  int portType = 2;
  std::string portName = "COM1";
  std::string baudRate = "9600";
  std::string address;
  std::string port = "9100";
};

struct PortTypeInfo {
  int type;
  const char* label;
  bool needsPortName; // a serial line
  bool needsSpeed;    // a serial line at a chosen speed
  bool needsHost;     // a TCP printer
};

// Port types 0 to 5, in order.
const std::vector<PortTypeInfo>& PortTypes();
const PortTypeInfo& PortTypeOf(int type);

// The form as "prnt.cfg" holds it now; the defaults when there is none.
SetupForm LoadSetupForm();

// The choices the form gives the writer: the driver, paper and margin, and
// the port fields the port type uses.
setup::PrinterChoices ChoicesOf(const SetupForm& form);

// Writes "prnt.cfg" through the shared writer.
setup::SetupOutcome SaveSetupForm(const SetupForm& form);

// The speeds a serial line offers.
const std::vector<std::string>& LineSpeeds();

} // namespace quillory::setdeck
