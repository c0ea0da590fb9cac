/*
 * Gives the program a Windows-style library interface on top of dlopen, dlsym and dlclose. A load
 * turns the name into a .so file name, builds a list of candidate paths and takes the first that
 * opens. The outcome goes into two per-thread values, an error code and a readable detail, which
 * qyFormatErrorMessage later combines into one message. That detail describes the thread's latest
 * load, so the message should be fetched on the same thread and before another load.
 */
#include "platform/loader.h"

#include "platform/text.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#ifndef QY_INSTALL_LIBDIR
#define QY_INSTALL_LIBDIR "/usr/local/lib/quillory"
#endif

namespace {

// Kept per thread so that a load on one thread cannot overwrite the error another is about to
// read.
thread_local uint32_t g_lastError = 0;
thread_local std::string g_lastLoadDetail;

// Folder that holds this library: where the project's other libraries live.
std::string OwnFolder() {
  Dl_info info{};
  // Asks the dynamic linker which file contains qyLoadLibrary itself. A path of "/opt/q/lib/x.so"
  // gives "/opt/q/lib"; without a slash there is no folder to report, and the callers skip it.
  if (dladdr(reinterpret_cast<void*>(&qyLoadLibrary), &info) == 0 || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

// The suffix must be given in lower case, since only the characters of s are lowered.
bool EndsWithNoCase(const std::string& s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), s.end() - static_cast<long>(suffix.size()),
                    [](char want, char have) { return std::tolower(static_cast<unsigned char>(have)) == want; });
}

// "drv-pcl", "drv-pcl.dll" and "drv-pcl.so" all become "drv-pcl.so".
std::string SharedObjectName(std::string name) {
  // Backslashes become slashes first, so that a Windows-style path is recognised as a path by
  // qyLoadLibrary.
  std::replace(name.begin(), name.end(), '\\', '/');
  if (EndsWithNoCase(name, ".dll")) name.resize(name.size() - 4);
  if (!EndsWithNoCase(name, ".so")) name += ".so";
  return name;
}

void* TryOpen(const std::string& path) {
  dlerror();
  // RTLD_NOW makes a library with unresolved symbols fail here and not at its first call.
  // RTLD_LOCAL keeps its symbols from satisfying lookups of libraries loaded later, so plug-ins
  // may export the same entry names.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* detail = dlerror();
    // Keep the most telling reason: a library that exists but fails to load
    // beats "no such file" from the other folders searched.
    if (detail && (g_lastLoadDetail.empty() || !strstr(detail, "No such file")))
      g_lastLoadDetail = detail;
  }
  return handle;
}

} // namespace

QyLibrary qyLoadLibrary(const char* name) {
  // TryOpen weighs each new reason against the stored one, so a detail left from an earlier call
  // would distort this search.
  g_lastLoadDetail.clear();
  if (!name || !*name) {
    g_lastError = QY_ERROR_MOD_NOT_FOUND;
    g_lastLoadDetail = "no library name was given";
    return nullptr;
  }
  std::string file = SharedObjectName(name);
  std::vector<std::string> candidates;
  // A name with a folder in it is tried exactly there and nowhere else; only bare names go through
  // the search list.
  if (file.find('/') != std::string::npos) {
    candidates.push_back(file);
  } else {
    std::string own = OwnFolder();
    if (!own.empty()) candidates.push_back(own + "/" + file);
    if (!own.empty()) candidates.push_back(own + "/quillory/" + file); // an installed tree's plug-ins
    candidates.push_back(std::string(QY_INSTALL_LIBDIR) + "/" + file);
    candidates.push_back(file); // the system's own search
  }
  bool foundButFailed = false;
  for (const auto& candidate : candidates) {
    // A failure in one folder does not end the search. If a later candidate opens, the reasons
    // gathered so far are discarded.
    if (void* handle = TryOpen(candidate)) {
      g_lastError = 0;
      g_lastLoadDetail.clear();
      return handle;
    }
    if (!g_lastLoadDetail.empty() && !strstr(g_lastLoadDetail.c_str(), "No such file")) foundButFailed = true;
  }
  g_lastError = foundButFailed ? QY_ERROR_BAD_EXE_FORMAT : QY_ERROR_MOD_NOT_FOUND;
  return nullptr;
}

QyLibrary qyLoadLibraryW(const WCHAR* name) {
  std::string utf8 = quillory::ToUtf8(quillory::WideView(name));
  return qyLoadLibrary(utf8.c_str());
}

// Accepts a plain file name such as "drv-pcl.dll" and refuses whatever could lead to another
// folder: slashes and backslashes are not in the allowed set, and a leading dot or ".." is
// rejected. The explicit ranges keep the answer independent of the locale.
int qyIsBareLibraryName(const char* name) {
  if (!name) return 0;
  const std::string_view text(name);
  if (text.empty() || text.size() > 255 || text.front() == '.' || text.find("..") != std::string_view::npos) return 0;
  for (char c : text) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '_' || c == '.';
    if (!allowed) return 0;
  }
  return 1;
}

QyLibrary qyLoadNamedLibrary(const char* name) {
  // A null or empty name passes on purpose, so that qyLoadLibrary reports it as a missing name and
  // not as an invalid one.
  if (name && *name && !qyIsBareLibraryName(name)) {
    g_lastError = QY_ERROR_INVALID_NAME;
    g_lastLoadDetail = std::string("\"") + name +
                       "\" is not a bare library file name of letters, digits, '-', '_' and '.'; it was not loaded";
    return nullptr;
  }
  return qyLoadLibrary(name);
}

QyLibrary qyLoadNamedLibraryW(const WCHAR* name) {
  std::string utf8 = quillory::ToUtf8(quillory::WideView(name));
  return qyLoadNamedLibrary(utf8.c_str());
}

void* qyGetProcAddress(QyLibrary library, const char* name) {
  if (!library || !name) {
    g_lastError = QY_ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  dlerror();
  void* symbol = dlsym(library, name);
  // The code is set only on failure; a successful lookup leaves the previous one in place.
  if (!symbol) g_lastError = 127;
  return symbol;
}

int qyFreeLibrary(QyLibrary library) {
  if (!library) return -1;
  return dlclose(library) == 0 ? 0 : -1;
}

// Lists the folders in the order qyLoadLibrary tries them, separated by colons. Returns the length
// without the terminator, or -1 with nothing written when the text and its terminator do not fit.
int qyLibrarySearchPath(char* buffer, int capacity) {
  std::string own = OwnFolder();
  std::string path = own.empty() ? std::string(QY_INSTALL_LIBDIR) : own + ":" + own + "/quillory:" + QY_INSTALL_LIBDIR;
  if (!buffer || capacity <= 0 || path.size() + 1 > static_cast<size_t>(capacity)) return -1;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<int>(path.size());
}

uint32_t qyGetLastError(void) { return g_lastError; }
// Replaces the code only; the stored load detail stays and can still be added to a message.
void qySetLastError(uint32_t code) { g_lastError = code; }

int qyFormatErrorMessage(uint32_t code, WCHAR* buffer, int capacity) {
  std::string text;
  switch (code) {
  case 0: text = "The operation completed successfully."; break;
  case 2: text = "The system cannot find the file specified."; break;
  case 3: text = "The system cannot find the path specified."; break;
  case 5: text = "Access is denied."; break;
  case 8: text = "Not enough memory resources are available to process this command."; break;
  case QY_ERROR_INVALID_PARAMETER: text = "The parameter is incorrect."; break;
  case QY_ERROR_MOD_NOT_FOUND: text = "The specified module could not be found."; break;
  case QY_ERROR_INVALID_NAME: text = "The filename, directory name, or volume label syntax is incorrect."; break;
  case 127: text = "The specified procedure could not be found."; break;
  case QY_ERROR_BAD_EXE_FORMAT: text = "The specified module is not a valid library for this system."; break;
  // An unknown code returns before the buffer is touched, so the caller must check for 0 before
  // using the text.
  default: return 0;
  }
  if ((code == QY_ERROR_MOD_NOT_FOUND || code == QY_ERROR_BAD_EXE_FORMAT || code == QY_ERROR_INVALID_NAME) &&
      !g_lastLoadDetail.empty())
    text += " (" + g_lastLoadDetail + ")";
  if (!buffer || capacity <= 0) return 0;
  std::u16string wide = quillory::FromUtf8(text);
  // One place is reserved for the terminator: a capacity of 10 holds at most 9 units of text, and
  // longer text is cut.
  size_t n = std::min(wide.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(wide.begin(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}
