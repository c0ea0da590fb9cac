/*
 * Turns test pages into one CUPS raster stream held in a string. For each page libcups writes a
 * header and then every line, and a callback appends its bytes to the string. The dots come from
 * the page's ink function and are encoded by bit depth and by whether high values mean black or
 * white.
 */
#include "tests/cups/raster_stream.h"

#include <algorithm>
#include <cstring>

namespace quillory::test {

namespace {

ssize_t AppendToString(void* context, unsigned char* bytes, size_t length) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), length);
  return static_cast<ssize_t>(length);
}

} // namespace

std::string RasterStream(const std::vector<TestPage>& pages) {
  std::string stream;
  cups_raster_t* raster = cupsRasterOpenIO(AppendToString, &stream, CUPS_RASTER_WRITE_COMPRESSED);
  for (const TestPage& page : pages) {
    cups_page_header2_t h;
    std::memset(&h, 0, sizeof h);
    h.cupsWidth = static_cast<unsigned>(page.width);
    h.cupsHeight = static_cast<unsigned>(page.height);
    h.cupsBitsPerColor = static_cast<unsigned>(page.bitsPerDot);
    h.cupsBitsPerPixel = static_cast<unsigned>(page.bitsPerDot);
    // Rounds up to whole bytes: 21 dots of 1 bit give (21 + 7) / 8 = 3.
    h.cupsBytesPerLine = (h.cupsWidth * h.cupsBitsPerPixel + 7) / 8;
    h.cupsColorOrder = CUPS_ORDER_CHUNKED;
    h.cupsColorSpace = page.colorSpace;
    h.cupsNumColors = 1;
    h.HWResolution[0] = h.HWResolution[1] = static_cast<unsigned>(page.dpi);
    h.PageSize[0] = h.cupsWidth * 72 / h.HWResolution[0];
    h.PageSize[1] = h.cupsHeight * 72 / h.HWResolution[1];
    cupsRasterWriteHeader2(raster, &h);
    // In the K space a high value is ink; the other spaces used by the tests count upwards to
    // white.
    const bool whiteIsHigh = page.colorSpace != CUPS_CSPACE_K;
    std::vector<unsigned char> line(h.cupsBytesPerLine);
    for (int y = 0; y < page.height; ++y) {
      std::fill(line.begin(), line.end(), 0);
      for (int x = 0; x < page.width; ++x) {
        // A page without an ink function comes out white.
        const bool black = page.ink && page.ink(x, y);
        if (page.bitsPerDot == 1) {
          // The bit is set for black in K and for white elsewhere. Bits past the width stay 0,
          // which means black where white is high, so a reader has to mask them off.
          if (black != whiteIsHigh) line[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        } else {
          // Grey levels near the threshold: 100 and 155 land on either side.
          line[x] = static_cast<unsigned char>(black != whiteIsHigh ? 155 : 100);
        }
      }
      cupsRasterWritePixels(raster, line.data(), h.cupsBytesPerLine);
    }
  }
  cupsRasterClose(raster);
  return stream;
}

} // namespace quillory::test
