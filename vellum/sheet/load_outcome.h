#pragma once
// What became of reading a spreadsheet: read, refused, or not one at all.
#include <string>

namespace quillory::vellum {

struct LoadOutcome {
  enum class Status {
    kOk,
    kCannotOpen,  // missing, unreadable, damaged, or past a limit
    kUnsupported, // not a spreadsheet this renderer reads
  };
  Status status = Status::kOk;
  std::string reason; // what was wrong, for a person to read
  std::string format; // "OpenDocument", "Office Open XML", "Gnumeric", "Excel 2003 XML", "CSV"
  bool ok() const { return status == Status::kOk; }
};

} // namespace quillory::vellum
