#pragma once
// The file browser's rows: the parent entry "..", the folders and the files
// the application can print, in the order they are shown.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::tovaro {

enum FileItemKind : uint16_t { kFolderItem = 1, kParentItem = 2, kFileItem = 3 };

// Icons of the rows.
enum FileIcon : uint16_t { kFolderIcon = 0, kWordIcon, kSpreadsheetIcon, kTextIcon, kPdfIcon };

struct FileItem {
  uint16_t kind = kFileItem;
  uint16_t icon = kFolderIcon;
  // Name; date (files) or " "; size (files) or " ".
  std::string texts[3];
};

// The icon of a printable file, or false when the file is not listed.
bool FileIconFor(std::string_view name, uint16_t* icon);

// "%d/%d/%s": month, day and the last two digits of the year, local time.
std::string FileDateText(std::time_t lastWrite);
// "%dk" with size / 1024 from 1000 bytes on, else "%db".
std::string FileSizeText(uint64_t size);

// The rows of a folder (a host path ending with "/"): ".." unless the folder
// is the root "/", then the folders (not those whose names begin with "."),
// then the printable files, each group by name. A folder that cannot be read
// lists only "..".
std::vector<FileItem> ListFolder(const std::string& folder);

// The folder above folder ("/home/me/" gives "/home/"; "/" stays "/").
std::string ParentFolder(const std::string& folder);
// folder + name + "/".
std::string ChildFolder(const std::string& folder, std::string_view name);
// folder with a "/" at its end.
std::string AsFolder(std::string path);

} // namespace quillory::tovaro
