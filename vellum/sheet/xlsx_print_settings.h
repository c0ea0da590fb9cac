#pragma once
// What an Office Open XML workbook says about printing that the reader does
// not hand over, read as the archive is checked: the rows and columns each
// sheet repeats on every page (its print titles), its page order and
// fit-to-width, and which cell styles wrap their text.
#include "vellum/sheet/workbook.h"
#include "vellum/sheet/xml_check.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::vellum {

class XlsxPrintSettings {
public:
  XlsxPrintSettings();
  ~XlsxPrintSettings();
  XlsxPrintSettings(const XlsxPrintSettings&) = delete;
  XlsxPrintSettings& operator=(const XlsxPrintSettings&) = delete;

  // The observer for a part of the archive, or null for a part not read.
  XmlObserver* ObserverFor(std::string_view part);

  // By cell style number: whether it wraps.
  std::vector<char> WrappedStyles() const;
  // Puts each sheet's print titles, page order and fit-to-width into the
  // book read from the same file.
  void Apply(Workbook* book) const;

  struct Found;

private:
  std::unique_ptr<Found> found_;
  std::vector<std::unique_ptr<XmlObserver>> observers_;
};

// Print titles as a workbook names them ("Budget!$1:$2",
// "'My sheet'!$A:$A,'My sheet'!$1:$1"), into the sheet's layout.
void ParsePrintTitles(std::string_view titles, SheetLayoutInfo* layout);

} // namespace quillory::vellum
