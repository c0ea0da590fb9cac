#pragma once
// Writers for small test images, built with the reference codec libraries
// (PNG, JPEG, GIF) or by hand (BMP), so each decoder is checked against
// files it did not make itself.
#include <cstdint>
#include <string>
#include <vector>

namespace quillory::test {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

using Bytes = std::vector<uint8_t>;

// PNG from raw rows as libpng takes them (colorType PNG_COLOR_TYPE_*,
// bitDepth 1..16, rows already packed for that type and depth).
struct PngSpec {
  int width = 0, height = 0;
  int colorType = 2; // RGB
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<Bytes> rows;
  std::vector<Rgb> palette;    // for palette images
  std::vector<uint8_t> alphas; // tRNS entries of a palette image
};
Bytes WritePng(const PngSpec& spec);

// JPEG of RGB dots (components 3) or grey dots (components 1).
Bytes WriteJpeg(int width, int height, int components, const Bytes& dots, int quality = 95, bool progressive = false);

// A GIF with one frame (or several, each a copy of the first) of palette
// indices, optionally interlaced, placed at (left, top) on a screen of
// screenWidth x screenHeight.
struct GifSpec {
  int screenWidth = 0, screenHeight = 0;
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<Rgb> palette; // padded to a power of two
  Bytes indices;            // width * height, top row first
  int transparentIndex = -1;
  bool interlaced = false;
  int frames = 1;
  // Overrides the indices of the frames after the first.
  Bytes laterIndices;
};
Bytes WriteGif(const GifSpec& spec);

// A BMP with a 40-byte header. dots (width * height, top row first) are
// palette indices for 1, 4 and 8 bits, and are looked up in colours for 24
// and 32 bits. topDown stores a negative height.
struct BmpSpec {
  int width = 0, height = 0;
  int bits = 24;
  bool topDown = false;
  std::vector<Rgb> colours; // the palette, or the colours the dots name
  std::vector<int> dots;
};
Bytes WriteBmp(const BmpSpec& spec);

// Little-endian field patching for hand-made damage.
void PutLe32(Bytes& bytes, size_t at, uint32_t value);
void PutLe16(Bytes& bytes, size_t at, uint16_t value);

} // namespace quillory::test
