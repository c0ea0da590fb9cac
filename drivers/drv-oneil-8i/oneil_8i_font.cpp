/*
 * Turns a typeface name and a point size into the printer's native size, dot pitch and print-mode
 * byte; the functions keep no state, and PitchFor's result feeds PrintModeByte.
 */
#include "drivers/drv-oneil-8i/oneil_8i_font.h"

namespace quillory::oneil8i {

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

} // namespace

Face FaceFromName(std::u16string_view name) {
  constexpr std::u16string_view kElite = u"elite";
  // Equal lengths keep the index into kElite in range below; an empty name gives Pica.
  if (name.size() != kElite.size()) return Face::Pica;
  for (size_t i = 0; i < name.size(); ++i)
    if (Lower(name[i]) != kElite[i]) return Face::Pica;
  return Face::Elite;
}

const char16_t* FaceName(Face face) { return face == Face::Elite ? u"Elite" : u"Pica"; }

int NativeSizeForPoints(Face face, int pointSize) {
  if (face == Face::Elite) return pointSize < 10 ? 16 : 12;
  return pointSize < 10 ? 13 : 10;
}

int WidthMultiplierForPoints(int pointSize) { return pointSize > 14 ? 2 : 0; }

Pitch PitchFor(Face face, int nativeSize, int widthMultiplier) {
  // At or above the threshold the face prints condensed.
  const int threshold = face == Face::Elite ? 16 : 13;
  Pitch pitch;
  if (nativeSize >= threshold) {
    pitch.characterWidth = face == Face::Elite ? 3 : 4;
    pitch.condensed = true;
  } else {
    pitch.characterWidth = face == Face::Elite ? 5 : 6;
  }
  // Sizes derived from points never meet both cases: condensed needs fewer than 10 points, double
  // width more than 14.
  if (widthMultiplier >= 2) {
    pitch.characterWidth *= 2;
    pitch.doubleWidth = true;
    pitch.condensed = false;
  }
  return pitch;
}

// Bold Elite at 8 points: native size 16 is condensed, so 0x01, 0x04 and 0x08 combine to 0x0D.
uint8_t PrintModeByte(Face face, const Pitch& pitch, bool italic, bool bold, bool underline) {
  uint8_t mode = 0;
  if (face == Face::Elite) mode |= 0x01;
  if (pitch.condensed) mode |= 0x04;
  if (pitch.doubleWidth && !pitch.condensed) mode |= 0x20;
  if (bold) mode |= 0x08;
  if (italic) mode |= 0x40;
  if (underline) mode |= 0x80;
  return mode;
}

} // namespace quillory::oneil8i
