#pragma once
// One report under construction: where its markup and bitmap files go, the
// markup store, and the flags that guard the table fragments.
#include "formwork/markup_store.h"

#include <string>

struct FormworkReport {
  std::u16string documentsFolder; // ends in a path separator
  std::u16string baseName;        // "QYReport" unless the report was named
  std::u16string markupPath;      // documentsFolder + baseName + ".htm"
  std::string markupHostPath;     // the same as the file system takes it
  quillory::formwork::MarkupStore store;
  bool ended = false;
  bool tableOpen = false;
  bool rowOpen = false;
  int imageCount = 0;      // bitmap files named so far
  bool keepFiles = false;  // set by naming the report
  bool underlineNext = false;
  int copies = 1;
  bool promptForCopies = false;
};

namespace quillory::formwork {

// The documents folder as the builder writes paths in it; "\My Documents\"
// on the device when the platform cannot give it.
std::u16string DocumentsFolder();

// The host path (UTF-8) of a file path the report keeps.
std::string HostPath(const std::u16string& path);

// Names the report (baseName and both markup paths).
void SetBaseName(FormworkReport& report, std::u16string baseName);

// The name of the report's bitmap file number n.
std::u16string BitmapFilePath(const FormworkReport& report, int n);

// Appends a fragment in the code page to the report's markup.
void Append(FormworkReport& report, std::string_view fragment);

} // namespace quillory::formwork
