#pragma once
// Which print path a file takes, decided by the last extension of its own
// name (never by the folders it lies in), and the order of the steps of
// each path.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::tovaro {

enum class DocumentKind {
  kNone,             // not printable: nothing happens
  kWordDocument,     // ".doc": converted on the server, then printed as a document
  kText,             // ".txt": printed line by line
  kDocument,         // ".psw": printed by the renderer
  kPdfDocument,      // ".pdf": converted on the server, then printed as text
  kSpreadsheet       // ".pxl" and the office spreadsheet files
};

// The kind of the file at path (a host path or a device path with "\\").
DocumentKind ClassifyDocument(std::string_view path);

// Conversion types sent to the server.
inline constexpr uint16_t kConvertWordDocument = 1;
inline constexpr uint16_t kConvertPdfDocument = 2;

// What the dispatcher asks of the application.
class DocumentActions {
public:
  virtual ~DocumentActions() = default;
  virtual void EnsureDefaultAccount() = 0;
  // true with at least one converted file when the conversion succeeded.
  virtual bool ConvertDocument(const std::string& path, uint16_t conversionType,
                               std::vector<std::string>* convertedFiles) = 0;
  // The print dialog of documents and text files.
  virtual void RunDocumentDialog(const std::string& pathShown, const std::string& pathPrinted, bool textMode) = 0;
  virtual void RunSpreadsheetDialog(const std::string& path) = 0;
  virtual void ClearDownloadFolder() = 0;
};

// Runs the print path of the file: a document or text file opens the
// document dialog, a spreadsheet the spreadsheet dialog; a ".doc" or ".pdf"
// file is converted first (with the default account) and its first
// converted file printed, and the download folder is cleared afterwards
// whether or not the conversion succeeded.
void OpenDocumentFile(const std::string& path, DocumentActions& actions);

} // namespace quillory::tovaro
