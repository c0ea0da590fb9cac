// libFuzzer target for the stream decoders and the language recognition
// behind `quillory preview`. The first byte picks what reads the rest: each
// language's decoder in turn, or recognition followed by the decoder it
// names, as the preview does. Pages go to a sink one at a time, as in the
// preview; see decode_checks.h for what every decode must satisfy.
#include "tests/tools/decoders/decode_checks.h"
#include "tools/decoders/panasonic_decoder.h"
#include "tools/decoders/star_decoder.h"
#include "tools/decoders/stream_language.h"

#include <cstdint>
#include <string_view>

namespace {

using namespace quillory::decode;

constexpr StreamLanguage kLanguages[] = {StreamLanguage::kPcl, StreamLanguage::kOneil4t, StreamLanguage::kOneil2t,
                                         StreamLanguage::kStar, StreamLanguage::kPanasonic};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  const unsigned pick = data[0] % 8;
  test::DecodeChecker checker;
  if (pick < 5) {
    checker.Check(DecodeStream(stream, kLanguages[pick], checker.Sink()), stream);
  } else if (pick == 5) {
    const StreamLanguage language = DetectLanguage(stream);
    if (language != StreamLanguage::kUnknown) checker.Check(DecodeStream(stream, language, checker.Sink()), stream);
  } else if (pick == 6) {
    // Star pages cut at a canvas height.
    checker.Check(DecodeStarRaster(stream, size % 3000, checker.Sink()), stream);
  } else {
    // Panasonic pages laid out by a shape with a barcode.
    const PanasonicPageShape shape{static_cast<int>(size % 2000), {static_cast<int>(size % 97)}};
    checker.Check(DecodePanasonic(stream, std::span(&shape, 1), checker.Sink()), stream);
  }
  return 0;
}
