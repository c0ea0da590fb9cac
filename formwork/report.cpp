/*
 * Works out where a report's files go and passes its markup to the store. The paths are plain
 * concatenations, so the documents folder must be set, with its trailing separator, before the
 * report is named.
 */
#include "formwork/report.h"

#include "platform/paths.h"
#include "platform/text.h"

namespace quillory::formwork {

std::u16string DocumentsFolder() {
  char folder[4096];
  int n = qySpecialFolder(QY_FOLDER_PERSONAL, folder, sizeof folder);
  if (n <= 0) return u"\\My Documents\\";
  std::u16string path = FromUtf8(std::string_view(folder, static_cast<size_t>(n)));
  if (path.back() != u'/' && path.back() != u'\\') path += u'/';
  return path;
}

std::string HostPath(const std::u16string& path) {
  char resolved[4096];
  int n = qyResolvePathW(path.c_str(), resolved, sizeof resolved);
  return n > 0 ? std::string(resolved, static_cast<size_t>(n)) : std::string();
}

std::u16string BitmapFilePath(const FormworkReport& report, int n) {
  // Number 0 of a report with the default name gives QYTempImageQYReport0.bmp in the documents
  // folder.
  std::string number = std::to_string(n);
  return report.documentsFolder + u"QYTempImage" + report.baseName + std::u16string(number.begin(), number.end()) +
         u".bmp";
}

void SetBaseName(FormworkReport& report, std::u16string baseName) {
  report.baseName = std::move(baseName);
  // Both forms have to change together: the renderer is given markupPath, the store
  // markupHostPath.
  report.markupPath = report.documentsFolder + report.baseName + u".htm";
  report.markupHostPath = HostPath(report.markupPath);
}

void Append(FormworkReport& report, std::string_view fragment) {
  if (!fragment.empty()) report.store.Append(fragment, report.markupHostPath);
}

} // namespace quillory::formwork
