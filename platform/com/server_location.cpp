/*
 * Decides whether a registered library path may be loaded. The path is resolved through symbolic
 * links first, and the tests on file type, suffix and folder use the resolved form, so a link
 * placed in a library folder is judged by its target. The allowed folders are resolved the same
 * way, which lets a plain string comparison settle the match.
 */
#include "platform/com/server_location.h"

#include "platform/com/error_text.h"
#include "platform/loader.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace quillory::com {

namespace {

std::string Canonical(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The folders the platform loads its own libraries from, canonical.
std::vector<std::string> LibraryFolders() {
  char search[8192];
  std::vector<std::string> folders;
  // A failure here yields an empty list, so CheckServerLocation then refuses every path.
  if (qyLibrarySearchPath(search, sizeof search) < 0) return folders;
  std::string_view rest = search;
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string folder = Canonical(std::string(rest.substr(0, colon)));
    // Empty entries and folders that do not exist resolve to "" and are dropped.
    if (!folder.empty()) folders.push_back(folder);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
  }
  return folders;
}

} // namespace

HRESULT CheckServerLocation(const std::string& registered, std::string* canonical) {
  if (registered.empty() || registered[0] != '/')
    return Fail(E_ACCESSDENIED, "the registered server \"" + registered + "\" is not an absolute path");
  std::string path = Canonical(registered);
  if (path.empty())
    return Fail(CO_E_DLLNOTFOUND, "the registered server " + registered + " cannot be found: " + std::strerror(errno));
  struct stat info{};
  // The length test must precede compare, because size() - 3 would wrap for a shorter path.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || path.size() < 4 ||
      path.compare(path.size() - 3, 3, ".so") != 0)
    return Fail(E_ACCESSDENIED, "the registered server " + registered + " is not a shared library (.so) file");
  std::string folder = path.substr(0, path.rfind('/'));
  for (const auto& allowed : LibraryFolders()) {
    // The match is exact: a library in a subfolder of an allowed folder is refused.
    if (folder == allowed) {
      *canonical = path;
      return S_OK;
    }
  }
  return Fail(E_ACCESSDENIED, "the registered server " + registered +
                                  " lies outside the library folders; only servers installed beside the "
                                  "platform libraries are loaded");
}

} // namespace quillory::com
