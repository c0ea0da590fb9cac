// Writes configurations as the set-up command writes them, and one in the
// older 8-bit form, into a folder: the prnt.cfg fuzzer's seed corpus.
// Usage: prn_config_seed_writer <folder>
#include "printer_config/prn_config.h"
#include "tests/support/seed_files.h"

#include <string>
#include <vector>

namespace {

struct Seed {
  std::string name;
  std::string bytes;
};

// An 8-bit string as older writers stored it: count, then the characters.
std::string Narrow(const std::string& text) { return static_cast<char>(text.size()) + text; }

} // namespace

int main(int argc, char** argv) {
  quillory::PrnConfig tcp;
  tcp.driverLibrary = u"drv-pcl.dll";
  tcp.baudRate = u"57600";
  tcp.portType = 2;
  tcp.paperName = u"A4 (210mm x 297mm)";
  tcp.leftMargin = u"0.25";
  tcp.portName = u"COM3";
  tcp.reservedValue = -17;
  tcp.remoteAddress = u"127.0.0.1";
  tcp.remotePort = u"9100";
  quillory::PrnConfig serial = tcp;
  serial.driverLibrary = u"drv-panasonic-raster.dll";
  serial.portType = 3;
  serial.paperName = std::u16string(300, u'x'); // the 16-bit length form
  const std::string older = Narrow("1.00") + Narrow("drv-lineprinter.dll") + Narrow("9600") +
                            std::string("\x01\x00\x00\x00", 4) + Narrow("8.5 x 11") + Narrow("0") + Narrow("COM1");
  const std::vector<Seed> seeds = {
      {"tcp.cfg", quillory::SerializeConfig(tcp)},
      {"serial-long-paper.cfg", quillory::SerializeConfig(serial)},
      {"version-1.00.cfg", older},
  };
  return quillory::test::WriteSeedFiles(argc, argv, seeds);
}
