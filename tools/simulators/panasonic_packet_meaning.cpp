// The Panasonic printer's reading of each packet it is sent.
#include "tools/decoders/panasonic_native_decoder.h"
#include "tools/simulators/panasonic_simulator.h"

#include <cstdio>

namespace quillory::sim {

namespace {

constexpr size_t kRasterPayload = 962;
constexpr size_t kBitmapPayload = 50;
constexpr size_t kLogoPayload = 6;
constexpr size_t kBarcodeParameters = 20;

// Low byte first, without a bounds check: callers test the payload size before they read. Bytes 2C
// 81 give 0x812C.
unsigned Le16(std::span<const uint8_t> p, size_t at) { return p[at] | (p[at + 1] << 8); }

// Control and non-ASCII bytes become dots, so a packet's description stays on one line.
std::string Printable(std::string_view bytes) {
  std::string text;
  for (char c : bytes) text += (c >= 32 && c < 127) ? c : '.';
  return text;
}

std::string Format(const char* format, auto... values) {
  // Longer output is cut at 159 characters. Printed text and barcode data are joined outside this
  // function and are not cut.
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

} // namespace

std::string DescribePanasonicPacket(const std::string& command, std::span<const uint8_t> payload, bool* understood) {
  *understood = true;
  const std::string_view bytes(reinterpret_cast<const char*>(payload.data()), payload.size());
  if (command == "PD" && (payload.size() == kRasterPayload || payload.size() == kBitmapPayload)) {
    // The low 15 bits are the line index and the top bit marks the last packet. 0x812C reads as
    // "raster lines from 300, end of block". The payload size alone tells raster from bitmap, as
    // both use PD.
    const unsigned index = Le16(payload, 0);
    const bool raster = payload.size() == kRasterPayload;
    return Format(raster ? "raster lines from %u%s" : "bitmap line %u%s", index & 0x7FFF,
                  (index & 0x8000) ? (raster ? ", end of block" : ", last") : "");
  }
  if (command == "PU") {
    // The cell is shown as six times each code, so a width code of 4 gives 24.
    decode::PanasonicText text;
    std::string problem;
    if (decode::ParsePanasonicText(bytes, &text, &problem))
      return "text \"" + Printable(text.text) + "\"" +
             Format(" at %d dots, cell %d x %d%s", decode::PanasonicTenthsToDots(text.xTenths), 6 * text.widthCode,
                    6 * text.heightCode, text.lineContinues ? ", line continues" : ", line ends");
    *understood = false;
    return "damaged text: " + problem;
  }
  if (command == "PG" && payload.size() == kLogoPayload)
    return Format("logo %u at %d dots", payload[5], decode::PanasonicTenthsToDots(static_cast<int>(Le16(payload, 1))));
  if (command == "PB" && payload.size() == kBarcodeParameters)
    return Format("barcode symbology %u, bars %u tenths of a millimetre high", payload[5], Le16(payload, 12));
  if (command == "PT") return "barcode data \"" + Printable(bytes) + "\"";
  *understood = false;
  // A known command whose payload has the wrong size ends here too: PD with 100 bytes is "unknown
  // PD packet of 100 bytes".
  return Format("unknown %s packet of %zu bytes", command.c_str(), payload.size());
}

} // namespace quillory::sim
