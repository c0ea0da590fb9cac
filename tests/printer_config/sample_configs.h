#pragma once
// Configuration records and bytes shared by the prnt.cfg tests and the seed
// corpus of its fuzzer. Header-only, as fuzzing builds link none of the
// test support.
#include "printer_config/prn_config.h"

#include <cstdint>
#include <string>

namespace quillory::test {

// An 8-bit string as older writers stored it: count then bytes.
inline std::string NarrowString(const std::string& text) { return static_cast<char>(text.size()) + text; }

// A 32-bit field, least significant byte first.
inline std::string Int32(int32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

// A TCP printer with every field set.
inline PrnConfig SampleConfig() {
  PrnConfig c;
  c.driverLibrary = u"drv-pcl.dll";
  c.baudRate = u"57600";
  c.portType = 2;
  c.paperName = u"A4 (210mm x 297mm)";
  c.leftMargin = u"0.25";
  c.portName = u"COM3";
  c.reservedValue = -17;
  c.remoteAddress = u"127.0.0.1";
  c.remotePort = u"9100";
  return c;
}

// A "1.00" record: seven fields in narrow strings in the device code page
// (0xE9 is e-acute), then the three later fields, which that version ignores.
inline std::string OlderVersionRecord() {
  return NarrowString("1.00") + NarrowString("drv-lineprinter.dll") + NarrowString("9600") + Int32(2) +
         NarrowString("8.5 x 11") + NarrowString("0") + NarrowString("COM\xE9") + Int32(5) + NarrowString("10.0.0.1") +
         NarrowString("9100");
}

} // namespace quillory::test
