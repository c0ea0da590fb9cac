#pragma once
// Receives what a spreadsheet reader finds in a file (sheets, cells,
// shared strings, number formats, formula results) and builds the
// Workbook from it, within the load limits. Readers hand cells over in
// any order and may set a cell's format before or after its value.
#include "vellum/sheet/load_limits.h"
#include "vellum/sheet/workbook.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orcus::spreadsheet::iface {
class import_factory;
}

namespace quillory::vellum {

class WorkbookImport {
public:
  explicit WorkbookImport(const LoadLimits& limits);
  ~WorkbookImport();
  WorkbookImport(const WorkbookImport&) = delete;
  WorkbookImport& operator=(const WorkbookImport&) = delete;

  // What a reader fills.
  orcus::spreadsheet::iface::import_factory* factory();

  // Builds the workbook from everything received; false when a limit was
  // passed (the reader was stopped there).
  bool Finish(Workbook* book);
  bool overLimit() const;

  // Which cell styles wrap their text (by style number), for readers that
  // do not hand that over.
  void UseWrappedStyles(std::vector<char> wrapped);

  // A sheet filled directly, for the CSV reader: cells as text.
  int AddSheet(std::string_view name);
  // False once the cell limit is passed.
  bool AddText(int sheet, int32_t row, int32_t column, std::string_view text);

  struct Impl;
  struct Parts;

private:
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<Parts> parts_;
};

// Thrown through the reader when a limit is passed; deliberately not a
// std::exception, so a reader that catches those does not swallow it.
struct LoadLimitExceeded {};

} // namespace quillory::vellum
