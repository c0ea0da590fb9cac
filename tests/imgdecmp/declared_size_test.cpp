// A file is believed only for the size its data can describe: a tiny file
// that declares a huge image gets an error before the bitmap is made, under
// a memory cap far below that image's size; large images whose data is
// really there still decode.
#include "tests/imgdecmp/decoder_harness.h"
#include "tests/support/memory_cap.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace quillory::test {
namespace {

void Append(Bytes& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }

void PutBe32At(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void Chunk(Bytes& png, const char* type, const Bytes& data) {
  PutBe32At(png, static_cast<uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  PutBe32At(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// 68 bytes: a PNG whose header says 10000 x 10000 RGB and whose data holds
// ten bytes of rows.
Bytes TinyPngDeclaringTenThousandSquare() {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBe32At(header, 10000);
  PutBe32At(header, 10000);
  Append(header, {8, 2, 0, 0, 0});
  Chunk(png, "IHDR", header);
  const Bytes rows(10, 0);
  Bytes packed(64);
  uLongf length = packed.size();
  compress(packed.data(), &length, rows.data(), rows.size());
  packed.resize(length);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return png;
}

// About 1 KB: an 8-bit run-length BMP of 10000 x 10000 with a full palette
// whose data is only the end-of-bitmap mark (every dot left white).
Bytes TinyRunLengthBmpDeclaringTenThousandSquare() {
  BmpSpec spec{2, 2, 8, false, std::vector<Rgb>(256, Rgb{1, 2, 3}), {0, 0, 0, 0}};
  Bytes bmp = WriteBmp(spec);
  const uint32_t pixels = bmp[10] | bmp[11] << 8 | bmp[12] << 16 | static_cast<uint32_t>(bmp[13]) << 24;
  bmp.resize(pixels);
  Append(bmp, {0x00, 0x01});  // end of bitmap
  PutLe32(bmp, 2, static_cast<uint32_t>(bmp.size()));
  PutLe32(bmp, 18, 10000);
  PutLe32(bmp, 22, 10000);
  PutLe32(bmp, 30, 1);  // 8-bit run-length
  PutLe32(bmp, 34, 2);
  return bmp;
}

// Decodes with at most 64 MB more address space than in use now (no cap
// under AddressSanitizer, which reserves terabytes for itself) and exits with
// 0 when the result was `expected` and no bitmap came back; for a death
// test's child process.
[[noreturn]] void DecodeUnderCap(const Bytes& file, int32_t expected) {
  CapAddressSpace(64u << 20);
  const Decoded decoded = Decode(file);
  if (decoded.result != expected || decoded.raw) {
    std::fprintf(stderr, "result %08X, bitmap %p\n", static_cast<unsigned>(decoded.result),
                 static_cast<void*>(decoded.raw));
    std::_Exit(1);
  }
  std::_Exit(0);
}

TEST(ImageDeclaredSize, TinyFilesDeclaringHugeImagesAreRefusedBeforeTheBitmapIsMade) {
  ASSERT_NE(DecoderEntry(), nullptr);
  const Bytes png = TinyPngDeclaringTenThousandSquare();
  const Bytes bmp = TinyRunLengthBmpDeclaringTenThousandSquare();
  EXPECT_EQ(png.size(), 68u);
  EXPECT_LT(bmp.size(), 1200u);
  // A 10000 x 10000 bitmap takes 300 MB: with 64 MB to spare, an attempt to
  // make it would end as out of memory, not as a damaged file.
  EXPECT_EXIT(DecodeUnderCap(png, QY_IMAGE_E_CORRUPT), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(DecodeUnderCap(bmp, QY_IMAGE_E_CORRUPT), testing::ExitedWithCode(0), "");
}

TEST(ImageDeclaredSize, LargeImagesWhoseDataIsThereStillDecode) {
  // A white one-bit PNG compresses about as far as deflate goes; a
  // run-length BMP that ends each row explicitly.
  constexpr int kSide = 3000;
  PngSpec white{kSide, kSide, 0, 1, false, std::vector<Bytes>(kSide, Bytes(kSide / 8, 0xFF)), {}, {}};
  const Bytes png = WritePng(white);
  EXPECT_LT(png.size(), 40000u);
  const Decoded fromPng = Decode(png, {.chunk = 65536});
  ASSERT_EQ(fromPng.result, QY_IMAGE_OK);
  EXPECT_EQ(fromPng.width(), kSide);
  EXPECT_EQ(fromPng.At(kSide - 1, kSide - 1), (Rgb{255, 255, 255}));

  Bytes bmp = TinyRunLengthBmpDeclaringTenThousandSquare();
  bmp.resize(bmp.size() - 2);
  for (int row = 0; row < kSide; ++row) Append(bmp, {0x00, 0x00});  // each row ends at once: white
  Append(bmp, {0x00, 0x01});
  PutLe32(bmp, 18, kSide);
  PutLe32(bmp, 22, kSide);
  const Decoded fromBmp = Decode(bmp, {.chunk = 65536});
  ASSERT_EQ(fromBmp.result, QY_IMAGE_OK);
  EXPECT_EQ(fromBmp.height(), kSide);
}

}  // namespace
}  // namespace quillory::test
