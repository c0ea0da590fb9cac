#include "platform/graphics/font_match.h"

#include "platform/graphics/face_list_file.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <map>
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

bool QueryFontconfig(const std::string& family, bool bold, bool italic, FaceMatch* match) {
  if (!FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  const std::string name = family.empty() ? std::string("sans-serif") : family;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return false;
  bool ok = false;
  FcChar8* file = nullptr;
  if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
    match->file = reinterpret_cast<const char*>(file);
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &slant);
    match->index = index;
    match->bold = weight >= FC_WEIGHT_DEMIBOLD;
    match->italic = slant != FC_SLANT_ROMAN;
    ok = true;
  }
  FcPatternDestroy(found);
  return ok;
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
