// The image decoder as the print manager reaches it: loaded by its platform
// name, fed through the read callback, checked dot by dot.
#include "tests/imgdecmp/decoder_harness.h"
#include "tests/imgdecmp/sample_images.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quillory::test {
namespace {

// A failed ASSERT returns from this helper but not from the test that called it, so a loop over
// read patterns still tries the remaining ones.
void ExpectDots(const Decoded& decoded, const SampleImage& sample) {
  ASSERT_EQ(decoded.result, QY_IMAGE_OK) << sample.name;
  ASSERT_NE(decoded.bitmap, nullptr);
  QyBitmapInfo info{};
  ASSERT_EQ(qyGetBitmapInfo(decoded.bitmap.get(), &info), 0);
  EXPECT_EQ(info.bitsPerPixel, 24);
  EXPECT_EQ(info.topDown, 1);
  // The sizes must match before the loop, since it indexes sample.expected by the decoded dot
  // count; both lists run row by row.
  ASSERT_EQ(info.width, sample.width);
  ASSERT_EQ(info.height, sample.height);
  const std::vector<Rgb> dots = decoded.Dots();
  for (size_t i = 0; i < dots.size(); ++i) {
    const Rgb& want = sample.expected[i];
    const Rgb& got = dots[i];
    // Judged by the worst channel, not the sum: 250, 10, 10 against 253, 10, 9 is off by 3. The
    // subtraction is done in int, so negative differences survive.
    const int worst = std::max({std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
    ASSERT_LE(worst, sample.tolerance) << sample.name << " dot " << i % sample.width << "," << i / sample.width << " is "
                                       << int(got.r) << "," << int(got.g) << "," << int(got.b) << " not " << int(want.r)
                                       << "," << int(want.g) << "," << int(want.b);
  }
}

TEST(ImageDecoder, LoadsByItsPlatformName) { ASSERT_NE(DecoderEntry(), nullptr); }

class DecodesSample : public testing::TestWithParam<SampleImage> {};

TEST_P(DecodesSample, DotForDot) { ExpectDots(Decode(GetParam().file), GetParam()); }

// The same image must come out the same however the data arrives: a byte
// at a time, in odd chunks, partly in the caller's buffer, or all of it there.
TEST_P(DecodesSample, WhateverTheReadPattern) {
  const SampleImage& sample = GetParam();
  // With 10 bytes preloaded the decoder must switch from buffer to callback after byte 10. In the
  // last pattern the callback has nothing left and returns 0 from its first call.
  const DecodeOptions patterns[] = {
      {.chunk = 1},
      {.chunk = 7},
      {.chunk = 1024, .preloaded = 10},
      {.chunk = 1024, .preloaded = static_cast<uint32_t>(sample.file.size())},
  };
  for (const DecodeOptions& options : patterns) {
    SCOPED_TRACE(testing::Message() << "chunk " << options.chunk << " preloaded " << options.preloaded);
    ExpectDots(Decode(sample.file, options), sample);
  }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, DecodesSample, testing::ValuesIn(SampleImages()),
                         [](const testing::TestParamInfo<SampleImage>& info) { return info.param.name; });

TEST(ImageDecoder, PartlyTransparentPngIsBlendedOntoWhite) {
  // Black at alpha 128 and red at alpha 64. Blending the stored values directly gives a grey of
  // 127 and a pink whose green is 191; the ranges below accept other ways of blending too.
  PngSpec spec{2, 1, 6 /* RGBA */, 8, false, {{0, 0, 0, 128, 255, 0, 0, 64}}, {}, {}};
  const Decoded decoded = Decode(WritePng(spec));
  ASSERT_EQ(decoded.result, QY_IMAGE_OK);
  // Half-covered black is a mid grey, never black or white; a quarter-covered
  // red keeps full red and gets lighter in the other channels.
  const Rgb grey = decoded.At(0, 0);
  EXPECT_GT(grey.r, 60);
  EXPECT_LT(grey.r, 220);
  EXPECT_EQ(grey.r, grey.g);
  const Rgb pink = decoded.At(1, 0);
  EXPECT_EQ(pink.r, 255);
  EXPECT_GT(pink.g, 128);
  EXPECT_LT(pink.g, 255);
}

// An image exactly at the maximum decodes; one dot more either way does not,
// whatever the format.
TEST(ImageDecoder, HonoursMaximumWidthAndHeight) {
  for (const SampleImage& sample : SizedSamples(20, 12)) {
    SCOPED_TRACE(sample.name);
    struct Limit {
      int32_t maxWidth, maxHeight, result;
    };
    // Width and height each go one over the limit on their own, so a check that covers one side
    // alone would fail here.
    for (const Limit& limit : {Limit{20, 12, QY_IMAGE_OK}, Limit{19, 12, QY_IMAGE_E_TOO_LARGE},
                               Limit{20, 11, QY_IMAGE_E_TOO_LARGE}, Limit{1, 1, QY_IMAGE_E_TOO_LARGE}}) {
      const Decoded decoded = Decode(sample.file, {.maxWidth = limit.maxWidth, .maxHeight = limit.maxHeight});
      EXPECT_EQ(decoded.result, limit.result) << limit.maxWidth << " x " << limit.maxHeight;
      // Decode presets the handle to a non-null value, so a null here proves that the decoder
      // cleared it on refusal.
      EXPECT_EQ(decoded.raw == nullptr, limit.result != QY_IMAGE_OK);
    }
  }
}

TEST(ImageDecoder, ScalesByNearestNeighbour) {
  // 4 x 2 BMP: each dot its own colour.
  const std::vector<Rgb> colours = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}};
  const Bytes file = WriteBmp(BmpSpec{4, 2, 24, false, colours, {0, 1, 2, 3, 4, 5, 6, 7}});

  const Decoded doubled = Decode(file, {.scalePercent = 200});
  ASSERT_EQ(doubled.result, QY_IMAGE_OK);
  ASSERT_EQ(doubled.width(), 8);
  ASSERT_EQ(doubled.height(), 4);
  // Red holds the source position, 1 + 4 * y + x, so doubled dot (5, 2) must come from source dot
  // (2, 1): 1 + 1 * 4 + 2 = 7.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(doubled.At(x, y).r, 1 + (y / 2) * 4 + x / 2) << x << "," << y;

  const Decoded halved = Decode(file, {.scalePercent = 50});
  ASSERT_EQ(halved.result, QY_IMAGE_OK);
  ASSERT_EQ(halved.width(), 2);
  ASSERT_EQ(halved.height(), 1);
  // Halving keeps the first dot of each 2 x 2 block instead of averaging: result dot 1 is source
  // dot 2, whose red is 3.
  EXPECT_EQ(halved.At(0, 0).r, 1);
  EXPECT_EQ(halved.At(1, 0).r, 3);

  // A tiny percentage still gives one dot.
  const Decoded dot = Decode(file, {.scalePercent = 1});
  ASSERT_EQ(dot.result, QY_IMAGE_OK);
  EXPECT_EQ(dot.width(), 1);
  EXPECT_EQ(dot.height(), 1);

  // The maximum applies to the scaled size as well.
  EXPECT_EQ(Decode(file, {.scalePercent = 200, .maxWidth = 7}).result, QY_IMAGE_E_TOO_LARGE);
}

TEST(ImageDecoder, TransparentOverridePaintsThatColourWhite) {
  // The second colour is the first with red and blue swapped. The override holds blue in its high
  // byte and red in its low one, so a decoder reading it the other way round would whiten the
  // wrong dot.
  const std::vector<Rgb> colours = {{10, 20, 30}, {30, 20, 10}};
  const Bytes file = WriteBmp(BmpSpec{2, 1, 24, false, colours, {0, 1}});
  const Decoded decoded = Decode(file, {.transparentOverride = 0x1E140A}); // red 10, green 20, blue 30
  ASSERT_EQ(decoded.result, QY_IMAGE_OK);
  EXPECT_EQ(decoded.At(0, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(decoded.At(1, 0), (Rgb{30, 20, 10}));
}

struct ProgressLog {
  std::vector<std::pair<void*, int>> calls;
};

// Hands over as much as asked, with no chunk limit. userValue must point to a pair of file and
// read position, and the position moves on with each call.
uint32_t ReadAll(uint8_t* buffer, uint32_t bytesToRead, void* userValue) {
  auto* source = static_cast<std::pair<Bytes*, size_t>*>(userValue);
  const size_t count = std::min<size_t>(bytesToRead, source->first->size() - source->second);
  std::copy_n(source->first->begin() + static_cast<long>(source->second), count, buffer);
  source->second += count;
  return static_cast<uint32_t>(count);
}

// RecordProgress finds its log through this global, so it must point at a live log before a decode
// that reports progress.
ProgressLog* g_progress = nullptr;
void RecordProgress(void* renderer, int complete, void*) { g_progress->calls.emplace_back(renderer, complete); }

// Builds a request with no input buffer, so the bytes all come through the callback; a test then
// changes the fields it is about. While ReadAll is kept, userValue must be the pair it expects.
ImageDecodeRequest MakeRequest(QyBitmap* out, void* userValue) {
  ImageDecodeRequest request{};
  request.size = sizeof(request);
  request.bitmapOut = out;
  request.bitDepth = 24;
  request.userValue = userValue;
  request.scalePercent = 100;
  request.maxWidth = 10000;
  request.maxHeight = 10000;
  request.readData = ReadAll;
  request.transparentOverride = -1;
  return request;
}

TEST(ImageDecoder, ReportsProgressWithTheRendererItWasGiven) {
  Bytes good = WriteBmp(BmpSpec{1, 1, 24, false, {{1, 2, 3}}, {0}});
  Bytes bad = good;
  // The 1 x 1 file is 54 header bytes plus a row of 3 colour bytes and 1 of padding. Losing that
  // padding byte leaves the dot itself complete, yet the decode must still fail.
  bad.resize(bad.size() - 1);
  int renderer = 0;
  for (auto& [file, wantOk] : {std::pair{&good, true}, std::pair{&bad, false}}) {
    ProgressLog log;
    g_progress = &log;
    std::pair<Bytes*, size_t> source{file, 0};
    QyBitmap bitmap = nullptr;
    ImageDecodeRequest request = MakeRequest(&bitmap, &source);
    request.renderer = &renderer;
    request.progress = RecordProgress;
    const int32_t result = DecoderEntry()(&request);
    BitmapPtr owner(bitmap);
    EXPECT_EQ(result == QY_IMAGE_OK, wantOk);
    // Started, and finished only when a bitmap was made.
    std::vector<std::pair<void*, int>> expected{{&renderer, 0}};
    if (wantOk) expected.emplace_back(&renderer, 1);
    EXPECT_EQ(log.calls, expected);
  }
  g_progress = nullptr;
}

TEST(ImageDecoder, RefusesMalformedRequests) {
  Bytes file = WriteBmp(BmpSpec{1, 1, 24, false, {{1, 2, 3}}, {0}});
  uint8_t buffer[16] = {};
  struct Case {
    const char* name;
    void (*spoil)(ImageDecodeRequest&, uint8_t*);
  };
  // Each entry spoils a valid request in one respect, some by the smallest step: 17 bytes held in
  // a buffer of 16, or 0x01000000, one above the largest colour 0xFFFFFF.
  const Case cases[] = {
      {"size field too small", [](ImageDecodeRequest& r, uint8_t*) { r.size = 60; }},
      {"size field too large", [](ImageDecodeRequest& r, uint8_t*) { r.size = sizeof(r) + 4; }},
      {"scale zero", [](ImageDecodeRequest& r, uint8_t*) { r.scalePercent = 0; }},
      {"scale negative", [](ImageDecodeRequest& r, uint8_t*) { r.scalePercent = -100; }},
      {"maximum width zero", [](ImageDecodeRequest& r, uint8_t*) { r.maxWidth = 0; }},
      {"maximum height negative", [](ImageDecodeRequest& r, uint8_t*) { r.maxHeight = -1; }},
      {"more bytes held than the buffer has",
       [](ImageDecodeRequest& r, uint8_t* b) { r.inputBuffer = b, r.inputBufferSize = 16, r.inputBytes = 17; }},
      {"bytes held but no buffer", [](ImageDecodeRequest& r, uint8_t*) { r.inputBufferSize = 16, r.inputBytes = 4; }},
      {"override not a colour", [](ImageDecodeRequest& r, uint8_t*) { r.transparentOverride = 0x01000000; }},
  };
  for (const Case& c : cases) {
    std::pair<Bytes*, size_t> source{&file, 0};
    // Starts non-null so that clearing can be seen; the two cases with a wrong size field skip
    // that check.
    QyBitmap bitmap = reinterpret_cast<QyBitmap>(0x1);
    ImageDecodeRequest request = MakeRequest(&bitmap, &source);
    c.spoil(request, buffer);
    EXPECT_EQ(DecoderEntry()(&request), QY_IMAGE_E_INVALID_REQUEST) << c.name;
    // Once the output pointer is known it is always cleared.
    if (request.size == sizeof(request)) {
      EXPECT_EQ(bitmap, nullptr) << c.name;
    }
  }
  EXPECT_EQ(DecoderEntry()(nullptr), QY_IMAGE_E_INVALID_REQUEST);
  std::pair<Bytes*, size_t> source{&file, 0};
  ImageDecodeRequest noOutput = MakeRequest(nullptr, &source);
  EXPECT_EQ(DecoderEntry()(&noOutput), QY_IMAGE_E_INVALID_REQUEST);
}

// Claims one byte more than asked and writes nothing, so the decoder has to judge the count
// itself.
uint32_t Overfill(uint8_t*, uint32_t bytesToRead, void*) { return bytesToRead + 1; }

TEST(ImageDecoder, RefusesAReadCallbackThatClaimsTooMuch) {
  QyBitmap bitmap = nullptr;
  ImageDecodeRequest request = MakeRequest(&bitmap, nullptr);
  request.readData = Overfill;
  EXPECT_EQ(DecoderEntry()(&request), QY_IMAGE_E_INPUT_TOO_LARGE);
  EXPECT_EQ(bitmap, nullptr);
}

} // namespace
} // namespace quillory::test
