#pragma once
// Reads an OpenDocument spreadsheet's content.xml and styles.xml as the
// archive check unpacks them: every cell with the value its own attributes
// give (floats, currencies, percentages, dates, times, truth values, text;
// never a formula's text), its number style turned into a format code the
// number formatter shows, its font, alignment and wrapping; column widths,
// hidden rows and columns, merged cells, the header rows and columns that
// repeat on every page, and the page order and fit-to-width of the sheet's
// page style.
#include "vellum/sheet/load_limits.h"
#include "vellum/sheet/workbook.h"
#include "vellum/sheet/xml_check.h"

#include <memory>
#include <string>
#include <string_view>

namespace quillory::vellum {

class OdsReader {
public:
  explicit OdsReader(const LoadLimits& limits);
  ~OdsReader();
  OdsReader(const OdsReader&) = delete;
  OdsReader& operator=(const OdsReader&) = delete;

  // The observer for a part of the archive, or null for a part not read.
  XmlObserver* ObserverFor(std::string_view part);

  // The workbook from both parts; false when a limit was passed.
  bool Finish(Workbook* book);

  struct State;

private:
  std::unique_ptr<State> state_;
  std::unique_ptr<XmlObserver> styles_;
  std::unique_ptr<XmlObserver> content_;
};

} // namespace quillory::vellum
