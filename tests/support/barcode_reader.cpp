/*
 * Copies a band of page rows into a grey image, with black dots as 0 and the rest as 255, has zbar
 * scan it, and returns the finds as sorted text.
 */
#include "tests/support/barcode_reader.h"

#include <zbar.h>

using namespace zbar;

#include <algorithm>
#include <memory>

namespace quillory::test {

std::vector<std::string> ReadBarcodes(const decode::PageImage& page, int top, int bottom) {
  // A negative bottom, the default, means the end of the page. Clamping top to at most bottom
  // keeps the height from going negative: on 1000 rows, top 1200 becomes 1000 and the band is
  // empty.
  if (bottom < 0 || bottom > page.height) bottom = page.height;
  top = std::clamp(top, 0, bottom);
  // Grey levels with a white border all round: the quiet zone a reader wants.
  constexpr int kBorder = 40;
  const int width = page.width + 2 * kBorder;
  const int height = bottom - top + 2 * kBorder;
  std::vector<unsigned char> grey(static_cast<size_t>(width) * height, 255);
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.Dot(x, y)) grey[static_cast<size_t>(y - top + kBorder) * width + x + kBorder] = 0;

  std::unique_ptr<zbar_image_scanner_t, void (*)(zbar_image_scanner_t*)> scanner(zbar_image_scanner_create(),
                                                                                &zbar_image_scanner_destroy);
  zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
  std::unique_ptr<zbar_image_t, void (*)(zbar_image_t*)> image(zbar_image_create(), &zbar_image_destroy);
  zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image.get(), static_cast<unsigned>(width), static_cast<unsigned>(height));
  // With no cleanup handler zbar leaves the pixels alone, so grey must outlive the image, as its
  // earlier declaration ensures.
  zbar_image_set_data(image.get(), grey.data(), grey.size(), nullptr);
  std::vector<std::string> found;
  if (zbar_scan_image(scanner.get(), image.get()) > 0)
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image.get()); s; s = zbar_symbol_next(s))
      found.push_back(std::string(zbar_get_symbol_name(zbar_symbol_get_type(s))) + ":" + zbar_symbol_get_data(s));
  // Sorting frees tests from the order of scanning.
  std::sort(found.begin(), found.end());
  return found;
}

} // namespace quillory::test
