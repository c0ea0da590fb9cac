// libFuzzer target: any bytes decode without a crash or a hang, with the
// checks of decode_checks.h on the pages and the limits.
#include "tests/tools/decoders/decode_checks.h"
#include "tools/decoders/oneil_8i_decoder.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view stream(reinterpret_cast<const char*>(data), size);
  quillory::decode::test::DecodeChecker checker;
  checker.Check(quillory::decode::DecodeOneil8i(stream, checker.Sink()), stream);
  return 0;
}
