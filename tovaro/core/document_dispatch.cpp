/*
 * Chooses the print path of a file by looking up its extension in a table, then drives the
 * DocumentActions calls for that kind. Kinds printed directly need one dialog call, while those
 * needing the server go through a shared sequence of account, conversion, dialog and cleanup.
 */
#include "tovaro/core/document_dispatch.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quillory::tovaro {
namespace {

// Entries must be lower case and start with the dot, because the lookup compares them whole with a
// lowered extension.
constexpr std::array<std::pair<std::string_view, DocumentKind>, 10> kExtensions{{
    {".doc", DocumentKind::kWordDocument},
    {".txt", DocumentKind::kText},
    {".psw", DocumentKind::kDocument},
    {".pdf", DocumentKind::kPdfDocument},
    {".pxl", DocumentKind::kSpreadsheet},
    {".ods", DocumentKind::kSpreadsheet},
    {".xlsx", DocumentKind::kSpreadsheet},
    {".xls", DocumentKind::kSpreadsheet},
    {".csv", DocumentKind::kSpreadsheet},
    {".gnumeric", DocumentKind::kSpreadsheet},
}};

// The file's own name: what follows the last "/" or "\\".
std::string_view FileName(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

DocumentKind ClassifyDocument(std::string_view path) {
  std::string_view name = FileName(path);
  // The last dot decides: "a.txt.PDF" is a PDF. With the folders already cut off, "/x.doc/readme"
  // has no dot and gives kNone.
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return DocumentKind::kNone;
  std::string extension(name.substr(dot));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  for (const auto& [known, kind] : kExtensions)
    if (extension == known) return kind;
  return DocumentKind::kNone;
}

void OpenDocumentFile(const std::string& path, DocumentActions& actions) {
  auto convertAndPrint = [&](uint16_t type, bool textMode) {
    actions.EnsureDefaultAccount();
    std::vector<std::string> converted;
    // The second test guards front(), which must not be called on an empty vector.
    if (actions.ConvertDocument(path, type, &converted) && !converted.empty())
      actions.RunDocumentDialog(path, converted.front(), textMode);
    // Stays behind the dialog call, which still needs the converted file.
    actions.ClearDownloadFolder();
  };
  switch (ClassifyDocument(path)) {
  case DocumentKind::kWordDocument: convertAndPrint(kConvertWordDocument, false); break;
  case DocumentKind::kText: actions.RunDocumentDialog(path, path, true); break;
  case DocumentKind::kDocument: actions.RunDocumentDialog(path, path, false); break;
  case DocumentKind::kPdfDocument: convertAndPrint(kConvertPdfDocument, true); break;
  case DocumentKind::kSpreadsheet: actions.RunSpreadsheetDialog(path); break;
  case DocumentKind::kNone: break;
  }
}

} // namespace quillory::tovaro
