// libFuzzer target for the "prnt.cfg" reader: any bytes give either a whole
// record or an empty one, and a record that was read writes back (as version
// "1.01") into bytes that read back to the same record.
#include "printer_config/prn_config.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <tuple>

namespace {

// Every field of a record but its version.
auto Fields(const quillory::PrnConfig& c) {
  return std::tie(c.driverLibrary, c.baudRate, c.portType, c.paperName, c.leftMargin, c.portName, c.reservedValue,
                  c.remoteAddress, c.remotePort);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const quillory::PrnConfig kEmpty;
  quillory::PrnConfig config;
  if (!quillory::ParseConfig(std::string_view(reinterpret_cast<const char*>(data), size), &config)) {
    if (!config.version.empty() || Fields(config) != Fields(kEmpty)) std::abort();
    return 0;
  }
  quillory::PrnConfig back;
  if (!quillory::ParseConfig(quillory::SerializeConfig(config), &back)) std::abort();
  if (back.version != quillory::kConfigVersion || Fields(back) != Fields(config)) std::abort();
  return 0;
}
