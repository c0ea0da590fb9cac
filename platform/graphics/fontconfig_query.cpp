// The font lookup plug-in: fontconfig matches a face file.
#include "platform/graphics/fontconfig_query.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <string>

// Builds a pattern from the requested family and style, lets fontconfig complete it, and copies
// out the closest installed face, which may belong to another family. found is written only when
// the result is 1.
extern "C" __attribute__((visibility("default"))) int QyMatchFace(const char* family, int bold, int italic,
                                                                  QyFaceFound* found) {
  if (!found || !FcInit()) return 0;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return 0;
  const std::string name = family && family[0] ? std::string(family) : std::string("sans-serif");
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must run before FcFontMatch: they add the configuration's aliases and fill
  // in the properties the request left open.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return 0;
  int ok = 0;
  FcChar8* file = nullptr;
  // The string belongs to match, so it is copied before match is destroyed. At most 4095 bytes fit
  // beside the NUL.
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
      std::strlen(reinterpret_cast<const char*>(file)) < sizeof found->file) {
    std::strcpy(found->file, reinterpret_cast<const char*>(file));
    // These values stay in place when the match lacks the property.
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    found->index = index;
    found->bold = weight >= FC_WEIGHT_DEMIBOLD ? 1 : 0;
    found->italic = slant != FC_SLANT_ROMAN ? 1 : 0;
    ok = 1;
  }
  FcPatternDestroy(match);
  return ok;
}
