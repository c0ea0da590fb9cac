// Image files and in-memory bitmaps printed through the print manager: the
// decoded picture, scaled when asked, arrives at the driver as a one-bit
// bitmap with a set bit for every dot that is not white.
#include "platform/loader.h"
#include "tests/pressmark/image_printing/image_printing_fixture.h"

#include <cstring>

using namespace quillory::test;

namespace {

// The picture used by most cases: a 10 x 3 strip with black, red and an
// almost-white dot, all of which print, on white.
std::vector<std::vector<Rgb>> Picture() {
  std::vector<std::vector<Rgb>> rows(3, std::vector<Rgb>(10, kWhite));
  rows[0][0] = kBlack;
  rows[0][9] = kRed;
  rows[1][4] = kGray;
  rows[2][1] = kBlack;
  rows[2][2] = kBlack;
  return rows;
}

class PictureFile : public ImagePrinting {
protected:
  void SetUp() override {
    ImagePrinting::SetUp();
    root_.WriteFile("picture.bmp", Bmp24(Picture()));
  }
};

TEST_F(PictureFile, OwnSizeGivesASetBitForEveryDotThatIsNotWhite) {
  PrnImageSpec spec = Spec(u"picture.bmp", -1, 200);
  ASSERT_EQ(PrnPrintImage(job_, &spec), PRN_OK);
  EXPECT_EQ(spec.width, 10);
  EXPECT_EQ(spec.height, 3); // the image's own height comes back
  ASSERT_EQ(state_->bitmapBitsPerPixel, 1);
  ASSERT_EQ(state_->bitmapWidth, 10);
  ASSERT_EQ(state_->bitmapHeight, 3);
  EXPECT_EQ(state_->bitmapX, 12);
  EXPECT_EQ(state_->bitmapY, 34);
  auto picture = Picture();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) {
      const Rgb& p = picture[y][x];
      bool white = p.r == 255 && p.g == 255 && p.b == 255;
      EXPECT_EQ(Dot(state_->bitmapRows, x, y), !white) << x << "," << y;
    }
  // Padding bits beyond the width stay clear.
  EXPECT_EQ(state_->bitmapRows[0][1] & 0x3F, 0);
}

TEST_F(PictureFile, ScaledToTheAskedSize) {
  PrnImageSpec spec = Spec(u"picture.bmp", 20, 6);
  ASSERT_EQ(PrnPrintImage(job_, &spec), PRN_OK);
  ASSERT_EQ(state_->bitmapWidth, 20);
  ASSERT_EQ(state_->bitmapHeight, 6);
  auto picture = Picture();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 20; ++x) {
      const Rgb& p = picture[y / 2][x / 2];
      bool white = p.r == 255 && p.g == 255 && p.b == 255;
      EXPECT_EQ(Dot(state_->bitmapRows, x, y), !white) << x << "," << y;
    }
}

TEST_F(PictureFile, NonPositiveSizesMeanTheImagesOwn) {
  for (auto [w, h] : {std::pair{0, 5}, {7, 0}, {-3, -3}, {-1, -1}}) {
    PrnImageSpec spec = Spec(u"picture.bmp", w, h);
    ASSERT_EQ(PrnPrintImage(job_, &spec), PRN_OK) << w << "x" << h;
    EXPECT_EQ(state_->bitmapWidth, 10);
    EXPECT_EQ(state_->bitmapHeight, 3);
    EXPECT_EQ(spec.height, 3);
  }
}

TEST_F(PictureFile, MeasureOnlyDecodesWithoutPrinting) {
  PrnImageSpec spec = Spec(u"picture.bmp", 40, 12, PRN_IMAGE_MEASURE_ONLY);
  EXPECT_EQ(PrnPrintImage(job_, &spec), PRN_OK);
  EXPECT_EQ(spec.height, 12);
  spec = Spec(u"picture.bmp", -1, -1, PRN_IMAGE_MEASURE_ONLY);
  EXPECT_EQ(PrnPrintImage(job_, &spec), PRN_OK);
  EXPECT_EQ(spec.height, 3);
  EXPECT_EQ(state_->calls, "open;");
}

TEST_F(PictureFile, MeasuringAgainGoesByTheFilesContentNow) {
  // A job measures a picture more than once; each answer is the file's as
  // it is at that moment, rewritten in place or not.
  std::vector<std::vector<Rgb>> tall(7, std::vector<Rgb>(4, kBlack));
  struct Case {
    const char* what;
    std::string bytes;
    int result, width, height;
  };
  for (const Case& c : {Case{"the strip", Bmp24(Picture()), PRN_OK, 10, 3},
                        Case{"the strip again", Bmp24(Picture()), PRN_OK, 10, 3},
                        Case{"a taller picture in its place", Bmp24(tall), PRN_OK, 4, 7},
                        Case{"damaged", Bmp24(Picture()).substr(0, 70), PRN_ERR_FAILED, -1, -1},
                        Case{"the strip once more", Bmp24(Picture()), PRN_OK, 10, 3}}) {
    root_.WriteFile("picture.bmp", c.bytes);
    PrnImageSpec spec = Spec(u"picture.bmp", -1, -1, PRN_IMAGE_MEASURE_ONLY);
    EXPECT_EQ(PrnPrintImage(job_, &spec), c.result) << c.what;
    EXPECT_EQ(spec.width, c.width) << c.what;
    EXPECT_EQ(spec.height, c.height) << c.what;
  }
  // Measuring never prints, and the measured picture still prints whole.
  EXPECT_EQ(state_->calls, "open;");
  PrnImageSpec spec = Spec(u"picture.bmp", -1, -1);
  ASSERT_EQ(PrnPrintImage(job_, &spec), PRN_OK);
  EXPECT_EQ(state_->bitmapWidth, 10);
  EXPECT_EQ(state_->bitmapHeight, 3);
}

TEST_F(PictureFile, ABitmapTravelsThroughTheTemporaryFile) {
  QyBitmap bitmap = qyCreateBitmap(10, 10, 1, 1);
  qyBitmapRow(bitmap, 0)[0] = 0x80; // top-left dot
  qyBitmapRow(bitmap, 9)[1] = 0x40; // dot (9, 9)
  ASSERT_EQ(PrnDrawBitmap(job_, bitmap, 3, 4), PRN_OK);
  std::string file = root_.ReadFile("DBTempConvtx.bmp");
  ASSERT_EQ(file.size(), 374u);
  EXPECT_EQ(file.substr(0, 2), "BM");
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, file.data() + at, 4);
    return v;
  };
  EXPECT_EQ(u32(2), 374u);
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(u32(18), 10u);
  EXPECT_EQ(u32(22), 10u);
  EXPECT_EQ(file[26], 1);
  EXPECT_EQ(file[28], 24);
  EXPECT_EQ(u32(34), 320u);
  // Bottom-up rows: the top-left black dot is the first dot of the last row.
  EXPECT_EQ(file.substr(54 + 9 * 32, 3), std::string(3, '\0'));
  EXPECT_EQ(file.substr(54 + 9 * 32 + 3, 3), std::string(3, '\xFF'));
  // The driver gets the same dots back, at the same place.
  ASSERT_EQ(state_->bitmapWidth, 10);
  EXPECT_EQ(state_->bitmapX, 3);
  EXPECT_TRUE(Dot(state_->bitmapRows, 0, 0));
  EXPECT_TRUE(Dot(state_->bitmapRows, 9, 9));
  EXPECT_FALSE(Dot(state_->bitmapRows, 1, 0));
  // Stretched: the same file, then scaled by the image path.
  ASSERT_EQ(PrnDrawBitmapStretch(job_, bitmap, 0, 0, 20, 20), PRN_OK);
  EXPECT_EQ(state_->bitmapWidth, 20);
  EXPECT_TRUE(Dot(state_->bitmapRows, 1, 1));
  EXPECT_TRUE(Dot(state_->bitmapRows, 19, 19));
  qyDeleteBitmap(bitmap);
  EXPECT_EQ(PrnDrawBitmap(job_, nullptr, 0, 0), PRN_ERR_FAILED);
  // A width that fills whole bytes, stretched to its own size.
  QyBitmap wide = qyCreateBitmap(16, 2, 1, 1);
  qyBitmapRow(wide, 1)[1] = 0x01; // dot (15, 1)
  ASSERT_EQ(PrnDrawBitmapStretch(job_, wide, 0, 0, 16, 2), PRN_OK);
  EXPECT_EQ(state_->bitmapWidth, 16);
  EXPECT_TRUE(Dot(state_->bitmapRows, 15, 1));
  EXPECT_FALSE(Dot(state_->bitmapRows, 14, 1));
  qyDeleteBitmap(wide);
}

TEST_F(PictureFile, AMissingFileGives5AndLeavesTheImageFlagClear) {
  PrnImageSpec spec = Spec(u"no-such-picture.png", -1, -1);
  EXPECT_EQ(PrnPrintImage(job_, &spec), PRN_ERR_FAILED);
  EXPECT_EQ(state_->calls, "open;");
  // Outside an image a bitmap still goes through the temporary file.
  QyBitmap bitmap = qyCreateBitmap(4, 4, 1, 1);
  EXPECT_EQ(PrnDrawBitmap(job_, bitmap, 0, 0), PRN_OK);
  EXPECT_TRUE(std::filesystem::exists(root_.File("DBTempConvtx.bmp")));
  qyDeleteBitmap(bitmap);
}

TEST_F(PictureFile, BrokenAndHostileFilesGive5) {
  std::string good = Bmp24(Picture());
  std::string hugeDeclared = good;
  hugeDeclared[18] = '\xFF'; // width 0x7FFFFFFF-ish
  hugeDeclared[21] = '\x7F';
  std::string zeroSize = good;
  std::memset(zeroSize.data() + 18, 0, 8);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"wrong magic", "XM" + good.substr(2)},
      {"truncated header", good.substr(0, 30)},
      {"truncated rows", good.substr(0, 70)},
      {"huge declared size", hugeDeclared},
      {"zero size", zeroSize},
      {"text", "this is not a picture at all"},
      {"png signature only", "\x89PNG\r\n\x1A\n"},
  };
  for (const auto& c : cases) {
    root_.WriteFile("bad.img", c.bytes);
    PrnImageSpec spec = Spec(u"bad.img", -1, -1);
    EXPECT_EQ(PrnPrintImage(job_, &spec), PRN_ERR_FAILED) << c.name;
  }
  EXPECT_EQ(state_->calls, "open;");
}

TEST(ImagePrintingLinePrinter, TheDriverAnswers9AfterTheConversion) {
  DeviceRoot root;
  WriteTestConfig({.driver = u"drv-lineprinter", .portType = 4});
  PrnJob job = nullptr;
  ASSERT_EQ(PrnOpenByConfig(&job), PRN_OK);
  QyBitmap bitmap = qyCreateBitmap(10, 10, 1, 1);
  EXPECT_EQ(PrnDrawBitmap(job, bitmap, 0, 0), PRN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(root.ReadFile("DBTempConvtx.bmp").size(), 374u);
  qyDeleteBitmap(bitmap);
  EXPECT_EQ(PrnClose(job), PRN_OK);
  EXPECT_EQ(root.ReadFile("Testout.txt"), "");
}

} // namespace
