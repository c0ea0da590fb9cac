/*
 * Saves small bitmaps with WritePng and reads them back through libpng, so that the file itself is
 * checked dot by dot, and makes sure that empty pages and unwritable paths are refused.
 */
#include "tools/decoders/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <vector>

namespace quillory::decode {
namespace {

std::string TempPath(const std::string& name) { return (std::filesystem::path(testing::TempDir()) / name).string(); }

TEST(PngWriter, WrittenDotsReadBackUnchanged) {
  // 13 dots wide, so the last byte of each row carries padding bits that
  // must not leak into the picture.
  PageImage page;
  ASSERT_TRUE(PageImage::Make(13, 7, &page, 203));
  for (int i = 0; i < 7; ++i) page.SetDot(i, i);
  page.SetDot(12, 0);
  page.SetDot(12, 6);
  // Thirteen dots take two bytes, which leaves the low three bits of the second without a dot.
  page.Row(3)[1] |= 0x07;  // padding bits beyond dot 12 set on purpose
  const std::string path = TempPath("dots.png");
  ASSERT_TRUE(WritePng(page, path));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // Set between the two read calls, so that libpng converts to one byte a dot whatever depth the
  // file has.
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr));
  // The size is settled first because the loop finds a dot at y * 13 + x.
  ASSERT_EQ(image.width, 13u);
  ASSERT_EQ(image.height, 7u);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x)
      EXPECT_EQ(grey[static_cast<std::size_t>(y) * 13 + x], page.Dot(x, y) ? 0 : 255) << x << "," << y;
  std::filesystem::remove(path);
}

TEST(PngWriter, RefusesEmptyPagesAndUnwritablePaths) {
  PageImage empty;
  // A page of height 0 can be made but not written, and the refusal must leave no file behind.
  ASSERT_TRUE(PageImage::Make(16, 0, &empty));
  EXPECT_FALSE(WritePng(empty, TempPath("empty.png")));
  EXPECT_FALSE(std::filesystem::exists(TempPath("empty.png")));
  PageImage page;
  ASSERT_TRUE(PageImage::Make(8, 1, &page));
  EXPECT_FALSE(WritePng(page, TempPath("no-such-folder/page.png")));
}

}  // namespace
}  // namespace quillory::decode
