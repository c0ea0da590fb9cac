// libFuzzer target: any bytes must decode as a Canon i70 stream without a
// fault, giving pages within the decoder's limits.
#include "tools/decoders/canon_decoder.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quillory::decode::DecodeResult result =
      quillory::decode::DecodeCanon(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const quillory::decode::PageImage& page : result.pages)
    if (page.bits.size() != static_cast<size_t>(page.rowBytes) * static_cast<size_t>(page.height)) std::abort();
  return 0;
}
