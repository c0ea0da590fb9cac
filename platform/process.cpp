/*
 * Maps a device path to a host executable and launches it detached. Both entry points go through
 * FindProgram, which tries the resolved path, then the configured program, then a list of folders,
 * and gives an empty string when nothing fits. Starting forks twice, then combines the middle
 * process's exit status with a pipe to learn whether the program really began.
 */
#include "platform/process.h"

#include "platform/paths.h"
#include "platform/settings.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef QY_INSTALL_BINDIR
#define QY_INSTALL_BINDIR "/usr/local/bin"
#endif

namespace {

// A directory also passes the X_OK test when it can be searched, so the regular-file check is what
// keeps folders out.
bool IsProgram(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// readlink adds no terminator, so the string is built from the returned count.
std::string RunningProgramFolder() {
  std::array<char, 4096> buffer{};
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  return n > 0 ? FolderOf(std::string(buffer.data(), static_cast<size_t>(n))) : std::string();
}

// The address of a function defined here leads dladdr to the module that contains this code.
std::string PlatformLibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&qyFindProgram), &info) == 0 || !info.dli_fname) return {};
  return FolderOf(info.dli_fname);
}

std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FindProgram(const std::string& devicePath) {
  std::array<char, 4096> resolved{};
  if (qyResolvePath(devicePath.c_str(), resolved.data(), static_cast<int>(resolved.size())) > 0 &&
      IsProgram(resolved.data()))
    return resolved.data();
  const std::string name = FileName(devicePath);
  if (name.empty()) return {};
  std::array<char, 4096> configured{};
  // A non-empty configured entry is final: if it is not executable, the result is empty and no
  // folder is searched. An empty entry counts as none.
  if (qyGetPlatformSetting("programs", name.c_str(), nullptr, configured.data(), static_cast<int>(configured.size())) > 0)
    return IsProgram(configured.data()) ? std::string(configured.data()) : std::string();
  std::string base = name;
  for (char& c : base)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Lower-casing comes first so that ".EXE" matches too. A name that is only ".exe" stays whole.
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".exe") == 0) base.resize(base.size() - 4);
  if (base.empty() || base == "." || base == "..") return {};
  std::vector<std::string> folders{RunningProgramFolder()};
  // A library in "/opt/q/lib" adds "/opt/q/bin".
  if (std::string lib = PlatformLibraryFolder(); !lib.empty()) folders.push_back(FolderOf(lib) + "/bin");
  folders.push_back(QY_INSTALL_BINDIR);
  if (const char* path = std::getenv("PATH")) {
    std::string list = path;
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      // Empty entries are skipped, so "a::b" adds just "a" and "b".
      if (end > start) folders.push_back(list.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const std::string& folder : folders)
    if (!folder.empty() && IsProgram(folder + "/" + base)) return folder + "/" + base;
  return {};
}

} // namespace

int qyFindProgram(const char* devicePath, char* buffer, int capacity) {
  if (!devicePath || !*devicePath) return -1;
  const std::string program = FindProgram(devicePath);
  if (program.empty() || !buffer || capacity <= 0 || program.size() + 1 > static_cast<size_t>(capacity)) return -1;
  std::memcpy(buffer, program.c_str(), program.size() + 1);
  return static_cast<int>(program.size());
}

int qyStartProgram(const char* devicePath) {
  if (!devicePath || !*devicePath) return -1;
  const std::string program = FindProgram(devicePath);
  if (program.empty()) return -1;
  // The program runs as a grandchild in a session of its own, so it is
  // never left behind as a zombie and outlives the caller. A pipe that
  // closes on exec tells whether exec succeeded.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (child == 0) {
    close(report[0]);
    setsid();
    pid_t grandchild = fork();
    // The middle process leaves at once, which lets the parent's waitpid return without waiting
    // for the program. _exit avoids flushing stdio buffers copied from the parent.
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    execv(program.c_str(), argv);
    const char failed = 1;
    [[maybe_unused]] ssize_t n = write(report[1], &failed, 1);
    _exit(127);
  }
  // The parent must drop its own write end first, or the read below would never see end of file.
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  char failed = 0;
  ssize_t n;
  while ((n = read(report[0], &failed, 1)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  // Both tests are needed: when the second fork fails, the pipe also closes with nothing written,
  // and only the exit status shows it.
  const bool started = WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
  return started ? 0 : -1;
}
