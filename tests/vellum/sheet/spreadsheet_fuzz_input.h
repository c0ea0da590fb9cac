#pragma once
// How the spreadsheet fuzzer reads its input: the first byte picks where the
// rest goes, so that mutations reach the XML readers inside sound archives
// (whose checksums a mutated archive would never match) as well as the
// archive and format checks themselves.
#include "tests/support/spreadsheet_writers.h"

#include <string>
#include <string_view>

namespace quillory::test {

enum class FuzzTarget : unsigned char {
  kFile = 0,        // the rest is the whole file
  kOdsContent = 1,  // the rest is content.xml of an OpenDocument spreadsheet
  kXlsxSheet = 2,   // the rest is the first worksheet of an Office Open XML workbook
  kXlsxStyles = 3,  // the rest is the styles (number formats) of that workbook
  kXlsxStrings = 4, // the rest is its shared strings
  kOdsStyles = 5,   // the rest is styles.xml of the OpenDocument spreadsheet
  kXlsxRelationships = 6, // the rest is the workbook's relationships (xl/_rels/workbook.xml.rels)
};
inline constexpr int kFuzzTargets = 7;

// A small book the wrapped parts go into.
inline Book FuzzBook() {
  Book book = BudgetBook();
  book.sheets[0].rows.resize(12);
  return book;
}

// The book's parts, stored rather than deflated so that building an input
// takes no time; `name` takes `content`, deflated.
inline std::string Wrapped(bool xlsx, const std::string& name, const std::string& content) {
  static const std::vector<ZipEntry> kXlsx = XlsxArchiveParts(FuzzBook());
  static const std::vector<ZipEntry> kOds = OdsArchiveParts(FuzzBook());
  std::vector<ZipEntry> parts = xlsx ? kXlsx : kOds;
  bool found = false;
  for (ZipEntry& part : parts) {
    part.deflate = part.name == name;
    if (part.deflate) part.data = content;
    found = found || part.deflate;
  }
  if (!found) parts.emplace_back(name, content);
  return MakeZip(parts);
}

// The file the fuzzer loads for an input.
inline std::string FuzzFile(std::string_view input) {
  if (input.empty()) return {};
  const auto target = static_cast<FuzzTarget>(static_cast<unsigned char>(input[0]) % kFuzzTargets);
  const std::string rest(input.substr(1));
  switch (target) {
  case FuzzTarget::kFile: break;
  case FuzzTarget::kOdsContent: return Wrapped(false, "content.xml", rest);
  case FuzzTarget::kXlsxSheet: return Wrapped(true, "xl/worksheets/sheet1.xml", rest);
  case FuzzTarget::kXlsxStyles: return Wrapped(true, "xl/styles.xml", rest);
  case FuzzTarget::kXlsxStrings: return Wrapped(true, "xl/sharedStrings.xml", rest);
  case FuzzTarget::kOdsStyles: return Wrapped(false, "styles.xml", rest);
  case FuzzTarget::kXlsxRelationships: return Wrapped(true, "xl/_rels/workbook.xml.rels", rest);
  }
  return rest;
}

} // namespace quillory::test
