#pragma once
// What a file handed to `quillory print` is, found from its content (the
// file-type database of libmagic, with our own checks where it is vague),
// never from its name alone: the name only tells a report from a ".psw"
// document, and a CSV table from plain text, once the content says text.
#include <functional>
#include <string>
#include <string_view>

namespace quillory::cli {

enum class FileKind {
  kText,        // plain text in any encoding the text reader takes
  kReport,      // report markup (".htm")
  kDocument,    // a ".psw" document: report markup printed with its name and page numbers
  kWord,        // a Word ".doc", printed through antiword
  kSpreadsheet, // any format the spreadsheet reader takes
  kPicture,     // PNG, JPEG, GIF, BMP
  kPdf,
  kUnsupported, // anything else; `mediaType` names it
};

struct FileKindFound {
  FileKind kind = FileKind::kUnsupported;
  std::string mediaType; // "application/zip"
};

// The format the spreadsheet reader finds in the file ("OpenDocument",
// "CSV", ...), or "" when it does not take it. It is asked only about
// archives, XML and text named ".csv"; since any text reads as CSV, only a
// ".csv" name makes CSV count.
using SpreadsheetCheck = std::function<std::string()>;

// `head` is the file's first bytes (up to 64 KiB), `name` the name it was
// given by.
FileKindFound FindFileKind(std::string_view head, const std::string& name, const SpreadsheetCheck& isSpreadsheet);

// The same for a file: the spreadsheet reader is asked about the file itself.
FileKindFound FindFileKindOfFile(const std::string& path, const std::string& name);

// The media type libmagic gives the bytes, through the file-type plug-in
// ("application/octet-stream" when it cannot tell, or the plug-in cannot be
// loaded).
std::string MediaTypeOf(std::string_view bytes);

} // namespace quillory::cli
