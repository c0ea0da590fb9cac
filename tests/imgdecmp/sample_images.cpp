/*
 * Builds encoded images in memory and pairs each with the dots a decoder has to give back. Most
 * samples draw one small repeating pattern over a four-colour palette, and the expected dots come
 * from that pattern or from literals, never from decoding the file. One helper per format appends
 * its samples to a shared vector, and SampleImages runs the helpers in turn. Variants the BMP
 * writer has no setting for are made by patching header fields or laying out the bytes by hand.
 * SizedSamples is separate: it gives one image per format at a requested size, without expected
 * dots.
 */
#include "tests/imgdecmp/sample_images.h"

#include <png.h>

namespace quillory::test {

namespace {

const Rgb kWhite{255, 255, 255};
// PatternIndex yields 0 to 3, so this list must keep at least four entries. The 1-bit BMP uses the
// first two.
const std::vector<Rgb> kColours = {{200, 30, 40}, {10, 180, 60}, {20, 40, 220}, {0, 0, 0}};

// For a width of 5 the rows are 0 1 2 3 0, then 2 0 2 0 2, then 0 3 2 1 0. No two of these rows
// match, so a decoder that flips or shifts rows of a 5 x 3 sample is caught. Negative coordinates
// could give a negative index.
int PatternIndex(int x, int y) { return (x + 2 * y + x * y) % 4; }

std::vector<int> Pattern(int width, int height) {
  std::vector<int> dots;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) dots.push_back(PatternIndex(x, y));
  return dots;
}

std::vector<Rgb> Colours(const std::vector<int>& dots) {
  std::vector<Rgb> out;
  for (int d : dots) out.push_back(kColours[static_cast<size_t>(d)]);
  return out;
}

// Tolerance 0 demands an exact match, which suits the lossless formats.
SampleImage Exact(std::string name, Bytes file, int width, int height, std::vector<Rgb> expected) {
  return SampleImage{std::move(name), std::move(file), width, height, std::move(expected), 0};
}

// The spec is filled by position, so the values must follow the field order of PngSpec. Rows are
// packed as R, G, B bytes without padding.
PngSpec RgbPng(int width, int height, bool interlaced) {
  PngSpec spec{width, height, PNG_COLOR_TYPE_RGB, 8, interlaced, {}, {}, {}};
  for (int y = 0; y < height; ++y) {
    Bytes row;
    for (int x = 0; x < width; ++x) {
      const Rgb& c = kColours[static_cast<size_t>(PatternIndex(x, y))];
      row.insert(row.end(), {c.r, c.g, c.b});
    }
    spec.rows.push_back(row);
  }
  return spec;
}

void AddPngSamples(std::vector<SampleImage>& out) {
  out.push_back(Exact("png_rgb8", WritePng(RgbPng(5, 3, false)), 5, 3, Colours(Pattern(5, 3))));
  // 9 x 9 is one dot more than the 8 x 8 tile of PNG interlacing, so the passes also meet partly
  // filled tiles.
  out.push_back(Exact("png_rgb8_interlaced", WritePng(RgbPng(9, 9, true)), 9, 9, Colours(Pattern(9, 9))));

  PngSpec palette{5, 3, PNG_COLOR_TYPE_PALETTE, 4, false, {}, kColours, {}};
  for (int y = 0; y < 3; ++y) {
    Bytes row(3, 0);
    // Two dots share a byte, the left one in the high half: row 0 (0 1 2 3 0) becomes 0x01 0x23
    // 0x00. The fifth dot leaves the low half of the third byte as padding.
    for (int x = 0; x < 5; ++x) row[x / 2] |= static_cast<uint8_t>(PatternIndex(x, y) << (x % 2 ? 0 : 4));
    palette.rows.push_back(row);
  }
  out.push_back(Exact("png_palette4", WritePng(palette), 5, 3, Colours(Pattern(5, 3))));

  // Palette entry 1 is fully transparent: white.
  PngSpec clear{4, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {{0, 1, 2, 1}}, kColours, {255, 0}};
  // The alphas cover entries 0 and 1. PNG treats entries beyond the tRNS list as opaque, so entry
  // 2 keeps its colour.
  out.push_back(Exact("png_palette_trns", WritePng(clear), 4, 1, {kColours[0], kWhite, kColours[2], kWhite}));

  const uint8_t greys[] = {0, 85, 170, 255, 17, 34, 51, 68};
  PngSpec grey{4, 2, PNG_COLOR_TYPE_GRAY, 16, false, {}, {}, {}};
  std::vector<Rgb> greyDots;
  for (int y = 0; y < 2; ++y) {
    Bytes row;
    for (int x = 0; x < 4; ++x) {
      const uint8_t v = greys[y * 4 + x];
      // Both bytes are equal, so 85 is stored as 0x5555. Dropping the low byte and scaling 65535
      // down to 255 both give exactly 85, and either way of reducing to 8 bits passes.
      row.insert(row.end(), {v, v}); // v * 257, big-endian
      greyDots.push_back(Rgb{v, v, v});
    }
    grey.rows.push_back(row);
  }
  out.push_back(Exact("png_grey16", WritePng(grey), 4, 2, greyDots));

  // Opaque dots keep their colour, clear ones become white whatever colour they carry.
  PngSpec alpha{4, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {{255, 0, 0, 255, 0, 0, 255, 0, 10, 20, 30, 255, 0, 0, 0, 0}}, {}, {}};
  out.push_back(Exact("png_rgba", WritePng(alpha), 4, 1, {{255, 0, 0}, kWhite, {10, 20, 30}, kWhite}));
}

// Appends to expected without clearing it, so the caller passes an empty vector.
Bytes Quadrants(int size, int components, std::vector<Rgb>& expected) {
  const Rgb quadrant[] = {{220, 20, 20}, {20, 200, 20}, {30, 30, 210}, {240, 240, 240}};
  Bytes dots;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The comparisons count as 0 or 1 and pick top left, top right, bottom left, bottom right as
      // 0 to 3. With size 32, the dot x = 20, y = 5 gives 0 * 2 + 1 = 1.
      Rgb c = quadrant[(y >= size / 2) * 2 + (x >= size / 2)];
      if (components == 1) {
        // Grey takes the red channel, giving 220, 20, 30 and 240. The file gets one byte per dot,
        // while the expected dot repeats it in three channels.
        c.g = c.b = c.r;
        dots.push_back(c.r);
      } else {
        dots.insert(dots.end(), {c.r, c.g, c.b});
      }
      expected.push_back(c);
    }
  return dots;
}

void AddJpegSamples(std::vector<SampleImage>& out) {
  struct Case {
    const char* name;
    int components;
    bool progressive;
  };
  for (const Case& c : {Case{"jpeg_rgb", 3, false}, Case{"jpeg_grey", 1, false}, Case{"jpeg_progressive", 3, true}}) {
    std::vector<Rgb> expected;
    // Quadrants of 16 x 16 dots line up with the colour subsampling blocks,
    // so each decodes to a nearly flat colour.
    const Bytes dots = Quadrants(32, c.components, expected);
    out.push_back(SampleImage{c.name, WriteJpeg(32, 32, c.components, dots, 95, c.progressive), 32, 32, expected, 12});
  }
}

void AddGifSamples(std::vector<SampleImage>& out) {
  auto indices = [](int width, int height) {
    Bytes b;
    for (int d : Pattern(width, height)) b.push_back(static_cast<uint8_t>(d));
    return b;
  };
  GifSpec plain{5, 3, 0, 0, 5, 3, kColours, indices(5, 3), -1, false, 1, {}};
  out.push_back(Exact("gif_plain", WriteGif(plain), 5, 3, Colours(Pattern(5, 3))));

  GifSpec clear = plain;
  // The palette still holds a green for index 1, so a decoder that ignores transparency shows
  // green instead of white.
  clear.transparentIndex = 1;
  std::vector<Rgb> clearDots = Colours(Pattern(5, 3));
  for (size_t i = 0; i < clearDots.size(); ++i)
    if (Pattern(5, 3)[i] == 1) clearDots[i] = kWhite;
  out.push_back(Exact("gif_transparent", WriteGif(clear), 5, 3, clearDots));

  // Ten rows give all four GIF interlace passes work: rows 0 and 8, then 4, then 2 and 6, then the
  // odd rows.
  GifSpec interlaced{4, 10, 0, 0, 4, 10, kColours, indices(4, 10), -1, true, 1, {}};
  out.push_back(Exact("gif_interlaced", WriteGif(interlaced), 4, 10, Colours(Pattern(4, 10))));

  // A 3 x 2 frame at (2, 1) on a 6 x 4 screen: the rest of the screen is white.
  GifSpec placed{6, 4, 2, 1, 3, 2, kColours, indices(3, 2), -1, false, 1, {}};
  std::vector<Rgb> placedDots(24, kWhite);
  // Shifts each frame dot by the frame's position: dot (0, 0) lands at 1 * 6 + 0 + 2 = 8 in the
  // 6-wide screen.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) placedDots[(y + 1) * 6 + x + 2] = kColours[static_cast<size_t>(PatternIndex(x, y))];
  out.push_back(Exact("gif_placed_frame", WriteGif(placed), 6, 4, placedDots));

  // Only the first frame counts.
  GifSpec animated = plain;
  animated.frames = 2;
  // All 15 dots of the second frame are index 2, so painting it over the first would turn the
  // picture blue.
  animated.laterIndices = Bytes(15, 2);
  out.push_back(Exact("gif_two_frames", WriteGif(animated), 5, 3, Colours(Pattern(5, 3))));
}

void AddBmpSamples(std::vector<SampleImage>& out) {
  struct Case {
    const char* name;
    int width, height, bits;
    bool topDown;
  };
  // BMP rows are padded to four bytes, and these widths test that: ten 1-bit dots fill 2 bytes,
  // five 4-bit dots 3, five 8-bit dots 5 and five 24-bit dots 15. Only the 32-bit rows need no
  // padding.
  const Case cases[] = {{"bmp_1bit", 10, 3, 1, false},  {"bmp_4bit", 5, 3, 4, false},     {"bmp_8bit", 5, 3, 8, false},
                        {"bmp_8bit_topdown", 5, 3, 8, true}, {"bmp_24bit", 5, 3, 24, false}, {"bmp_24bit_topdown", 5, 3, 24, true},
                        {"bmp_32bit", 5, 3, 32, false}};
  for (const Case& c : cases) {
    std::vector<int> dots = Pattern(c.width, c.height);
    std::vector<Rgb> palette = kColours;
    if (c.bits == 1) {
      // Dots and palette shrink together, before the expected colours are looked up; a dot of 2 or
      // 3 would otherwise point past the two-entry palette.
      for (int& d : dots) d %= 2;
      palette.resize(2);
    }
    std::vector<Rgb> expected;
    for (int d : dots) expected.push_back(palette[static_cast<size_t>(d)]);
    out.push_back(Exact(c.name, WriteBmp(BmpSpec{c.width, c.height, c.bits, c.topDown, palette, dots}), c.width, c.height, expected));
  }

  // Run-length encoded, 4 x 2: bottom row a run of three 1s then a single 2;
  // top row an absolute run 3, 2, 1 and an end mark that leaves the last dot white.
  Bytes rle = WriteBmp(BmpSpec{4, 2, 8, false, kColours, std::vector<int>(8, 0)});
  // The dots start after the 14-byte file header, the 40-byte info header and four bytes per
  // palette entry: 54 + 16 = 70. Cutting there keeps the headers and palette and drops the plain
  // dots.
  const size_t offset = 54 + 4 * kColours.size();
  rle.resize(offset);
  // The pairs read: 3,1 and 1,2 are runs; 0,0 ends the row; 0,3 announces three literal dots 3 2
  // 1, followed by a 0 because literal runs are padded to an even length; 0,1 ends the bitmap.
  rle.insert(rle.end(), {3, 1, 1, 2, 0, 0, 0, 3, 3, 2, 1, 0, 0, 1});
  // Offset 30 is the compression field, and 1 means 8-bit run-length encoding.
  PutLe32(rle, 30, 1);
  out.push_back(Exact("bmp_rle8", rle, 4, 2, {kColours[3], kColours[2], kColours[1], kWhite, kColours[1], kColours[1], kColours[1], kColours[2]}));

  // 16 bits with 5-6-5 masks after a 40-byte header.
  Bytes masked(54 + 12 + 4, 0);
  masked[0] = 'B', masked[1] = 'M';
  // The dots follow the 54 header bytes and three 4-byte masks, at 66. Two 16-bit dots fill a
  // 4-byte row, so no padding is needed.
  PutLe32(masked, 10, 66);
  PutLe32(masked, 14, 40);
  PutLe32(masked, 18, 2);
  PutLe32(masked, 22, 1);
  PutLe16(masked, 26, 1);
  PutLe16(masked, 28, 16);
  // Compression 3 says that the colour masks stand after the header.
  PutLe32(masked, 30, 3);
  PutLe32(masked, 54, 0xF800), PutLe32(masked, 58, 0x07E0), PutLe32(masked, 62, 0x001F);
  // 0xF800 fills the red mask alone; 0x07FF fills green and blue, hence cyan. Full 5-bit and 6-bit
  // fields must both widen to 255.
  PutLe16(masked, 66, 0xF800), PutLe16(masked, 68, 0x07FF);
  out.push_back(Exact("bmp_16bit_565", masked, 2, 1, {{255, 0, 0}, {0, 255, 255}}));

  // The oldest header: 12 bytes, 16-bit sizes.
  Bytes core(26 + 8 * 2, 0);
  core[0] = 'B', core[1] = 'M';
  PutLe32(core, 10, 26);
  PutLe32(core, 14, 12);
  // Width 2, height 2, one plane, 24 bits. A row of two dots is 6 bytes padded to 8, which gives
  // the two zeros ending each row below.
  PutLe16(core, 18, 2), PutLe16(core, 20, 2), PutLe16(core, 22, 1), PutLe16(core, 24, 24);
  const uint8_t rows[] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}; // bottom row first, BGR
  std::copy(std::begin(rows), std::end(rows), core.begin() + 26);
  // The last stored row comes first and each triple is reversed: bytes 7, 8, 9 become {9, 8, 7}.
  out.push_back(Exact("bmp_core_header", core, 2, 2, {{9, 8, 7}, {12, 11, 10}, {3, 2, 1}, {6, 5, 4}}));
}

} // namespace

std::vector<SampleImage> SampleImages() {
  std::vector<SampleImage> out;
  AddPngSamples(out);
  AddJpegSamples(out);
  AddGifSamples(out);
  AddBmpSamples(out);
  return out;
}

std::vector<SampleImage> SizedSamples(int width, int height) {
  // Used for its dot count; the returned samples leave their expected dots empty. The cast makes
  // the product a size_t, so large sizes do not overflow int.
  std::vector<Rgb> expected(static_cast<size_t>(width) * height);
  std::vector<int> dots(expected.size(), 0);
  Bytes grey(expected.size(), 128);
  GifSpec gif{width, height, 0, 0, width, height, kColours, Bytes(expected.size(), 0), -1, false, 1, {}};
  return {
      SampleImage{"png", WritePng(RgbPng(width, height, false)), width, height, {}, 0},
      SampleImage{"jpeg", WriteJpeg(width, height, 1, grey), width, height, {}, 0},
      SampleImage{"gif", WriteGif(gif), width, height, {}, 0},
      SampleImage{"bmp", WriteBmp(BmpSpec{width, height, 24, false, kColours, dots}), width, height, {}, 0},
  };
}

} // namespace quillory::test
