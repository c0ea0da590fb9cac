#pragma once
// The O'Neil 8i's two built-in typefaces, Pica and Elite, their pitches at
// 60 dots per inch and the print-mode byte that selects them with style bits.
#include <cstdint>
#include <string_view>

namespace quillory::oneil8i {

enum class Face { Pica, Elite };

// "Elite" in any case is Elite; every other name is Pica.
Face FaceFromName(std::u16string_view name);
const char16_t* FaceName(Face face);

// The printer's own size for a point size: Pica 13 below 10 points, else 10;
// Elite 16 below 10 points, else 12.
int NativeSizeForPoints(Face face, int pointSize);
// Point sizes above 14 print double width.
int WidthMultiplierForPoints(int pointSize);

// What a face, native size and width multiplier select.
struct Pitch {
  int characterWidth = 6; // dots
  bool condensed = false;
  bool doubleWidth = false;
};
Pitch PitchFor(Face face, int nativeSize, int widthMultiplier);

// The byte sent after ESC "!".
uint8_t PrintModeByte(Face face, const Pitch& pitch, bool italic, bool bold, bool underline);

} // namespace quillory::oneil8i
