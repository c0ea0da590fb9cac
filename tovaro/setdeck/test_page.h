#pragma once
// The set-up program's test page: the driver's name, the paper and margin,
// how the printer is reached, and a ruler of numbered columns across the
// line, printed through the page layer so text and graphical printers
// print it alike.
#include "printer_setup/driver_catalog.h"

#include <string>
#include <vector>

namespace quillory::setdeck {

// The page's lines for a line of `columns` characters.
std::vector<std::string> TestPageLines(const setup::DriverDescription& driver, const std::string& paper,
                                       const std::string& margin, const std::string& port, int columns);

// The ruler: a line of tens ("        1         2") and a line of units
// ("1234567890123...") across `columns` characters.
std::vector<std::string> RulerLines(int columns);

struct TestPageResult {
  int result = 0;       // the print manager's result, 0 when printed
  std::string message;  // what failed, naming the device, host and port, and why
};

// Prints the test page on the printer "prnt.cfg" names now.
TestPageResult PrintTestPage(const setup::DriverDescription& driver, const std::string& paper,
                             const std::string& margin, const std::string& port);

// How a configuration reaches its printer, in words ("TCP 192.168.1.20:9100").
std::string PortDescription(int portType, const std::string& portName, const std::string& baudRate,
                            const std::string& address, const std::string& port);

} // namespace quillory::setdeck
