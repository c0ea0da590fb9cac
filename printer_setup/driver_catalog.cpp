/*
 * Finds out what printer drivers offer by loading their libraries and asking them. DescribeDriver
 * takes one library by name, while ListDrivers goes through the folders of the library search
 * path; both hand the loaded library to DescribeLibrary, which queries and releases it. The
 * results are copied into plain strings, so a description stays valid after its library is gone.
 */
#include "printer_setup/driver_catalog.h"

#include "drivers/common/driver_contract.h"
#include "platform/loader.h"
#include "platform/string_list.h"
#include "platform/text.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

namespace quillory::setup {

namespace {

struct StringListDeleter {
  void operator()(QyStringList* list) const { qyStringListDestroy(list); }
};
struct StringDeleter {
  void operator()(QyString* s) const { qyStringDestroy(s); }
};
using StringList = std::unique_ptr<QyStringList, StringListDeleter>;
using String = std::unique_ptr<QyString, StringDeleter>;

// Copies the entries as UTF-8, so the result does not depend on the list, which its owner destroys
// soon after.
std::vector<std::string> ToVector(const QyStringList* list) {
  std::vector<std::string> out;
  for (int i = 0; i < qyStringListCount(list); ++i) out.push_back(ToUtf8(WideView(qyStringListAt(list, i))));
  return out;
}

} // namespace

// "drv-pcl.dll" and "drv-pcl.so" both give "drv-pcl". The loop continues after a match, so
// "drv-a.so.dll" loses both endings; a name of four characters or fewer stays whole.
std::string DriverDisplayName(std::string name) {
  for (const char* suffix : {".dll", ".DLL", ".so"})
    if (name.size() > 4 && name.ends_with(suffix)) name.resize(name.size() - std::char_traits<char>::length(suffix));
  return name;
}

namespace {

// Reads the driver information of a loaded library (named as found) and
// releases the library.
bool DescribeLibrary(QyLibrary library, const std::string& name, DriverDescription* out) {
  auto info = reinterpret_cast<PFN_DrvGetDriverInfo>(qyGetProcAddress(library, "DrvGetDriverInfo"));
  bool ok = false;
  if (info) {
    String printer(qyStringCreate()), version(qyStringCreate());
    StringList papers(qyStringListCreate()), margins(qyStringListCreate()), modes(qyStringListCreate());
    // Zero means success. On any other result *out is left untouched.
    if (info(printer.get(), version.get(), papers.get(), margins.get(), modes.get()) == 0) {
      out->library = DriverDisplayName(std::filesystem::path(name).filename().string());
      out->printerName = ToUtf8(WideView(qyStringGet(printer.get())));
      out->version = ToUtf8(WideView(qyStringGet(version.get())));
      out->papers = ToVector(papers.get());
      out->margins = ToVector(margins.get());
      out->modes = ToVector(modes.get());
      ok = true;
    }
  }
  // Comes after the last use of info, whose code lives in the library, and also runs when the
  // export is missing.
  qyFreeLibrary(library);
  return ok;
}

} // namespace

// A library that does not load gives false, with nothing to release.
bool DescribeDriver(const std::string& name, DriverDescription* out) {
  QyLibrary library = qyLoadNamedLibrary(name.c_str());
  return library && DescribeLibrary(library, name, out);
}

std::vector<DriverDescription> ListDrivers() {
  char searchPath[8192];
  std::vector<DriverDescription> drivers;
  if (qyLibrarySearchPath(searchPath, sizeof searchPath) < 0) return drivers;
  std::set<std::string> seen;
  std::stringstream folders(searchPath);
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::error_code ec;
    // With the error code passed, a folder that cannot be opened yields an empty range instead of
    // throwing, so the search moves on to the next one.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      std::string file = entry.path().filename().string();
      if (!file.starts_with("drv-") || !file.ends_with(".so") || seen.count(file)) continue;
      DriverDescription description;
      // Loads by the path found, so the description belongs to this very copy and not to one of
      // the same name elsewhere.
      QyLibrary library = qyLoadLibrary(entry.path().c_str());
      if (library && DescribeLibrary(library, entry.path().string(), &description)) {
        // Noted only after a successful description: the first working copy on the path wins, and
        // a broken one does not hide a good one in a later folder.
        seen.insert(file);
        drivers.push_back(std::move(description));
      }
    }
  }
  // Directory order is unspecified; sorting by library name gives a stable list.
  std::sort(drivers.begin(), drivers.end(),
            [](const DriverDescription& a, const DriverDescription& b) { return a.library < b.library; });
  return drivers;
}

// Loads the drivers afresh on each call. The result reads like "drv-a, drv-b", or is a phrase that
// fits the same place in a message.
std::string InstalledDriverNames() {
  std::string names;
  for (const DriverDescription& d : ListDrivers()) names += (names.empty() ? "" : ", ") + d.library;
  return names.empty() ? "none were found" : names;
}

} // namespace quillory::setup
