/*
 * Encodes small images in memory as input for the decoder tests. PNG and GIF go through libpng and
 * giflib, whose write callbacks append to the result; JPEG is built in a buffer of libjpeg's and
 * copied out; BMP is laid out by hand. Failures that the PNG and GIF writers detect become
 * exceptions, while libjpeg's standard error handler ends the process. The little-endian helpers
 * fill BMP header fields and can also patch a finished file.
 */
#include "tests/imgdecmp/image_writers.h"

#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <stdexcept>

namespace quillory::test {

namespace {
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
} // namespace

Bytes WritePng(const PngSpec& spec) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("png writer failed");
  }
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height), spec.bitDepth,
               spec.colorType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (const Rgb& c : spec.palette) palette.push_back(png_color{c.r, c.g, c.b});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  // Entry i of alphas belongs to palette entry i, and palette entries past the end of alphas stay
  // opaque. This has to come before png_write_info, which writes the chunks that precede the image
  // data.
  if (!spec.alphas.empty())
    png_set_tRNS(png, info, const_cast<png_bytep>(spec.alphas.data()), static_cast<int>(spec.alphas.size()), nullptr);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  // libpng takes one pointer per row and makes the interlace passes itself, so spec.rows needs
  // spec.height full rows.
  for (const Bytes& row : spec.rows) rows.push_back(const_cast<png_bytep>(row.data()));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes WriteJpeg(int width, int height, int components, const Bytes& dots, int quality, bool progressive) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Given a null buffer, libjpeg allocates one with malloc and may replace it as it grows; buffer
  // and size are final after jpeg_finish_compress, and the caller frees the memory.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // Full-resolution colour, so flat areas aligned to 8 x 8 blocks come back
  // flat instead of blurred by chroma upsampling.
  info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // The library advances next_scanline with each row written; in a 16-wide RGB image row 2
    // starts at 2 * 16 * 3 = 96.
    JSAMPROW row = const_cast<JSAMPROW>(&dots[static_cast<size_t>(info.next_scanline) * width * components]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  free(buffer);
  return out;
}

namespace {
// giflib takes a return value other than length as a failed write.
int AppendGif(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

void Check(int status) {
  if (status != GIF_OK) throw std::runtime_error("gif writer failed");
}
} // namespace

Bytes WriteGif(const GifSpec& spec) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendGif, &error);
  if (!gif) throw std::runtime_error("gif writer failed");
  std::vector<GifColorType> colours;
  for (const Rgb& c : spec.palette) colours.push_back(GifColorType{c.r, c.g, c.b});
  // giflib accepts just power-of-two counts, so the palette must hold 2, 4, 8 and so on up to 256
  // colours.
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  EGifSetGifVersion(gif, true);
  Check(EGifPutScreenDesc(gif, spec.screenWidth, spec.screenHeight, 8, 0, map));
  for (int frame = 0; frame < spec.frames; ++frame) {
    // A negative index means no transparency. The extension applies to the image that follows it,
    // so it is written again before each frame.
    if (spec.transparentIndex >= 0) {
      GraphicsControlBlock control{};
      control.TransparentColor = spec.transparentIndex;
      GifByteType extension[4];
      const size_t length = EGifGCBToExtension(&control, extension);
      Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
    }
    Check(EGifPutImageDesc(gif, spec.left, spec.top, spec.width, spec.height, spec.interlaced, nullptr));
    const Bytes& indices = frame > 0 && !spec.laterIndices.empty() ? spec.laterIndices : spec.indices;
    std::vector<int> order;
    if (spec.interlaced) {
      // giflib stores lines in the order they arrive, so the interlaced order is made here. For
      // height 10 the passes give 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
      const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < spec.height; y += step[pass]) order.push_back(y);
    } else {
      for (int y = 0; y < spec.height; ++y) order.push_back(y);
    }
    for (int y : order) {
      Bytes row(indices.begin() + y * spec.width, indices.begin() + (y + 1) * spec.width);
      Check(EGifPutLine(gif, row.data(), spec.width));
    }
  }
  GifFreeMapObject(map);
  // Closing writes the GIF trailer through AppendGif, so out is complete after this call.
  Check(EGifCloseFile(gif, &error));
  return out;
}

// Lowest byte first: 10000 is 0x2710 and is stored as 10 27 00 00. A field reaching past the end
// throws, because at() checks the index.
void PutLe32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

void PutLe16(Bytes& bytes, size_t at, uint16_t value) {
  bytes.at(at) = static_cast<uint8_t>(value);
  bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

Bytes WriteBmp(const BmpSpec& spec) {
  const bool indexed = spec.bits <= 8;
  const size_t paletteBytes = indexed ? 4 * spec.colours.size() : 0;
  // Rows are padded to a multiple of 4 bytes: 2 dots of 24 bits take 6 bytes, and (48 + 31) / 32 *
  // 4 gives 8.
  const size_t rowBytes = ((static_cast<size_t>(spec.width) * spec.bits + 31) / 32) * 4;
  const size_t offset = 54 + paletteBytes;
  Bytes out(offset + rowBytes * spec.height, 0);
  out[0] = 'B', out[1] = 'M';
  PutLe32(out, 2, static_cast<uint32_t>(out.size()));
  PutLe32(out, 10, static_cast<uint32_t>(offset));
  PutLe32(out, 14, 40);
  PutLe32(out, 18, static_cast<uint32_t>(spec.width));
  PutLe32(out, 22, static_cast<uint32_t>(spec.topDown ? -spec.height : spec.height));
  PutLe16(out, 26, 1);
  PutLe16(out, 28, static_cast<uint16_t>(spec.bits));
  PutLe32(out, 34, static_cast<uint32_t>(rowBytes * spec.height));
  if (indexed) PutLe32(out, 46, static_cast<uint32_t>(spec.colours.size()));
  for (size_t i = 0; indexed && i < spec.colours.size(); ++i) {
    out[54 + 4 * i] = spec.colours[i].b;
    out[54 + 4 * i + 1] = spec.colours[i].g;
    out[54 + 4 * i + 2] = spec.colours[i].r;
  }
  for (int y = 0; y < spec.height; ++y) {
    // Unless topDown is set, the bottom row is stored first: with height 3, row 0 goes to place 2.
    const int stored = spec.topDown ? y : spec.height - 1 - y;
    uint8_t* row = &out[offset + rowBytes * stored];
    for (int x = 0; x < spec.width; ++x) {
      const int dot = spec.dots[static_cast<size_t>(y) * spec.width + x];
      if (indexed) {
        const int bit = x * spec.bits;
        // The leftmost dot takes the high bits: at 4 bits, dot 0 is shifted by 4 and dot 1 by 0.
        // The OR relies on the buffer starting as zeros and on each index fitting in spec.bits.
        row[bit / 8] |= static_cast<uint8_t>(dot << (8 - spec.bits - bit % 8));
      } else {
        const Rgb& c = spec.colours[static_cast<size_t>(dot)];
        const int step = spec.bits / 8;
        row[x * step] = c.b, row[x * step + 1] = c.g, row[x * step + 2] = c.r;
        if (step == 4) row[x * step + 3] = 0x5A; // unused byte: must be ignored
      }
    }
  }
  return out;
}

} // namespace quillory::test
