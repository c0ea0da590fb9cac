/*
 * Finds the user's home folder, taking a non-empty HOME first and otherwise the password entry of
 * the effective user.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

int qyHomeFolder(char* buffer, int capacity) {
  std::string home;
  if (const char* variable = std::getenv("HOME"); variable && *variable) {
    home = variable;
  } else {
    std::vector<char> scratch(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found && found->pw_dir)
      home = found->pw_dir;
  }
  // Nothing is written on failure; a 10-byte path needs a capacity of 11, and 10 is returned.
  if (home.empty() || !buffer || capacity <= 0 || home.size() + 1 > static_cast<size_t>(capacity)) return -1;
  std::memcpy(buffer, home.c_str(), home.size() + 1);
  return static_cast<int>(home.size());
}
