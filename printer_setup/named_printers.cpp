/*
 * Checks printer names, turns them into host paths, lists the named printers on disk and chooses
 * which configuration this process reads. The name check runs before a path is built, so a name
 * can never carry a folder separator. The choice itself is kept as a process-wide redirection of
 * the device path, so it has to be made before the configuration is read or written.
 */
#include "printer_setup/named_printers.h"

#include "platform/paths.h"
#include "printer_config/prn_config.h"

#include <algorithm>
#include <filesystem>

namespace quillory::setup {

bool IsPrinterName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
  });
}

std::string NamedPrinterPath(const std::string& name) {
  if (!IsPrinterName(name)) return {};
  // The device path is written with backslashes: "office" gives "\printers\office.cfg".
  const std::string device = std::string("\\") + kNamedPrinterFolder + "\\" + name + kNamedPrinterExtension;
  char path[4096];
  return qyResolvePath(device.c_str(), path, sizeof path) >= 0 ? std::string(path) : std::string();
}

std::vector<std::string> NamedPrinters() {
  std::vector<std::string> names;
  // "x" is merely a valid name; the path made from it reveals the folder.
  const std::string any = NamedPrinterPath("x");
  if (any.empty()) return names;
  std::error_code ec;
  // With the error code, a missing folder yields an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(any).parent_path(), ec)) {
    const std::string file = entry.path().filename().string();
    if (!file.ends_with(kNamedPrinterExtension) || !entry.is_regular_file(ec)) continue;
    // "office.cfg" has 10 characters, less 4 for the extension: "office". A file named just ".cfg"
    // leaves an empty name, which the next check drops.
    const std::string name = file.substr(0, file.size() - std::char_traits<char>::length(kNamedPrinterExtension));
    if (IsPrinterName(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool UsePrinterConfiguration(const std::optional<std::string>& file, const std::optional<std::string>& name,
                             std::string* reason) {
  std::string path;
  if (file) {
    std::error_code ec;
    // Made absolute now, so a later change of working directory does not move it.
    path = std::filesystem::absolute(*file, ec).string();
    if (file->empty() || path.empty()) {
      *reason = "a printer configuration needs a file name";
      return false;
    }
  } else if (name) {
    path = NamedPrinterPath(*name);
    if (path.empty()) {
      *reason = "\"" + *name + "\" is not a printer name (1 to 64 letters, digits, '-', '_' and '.')";
      return false;
    }
  }
  // With neither choice the null pointer lifts the redirection.
  qyRedirectDevicePath(kConfigFileName, path.empty() ? nullptr : path.c_str());
  return true;
}

} // namespace quillory::setup
