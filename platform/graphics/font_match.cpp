#include "platform/graphics/font_match.h"

#include "platform/graphics/face_list_file.h"
#include "platform/graphics/fontconfig_query.h"
#include "platform/plugin_entry.h"

#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>

namespace quillory::graphics {

namespace {

// What this process has resolved, and the device root's list as read at the
// first lookup.
struct Resolved {
  std::mutex mutex;
  bool listRead = false;
  uint64_t stamp = 0;
  std::map<std::string, FaceMatch> list;   // as stored in the device root, plus what was added
  std::map<std::string, FaceMatch> faces;  // answered in this process
};

Resolved& State() {
  static Resolved state;
  return state;
}

// fontconfig, through the plug-in that is loaded with the first face the
// list does not hold.
bool QueryFontconfig(const std::string& family, bool bold, bool italic, FaceMatch* match) {
  static const QyMatchFaceFunction query = LoadPluginEntry<QyMatchFaceFunction>(kFontconfigLibrary, "QyMatchFace");
  if (!query) return false;
  auto found = std::make_unique<QyFaceFound>();
  if (!query(family.c_str(), bold ? 1 : 0, italic ? 1 : 0, found.get())) return false;
  match->file = found->file;
  match->index = found->index;
  match->bold = found->bold != 0;
  match->italic = found->italic != 0;
  return true;
}

bool Storable(const std::string& text) { return text.find_first_of("\t\n\r") == std::string::npos; }

bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

bool MatchFace(const std::string& family, bool bold, bool italic, FaceMatch* match) {
  Resolved& state = State();
  std::lock_guard lock(state.mutex);
  const std::string key = FaceRequestKey(family, bold, italic);
  if (auto known = state.faces.find(key); known != state.faces.end()) {
    *match = known->second;
    return true;
  }
  if (!state.listRead) {
    state.listRead = true;
    state.stamp = FontconfigStamp();
    state.list = ReadFaceList(state.stamp);
  }
  if (auto listed = state.list.find(key); listed != state.list.end() && IsFile(listed->second.file)) {
    *match = state.faces[key] = listed->second;
    return true;
  }
  if (!QueryFontconfig(family, bold, italic, match)) return false;
  state.faces[key] = *match;
  if (Storable(family) && Storable(match->file)) {
    // Keep what other processes have added since the list was read.
    for (auto& [otherKey, other] : ReadFaceList(state.stamp)) state.list.emplace(otherKey, other);
    state.list[key] = *match;
    WriteFaceList(state.stamp, state.list);
  }
  return true;
}

} // namespace quillory::graphics
