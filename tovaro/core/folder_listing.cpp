/*
 * Builds the rows of a file chooser and the paths for moving between folders. ListFolder keeps
 * subfolders and the files that ClassifyDocument recognises, sorts each group by name and puts
 * folders first. The path helpers return folders with a trailing slash, which ListFolder relies on
 * when it appends entry names.
 */
#include "tovaro/core/folder_listing.h"

#include "tovaro/core/document_dispatch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace quillory::tovaro {

// Leaves *icon untouched when the result is false, so callers must test the result first.
bool FileIconFor(std::string_view name, uint16_t* icon) {
  switch (ClassifyDocument(name)) {
  case DocumentKind::kWordDocument:
  case DocumentKind::kDocument: *icon = kWordIcon; return true;
  case DocumentKind::kSpreadsheet: *icon = kSpreadsheetIcon; return true;
  case DocumentKind::kText: *icon = kTextIcon; return true;
  case DocumentKind::kPdfDocument: *icon = kPdfIcon; return true;
  case DocumentKind::kNone: break;
  }
  return false;
}

std::string FileDateText(std::time_t lastWrite) {
  std::tm local{};
  localtime_r(&lastWrite, &local);
  char text[32];
  // tm_mon counts from 0 and tm_year from 1900, so 5 March 2007 becomes "3/5/07" in local time.
  std::snprintf(text, sizeof text, "%d/%d/%02d", local.tm_mon + 1, local.tm_mday, (local.tm_year + 1900) % 100);
  return text;
}

std::string FileSizeText(uint64_t size) {
  return size >= 1000 ? std::to_string(size / 1024) + "k" : std::to_string(size) + "b";
}

std::vector<FileItem> ListFolder(const std::string& folder) {
  std::vector<FileItem> items;
  // The root has no parent, so it gets no ".." row.
  if (folder != "/") items.push_back({kParentItem, kFolderIcon, {"..", " ", " "}});
  std::vector<FileItem> folders, files;
  // A folder that cannot be opened gives a null pointer: the loop is skipped, closedir is not
  // called, and at most the ".." row is returned.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
  while (dir) {
    const dirent* entry = readdir(dir.get());
    if (!entry) break;
    const std::string name = entry->d_name;
    struct stat info {};
    // Links are followed; what is neither a folder nor a plain file (a
    // device, a pipe) is never listed, so opening it cannot hang.
    if (stat((folder + name).c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      // The dot test drops "." and ".." along with hidden folders; hidden files are still listed
      // if their extension is known.
      if (name[0] != '.') folders.push_back({kFolderItem, kFolderIcon, {name, " ", " "}});
    } else if (S_ISREG(info.st_mode)) {
      uint16_t icon = 0;
      if (FileIconFor(name, &icon))
        files.push_back({kFileItem, icon, {name, FileDateText(info.st_mtime),
                                           FileSizeText(static_cast<uint64_t>(info.st_size))}});
    }
  }
  // Compares bytes, so "Zoo" sorts before "apple".
  auto byName = [](const FileItem& a, const FileItem& b) { return a.texts[0] < b.texts[0]; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  items.insert(items.end(), std::make_move_iterator(folders.begin()), std::make_move_iterator(folders.end()));
  items.insert(items.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
  return items;
}

std::string AsFolder(std::string path) {
  // An empty path becomes "/", and a path already ending in a slash is unchanged.
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string ParentFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Trailing slashes are gone by now, except for the root's own: "/a/b/" was cut to "/a/b" and
  // gives "/a/", while "/" gives "/" again. A name without any slash also leads to the root.
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("/") : path.substr(0, slash + 1);
}

std::string ChildFolder(const std::string& folder, std::string_view name) {
  return AsFolder(folder) + std::string(name) + "/";
}

} // namespace quillory::tovaro
