// libFuzzer target for the stream decoders and the language recognition
// behind `quillory preview`. The first byte picks what reads the rest: each
// language's decoder in turn, or recognition followed by the decoder it
// names, as the preview does. Every page handed out must be a well-formed
// bitmap, and the stream's pages stay within the limits.
#include "tools/decoders/panasonic_decoder.h"
#include "tools/decoders/star_decoder.h"
#include "tools/decoders/stream_language.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace quillory::decode;

constexpr StreamLanguage kLanguages[] = {StreamLanguage::kPcl, StreamLanguage::kOneil4t, StreamLanguage::kOneil2t,
                                         StreamLanguage::kStar, StreamLanguage::kPanasonic};

void CheckPage(std::size_t, PageImage&& page) {
  if (page.width < 0 || page.height < 0 || page.rowBytes != (page.width + 7) / 8 ||
      page.bits.size() != static_cast<std::size_t>(page.rowBytes) * static_cast<std::size_t>(page.height) ||
      page.bits.size() > kMaxPageBytes)
    std::abort();
}

void CheckTotals(const DecodeResult& result) {
  if (result.pageCount > kMaxPages || result.totalPageBytes > kMaxTotalPageBytes || !result.pages.empty() ||
      result.commands.size() > kMaxCommands || (result.LimitReached() && result.ok()))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  const unsigned pick = data[0] % 8;
  if (pick < 5) {
    CheckTotals(DecodeStream(stream, kLanguages[pick], CheckPage));
  } else if (pick == 5) {
    const StreamLanguage language = DetectLanguage(stream);
    if (language != StreamLanguage::kUnknown) CheckTotals(DecodeStream(stream, language, CheckPage));
  } else if (pick == 6) {
    // Star pages cut at a canvas height.
    CheckTotals(DecodeStarRaster(stream, size % 3000, CheckPage));
  } else {
    // Panasonic pages laid out by a shape with a barcode.
    const PanasonicPageShape shape{static_cast<int>(size % 2000), {static_cast<int>(size % 97)}};
    CheckTotals(DecodePanasonic(stream, std::span(&shape, 1), CheckPage));
  }
  return 0;
}
