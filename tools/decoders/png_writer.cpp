#include "tools/decoders/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace quillory::decode {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng reports errors by longjmp; everything that needs cleaning up lives
// outside the function that calls setjmp, and nothing with a destructor is
// created between setjmp and the end of that function.
bool WriteRows(std::FILE* file, const PageImage& page, const std::vector<png_bytep>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(page.width), static_cast<png_uint_32>(page.height), 1,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (page.dpi > 0) {
    const auto perMetre = static_cast<png_uint_32>(page.dpi / 0.0254 + 0.5);
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  // In a greyscale PNG a 0 bit is black; the page stores black as 1.
  png_set_invert_mono(png);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const PageImage& page, const std::string& path) {
  if (page.width <= 0 || page.height <= 0 || page.rowBytes < (page.width + 7) / 8 ||
      page.bits.size() < static_cast<std::size_t>(page.rowBytes) * static_cast<std::size_t>(page.height))
    return false;
  // libpng inverts each row as it writes it (see WriteRows), so the page is
  // written straight from its own bits, with no copy of its size.
  std::vector<png_bytep> rows(static_cast<std::size_t>(page.height));
  for (int y = 0; y < page.height; ++y)
    rows[y] = const_cast<png_bytep>(page.bits.data() + static_cast<std::size_t>(y) * page.rowBytes);

  bool written = false;
  {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    written = WriteRows(file.get(), page, rows);
    if (std::fflush(file.get()) != 0) written = false;
    if (std::fclose(file.release()) != 0) written = false;
  }
  // A half-written picture is removed; a device ("/dev/full") is never.
  std::error_code ec;
  if (!written && std::filesystem::is_regular_file(path, ec)) std::remove(path.c_str());
  return written;
}

}  // namespace quillory::decode
