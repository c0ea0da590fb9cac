// An image file printed on the PCL printer: the page decoded from the stream
// holds exactly the image's one-bit conversion, at its own size and scaled.
#include "pressmark/pressmark.h"
#include "tests/support/test_support.h"
#include "tools/decoders/pcl_decoder.h"

#include <png.h>

#include <cstdio>

using namespace quillory;
using namespace quillory::test;

namespace {

constexpr int kWidth = 37;
constexpr int kHeight = 23;

// Colour of the test picture's dot (x, y): white background, a black frame,
// a red diagonal and a light grey block, all of which print.
void PictureDot(int x, int y, uint8_t rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 255;
  if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) rgb[0] = rgb[1] = rgb[2] = 0;
  if (x == y) rgb[1] = rgb[2] = 0;
  if (x > 20 && x < 30 && y > 5 && y < 12) rgb[0] = rgb[1] = rgb[2] = 240;
}

bool WritePicturePng(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(kWidth * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) PictureDot(x, y, &row[x * 3]);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

class ImageOnPcl : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(WritePicturePng(root_.File("picture.png").string()));
    WriteTestConfig({.driver = u"drv-pcl", .portType = 4, .paper = u"Letter (8.5 x 11)"});
  }
  DeviceRoot root_;
  MessageBoxRecorder boxes_;
};

TEST_F(ImageOnPcl, OwnSizeAndScaledDecodeToTheOneBitConversion) {
  struct Case {
    int width, height; // asked; -1: own
    int scale;         // dots per picture dot
  } cases[] = {{-1, -1, 1}, {kWidth * 3, kHeight * 3, 3}};
  const int x0 = 64, y0 = 40; // whole bytes: one-bit rows land at byte columns
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  for (const auto& c : cases) {
    PrnImageSpec spec{};
    spec.size = sizeof spec;
    std::u16string name = u"picture.png";
    std::copy(name.begin(), name.end(), spec.fileName);
    spec.x = x0;
    spec.y = y0;
    spec.width = c.width;
    spec.height = c.height;
    ASSERT_EQ(PrnPrintImage(job, &spec), PRN_OK);
    EXPECT_EQ(spec.height, kHeight * c.scale);
    ASSERT_EQ(PrnNewPage(job), PRN_OK);
  }
  ASSERT_EQ(PrnClose(job), PRN_OK);
  decode::DecodeResult decoded = decode::DecodePcl(root_.ReadFile("Testout.txt"));
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  ASSERT_EQ(decoded.pages.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const int scale = cases[i].scale;
    decode::PageImage expected;
    ASSERT_TRUE(decode::PageImage::Make(decoded.pages[i].width, decoded.pages[i].height, &expected));
    for (int y = 0; y < kHeight * scale; ++y)
      for (int x = 0; x < kWidth * scale; ++x) {
        uint8_t rgb[3];
        PictureDot(x / scale, y / scale, rgb);
        if (!(rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255)) expected.SetDot(x0 + x, y0 + y);
      }
    EXPECT_EQ(decode::DescribeInkDifference(decoded.pages[i], expected), "") << "scale " << scale;
  }
}

} // namespace
