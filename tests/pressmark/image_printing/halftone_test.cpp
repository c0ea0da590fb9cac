// Pictures made one-bit by threshold and by error diffusion, chosen with the
// request's bit-depth and scale method: shades of grey become densities of
// black dots, while pure black and pure white stay as they are and the
// method 0 keeps the conversion where every dot that is not white prints.
#include "tests/pressmark/image_printing/image_printing_fixture.h"

using namespace quillory::test;

namespace {

using Rows = std::vector<std::vector<Rgb>>;

Rows Filled(int width, int height, Rgb colour) { return Rows(height, std::vector<Rgb>(width, colour)); }

// Grey from white at the left to black at the right, one level per column.
Rows GreyRamp(int height) {
  Rows rows(height, std::vector<Rgb>(256));
  for (auto& row : rows)
    for (int x = 0; x < 256; ++x) row[x] = Rgb{uint8_t(255 - x), uint8_t(255 - x), uint8_t(255 - x)};
  return rows;
}

class Halftone : public ImagePrinting {
protected:
  // Prints the rows with the method at the given size (-1: own size) and
  // returns the share of black dots in each of `bands` column bands.
  std::vector<double> BlackShare(const Rows& rows, int method, int bands, int width = -1, int height = -1) {
    root_.WriteFile("picture.bmp", Bmp24(rows));
    PrnImageSpec spec = Spec(u"picture.bmp", width, height);
    spec.bitDepthScaleMethod = method;
    EXPECT_EQ(PrnPrintImage(job_, &spec), PRN_OK);
    const int w = state_->bitmapWidth, h = state_->bitmapHeight;
    std::vector<double> share(bands);
    for (int b = 0; b < bands; ++b) {
      int black = 0, all = 0;
      for (int y = 0; y < h; ++y)
        for (int x = b * w / bands; x < (b + 1) * w / bands; ++x, ++all) black += Dot(state_->bitmapRows, x, y);
      share[b] = all ? static_cast<double>(black) / all : 0;
    }
    return share;
  }
};

TEST_F(Halftone, AGreyRampGivesARisingShareOfBlackDots) {
  const std::vector<double> share = BlackShare(GreyRamp(64), PRN_IMAGE_DITHER, 8);
  ASSERT_EQ(state_->bitmapWidth, 256);
  ASSERT_EQ(state_->bitmapHeight, 64);
  for (size_t b = 1; b < share.size(); ++b) EXPECT_GT(share[b], share[b - 1]) << "band " << b;
  // Each band's share follows its mean darkness: band b holds the 32 levels
  // from 32 b, so it averages (32 b + 15.5) / 255.
  for (size_t b = 0; b < share.size(); ++b)
    EXPECT_NEAR(share[b], (32.0 * b + 15.5) / 255.0, 0.05) << "band " << b;
  EXPECT_LT(share.front(), 0.1);
  EXPECT_GT(share.back(), 0.9);
}

TEST_F(Halftone, ThresholdSplitsTheRampAtMidGrey) {
  const std::vector<double> share = BlackShare(GreyRamp(4), PRN_IMAGE_THRESHOLD, 256);
  for (int x = 0; x < 256; ++x) EXPECT_EQ(share[x], 255 - x < 128 ? 1.0 : 0.0) << "column " << x;
}

TEST_F(Halftone, PureBlackAndPureWhiteAreUnchangedByEveryMethod) {
  for (int method : {int{PRN_IMAGE_EVERY_COLOUR_BLACK}, int{PRN_IMAGE_THRESHOLD}, int{PRN_IMAGE_DITHER}}) {
    SCOPED_TRACE(method);
    EXPECT_EQ(BlackShare(Filled(37, 21, kBlack), method, 1)[0], 1.0);
    EXPECT_EQ(BlackShare(Filled(37, 21, kWhite), method, 1)[0], 0.0);
    // Scaled too: averaging black with black stays black.
    EXPECT_EQ(BlackShare(Filled(37, 21, kBlack), method, 1, 15, 9)[0], 1.0);
    EXPECT_EQ(BlackShare(Filled(37, 21, kWhite), method, 1, 60, 40)[0], 0.0);
  }
}

TEST_F(Halftone, MethodZeroAndUnknownValuesPrintEveryDotThatIsNotWhite) {
  const Rgb lightGrey{230, 230, 230};
  for (int method : {int{PRN_IMAGE_EVERY_COLOUR_BLACK}, 7, -1}) {
    SCOPED_TRACE(method);
    EXPECT_EQ(BlackShare(Filled(16, 4, lightGrey), method, 1)[0], 1.0);
  }
  EXPECT_EQ(BlackShare(Filled(16, 4, lightGrey), PRN_IMAGE_THRESHOLD, 1)[0], 0.0);
  EXPECT_LT(BlackShare(Filled(64, 64, lightGrey), PRN_IMAGE_DITHER, 1)[0], 0.2);
}

TEST_F(Halftone, ScalingDownAveragesWhatItMerges) {
  // Black and white columns in turn: halved, each new dot averages one of
  // each, a mid grey that dithers to about half black. Picking the nearest
  // dot instead would give all black or all white.
  Rows stripes(32, std::vector<Rgb>(64));
  for (auto& row : stripes)
    for (int x = 0; x < 64; ++x) row[x] = x % 2 ? kWhite : kBlack;
  const double share = BlackShare(stripes, PRN_IMAGE_DITHER, 1, 32, 32)[0];
  EXPECT_GT(share, 0.4);
  EXPECT_LT(share, 0.6);
  EXPECT_EQ(state_->bitmapWidth, 32);
}

} // namespace
