/*
 * Keeps the font faces already resolved in a text file under the device root, so a later process
 * can reuse them while a hash of the font setup stays the same. FontconfigStamp computes that hash
 * from environment variables and file status. ReadFaceList returns entries only when the header
 * and hash in the first two lines match. WriteFaceList replaces the whole file, so a caller must
 * first merge in entries it wants to keep. A key from FaceRequestKey holds two tabs and thus fills
 * the first three of a line's seven fields.
 */
#include "platform/graphics/face_list_file.h"

#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace quillory::graphics {

namespace {

constexpr const char* kListName = "\\QYTTemp\\font-faces.list";
constexpr const char* kHeader = "quillory font faces 1";

// A running hash: each Add continues from value, so changing the order of the calls changes the
// result and makes stored lists stale.
struct Stamp {
  uint64_t value = 1469598103934665603ull; // FNV-1a, 64 bits

  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      value ^= bytes[i];
      value *= 1099511628211ull;
    }
  }
  // Hashing the terminating NUL too keeps neighbouring texts apart: "ab" then "c" differs from "a"
  // then "bc".
  void Add(const std::string& text) { Add(text.c_str(), text.size() + 1); }
  void AddFile(const std::string& path) {
    Add(path);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
      // A missing path leaves a mark of its own, so the stamp changes once it appears.
      Add("-", 1);
      return;
    }
    // Values of one width leave no padding between them, whose undefined bytes could change the
    // hash from run to run.
    const int64_t numbers[] = {static_cast<int64_t>(info.st_dev), static_cast<int64_t>(info.st_ino),
                               static_cast<int64_t>(info.st_size), static_cast<int64_t>(info.st_mtim.tv_sec),
                               static_cast<int64_t>(info.st_mtim.tv_nsec), static_cast<int64_t>(info.st_ctim.tv_sec),
                               static_cast<int64_t>(info.st_ctim.tv_nsec)};
    Add(numbers, sizeof numbers);
  }
};

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string ListPath() {
  char path[4096];
  return qyResolvePath(kListName, path, sizeof path) > 0 ? std::string(path) : std::string();
}

} // namespace

std::string FaceRequestKey(const std::string& family, bool bold, bool italic) {
  return family + (bold ? "\tbold" : "\tregular") + (italic ? "\titalic" : "\troman");
}

uint64_t FontconfigStamp() {
  Stamp stamp;
  const std::string home = Environment("HOME");
  const std::string configHome = Environment("XDG_CONFIG_HOME").empty() ? home + "/.config" : Environment("XDG_CONFIG_HOME");
  const std::string cacheHome = Environment("XDG_CACHE_HOME").empty() ? home + "/.cache" : Environment("XDG_CACHE_HOME");
  const std::string dataHome = Environment("XDG_DATA_HOME").empty() ? home + "/.local/share" : Environment("XDG_DATA_HOME");
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME", "XDG_CONFIG_HOME",
                           "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
    stamp.Add(Environment(name));
  const std::string configFile = Environment("FONTCONFIG_FILE");
  const std::string configPath = Environment("FONTCONFIG_PATH").empty() ? "/etc/fonts" : Environment("FONTCONFIG_PATH");
  const std::vector<std::string> watched = {
      configFile.empty() ? configPath + "/fonts.conf" : configFile,
      configPath + "/conf.d",
      configPath + "/local.conf",
      configHome + "/fontconfig",
      configHome + "/fontconfig/fonts.conf",
      configHome + "/fontconfig/conf.d",
      home + "/.fonts.conf",
      home + "/.fonts.conf.d",
      "/var/cache/fontconfig",
      cacheHome + "/fontconfig",
      home + "/.fontconfig",
      "/usr/share/fonts",
      "/usr/local/share/fonts",
      dataHome + "/fonts",
      home + "/.fonts",
  };
  for (const std::string& path : watched) stamp.AddFile(path);
  return stamp.value;
}

std::map<std::string, FaceMatch> ReadFaceList(uint64_t stamp) {
  std::map<std::string, FaceMatch> faces;
  const std::string path = ListPath();
  if (path.empty()) return faces;
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return faces;
  char expected[32];
  // Zero-padded to 16 digits exactly as WriteFaceList does, because the stamps are compared as
  // text: 255 becomes 00000000000000ff.
  std::snprintf(expected, sizeof expected, "%016" PRIx64, stamp);
  if (!std::getline(in, line) || line != expected) return faces;
  // family, style, style, file, index, matched bold, matched italic: tab-separated.
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    // A malformed line is skipped alone. An empty family still gives seven fields, since the line
    // then starts with a tab.
    if (fields.size() != 7 || fields[3].empty() || fields[3][0] != '/') continue;
    FaceMatch match;
    match.file = fields[3];
    match.index = std::atoi(fields[4].c_str());
    match.bold = fields[5] == "1";
    match.italic = fields[6] == "1";
    faces[fields[0] + "\t" + fields[1] + "\t" + fields[2]] = match;
  }
  return faces;
}

// Keys and file names are written unescaped, so they must hold no tab or line break; MatchFace
// checks this before adding one.
bool WriteFaceList(uint64_t stamp, const std::map<std::string, FaceMatch>& faces) {
  const std::string path = ListPath();
  if (path.empty()) return false;
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos) ::mkdir(path.substr(0, slash).c_str(), 0777);
  // The process id keeps processes apart, but threads share the name, so calls within one process
  // must not overlap.
  const std::string aside = path + "." + std::to_string(::getpid());
  {
    std::ofstream out(aside, std::ios::trunc);
    if (!out) return false;
    char stampText[32];
    std::snprintf(stampText, sizeof stampText, "%016" PRIx64, stamp);
    out << kHeader << '\n' << stampText << '\n';
    for (const auto& [key, match] : faces)
      out << key << '\t' << match.file << '\t' << match.index << '\t' << (match.bold ? 1 : 0) << '\t'
          << (match.italic ? 1 : 0) << '\n';
    // Closed before the check, so that an error in the final flush, such as a full disk, keeps the
    // old list in place.
    out.close();
    if (!out) {
      ::unlink(aside.c_str());
      return false;
    }
  }
  if (std::rename(aside.c_str(), path.c_str()) != 0) {
    ::unlink(aside.c_str());
    return false;
  }
  return true;
}

} // namespace quillory::graphics
