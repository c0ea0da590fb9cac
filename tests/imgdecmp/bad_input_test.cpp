// Broken and hostile files: each gives an error and no bitmap, never a crash
// (run under the sanitizer build this also proves no bad read or write).
#include "tests/imgdecmp/decoder_harness.h"
#include "tests/imgdecmp/sample_images.h"

#include "platform/imgdecmp/input_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

namespace quillory::test {
namespace {

// The samples are built once and kept for the whole run, so the returned reference stays valid,
// and iterators taken from two calls with one name belong to the same buffer. A misspelt name
// throws instead of testing an empty file.
const SampleImage& Sample(const std::string& name) {
  static const std::vector<SampleImage> samples = SampleImages();
  for (const SampleImage& s : samples)
    if (s.name == name) return s;
  throw std::runtime_error("no sample " + name);
}

Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

// High byte first, as PNG and JPEG store their numbers. Using at() makes an offset past the end
// throw rather than write outside the file.
void PutBe16(Bytes& bytes, size_t at, uint16_t value) {
  bytes.at(at) = static_cast<uint8_t>(value >> 8);
  bytes.at(at + 1) = static_cast<uint8_t>(value);
}

void PutBe32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// A PNG whose header declares width x height, with a valid checksum.
Bytes PngDeclaring(uint32_t width, uint32_t height) {
  Bytes file = Sample("png_rgb8").file;
  // After the 8-byte signature come the header chunk's length at 8 and type at 12, so width is at
  // 16 and height at 20.
  PutBe32(file, 16, width);
  PutBe32(file, 20, height);
  // The checksum covers the type and the 13 data bytes, 17 from offset 12. Without this update the
  // file would be refused for its checksum and the declared size would not be what is tested.
  PutBe32(file, 29, static_cast<uint32_t>(crc32(0, &file[12], 17)));
  return file;
}

// A JPEG whose frame header declares width x height.
Bytes JpegDeclaring(uint16_t width, uint16_t height) {
  Bytes file = Sample("jpeg_rgb").file;
  // Starts behind the two-byte start marker. The limit keeps the last byte patched, i + 8, inside
  // the file.
  for (size_t i = 2; i + 9 < file.size(); ++i) {
    // C0 opens a baseline frame and C2 a progressive one. Two length bytes and one precision byte
    // follow the marker, which puts height at i + 5 and width at i + 7.
    if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
      PutBe16(file, i + 5, height);
      PutBe16(file, i + 7, width);
      return file;
    }
  }
  throw std::runtime_error("no frame header");
}

// Works on a copy, so the shared sample stays intact for the other cases.
Bytes Patched(const std::string& sample, const std::function<void(Bytes&)>& patch) {
  Bytes file = Sample(sample).file;
  patch(file);
  return file;
}

// A GIF with a 2-colour table whose only frame uses index 3.
Bytes GifIndexBeyondTable() {
  GifSpec spec{2, 1, 0, 0, 2, 1, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}, {0, 3}, -1, false, 1, {}};
  Bytes file = WriteGif(spec);
  // The low three bits hold n for a table of 2^(n+1) entries, so 0 means two.
  file[10] = static_cast<uint8_t>((file[10] & ~0x07) | 0x00); // table of 2 entries
  // The table starts at byte 13 with three bytes an entry. Removing bytes 19 to 24 drops entries 2
  // and 3, so the blocks after it line up with the shorter table while the dots still use index 3.
  file.erase(file.begin() + 13 + 6, file.begin() + 13 + 12);
  return file;
}

Bytes GifWithoutFrame() {
  Bytes file = Text("GIF89a");
  // A 4 by 4 screen, a two-entry colour table of black and white, then the trailer straight away:
  // well formed as far as it goes, but with nothing to show.
  file.insert(file.end(), {4, 0, 4, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255, ';'});
  return file;
}

Bytes BmpWithHeader(const std::function<void(Bytes&)>& patch) {
  return Patched("bmp_8bit", patch);
}

struct BadFile {
  std::string name;
  Bytes file;
  int32_t result; // 0: any error will do
};

std::vector<BadFile> BadFiles() {
  // BMP patches go by offset: 10 is the pixel offset, 14 the header size, 18 the width, 22 the
  // height, 28 the bit count and 30 the compression. The palette starts at 54 with four bytes an
  // entry, so a file cut to 60 bytes ends inside the second entry. In the run-length sample 54 +
  // 16 is the first run's count and the next byte its index, where 9 lies past the four entries.
  // Height 0x80000000 has no positive counterpart in 32 bits, so it cannot simply be negated.
  std::vector<BadFile> out = {
      {"zero size", {}, QY_IMAGE_E_NO_DATA},
      {"plain text", Text("This is not an image at all.\n"), QY_IMAGE_E_UNKNOWN_FORMAT},
      {"png wrong magic", Patched("png_rgb8", [](Bytes& f) { f[1] = 'Q'; }), QY_IMAGE_E_UNKNOWN_FORMAT},
      {"jpeg wrong magic", Patched("jpeg_rgb", [](Bytes& f) { f[1] = 0xD9; }), QY_IMAGE_E_UNKNOWN_FORMAT},
      {"gif wrong version", Patched("gif_plain", [](Bytes& f) { f[4] = '8'; }), QY_IMAGE_E_UNKNOWN_FORMAT},
      {"png huge declared size", PngDeclaring(100000, 100000), QY_IMAGE_E_TOO_LARGE},
      {"png width zero", PngDeclaring(0, 3), QY_IMAGE_E_CORRUPT},
      {"png bad checksum", Patched("png_rgb8", [](Bytes& f) { f[29] ^= 0xFF; }), QY_IMAGE_E_CORRUPT},
      {"png declares more rows than it holds", PngDeclaring(5, 300), QY_IMAGE_E_CORRUPT},
      {"jpeg huge declared size", JpegDeclaring(60000, 60000), QY_IMAGE_E_TOO_LARGE},
      {"jpeg declares more rows than it holds", JpegDeclaring(16, 4000), QY_IMAGE_E_CORRUPT},
      {"gif huge screen", Patched("gif_plain", [](Bytes& f) { PutLe16(f, 6, 65535), PutLe16(f, 8, 65535); }),
       QY_IMAGE_E_TOO_LARGE},
      {"gif without a frame", GifWithoutFrame(), QY_IMAGE_E_CORRUPT},
      {"gif index beyond its colour table", GifIndexBeyondTable(), QY_IMAGE_E_CORRUPT},
      {"bmp huge width", BmpWithHeader([](Bytes& f) { PutLe32(f, 18, 1000000); }), QY_IMAGE_E_TOO_LARGE},
      {"bmp huge negative height", BmpWithHeader([](Bytes& f) { PutLe32(f, 22, static_cast<uint32_t>(-2000000)); }),
       QY_IMAGE_E_TOO_LARGE},
      {"bmp most negative height", BmpWithHeader([](Bytes& f) { PutLe32(f, 22, 0x80000000u); }), QY_IMAGE_E_TOO_LARGE},
      {"bmp negative width", BmpWithHeader([](Bytes& f) { PutLe32(f, 18, static_cast<uint32_t>(-5)); }),
       QY_IMAGE_E_CORRUPT},
      {"bmp height zero", BmpWithHeader([](Bytes& f) { PutLe32(f, 22, 0); }), QY_IMAGE_E_CORRUPT},
      {"bmp declares more rows than it holds", BmpWithHeader([](Bytes& f) { PutLe32(f, 22, 5000); }),
       QY_IMAGE_E_CORRUPT},
      {"bmp bit count 0", BmpWithHeader([](Bytes& f) { PutLe16(f, 28, 0); }), QY_IMAGE_E_CORRUPT},
      {"bmp bit count 7", BmpWithHeader([](Bytes& f) { PutLe16(f, 28, 7); }), QY_IMAGE_E_CORRUPT},
      {"bmp unknown compression", BmpWithHeader([](Bytes& f) { PutLe32(f, 30, 4); }), QY_IMAGE_E_CORRUPT},
      {"bmp header size huge", BmpWithHeader([](Bytes& f) { PutLe32(f, 14, 0xFFFFFFF0u); }), QY_IMAGE_E_CORRUPT},
      {"bmp pixel offset past the end", BmpWithHeader([](Bytes& f) { PutLe32(f, 10, 0xFFFFFFF0u); }),
       QY_IMAGE_E_CORRUPT},
      // Two palette entries, but the dots use indices up to 3.
      {"bmp palette index out of range", BmpWithHeader([](Bytes& f) { PutLe32(f, 46, 2); }), QY_IMAGE_E_CORRUPT},
      {"bmp palette past the end", Bytes(Sample("bmp_8bit").file.begin(), Sample("bmp_8bit").file.begin() + 60),
       QY_IMAGE_E_CORRUPT},
      {"bmp run-length without end mark",
       Patched("bmp_rle8", [](Bytes& f) { f.resize(f.size() - 2); }), QY_IMAGE_E_CORRUPT},
      {"bmp run-length index out of range",
       Patched("bmp_rle8", [](Bytes& f) { f[54 + 16 + 1] = 9; }), QY_IMAGE_E_CORRUPT},
      {"bmp only the signature", Text("BM"), QY_IMAGE_E_CORRUPT},
  };
  // Every format cut short at several places.
  for (const char* name : {"png_rgb8", "png_rgb8_interlaced", "jpeg_rgb", "jpeg_progressive", "gif_plain",
                           "gif_interlaced", "bmp_24bit", "bmp_4bit"}) {
    const Bytes& whole = Sample(name).file;
    // A GIF's last byte is its trailer, which is never needed once the first
    // frame is complete: cut it one byte earlier, into the frame's end. Same
    // for a PNG's closing chunk: cut just before it.
    size_t last = whole.size() - 1;
    if (std::string(name).starts_with("gif")) last = whole.size() - 2;
    // The closing chunk takes 12 bytes; the thirteenth is the last byte of the chunk before it, so
    // that one is incomplete too.
    if (std::string(name).starts_with("png")) last = whole.size() - 13;
    for (size_t cut : {size_t{1}, size_t{3}, size_t{9}, size_t{20}, size_t{40}, whole.size() / 2, last}) {
      // A cut at or past the end would leave the whole, valid file or copy beyond it.
      if (cut >= whole.size()) continue;
      // The expected result is left open, because the error depends on how much is left: one byte
      // may not even identify the format.
      out.push_back({std::string(name) + " cut at " + std::to_string(cut), Bytes(whole.begin(), whole.begin() + cut), 0});
    }
  }
  return out;
}

TEST(ImageDecoderBadInput, EachGivesAnErrorAndNoBitmap) {
  for (const BadFile& bad : BadFiles()) {
    // Both chunk values must lead to the same outcome for a file.
    for (uint32_t chunk : {1u, 4096u}) {
      const Decoded decoded = Decode(bad.file, {.chunk = chunk});
      EXPECT_NE(decoded.result, QY_IMAGE_OK) << bad.name;
      if (bad.result != 0) {
        EXPECT_EQ(decoded.result, bad.result) << bad.name;
      }
      EXPECT_EQ(decoded.raw, nullptr) << bad.name;
    }
  }
}

// The input is bounded: a source that offers more than the cap is refused,
// one that ends exactly at the cap is read whole.
struct EndlessSource {
  uint64_t remaining;
};

uint32_t ReadEndless(uint8_t* buffer, uint32_t bytesToRead, void* userValue) {
  auto* source = static_cast<EndlessSource*>(userValue);
  // The minimum is taken in 64 bits before narrowing, since remaining may be UINT64_MAX. It never
  // exceeds bytesToRead, so the cast loses nothing, and an exhausted source returns 0.
  const auto count = static_cast<uint32_t>(std::min<uint64_t>(bytesToRead, source->remaining));
  std::memset(buffer, 'x', count);
  source->remaining -= count;
  return count;
}

TEST(ImageDecoderBadInput, InputIsReadOnlyUpToTheCap) {
  constexpr uint64_t kCap = 300000; // several read chunks
  // None of these bytes is 'x', so the count further down can tell them from what the source
  // delivers.
  uint8_t held[4] = {'B', 'M', 0, 0};
  // Bytes already held count towards the cap: 299996 + 4 just fits, and 299997 + 4 is one too
  // many.
  for (auto [offered, preload, want] : {std::tuple{kCap, 0u, QY_IMAGE_OK}, std::tuple{kCap + 1, 0u, QY_IMAGE_E_INPUT_TOO_LARGE},
                                        std::tuple{kCap - 4, 4u, QY_IMAGE_OK}, std::tuple{kCap - 3, 4u, QY_IMAGE_E_INPUT_TOO_LARGE},
                                        std::tuple{UINT64_MAX, 0u, QY_IMAGE_E_INPUT_TOO_LARGE}}) {
    EndlessSource source{offered};
    ImageDecodeRequest request{};
    request.size = sizeof(request);
    request.inputBuffer = held;
    request.inputBufferSize = sizeof(held);
    // With 0 here the held buffer is still passed but none of its bytes belong to the input.
    request.inputBytes = preload;
    request.userValue = &source;
    request.readData = ReadEndless;
    std::vector<uint8_t> data;
    EXPECT_EQ(imgdecmp::ReadAllInput(request, kCap, data), want) << offered << " + " << preload;
    if (want == QY_IMAGE_OK) {
      EXPECT_EQ(data.size(), kCap);
      // With four bytes held, 299996 of the 300000 must have come from the source.
      EXPECT_EQ(std::count(data.begin(), data.end(), 'x'), static_cast<long>(kCap - preload));
    } else {
      EXPECT_TRUE(data.empty());
      // Refused as soon as the cap is passed, not after draining the source.
      if (offered == UINT64_MAX) {
        // One byte past the cap is enough to know the input is too large, so at most 300001 may
        // have been taken.
        EXPECT_GE(source.remaining, UINT64_MAX - kCap - 1);
      }
    }
  }
}

} // namespace
} // namespace quillory::test
