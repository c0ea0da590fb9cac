/*
 * Composes the test page as plain lines and prints them through one job on the configured printer.
 * The line width measured on the open job sets how long the ruler is, so the text can be put
 * together only after the job is open. Printing stops at the first line that fails, the job is
 * closed either way, and the outcome carries the failing step in words.
 */
#include "tovaro/setdeck/test_page.h"

#include "platform/text.h"
#include "pressmark/pressmark.h"
#include "printer_setup/result_text.h"

namespace quillory::setdeck {

std::vector<std::string> RulerLines(int columns) {
  std::string tens, units;
  for (int c = 1; c <= columns; ++c) {
    // Column 10 shows 0 under a tens digit of 1; column 120 shows 0 under 2, as the hundreds are
    // dropped.
    units += static_cast<char>('0' + c % 10);
    tens += c % 10 == 0 ? static_cast<char>('0' + (c / 10) % 10) : ' ';
  }
  return {tens, units};
}

std::vector<std::string> TestPageLines(const setup::DriverDescription& driver, const std::string& paper,
                                       const std::string& margin, const std::string& port, int columns) {
  std::vector<std::string> lines = {
      "Quillory printer test page",
      "",
      "Printer: " + driver.printerName,
      "Driver: " + driver.library + (driver.version.empty() ? "" : " " + driver.version),
      "Paper: " + paper,
      "Margin: " + margin,
      "Port: " + port,
      "",
  };
  for (std::string& line : RulerLines(columns)) lines.push_back(std::move(line));
  return lines;
}

std::string PortDescription(int portType, const std::string& portName, const std::string& baudRate,
                            const std::string& address, const std::string& port) {
  switch (portType) {
  case 0: return "the default device";
  // Type 1 has a fixed speed, so `baudRate` is ignored.
  case 1: return "serial " + portName + " at 57600 baud";
  case 2: return "TCP " + address + ":" + port;
  case 3: return "serial " + portName + " at " + baudRate + " baud";
  case 4: return "the file Testout.txt";
  case 5: return "the system print spooler";
  default: return "port type " + std::to_string(portType);
  }
}

TestPageResult PrintTestPage(const setup::DriverDescription& driver, const std::string& paper,
                             const std::string& margin, const std::string& port) {
  TestPageResult outcome;
  auto failed = [&](int result, const char* step) {
    outcome.result = result;
    outcome.message = std::string("The test page could not be printed (") + step + "): " + setup::DescribeFailure(result);
    return outcome;
  };
  setup::ForgetFailureReason();
  PrnJob job = nullptr;
  if (int result = PagOpenByConfig(&job); result != 0) {
    // A failed open can leave a handle set; it is closed here since the function returns before
    // the common PagClose.
    if (job) PagClose(job);
    return failed(result, "opening the printer");
  }
  PagSetFont(job, 10, u"Courier New");
  // As many ruler columns as a line holds.
  int width = 0, height = 0, digit = 0;
  int columns = 40;
  // A width of 4800 with a digit of 60 gives 80 columns; a narrow line still gets 10, and 40 stays
  // if a measurement fails.
  if (PrnGetPageExtent(job, &width, &height) == 0 && PrnGetCharsWidth(job, u"0", 1, &digit) == 0 && digit > 0)
    columns = std::max(10, width / digit);
  int result = 0;
  for (const std::string& line : TestPageLines(driver, paper, margin, port, columns)) {
    const std::u16string wide = FromUtf8(line);
    if ((result = PagPrintLine(job, wide.c_str())) != 0) break;
  }
  if (result == 0) result = PagNewPage(job);
  // Closed even after a failed line, with its result kept apart so that the earlier failure is the
  // one reported.
  const int closed = PagClose(job);
  if (result != 0) return failed(result, "sending the page");
  if (closed != 0) return failed(closed, "finishing the page");
  return outcome;
}

} // namespace quillory::setdeck
