// The renderer's exported class for spreadsheets and documents. Nothing
// thrown inside crosses it: a failure becomes a result.
#include "interfaces/vellum.h"
#include "platform/text.h"
#include "vellum/print/document_printer.h"
#include "vellum/print/host_file.h"
#include "vellum/print/sheet_printer.h"
#include "vellum/print/sheet_reader.h"

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace quillory;
using namespace quillory::vellum;

namespace {

// State behind the opaque impl_ pointer. loaded turns true only once a read has fully succeeded,
// and the sheet calls test it before they touch book.
struct OpenBook {
  Workbook book;
  bool loaded = false;
};

OpenBook* Book(void* impl) { return static_cast<OpenBook*>(impl); }

bool Flag(const PrintPrefsType& prefs, int index) { return prefs.flags[index] != 0; }

// The sheet's name in the record: at most 63 UTF-16 units and the zero,
// never cut inside a character.
void CopyName(const std::string& name, WCHAR (&out)[64]) {
  std::u16string wide = FromUtf8(name);
  size_t length = std::min<size_t>(wide.size(), 63);
  // A high surrogate as the last kept unit would lose its partner, so it is dropped too: with 70
  // units and a high surrogate at index 62, length goes from 63 to 62. A name of 63 units or fewer
  // is not cut and skips this.
  if (length > 0 && length < wide.size() && wide[length - 1] >= 0xD800 && wide[length - 1] <= 0xDBFF) --length;
  // Zeroing the whole array supplies the terminator, since at most 63 of the 64 units are then
  // overwritten.
  std::memset(out, 0, sizeof out);
  std::memcpy(out, wide.data(), length * sizeof(WCHAR));
}

} // namespace

CVellumDoc::CVellumDoc() : impl_(nullptr) {
  try {
    // Ownership passes to the raw impl_ here and is taken back by the destructor, which also copes
    // with null.
    impl_ = std::make_unique<OpenBook>().release();
  } catch (...) {
    impl_ = nullptr; // every call then reports the file as not opened
  }
}

CVellumDoc::~CVellumDoc() { std::unique_ptr<OpenBook> owned(Book(impl_)); }

int CVellumDoc::Init(const WCHAR* path) {
  OpenBook* open = Book(impl_);
  if (!open || !path || !path[0]) return kPrintCannotOpenFile;
  try {
    // The previous workbook goes before the new path is converted or read, so a failed Init does
    // not leave the old sheets available.
    open->book = Workbook{};
    open->loaded = false;
    const std::string hostPath = HostPath(WideView(path));
    if (hostPath.empty()) return kPrintCannotOpenFile;
    const LoadOutcome outcome = ReadSpreadsheetFile(hostPath, &open->book);
    if (outcome.status == LoadOutcome::Status::kUnsupported) return kPrintUnsupportedFile;
    if (!outcome.ok()) return kPrintCannotOpenFile;
    open->loaded = true;
    return kPrintOk;
  } catch (...) {
    open->book = Workbook{};
    return kPrintCannotOpenFile;
  }
}

// Needs a successful Init first. With both pointers valid, the outputs are cleared before the
// other checks, so an error return leaves null and 0.
int CVellumDoc::LoadSheetInfo(SheetInfoType** sheets, int* count) {
  if (!sheets || !count) return kPrintCannotOpenFile;
  *sheets = nullptr;
  *count = 0;
  OpenBook* open = Book(impl_);
  if (!open || !open->loaded) return kPrintCannotOpenFile;
  const std::vector<Sheet>& book = open->book.sheets;
  if (book.empty()) return kPrintNothingToPrint;
  // The caller receives this block, and as it comes from calloc it must be released with free, not
  // delete.
  auto* records = static_cast<SheetInfoType*>(std::calloc(book.size(), sizeof(SheetInfoType)));
  if (!records) return kPrintCannotOpenFile;
  for (size_t i = 0; i < book.size(); ++i) {
    CopyName(book[i].name, records[i].name);
    records[i].rowCount = book[i].rowCount();
    records[i].columnCount = book[i].columnCount();
  }
  *sheets = records;
  *count = static_cast<int>(book.size());
  return kPrintOk;
}

int CVellumDoc::Print(int sheetIndex, const PrintPrefsType& prefs, const ProgressRectType& /*progress*/) {
  OpenBook* open = Book(impl_);
  if (!open || !open->loaded) return kPrintCannotOpenFile;
  SheetPrintOptions options;
  // Flag meanings depend on the overload: index 0 is the header here but the file name for
  // documents, and index 1 is read only there.
  options.layout.header = Flag(prefs, 0);
  options.layout.gridlines = Flag(prefs, 2);
  options.landscape = Flag(prefs, 3);
  try {
    return PrintSheet(open->book, sheetIndex, options).result;
  } catch (...) {
    return kPrintConnectionError;
  }
}

// Works from the path alone and never reads impl_, so it needs no Init and leaves a loaded
// workbook untouched.
int CVellumDoc::Print(const WCHAR* path, const PrintPrefsType& prefs, const ProgressRectType& /*progress*/) {
  if (!path || !path[0]) return kPrintCannotOpenFile;
  DocumentPrintOptions options;
  options.fileName = Flag(prefs, 0);
  options.pageNumbers = Flag(prefs, 1);
  try {
    return PrintDocumentFile(WideView(path), options).result;
  } catch (...) {
    return kPrintConnectionError;
  }
}
