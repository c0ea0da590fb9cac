#include "platform/graphics/font_match.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace quillory::graphics {

namespace {
std::mutex g_fontconfigMutex;
} // namespace

bool MatchFace(const std::string& family, bool bold, bool italic, FaceMatch* match) {
  std::lock_guard lock(g_fontconfigMutex);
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

} // namespace quillory::graphics
