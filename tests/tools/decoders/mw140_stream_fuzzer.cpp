// libFuzzer target: any bytes, read whole by the MW140 decoder and in chunks
// by the stream reader the printer simulator uses, must decode without a
// fault, and both ways must agree on the sheets and the first problem.
#include "tools/decoders/mw140_decoder.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = 1 + data[0] % 64;
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  const quillory::decode::DecodeResult whole = quillory::decode::DecodeMw140(stream);

  quillory::decode::Mw140StreamReader reader;
  size_t fed = 0;
  for (size_t at = 0; at < stream.size(); at += chunk)
    for (quillory::decode::Mw140Event event : reader.Feed(stream.substr(at, chunk)))
      fed += event == quillory::decode::Mw140Event::kSheetFed ? 1 : 0;
  const quillory::decode::DecodeResult pieces = reader.Finish();

  if (whole.pages.size() != pieces.pages.size() || whole.error != pieces.error ||
      whole.errorOffset != pieces.errorOffset)
    std::abort();
  for (size_t i = 0; i < whole.pages.size(); ++i)
    if (whole.pages[i].bits != pieces.pages[i].bits) std::abort();
  if (fed > pieces.pages.size()) std::abort();
  return 0;
}
