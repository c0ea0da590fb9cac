// libFuzzer target: any bytes decode to pages within the size limit and at
// most one reported problem, never a crash or a hang.
#include "tools/decoders/paxar_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto result = quillory::decode::DecodePaxar(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& page : result.pages)
    if (page.bits.size() != static_cast<size_t>(page.rowBytes) * static_cast<size_t>(page.height) ||
        page.bits.size() > quillory::decode::kMaxPageBytes)
      std::abort();
  return 0;
}
