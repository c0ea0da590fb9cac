/*
 * Resolves device paths to host paths and opens regular files for binary reading.
 */
#include "vellum/print/host_file.h"

#include "platform/paths.h"

#include <sys/stat.h>

namespace quillory::vellum {

std::string HostPath(std::u16string_view devicePath) {
  // A string_view need not end in a null; this copy does.
  std::u16string terminated(devicePath);
  char buffer[4096];
  int n = qyResolvePathW(terminated.c_str(), buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

File OpenRegularFile(const std::string& hostPath) {
  struct stat info {};
  if (hostPath.empty() || stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return File(nullptr, &std::fclose);
  // If fopen fails, the File is null and its deleter is not called.
  return File(std::fopen(hostPath.c_str(), "rb"), &std::fclose);
}

} // namespace quillory::vellum
